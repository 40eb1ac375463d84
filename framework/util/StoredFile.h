// Whole files the program stores for itself (system data, read flags, saves): read in one
// piece, and written to a temporary name that replaces the old file only once every byte
// is written, so a failed or interrupted write never leaves a damaged file where a good one
// was.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"

namespace stored_file {

// Files larger than this are refused without being read: nothing the program stores comes
// near it.
inline constexpr DWORD kMaxSize = 64u << 20;

// 1 with the whole file in `out`; 0 when it cannot be opened or read whole (out is emptied).
int ReadWhole(const char* path, std::vector<BYTE>& out);
// 1 when `path` holds exactly the bytes afterwards; 0 when anything failed, and then the old
// file, if any, is as it was.
int WriteReplacing(const char* path, const BYTE* data, size_t size);

}  // namespace stored_file
