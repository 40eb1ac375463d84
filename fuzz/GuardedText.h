// What the text fuzzers check of a destination: a text written into it ends inside its
// width, and nothing lands in the guard bytes after it.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

struct GuardedText {
  static constexpr size_t kGuard = 8;
  explicit GuardedText(size_t width) : width(width), bytes(width + kGuard, '#') {}
  char* data() { return bytes.data(); }
  void Check() const {
    if (width > 0 && std::memchr(bytes.data(), '\0', width) == nullptr) __builtin_trap();
    for (size_t i = width; i < bytes.size(); ++i) {
      if (bytes[i] != '#') __builtin_trap();
    }
  }
  size_t width;
  std::vector<char> bytes;
};
