// CP932 text from the data files on its way to the host: conversion to UTF-8 and back, and
// the translation of file names into host paths, which must never keep a "\" separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Cp932.h"
#include "platform/system/HostPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string back;
  cp932::FromUtf8(cp932::ToUtf8(text), back);
  cp932::FromUtf8(text, back);
  if (platform::TranslatePath(text).find('\\') != std::string::npos) __builtin_trap();
  return 0;
}
