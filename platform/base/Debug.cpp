// OutputDebugStringA: standard error when asked for, and a record for the test mode.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/TestModeReset.h"
#include "platform/base/Cp932.h"
#include "platform/base/Debug.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"

namespace {

// Guards g_record, which is written, emptied and taken by different functions.
std::mutex g_lock;
std::vector<std::string> g_record;

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  // The variable is looked up on each call and does not depend on the test mode.
  if (std::getenv("CORVINWICK_DEBUG_OUTPUT")) std::fputs(cp932::ToUtf8(text).c_str(), stderr);
  if (platform::test::IsEnabled()) {
    std::lock_guard<std::mutex> guard(g_lock);
    // Keeps the first 1000 texts, as CP932; later ones are dropped until the record is taken or
    // reset.
    if (g_record.size() < 1000) g_record.emplace_back(text);
  }
}

namespace platform::internal {

void ResetTestDebugOutput() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_record.clear();
}

}  // namespace platform::internal

namespace platform::test {

std::vector<std::string> TakeDebugOutput() {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<std::string> out;
  // The swap hands over the texts and leaves the record empty, so the next call returns only newer
  // ones.
  out.swap(g_record);
  return out;
}

}  // namespace platform::test
