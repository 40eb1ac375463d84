// Test support: a runtime folder of the running test's own, where the instance locks (real
// lock files) are made. Tests run side by side, each in a process of its own, and so do the
// test runs of other build trees on the same machine: the folder is made new, never shared
// with another process that runs the same test. XDG_RUNTIME_DIR names it while the object
// lives, and names what it named before afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

class TestRuntimeFolder {
 public:
  TestRuntimeFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name() : "no-test";
    std::random_device random;
    do {
      m_path = std::filesystem::temp_directory_path() / ("runtime-" + name + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) m_previous = previous;
    setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
  }
  ~TestRuntimeFolder() {
    if (m_previous) {
      setenv("XDG_RUNTIME_DIR", m_previous->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TestRuntimeFolder(const TestRuntimeFolder&) = delete;
  TestRuntimeFolder& operator=(const TestRuntimeFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::optional<std::string> m_previous;
};
