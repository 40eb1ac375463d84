// The three choice blocks the game keeps whole in its save files: the ordinary choice, the
// mask choice (regions of a picture told apart by colour) and the timed choice. Texts are
// CP932, zero-terminated inside their fields; ChoiceRecordLayout gives their stored bytes.
#pragma once

#include <cstdint>

struct ChoiceEntry {
  static constexpr int kTextSize = 64;
  static constexpr int kScriptSize = 32;
  static constexpr int kLabelSize = 64;
  int active = 0;
  int chosenBefore = 0;  // the read-flag table's answer when the entry was added
  int flagId = 0;        // read-flag id of this choice
  char text[kTextSize] = {};
  char script[kScriptSize] = {};  // empty: the label is in the current script
  char label[kLabelSize] = {};
};

struct ChoiceBlock {
  static constexpr int kEntries = 4;
  int active = 0;
  int cursor = -1;  // hovered entry, -1 none
  ChoiceEntry entries[kEntries];
};

struct MaskChoiceEntry {
  static constexpr int kPictureSize = 32;
  static constexpr int kScriptSize = 32;
  static constexpr int kLabelSize = 64;
  char hoverPicture[kPictureSize] = {};
  int x = 0;
  int y = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  char script[kScriptSize] = {};
  char label[kLabelSize] = {};
  uint8_t spare = 0;
};

struct MaskChoiceBlock {
  static constexpr int kEntries = 10;
  static constexpr int kPictureSize = 32;
  char hitPicture[kPictureSize] = {};
  MaskChoiceEntry entries[kEntries];
  int active = 0;
};

struct ZapEntry {
  static constexpr int kFirstSize = 32;
  static constexpr int kLabelSize = 64;
  // Row of the button in the timed-choice parts picture: six rows of 64 pixels sit above
  // the bar at 384, so 0 to 5; -1 marks a cleared entry.
  static constexpr int kMinRow = -1;
  static constexpr int kMaxRow = 5;
  int pictureRow = 0;
  char first[kFirstSize] = {};  // the script, or the label when there is no second text
  char label[kLabelSize] = {};
  int shown = 0;
};

struct ZapBlock {
  static constexpr int kEntries = 3;
  int active = 0;
  ZapEntry entries[kEntries];
};
