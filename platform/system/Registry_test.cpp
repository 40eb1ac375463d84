/*
 * Checks that opening a key fails whatever its name and that the failing calls clear their
 * outputs, so no stale value passes for a result.
 */
#include "platform/system/Registry.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryTest, EveryKeyIsMissing) {
  const char* keys[] = {"Software\\Mirabe\\Corvinwick", "Software", ""};
  for (const char* name : keys) {
    // Starts non-null so that the check below proves the call cleared it.
    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(1));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << name;
    EXPECT_EQ(key, nullptr) << name;
  }
  BYTE data[8] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  EXPECT_NE(RegQueryValueExA(HKEY_CURRENT_USER, "INSTALL_PATH", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(RegCloseKey(nullptr), ERROR_SUCCESS);
}

}  // namespace
