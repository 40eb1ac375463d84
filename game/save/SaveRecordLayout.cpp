/*
 * Copies three kinds of record between their structs and fixed byte offsets, one field at a time,
 * so struct padding never reaches the stored bytes. Each Write function has a Read twin on the
 * same offsets, and the two must change together. Lengths are not checked here: the caller's
 * buffer must hold kChannelSize, kMovieSize or kDateSize bytes.
 */
#include "game/save/SaveRecordLayout.h"

#include <cstring>

#include "game/save/LittleEndian.h"

namespace save_record_layout {

using little_endian::GetInt;
using little_endian::PutInt;

void WriteChannel(const SoundChannelRecord& r, BYTE* out) {
  // All 32 bytes are copied, also those after the terminator, so the field fills bytes 0 to 31 and
  // the first int follows at 32.
  std::memcpy(out + kChannelFile, r.file, sizeof r.file);
  PutInt(out + kChannelPlaying, r.playing);
  PutInt(out + kChannelPaused, r.paused);
  PutInt(out + kChannelLoop, r.loop);
  PutInt(out + kChannelMute, r.mute);
  PutInt(out + kChannelSilenced, r.silenced);
  PutInt(out + kChannelLoopPosition, r.loopPosition);
  PutInt(out + kChannelVolume, r.volume);
  PutInt(out + kChannelPan, r.pan);
}

void ReadChannel(const BYTE* in, SoundChannelRecord* out) {
  std::memcpy(out->file, in + kChannelFile, sizeof out->file);
  out->playing = GetInt(in + kChannelPlaying);
  out->paused = GetInt(in + kChannelPaused);
  out->loop = GetInt(in + kChannelLoop);
  out->mute = GetInt(in + kChannelMute);
  out->silenced = GetInt(in + kChannelSilenced);
  out->loopPosition = GetInt(in + kChannelLoopPosition);
  out->volume = GetInt(in + kChannelVolume);
  out->pan = GetInt(in + kChannelPan);
}

void WriteMovie(const MovieRecord& r, BYTE* out) {
  PutInt(out + kMovieLoop, r.loop);
  PutInt(out + kMoviePaused, r.paused);
  std::memcpy(out + kMovieFile, r.file, sizeof r.file);
  std::memcpy(out + kMovieOverlay, r.overlay, sizeof r.overlay);
}

void ReadMovie(const BYTE* in, MovieRecord* out) {
  out->loop = GetInt(in + kMovieLoop);
  out->paused = GetInt(in + kMoviePaused);
  std::memcpy(out->file, in + kMovieFile, sizeof out->file);
  std::memcpy(out->overlay, in + kMovieOverlay, sizeof out->overlay);
}

void WriteDate(const SaveDate& d, BYTE* out) {
  // The place in this array is the place in the file: yearSince1900 is element 5 and lands at byte
  // 20. ReadDate lists its pointers in the same order.
  const int v[9] = {d.second, d.minute, d.hour, d.day, d.month, d.yearSince1900, d.weekday, d.yearDay, d.daylight};
  for (int i = 0; i < 9; ++i) PutInt(out + 4 * i, v[i]);
}

void ReadDate(const BYTE* in, SaveDate* out) {
  int* f[9] = {&out->second, &out->minute,  &out->hour,    &out->day,     &out->month,
               &out->yearSince1900, &out->weekday, &out->yearDay, &out->daylight};
  for (int i = 0; i < 9; ++i) *f[i] = GetInt(in + 4 * i);
}

}  // namespace save_record_layout
