// Test support: the text of a system-button definition table as the layout archive holds it
// after unscrambling (CP932, CR LF): two lines, the picture lines, the pictures' end line,
// nine lines, six lines per button, the end line.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Cp932.h"

namespace button_table {

struct State {
  int image, x, y, sourceX, sourceY, width, height;
};
struct Button {
  bool clickable;
  std::string name;  // CP932
  // "絶対" for a top-level button, else the parent's number as text.
  std::string parent;
  bool hidden;
  State states[5];
};

// Every state at the same place and size, the source moving down one height per state.
inline Button Simple(const std::string& name, const std::string& parent, int x, int y, int w, int h, int sourceX,
                     bool clickable = true, bool hidden = false) {
  Button b{clickable, name, parent, hidden, {}};
  for (int s = 0; s < 5; ++s) b.states[s] = {0, x, y, sourceX, s * h, w, h};
  return b;
}

inline std::string Top() { return u8"絶対"_sj; }

inline std::string Text(const std::vector<std::string>& pictures, const std::vector<Button>& buttons,
                        bool imagesEnd = true, bool buttonsEnd = true) {
  std::string t = "bar,test\r\nnumber,file\r\n";
  for (size_t i = 0; i < pictures.size(); ++i) t += "picture" + std::to_string(i) + "," + pictures[i] + "\r\n";
  if (imagesEnd) t += std::string(u8"□画像定義終了"_sj) + "\r\n";
  for (int i = 0; i < 9; ++i) t += "note" + std::to_string(i) + "\r\n";
  for (size_t n = 0; n < buttons.size(); ++n) {
    const Button& b = buttons[n];
    const std::string yes = u8"○"_sj;
    const std::string no = u8"×"_sj;
    const std::string hidden = u8"非表示"_sj;
    t += "button" + std::to_string(n) + "," + (b.clickable ? yes : no) + "," + b.name + "," + no + "," + b.parent +
         "," + (b.hidden ? hidden : std::string("shown")) + "\r\n";
    for (int s = 0; s < 5; ++s) {
      const State& st = b.states[s];
      t += "state" + std::to_string(s) + "," + std::to_string(st.image) + "," + std::to_string(st.x) + "," +
           std::to_string(st.y) + "," + std::to_string(st.sourceX) + "," + std::to_string(st.sourceY) + "," +
           std::to_string(st.width) + "," + std::to_string(st.height) + "\r\n";
    }
  }
  if (buttonsEnd) t += std::string(u8"□定義終了"_sj) + "\r\n";
  return t;
}

}  // namespace button_table
