/*
 * Turns CP932 names into UTF-8 host paths and finds existing entries whose names differ only in
 * ASCII case. ResolvePath starts from the result of TranslatePath, so its splitting and matching
 * work on UTF-8, where a "/" byte is never part of a longer character. ShownPath stands apart: it
 * swaps separators in the CP932 text and never touches the disk.
 */
#include "platform/system/HostPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/base/Cp932.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of `folder` named like `name` but for ASCII case, or empty when none is.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (EqualsIgnoringAsciiCase(e->d_name, name)) {
      // The first match in readdir order wins; that order is unspecified when several entries
      // differ only in case.
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string TranslatePath(std::string_view name) {
  std::string out;
  std::string component;
  auto flush = [&] {
    out += cp932::ToUtf8(component);
    component.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A lead byte takes the next byte along, so 0x95 0x5C stays one character. A lead byte at the
    // very end has no partner and is handled as a single byte.
    if (cp932::IsLeadByte(c) && i + 1 < name.size()) {
      component += name[i];
      component += name[i + 1];
      ++i;
    } else if (c == '\\' || c == '/') {
      flush();
      out += '/';
    } else {
      component += name[i];
    }
  }
  flush();
  return out;
}

std::string ShownPath(std::string_view cp932Name) {
  std::string out(cp932Name);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (cp932::IsLeadByte(c) && i + 1 < out.size()) {
      ++i;
    } else if (c == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

std::string ResolvePath(std::string_view cp932Name) {
  std::string path = TranslatePath(cp932Name);
  if (path.empty() || Exists(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a trailing slash yield a last empty part: "/a/" splits into "", "a", "" and joins
  // back unchanged.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved;
  bool matching = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (i > 0) resolved += '/';
    if (part.empty() || part == "." || part == ".." || !matching) {
      resolved += part;
      continue;
    }
    std::string candidate = resolved + part;
    if (Exists(candidate)) {
      resolved = candidate;
      continue;
    }
    std::string folder = resolved.empty() ? std::string(".") : resolved;
    std::string found = FindIgnoringCase(folder, part);
    if (found.empty()) {
      // Nothing below a missing folder can exist, so the remaining parts are appended without
      // searching.
      matching = false;
      resolved += part;
    } else {
      resolved += found;
    }
  }
  return resolved;
}

}  // namespace platform
