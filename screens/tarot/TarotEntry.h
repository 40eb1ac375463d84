// One card the story offers on the tarot screen, as the game holds it: the card's number
// (above 0: the entry holds a card), the file of its name picture and the jump a pick makes
// (a label of the current script when the script is empty). Kind 6 is the story's special
// card, held in the last entry.
#pragma once

struct TarotEntry {
  static constexpr int kPictureSize = 32;
  static constexpr int kScriptSize = 32;
  static constexpr int kLabelSize = 64;

  int value = 0;
  char picture[kPictureSize] = {};
  char script[kScriptSize] = {};
  char label[kLabelSize] = {};
  int kind = 0;
};
