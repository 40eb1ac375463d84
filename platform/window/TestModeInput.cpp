// The test mode's input: events queued for the same routing and translation as the
// windowing library's, handled the next time the window thread looks at its queue.
#include <algorithm>

#include "platform/display/SdlVideoKeys.h"
#include "platform/base/TestMode.h"
#include "platform/base/TestModeReset.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform::internal {

void ResetTestInput() { WindowSystem::Instance().ResetInput(); }

}  // namespace platform::internal

namespace platform::test {

namespace {

void Inject(WindowInputEvent::Kind kind, WindowInputEvent event = {}) {
  event.kind = kind;
  WindowSystem::Instance().Inject(event);
}

}  // namespace

void MouseMove(int x, int y) {
  WindowInputEvent e;
  e.x = x;
  e.y = y;
  Inject(WindowInputEvent::Kind::MouseMove, e);
}

void MouseButton(int button, bool down, int x, int y) {
  WindowInputEvent e;
  e.button = button;
  e.down = down;
  e.x = x;
  e.y = y;
  Inject(WindowInputEvent::Kind::MouseButton, e);
}

void MouseWheel(int delta) {
  WindowInputEvent e;
  // A delta of one is one notch; the message's word holds at most 273 of them.
  e.delta = std::clamp(delta, -273, 273) * WHEEL_DELTA;
  Inject(WindowInputEvent::Kind::MouseWheel, e);
}

void Key(UINT vk, bool down, bool repeat) {
  WindowInputEvent e;
  e.vk = vk;
  e.down = down;
  e.repeat = repeat;
  if (const keys::KeyEntry* entry = keys::EntryForVk(vk)) {
    e.scanCode = entry->scanCode;
    e.extended = entry->extended;
  }
  Inject(WindowInputEvent::Kind::Key, e);
}

void CloseBox(HWND hwnd) {
  WindowInputEvent e;
  e.hwnd = hwnd;
  Inject(WindowInputEvent::Kind::CloseBox, e);
}

void QuitRequest() { Inject(WindowInputEvent::Kind::QuitRequest); }

void Expose(HWND hwnd) {
  WindowInputEvent e;
  e.hwnd = hwnd;
  Inject(WindowInputEvent::Kind::Expose, e);
}

void Focus(bool active) {
  WindowInputEvent e;
  e.down = active;
  Inject(WindowInputEvent::Kind::Focus, e);
}

}  // namespace platform::test
