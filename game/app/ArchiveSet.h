// The game's archives: the file names the program looks for in its base folder, in the
// program's order, and the directory key each is written with. The program takes its tables
// from here, and the sample game's build and check scripts read this header (each archive as
// {"name", archive_keys::<constant of ArchiveKeys.h>, opened}), so none of them repeats a name
// or a key.
#pragma once

#include <array>
#include <cstddef>

#include "game/app/ArchiveKeys.h"

namespace archive_set {

struct Archive {
  const char* name;
  const char* key;
  // Whether start-up opens it: the picture and sound main archives are named but never used.
  bool opened;
};

// The five main archives, in the order of the archive index (CGameApp::ArchiveIndex).
inline constexpr int kMainArchiveCount = 5;
inline constexpr Archive kMainArchives[kMainArchiveCount] = {
    {"msg.arc", archive_keys::kArchiveKey, true},       {"gra.arc", archive_keys::kArchiveKey, false},
    {"snd.arc", archive_keys::kArchiveKey, false},      {"dat.arc", archive_keys::kArchiveKey, true},
    {"sys.arc", archive_keys::kLayoutArchiveKey, true},
};

// The nine content archives, looked up in this order: the first six hold pictures, the last
// three sounds.
inline constexpr int kContentArchiveCount = 9;
inline constexpr int kPictureArchiveCount = 6;
inline constexpr Archive kContentArchives[kContentArchiveCount] = {
    {"system.arc", archive_keys::kArchiveKey, true}, {"effect.arc", archive_keys::kArchiveKey, true},
    {"ev1.arc", archive_keys::kArchiveKey, true},    {"ev2.arc", archive_keys::kArchiveKey, true},
    {"std.arc", archive_keys::kArchiveKey, true},    {"bg.arc", archive_keys::kArchiveKey, true},
    {"bgm.arc", archive_keys::kArchiveKey, true},    {"se.arc", archive_keys::kArchiveKey, true},
    {"vo.arc", archive_keys::kArchiveKey, true},
};

template <size_t N>
constexpr std::array<const char*, N> NamesOf(const Archive (&archives)[N]) {
  std::array<const char*, N> names{};
  for (size_t i = 0; i < N; ++i) names[i] = archives[i].name;
  return names;
}

inline constexpr std::array<const char*, kMainArchiveCount> kMainArchiveNames = NamesOf(kMainArchives);
inline constexpr std::array<const char*, kContentArchiveCount> kContentArchiveNames = NamesOf(kContentArchives);

}  // namespace archive_set
