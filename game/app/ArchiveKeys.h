// The directory keys of the game's archives. Every archive the game reads must be written with
// these texts: with arcpack, "--key Crow" for sys.arc's siblings and "--key Quill" for
// sys.arc; the tests write their fixtures with these constants. ArchiveSet.h says which
// archive takes which key.
#pragma once

namespace archive_keys {

// msg.arc, dat.arc and the nine content archives: four letters.
inline constexpr const char* kArchiveKey = "Crow";
// sys.arc, the layout tables: five letters.
inline constexpr const char* kLayoutArchiveKey = "Quill";

}  // namespace archive_keys
