// A fuzz target for checking the replay driver itself. It traps on an input that starts with
// "trap" and reads one byte past an input that starts with "past" (which AddressSanitizer sees
// only when the input is handed over in a block of exactly its size); it traps too when an
// input starting "first" or "second" is not the first or second call, or when
// LLVMFuzzerInitialize has not run before the first input.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

int g_calls = 0;
bool g_initialized = false;

bool StartsWith(const uint8_t* data, size_t size, const char* text) {
  const size_t n = std::strlen(text);
  return size >= n && std::memcmp(data, text, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  g_initialized = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ++g_calls;
  if (!g_initialized) __builtin_trap();
  if (StartsWith(data, size, "trap")) __builtin_trap();
  if (StartsWith(data, size, "past")) {
    volatile uint8_t beyond = data[size];
    (void)beyond;
  }
  if (StartsWith(data, size, "first") && g_calls != 1) __builtin_trap();
  if (StartsWith(data, size, "second") && g_calls != 2) __builtin_trap();
  return 0;
}
