// File names of the system (CP932, "\" separators) to host paths (UTF-8, "/").
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 to UTF-8 with every separator ("\" or "/") as "/"; a 0x5C trail byte of a
// double-byte character is part of its character, not a separator.
std::string TranslatePath(std::string_view cp932Name);

// TranslatePath, then each component that does not exist as written is replaced by an
// existing entry of its folder whose name differs only in ASCII case (the platform's file
// names are case-insensitive). Components from the first one that matches nothing on are
// kept as written, so a file about to be created keeps its given name.
std::string ResolvePath(std::string_view cp932Name);

// The name as the player knows it from the host, for texts shown to them (message boxes, log
// lines): still CP932, with every "\" separator as "/". A 0x5C trail byte stays.
std::string ShownPath(std::string_view cp932Name);

}  // namespace platform
