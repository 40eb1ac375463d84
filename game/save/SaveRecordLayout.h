// Stored bytes of the save file's own small records, little-endian, no padding:
//   SoundChannelRecord, 64: char file[32] 0, int playing 32, paused 36, loop 40, mute 44,
//     silenced 48, loop position 52, volume 56, pan 60;
//   MovieRecord, 72: int loop 0, int paused 4, char file[32] 8, char overlay[32] 40;
//   SaveDate, 36: nine ints from 0 (second, minute, hour, day, month, year - 1900, weekday,
//     day of year, daylight flag).
#pragma once

#include <cstddef>

#include "game/save/SaveRecords.h"
#include "platform/base/Types.h"

namespace save_record_layout {

inline constexpr size_t kChannelSize = 64;
inline constexpr size_t kChannelFile = 0;
inline constexpr size_t kChannelPlaying = 32;
inline constexpr size_t kChannelPaused = 36;
inline constexpr size_t kChannelLoop = 40;
inline constexpr size_t kChannelMute = 44;
inline constexpr size_t kChannelSilenced = 48;
inline constexpr size_t kChannelLoopPosition = 52;
inline constexpr size_t kChannelVolume = 56;
inline constexpr size_t kChannelPan = 60;

inline constexpr size_t kMovieSize = 72;
inline constexpr size_t kMovieLoop = 0;
inline constexpr size_t kMoviePaused = 4;
inline constexpr size_t kMovieFile = 8;
inline constexpr size_t kMovieOverlay = 40;

inline constexpr size_t kDateSize = 36;

void WriteChannel(const SoundChannelRecord& r, BYTE* out);
void ReadChannel(const BYTE* in, SoundChannelRecord* out);
void WriteMovie(const MovieRecord& r, BYTE* out);
void ReadMovie(const BYTE* in, MovieRecord* out);
void WriteDate(const SaveDate& d, BYTE* out);
void ReadDate(const BYTE* in, SaveDate* out);

}  // namespace save_record_layout
