// The smaller records of a save file that no other stored file shares: the sound channels,
// the script movie and the date of saving. SaveRecordLayout gives their stored bytes.
#pragma once

struct SoundChannelRecord {
  static constexpr int kFileSize = 32;
  char file[kFileSize] = {};  // empty: nothing loaded on the channel
  int playing = 0;
  int paused = 0;
  int loop = 0;
  int mute = 0;
  int silenced = 0;  // faded out to silence
  int loopPosition = 0;
  int volume = 0;
  int pan = 0;
};

struct MovieRecord {
  static constexpr int kNameSize = 32;
  int loop = 0;  // 1: the script movie runs and is restarted on load
  int paused = 0;
  char file[kNameSize] = {};     // a bare file name under movie/
  char overlay[kNameSize] = {};  // picture drawn over the movie
};

// The local time of saving as nine ints, in the file's order, whatever the host's own
// calendar record looks like.
struct SaveDate {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int day = 0;    // of the month, 1 to 31
  int month = 0;  // 0 to 11
  int yearSince1900 = 0;
  int weekday = 0;
  int yearDay = 0;
  int daylight = 0;
};
