// base/tests/LongPathTest.cpp - which names need the "\\?\" form, and the form they get.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/LongPath.h"

namespace {

// Cuts each wide character to one byte, which is exact for the ASCII names here. A current folder
// with other letters is cut the same way on both sides.
std::string narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

// The last part counts up to its first dot, in any case and without a trailing blank: "nul .txt"
// is one, "com10" is not. A bare "nul" has no folder or drive and stays the device.
TEST(LongPath, FilesNamedLikeDevicesAreFilesInTheirFolder) {
  struct Case {
    const char* name;
    bool device;
  } cases[] = {
      {"C:\\data\\nul.dat", true},  {"C:\\data\\NUL", true},      {"C:\\data\\aux.txt", true},
      {"C:\\data\\Con.tar.gz", true}, {"C:\\data\\prn", true},     {"C:\\data\\com1.log", true},
      {"C:\\data\\LPT9", true},      {"C:\\data\\nul .txt", true}, {"C:\\data\\conout$", true},
      {"C:/data/nul.dat", true},     {"C:nul.dat", true},         {"sub\\aux", true},
      {"nul", false},                {"nul.dat", false},          {"C:\\data\\null.dat", false},
      {"C:\\data\\com0.txt", false}, {"C:\\data\\com10", false},  {"C:\\data\\console.txt", false},
      {"C:\\nul\\a.txt", false},     {"C:\\data\\xnul.dat", false}, {"C:\\data\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(namesDosDevice(c.name), c.device);
    std::wstring wide;
    EXPECT_EQ(longPathForm(c.name, &wide), c.device);
  }
}

TEST(LongPath, DeviceNamesKeepTheirFolderAndLastPart) {
  std::wstring wide;
  // Windows does not resolve ".." or turn "/" round behind "\\?\", so both must be settled before
  // the prefix is added.
  ASSERT_TRUE(longPathForm("C:\\data\\sub\\..\\nul.dat", &wide));
  EXPECT_EQ(narrow(wide), "\\\\?\\C:\\data\\nul.dat");
  ASSERT_TRUE(longPathForm("C:/data/AUX", &wide));
  EXPECT_EQ(narrow(wide), "\\\\?\\C:\\data\\AUX");
  // For a network path "\\?\UNC\" takes the place of the two leading backslashes.
  ASSERT_TRUE(longPathForm("\\\\server\\share\\com1.txt", &wide));
  EXPECT_EQ(narrow(wide), "\\\\?\\UNC\\server\\share\\com1.txt");
  // A relative name is made absolute through the current folder.
  wchar_t current[MAX_PATH];
  DWORD n = ::GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(n, 0u);
  std::wstring expected = L"\\\\?\\" + std::wstring(current, n);
  // The current folder ends in a backslash only at a drive root such as "C:\"; elsewhere one is
  // added.
  if (expected.back() != L'\\') expected += L'\\';
  ASSERT_TRUE(longPathForm("sub\\nul.dat", &wide));
  EXPECT_EQ(narrow(wide), narrow(expected) + "sub\\nul.dat");
  // Names that already have the form, URLs and short plain names are left to the plain calls.
  EXPECT_FALSE(longPathForm("\\\\?\\C:\\data\\nul.dat", &wide));
  EXPECT_FALSE(longPathForm("http://host/nul.txt", &wide));
  EXPECT_FALSE(longPathForm("C:\\data\\a.txt", &wide));
}

}  // namespace
