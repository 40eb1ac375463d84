// What the parts of CGameApp (CGameApp*.cpp) share: the caption of the boxes shown before the
// window exists, and small file and text helpers.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Cp932.h"

namespace game_app {

// The title string is not loaded yet when the instance check runs, so its text is spelt here.
inline constexpr const char* kInstanceCaption = u8"「Corvinwick-体験版-」"_sj;

// True when the file exists and opens for reading; it is closed again at once.
bool CanOpenForReading(const std::string& path);

// Copies the text into a zero-filled destination when it fits whole; otherwise the
// destination stays empty and the answer is 0.
int CopyWhole(char* destination, int size, const std::string& text);

// The offset where the file-name part of a path starts: after the last "\", "/" or ":"; a
// trail byte of 0x5C belongs to its character.
size_t FileNameStart(const char* path);

}  // namespace game_app
