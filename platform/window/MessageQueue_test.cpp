/*
 * Feeds a MessageQueue directly with mouse, key, paint, posted and quit events and checks the MSGs
 * that Peek hands back, so no real window is involved. Input goes in through calls that carry
 * their own timestamps, which keeps time-dependent results repeatable. Most tests then empty the
 * queue with Drain and compare order, position and flags, while those about filters or peeking
 * call Peek step by step. The queue remembers cursor, buttons, held keys and the last click
 * between calls, so each table case starts with a new one.
 */
#include "platform/window/MessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// The tests only pass these handles in and compare them, so any distinct number will do, except 0
// and -1, which have special meanings as Peek's window filter.
HWND Handle(uintptr_t n) { return reinterpret_cast<HWND>(n); }

const HWND kWindow = Handle(0x100);
const HWND kOther = Handle(0x102);
// The window's client area starts at (50, 60) on the screen.
constexpr POINT kOrigin{50, 60};

// Gives one point in both coordinate systems: At(5, 6) is client (5, 6) and screen (55, 66).
// `doubleClicks` stands for the window class having CS_DBLCLKS.
MessageQueue::MouseTarget At(int x, int y, bool doubleClicks = false, HWND hwnd = kWindow) {
  return MessageQueue::MouseTarget{hwnd, POINT{x, y}, POINT{kOrigin.x + x, kOrigin.y + y}, doubleClicks};
}

std::vector<MSG> Drain(MessageQueue& q) {
  std::vector<MSG> out;
  MSG m;
  while (q.Peek(&m, nullptr, 0, 0, true)) {
    out.push_back(m);
    // Peek answers true for WM_QUIT as well, so the loop has to stop here itself. Anything that
    // ranks behind the quit, such as a paint, stays in the queue.
    if (m.message == WM_QUIT) break;
  }
  return out;
}

struct Expected {
  UINT message;
  int x;
  int y;
};

void ExpectMouse(const std::vector<MSG>& got, const std::vector<Expected>& want) {
  // A size mismatch leaves this helper at once, so the loop never indexes past the end of `got`.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].message, want[i].message) << "message " << i;
    EXPECT_EQ(GET_X_LPARAM(got[i].lParam), want[i].x) << "message " << i;
    EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), want[i].y) << "message " << i;
  }
}

// One step of mouse input: a move (button -1) or a button press or release.
struct MouseStep {
  // 0 is left, 1 is right and 2 is middle.
  int button;
  // Not read for a move.
  bool down;
  int x;
  int y;
};

struct MouseCase {
  const char* name;
  std::vector<MouseStep> steps;
  std::vector<Expected> want;
};

// Only a move still waiting at the end of the queue may be overwritten. In the drag case the press
// at (4, 4) fixes its own move, then (10, 4), (20, 4) and the release at (30, 4) all update one
// later move, so a single WM_MOUSEMOVE at (30, 4) precedes the WM_LBUTTONUP.
TEST(MessageQueueTest, MouseMovesCoalesceAndButtonsKeepTheirPosition) {
  const std::vector<MouseCase> cases = {
      {"consecutive moves give the latest",
       {{-1, false, 1, 1}, {-1, false, 2, 2}, {-1, false, 3, 4}},
       {{WM_MOUSEMOVE, 3, 4}}},
      {"a button between moves splits them",
       {{-1, false, 1, 1}, {0, true, 1, 1}, {-1, false, 5, 5}, {-1, false, 6, 7}},
       {{WM_MOUSEMOVE, 1, 1}, {WM_LBUTTONDOWN, 1, 1}, {WM_MOUSEMOVE, 6, 7}}},
      {"a button elsewhere moves the cursor there first",
       {{-1, false, 1, 1}, {0, true, 9, 8}},
       {{WM_MOUSEMOVE, 9, 8}, {WM_LBUTTONDOWN, 9, 8}}},
      {"press and release at one place need one move",
       {{1, true, 4, 4}, {1, false, 4, 4}},
       {{WM_MOUSEMOVE, 4, 4}, {WM_RBUTTONDOWN, 4, 4}, {WM_RBUTTONUP, 4, 4}}},
      {"a release after dragging carries the drag's end",
       {{0, true, 4, 4}, {-1, false, 10, 4}, {-1, false, 20, 4}, {0, false, 30, 4}},
       {{WM_MOUSEMOVE, 4, 4}, {WM_LBUTTONDOWN, 4, 4}, {WM_MOUSEMOVE, 30, 4}, {WM_LBUTTONUP, 30, 4}}},
      {"a move to where the cursor already is gives nothing",
       {{-1, false, 3, 3}, {-1, false, 3, 3}},
       {{WM_MOUSEMOVE, 3, 3}}},
      {"captured positions left of the window stay negative", {{-1, false, -7, -300}}, {{WM_MOUSEMOVE, -7, -300}}},
      {"middle button",
       {{2, true, 0, 0}, {2, false, 0, 0}},
       {{WM_MOUSEMOVE, 0, 0}, {WM_MBUTTONDOWN, 0, 0}, {WM_MBUTTONUP, 0, 0}}},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A queue kept from the previous case would remember its cursor position, and a first move to
    // that same place would give no message.
    MessageQueue q;
    DWORD time = 1000;
    for (const MouseStep& s : c.steps) {
      if (s.button < 0) {
        q.MouseMove(At(s.x, s.y), time);
      } else {
        q.MouseButton(At(s.x, s.y), s.button, s.down, time);
      }
      // Steps lie a full second apart, beyond the 500 ms in which a second press can count as a
      // double click.
      time += 1000;
    }
    ExpectMouse(Drain(q), c.want);
  }
}

TEST(MessageQueueTest, MovesAlreadyRetrievedAreNotCoalescedInto) {
  MessageQueue q;
  q.MouseMove(At(1, 1), 0);
  MSG m;
  // Takes the first move out, so the second finds nothing to merge with and must become a message
  // of its own.
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  q.MouseMove(At(2, 2), 0);
  ExpectMouse(Drain(q), {{WM_MOUSEMOVE, 2, 2}});
}

// Merging across windows would lose the last position the first window should see.
TEST(MessageQueueTest, MovesOfDifferentWindowsDoNotCoalesce) {
  MessageQueue q;
  q.MouseMove(At(1, 1, false, kWindow), 0);
  q.MouseMove(At(2, 2, false, kOther), 0);
  std::vector<MSG> got = Drain(q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, kWindow);
  EXPECT_EQ(got[1].hwnd, kOther);
}

// The flags belong to the moment of the input, not of the retrieval: the left button is already up
// when Drain runs, yet its press still carries MK_LBUTTON. A press includes its own button and a
// release leaves it out, so wParam runs 4, 5, 7, 6.
TEST(MessageQueueTest, MouseMessagesCarryKeyFlagsAndScreenPoint) {
  MessageQueue q;
  // The left Shift code must count as Shift in the mouse flags too.
  q.Key(kWindow, VK_LSHIFT, 0x2A, false, true, false, 0);
  q.MouseButton(At(5, 6), 0, true, 10);
  q.MouseButton(At(5, 6), 1, true, 20);
  q.MouseButton(At(5, 6), 0, false, 30);
  std::vector<MSG> got = Drain(q);
  ASSERT_EQ(got.size(), 5u);  // key, move, left down, right down, left up
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(MK_SHIFT));
  EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(MK_SHIFT | MK_LBUTTON));
  EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(MK_SHIFT | MK_LBUTTON | MK_RBUTTON));
  EXPECT_EQ(got[4].wParam, static_cast<WPARAM>(MK_SHIFT | MK_RBUTTON));
  // The message's point is in screen coordinates: 50 + 5 and 60 + 6.
  EXPECT_EQ(got[2].pt.x, 55);
  EXPECT_EQ(got[2].pt.y, 66);
  EXPECT_EQ(got[3].time, 20u);
}

// Both Invalidate calls precede a Post, yet the posted messages come out first, and the two
// requests for one window merge into one paint.
TEST(MessageQueueTest, PaintComesWhenTheQueueIsEmptyAndOnlyOnce) {
  MessageQueue q;
  q.Invalidate(kWindow);
  q.Post(kWindow, WM_USER, 1, 0, 0);
  q.Invalidate(kWindow);
  q.Post(kWindow, WM_USER, 2, 0, 0);
  MSG m;
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.wParam, 2u);
  // Looking without removing leaves the paint request.
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, false));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(m.hwnd, kWindow);
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  EXPECT_FALSE(q.Peek(&m, nullptr, 0, 0, true));
}

TEST(MessageQueueTest, ValidateAndRemoveWindowDropThePaint) {
  MessageQueue q;
  q.Invalidate(kWindow);
  q.Validate(kWindow);
  MSG m;
  EXPECT_FALSE(q.Peek(&m, nullptr, 0, 0, true));
  q.Invalidate(kOther);
  q.Post(kOther, WM_USER, 0, 0, 0);
  // Must drop the posted WM_USER as well as the paint; either one left behind would make the next
  // Peek succeed.
  q.RemoveWindow(kOther);
  EXPECT_FALSE(q.Peek(&m, nullptr, 0, 0, true));
}

// The quit is requested between two posts but waits until both are out. Peek is called directly
// because Drain would stop at WM_QUIT and never reach the paint.
TEST(MessageQueueTest, QuitComesAfterPostedMessagesAndBeforePaint) {
  MessageQueue q;
  q.Invalidate(kWindow);
  q.Post(kWindow, WM_USER, 1, 0, 0);
  q.PostQuit(7);
  q.Post(kWindow, WM_USER, 2, 0, 0);
  std::vector<UINT> order;
  MSG m;
  while (q.Peek(&m, nullptr, 0, 0, true)) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      // The exit code travels in wParam.
      EXPECT_EQ(m.wParam, 7u);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER, WM_QUIT, WM_PAINT}));
}

// Each message carries its own number in wParam, which shows which one a filter picked. A null
// window with the range 0 to 0 lets everything through.
TEST(MessageQueueTest, FiltersSelectByWindowAndRange) {
  MessageQueue q;
  q.Post(kWindow, WM_USER, 1, 0, 0);
  q.Post(kOther, WM_USER, 2, 0, 0);
  q.Post(nullptr, WM_USER + 5, 3, 0, 0);
  q.Post(kWindow, WM_TIMER, 4, 0, 0);
  MSG m;
  ASSERT_TRUE(q.Peek(&m, kOther, 0, 0, true));
  EXPECT_EQ(m.wParam, 2u);
  // The handle -1 selects only messages posted without a window, here number 3.
  ASSERT_TRUE(q.Peek(&m, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, true));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(q.Peek(&m, nullptr, WM_TIMER, WM_TIMER, true));
  EXPECT_EQ(m.wParam, 4u);
  // Number 1 is still queued, but for the other window, so this filter finds nothing.
  EXPECT_FALSE(q.Peek(&m, kOther, 0, 0, true));
  // WM_QUIT ignores the filters.
  q.PostQuit(0);
  ASSERT_TRUE(q.Peek(&m, kOther, WM_TIMER, WM_TIMER, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  // Number 1 has outlasted every filtered Peek above: messages that a filter skips stay queued.
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.wParam, 1u);
}

struct KeyStep {
  // May be a left or right code such as VK_LMENU; the message reports the general one, VK_MENU.
  UINT vk;
  bool down;
  bool repeat;
};

struct KeyCase {
  const char* name;
  std::vector<KeyStep> steps;
  std::vector<std::pair<UINT, UINT>> want;  // message, wParam
};

// What counts is whether Alt is down at the time of the event. 'S' pressed under Alt but released
// after it gives WM_SYSKEYDOWN and then a plain WM_KEYUP, while Alt's own release is still
// WM_SYSKEYUP.
TEST(MessageQueueTest, F10AndAltChordsAreSystemKeys) {
  const std::vector<KeyCase> cases = {
      {"plain key", {{'A', true, false}, {'A', false, false}}, {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}}},
      {"F10 alone", {{VK_F10, true, false}, {VK_F10, false, false}}, {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}},
      {"Alt+F4",
       {{VK_LMENU, true, false}, {VK_F4, true, false}, {VK_F4, false, false}, {VK_LMENU, false, false}},
       {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_F4}, {WM_SYSKEYUP, VK_F4}, {WM_SYSKEYUP, VK_MENU}}},
      {"right Alt with Enter",
       {{VK_RMENU, true, false}, {VK_RETURN, true, false}},
       {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_RETURN}}},
      {"a key released after Alt is an ordinary release",
       {{VK_MENU, true, false}, {'S', true, false}, {VK_MENU, false, false}, {'S', false, false}},
       {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'S'}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYUP, 'S'}}},
      {"Ctrl and Shift are ordinary",
       {{VK_LCONTROL, true, false}, {VK_RSHIFT, true, false}, {'C', true, false}},
       {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'C'}}},
      {"F10 repeating while held",
       {{VK_F10, true, false}, {VK_F10, true, true}},
       {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYDOWN, VK_F10}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageQueue q;
    // One scan code serves all keys, since only the message and wParam are checked here.
    for (const KeyStep& s : c.steps) q.Key(kWindow, s.vk, 0x10, false, s.down, s.repeat, 0);
    std::vector<MSG> got = Drain(q);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, c.want[i].first) << "message " << i;
      EXPECT_EQ(got[i].wParam, c.want[i].second) << "message " << i;
    }
  }
}

// The expected values are sums of fields. A release of Enter is 0x80000000 (going up) + 0x40000000
// (was down) + 0x1C in the third byte + a repeat count of 1 = 0xC01C0001. An extended key adds
// 0x01000000 and a held Alt 0x20000000.
TEST(MessageQueueTest, KeyLParamBits) {
  struct Case {
    const char* name;
    std::vector<KeyStep> steps;  // the last step's message is checked
    // Used for every step of the case, the Alt press included; only the last message is compared.
    UINT scanCode;
    bool extended;
    DWORD want;
  };
  const std::vector<Case> cases = {
      {"first press", {{VK_RETURN, true, false}}, 0x1C, false, 0x001C0001},
      {"auto-repeat sets the previous state",
       {{VK_RETURN, true, false}, {VK_RETURN, true, true}},
       0x1C,
       false,
       0x401C0001},
      {"a second press without release is a repeat too",
       {{VK_SPACE, true, false}, {VK_SPACE, true, false}},
       0x39,
       false,
       0x40390001},
      {"release", {{VK_RETURN, true, false}, {VK_RETURN, false, false}}, 0x1C, false, 0xC01C0001},
      {"release never pressed still reports previously down", {{VK_ESCAPE, false, false}}, 0x01, false, 0xC0010001},
      {"extended key", {{VK_LEFT, true, false}}, 0x4B, true, 0x014B0001},
      {"with Alt held", {{VK_MENU, true, false}, {'X', true, false}}, 0x2D, false, 0x202D0001},
      {"Alt's own release has no Alt context",
       {{VK_MENU, true, false}, {VK_MENU, false, false}},
       0x38,
       false,
       0xC0380001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageQueue q;
    for (const KeyStep& s : c.steps) q.Key(kWindow, s.vk, c.scanCode, c.extended, s.down, s.repeat, 0);
    std::vector<MSG> got = Drain(q);
    ASSERT_FALSE(got.empty());
    // LPARAM is signed and a release sets bit 31, so the comparison is made on 32 unsigned bits.
    EXPECT_EQ(static_cast<DWORD>(got.back().lParam), c.want);
  }
}

TEST(MessageQueueTest, LostFocusForgetsAHeldAlt) {
  MessageQueue q;
  q.Key(kWindow, VK_MENU, 0x38, false, true, false, 0);
  // No release of Alt ever arrives, so without the reset Enter would become WM_SYSKEYDOWN. The Alt
  // press already queued is kept, hence two messages below.
  q.ResetInputState();
  q.Key(kWindow, VK_RETURN, 0x1C, false, true, false, 0);
  std::vector<MSG> got = Drain(q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_KEYDOWN));
  // The mask covers the held-Alt bit (0x20000000) and the previously-down bit (0x40000000).
  EXPECT_EQ(got[1].lParam & 0x60000000, 0);
}

// The limits are inclusive in time and narrow in space: 500 ms still counts and 501 does not, an
// offset of 2 pixels counts and 3 does not. A double click uses up the first press, so a third one
// starts afresh.
TEST(MessageQueueTest, DoubleClicks) {
  struct Click {
    int button;
    // Milliseconds counted from 5000, so 300 is sent as 5300.
    DWORD time;
    int x;
    int y;
  };
  struct Case {
    const char* name;
    bool classWantsThem;
    std::vector<Click> presses;  // each a press and a release
    std::vector<UINT> wantPresses;
  };
  const std::vector<Case> cases = {
      {"second press soon and close", true, {{0, 0, 10, 10}, {0, 300, 12, 8}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
      {"right button", true, {{1, 0, 10, 10}, {1, 500, 10, 10}}, {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
      {"too late", true, {{0, 0, 10, 10}, {0, 501, 10, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"too far", true, {{0, 0, 10, 10}, {0, 100, 13, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"another button", true, {{0, 0, 10, 10}, {1, 100, 10, 10}}, {WM_LBUTTONDOWN, WM_RBUTTONDOWN}},
      {"class without CS_DBLCLKS", false, {{0, 0, 10, 10}, {0, 100, 10, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"a third press is a single one",
       true,
       {{0, 0, 10, 10}, {0, 100, 10, 10}, {0, 200, 10, 10}},
       {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageQueue q;
    for (const Click& k : c.presses) {
      q.MouseButton(At(k.x, k.y, c.classWantsThem), k.button, true, 5000 + k.time);
      q.MouseButton(At(k.x, k.y, c.classWantsThem), k.button, false, 5000 + k.time);
    }
    std::vector<UINT> presses;
    for (const MSG& m : Drain(q)) {
      // Leaves only presses and double clicks. Middle-button releases are not filtered, so a case
      // with button 2 would need WM_MBUTTONUP added here.
      if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP && m.message != WM_RBUTTONUP)
        presses.push_back(m.message);
    }
    EXPECT_EQ(presses, c.wantPresses);
  }
}

// Unlike the other mouse messages, the wheel's lParam holds the screen point. -32768 is the lowest
// value that fits the signed high word of wParam, and a negative delta read as unsigned would turn
// -120 into 65416.
TEST(MessageQueueTest, WheelDeltaSignAndScreenPosition) {
  const int deltas[] = {WHEEL_DELTA, -WHEEL_DELTA, 3 * WHEEL_DELTA, -32768};
  for (int delta : deltas) {
    SCOPED_TRACE(delta);
    MessageQueue q;
    q.MouseWheel(kWindow, delta, POINT{700, -20}, 0);
    std::vector<MSG> got = Drain(q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_MOUSEWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), delta);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 700);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -20);
  }
}

TEST(MessageQueueTest, CharactersOfKeys) {
  struct Case {
    UINT vk;
    bool shift;
    bool control;
    // 0 means that the key gives no character. Control with a letter gives its code less 0x40: 'Z'
    // is 0x5A, so 0x1A.
    char want;
  };
  const Case cases[] = {
      {'A', false, false, 'a'},     {'A', true, false, 'A'},         {'Z', false, true, 0x1A},
      {'7', false, false, '7'},     {'7', true, false, 0},           {VK_RETURN, false, false, '\r'},
      {VK_SPACE, true, false, ' '}, {VK_NUMPAD3, false, false, '3'}, {VK_F1, false, false, 0},
      {VK_LEFT, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    MessageQueue q;
    if (c.shift) q.Key(kWindow, VK_SHIFT, 0x2A, false, true, false, 0);
    if (c.control) q.Key(kWindow, VK_CONTROL, 0x1D, false, true, false, 0);
    // This message never passes through the queue. CharacterOf takes the key from it but Shift and
    // Control from the presses the queue has seen.
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = c.vk;
    EXPECT_EQ(q.CharacterOf(key), c.want);
    key.message = WM_KEYUP;
    EXPECT_EQ(q.CharacterOf(key), 0);
  }
}

TEST(MessageQueueTest, PostFrontGoesAheadOfQueuedInput) {
  MessageQueue q;
  q.Key(kWindow, 'A', 0x1E, false, true, false, 0);
  q.Key(kWindow, 'A', 0x1E, false, false, false, 0);
  MSG m;
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  // Uses the lParam and time of the key press just taken out. An ordinary Post would place the
  // character behind the waiting WM_KEYUP.
  q.PostFront(kWindow, WM_CHAR, 'a', m.lParam, m.time);
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
  ASSERT_TRUE(q.Peek(&m, nullptr, 0, 0, true));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYUP));
}

}  // namespace
}  // namespace platform
