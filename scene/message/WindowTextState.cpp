/*
 * Resets a window's text by assigning a fresh state around its saved window fields.
 */
#include "scene/message/WindowTextState.h"

void WindowTextState::ClearMessage() {
  BYTE keep[kWindowFieldsSize];
  for (int i = 0; i < kWindowFieldsSize; ++i) keep[i] = windowFields[i];
  *this = WindowTextState{};
  for (int i = 0; i < kWindowFieldsSize; ++i) windowFields[i] = keep[i];
}
