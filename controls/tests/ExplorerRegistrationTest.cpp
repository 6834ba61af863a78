// controls/tests/ExplorerRegistrationTest.cpp - the folder command, the archive type and the
// extension bindings in the registry of the test prefix, and the pending error text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "controls/SetupDialog.h"
#include "controls/ShellIntegration.h"

namespace {

// The extension keys the tests use; none of them is a real file type.
const char* const kTestExtensions[] = {".kvtzip", ".kvtlong", ".kvtnew", ".kvtown"};

// Reads one string value below HKEY_CLASSES_ROOT; a null name means the key's default value. False
// stands for a missing key as well as a missing value, and *value then keeps its old content, so
// callers must look at the result before they compare the text.
bool readValue(const char* keyPath, const char* name, std::string* value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char data[2048] = {};
  // The size given to the registry is one byte short of the zeroed buffer, so a terminator remains
  // even when the stored data has none. A value longer than 2047 bytes makes the query fail and
  // counts as not found.
  DWORD size = sizeof data - 1;
  bool found = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (found) *value = data;
  return found;
}

// A key without any values still counts as existing here, which readValue could not tell apart
// from a missing one. Every failure to open the key counts as absent.
bool keyExists(const char* keyPath) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// ASSERT_EQ needs a function returning void, and on failure it leaves just this helper: the test
// is marked as failed but goes on after the call. A null name writes the default value.
void writeValue(const char* keyPath, const char* name, const std::string& text) {
  ASSERT_EQ(writeRegistryString(HKEY_CLASSES_ROOT, keyPath, name, text.c_str()), 0);
}

// The registry and the global setupSession outlive a single test. Cleaning on both sides means a
// test starts from absent keys even if an earlier run broke off, and leaves none of these keys
// behind.
class ExplorerRegistration : public ::testing::Test {
protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    for (const char* extension : kTestExtensions) {
      // RegDeleteKeyA refuses a key that still has subkeys, so ShellNew has to go before the
      // extension key itself. The results are ignored because most of these keys are normally
      // absent.
      RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(extension) + "\\ShellNew").c_str());
      RegDeleteKeyA(HKEY_CLASSES_ROOT, extension);
    }
    (void)setupSession.shell.unregisterArchiveType();
    (void)setupSession.shell.unregisterFolderCommand();
    // Comes last so that an error text left by the calls above is dropped too; otherwise the first
    // takeError of a test could return a text from the cleanup.
    clearSetupPending();
  }
};

TEST_F(ExplorerRegistration, ArchiveTypeAndFolderCommandAreWrittenAndRemoved) {
  EXPECT_FALSE(setupSession.shell.isArchiveTypeRegistered());
  EXPECT_EQ(setupSession.shell.registerArchiveType(), 0);
  EXPECT_TRUE(setupSession.shell.isArchiveTypeRegistered());
  char exe[MAX_PATH] = {};
  // registerArchiveType takes no path, so the command it writes is expected to name the running
  // program, here the test executable itself.
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
  std::string value;
  ASSERT_TRUE(readValue("KavrinArchive", nullptr, &value));
  EXPECT_EQ(value, "Kavrin Browsable Archive");
  ASSERT_TRUE(readValue("KavrinArchive\\shell\\open", nullptr, &value));
  EXPECT_EQ(value, "Browse with Kavrin");
  ASSERT_TRUE(readValue("KavrinArchive\\shell\\open\\command", nullptr, &value));
  // Program and argument are quoted separately, so that a path with blanks stays one argument. The
  // shell puts the path of the opened file in place of %1.
  EXPECT_EQ(value, std::string("\"") + exe + "\" \"%1\"");

  // Unlike the archive type, the folder command gets its program path from the caller, so the
  // expected text can be a fixed one.
  EXPECT_EQ(setupSession.shell.registerFolderCommand("C:\\tools\\kavrin.exe"), 0);
  ASSERT_TRUE(readValue("Folder\\shell\\Kavrin", nullptr, &value));
  EXPECT_EQ(value, "Browse with Kavrin");
  ASSERT_TRUE(readValue("Folder\\shell\\Kavrin\\command", nullptr, &value));
  EXPECT_EQ(value, "\"C:\\tools\\kavrin.exe\" \"%L\"");

  EXPECT_EQ(setupSession.shell.unregisterFolderCommand(), 0);
  EXPECT_FALSE(keyExists("Folder\\shell\\Kavrin"));
  EXPECT_TRUE(keyExists("Folder\\shell"));  // the system's own key stays
  EXPECT_EQ(setupSession.shell.unregisterArchiveType(), 0);
  EXPECT_FALSE(keyExists("KavrinArchive"));
  EXPECT_FALSE(setupSession.shell.isArchiveTypeRegistered());
}

// Each case goes through a full round: prepare the key, bind it, check the backup, release it and
// compare with the state before. The backup entry exists just while the extension is bound and
// just if there was a default value to save.
TEST_F(ExplorerRegistration, BindingKeepsTheUsersAssociationAndReleaseRestoresIt) {
  struct Case {
    const char* name;
    const char* extension;
    const char* before;  // default value before binding; none: no key
    int bindings;        // how often the extension is bound before it is released
    bool extraValue;     // the key also holds a value of its own
  } cases[] = {
      {"other file type", ".kvtzip", "WinZip.Archive", 1, false},
      {"bound twice keeps the first backup", ".kvtzip", "WinZip.Archive", 2, false},
      {"backup longer than 32 bytes", ".kvtlong",
       "CompressedFolder.WithAVeryLongProgrammaticIdentifier.1", 1, false},
      {"no key before", ".kvtnew", nullptr, 1, false},
      {"own type beside another value", ".kvtown", "SevenZip", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases share .kvtzip, so what one leaves behind must go before the next one writes
    // its starting state.
    clean();
    if (c.before) writeValue(c.extension, nullptr, c.before);
    if (c.extraValue) writeValue(c.extension, "Content Type", "application/x-test");
    // With two bindings the second one finds KavrinArchive as the default value. It must not save
    // that as the backup, or the release would restore the own type instead of WinZip.Archive.
    for (int i = 0; i < c.bindings; ++i) EXPECT_EQ(setupSession.shell.associateExtension(c.extension), 0);
    std::string value;
    ASSERT_TRUE(readValue(c.extension, nullptr, &value));
    EXPECT_EQ(value, "KavrinArchive");
    EXPECT_TRUE(setupSession.shell.isExtensionAssociated(c.extension));
    if (c.before) {
      ASSERT_TRUE(readValue(c.extension, "KavrinBackupEntry", &value));
      EXPECT_EQ(value, c.before);
    } else {
      EXPECT_FALSE(readValue(c.extension, "KavrinBackupEntry", &value));
    }

    EXPECT_EQ(setupSession.shell.unassociateExtension(c.extension), 0);
    if (c.before) {
      ASSERT_TRUE(readValue(c.extension, nullptr, &value));
      EXPECT_EQ(value, c.before);
      EXPECT_FALSE(readValue(c.extension, "KavrinBackupEntry", &value));
      EXPECT_FALSE(setupSession.shell.isExtensionAssociated(c.extension));
    } else {
      // The binding created this key, so the release has to remove the key as a whole and not just
      // empty its default value.
      EXPECT_FALSE(keyExists(c.extension));
    }
    // A value that belongs to neither the binding nor the backup has to survive both steps.
    if (c.extraValue) {
      ASSERT_TRUE(readValue(c.extension, "Content Type", &value));
      EXPECT_EQ(value, "application/x-test");
    }
  }
}

TEST_F(ExplorerRegistration, ReleaseLeavesAnotherTypesOnlyValueAndDropsOwnDefaultWithoutBackup) {
  // a key that names another type alone was never bound here: it stays as it is
  writeValue(".kvtzip", nullptr, "WinZip.Archive");
  // Releasing an extension that is bound to another type counts as success, although nothing is
  // changed.
  EXPECT_EQ(setupSession.shell.unassociateExtension(".kvtzip"), 0);
  std::string value;
  ASSERT_TRUE(readValue(".kvtzip", nullptr, &value));
  EXPECT_EQ(value, "WinZip.Archive");
  // our type with a subkey and no backup: only the default value goes
  clean();
  writeValue(".kvtzip", nullptr, "KavrinArchive");
  // The subkey makes the extension key worth keeping: deleting the whole key would lose ShellNew
  // with it.
  writeValue(".kvtzip\\ShellNew", "NullFile", "");
  EXPECT_EQ(setupSession.shell.unassociateExtension(".kvtzip"), 0);
  EXPECT_TRUE(keyExists(".kvtzip\\ShellNew"));
  // False here means that the default value is gone, not that it is an empty string, since
  // readValue would succeed on an empty one.
  EXPECT_FALSE(readValue(".kvtzip", nullptr, &value));
}

TEST_F(ExplorerRegistration, GroupResultIsThatOfItsLastExtension) {
  // only .bz2, the last of group 3, is bound: the four before it fail, the group does not
  for (const char* extension : {".tar", ".gz", ".tgz", ".tbz2", ".bz2"})
    RegDeleteKeyA(HKEY_CLASSES_ROOT, extension);
  // These extensions are not in kTestExtensions, so clean() does not cover them; the test itself
  // brings them to a known state before and after.
  writeValue(".bz2", nullptr, "KavrinArchive");
  EXPECT_EQ(setupSession.shell.setExtensionGroup(3, false), 0);
  EXPECT_FALSE(keyExists(".bz2"));
  // The return value 0 hides the failures of the earlier members, but their error text stays
  // pending and can still be fetched.
  const char* error = setupSession.shell.takeError();
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "cannot change registry");
  // binding creates every key of the group, releasing deletes them again
  EXPECT_EQ(setupSession.shell.setExtensionGroup(3, true), 0);
  for (const char* extension : {".tar", ".gz", ".tgz", ".tbz2", ".bz2"}) {
    SCOPED_TRACE(extension);
    EXPECT_TRUE(setupSession.shell.isExtensionAssociated(extension));
  }
  EXPECT_EQ(setupSession.shell.setExtensionGroup(3, false), 0);
  for (const char* extension : {".tar", ".gz", ".tgz", ".tbz2", ".bz2"}) EXPECT_FALSE(keyExists(extension));
}

// Releasing an extension that has no key fails with 9 and leaves a text. takeError hands that text
// out once; the second call returns null.
TEST_F(ExplorerRegistration, FailuresLeaveTheirTextOnceAndBadGroupsTouchNothing) {
  EXPECT_EQ(setupSession.shell.unassociateExtension(".kvtnew"), 9);
  const char* error = setupSession.shell.takeError();
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "cannot change registry");
  EXPECT_EQ(setupSession.shell.takeError(), nullptr);
  // Group numbers 0 and 5 are refused with the same code 9, but without a text, so the caller
  // cannot rely on takeError after every failure.
  EXPECT_EQ(setupSession.shell.setExtensionGroup(0, true), 9);
  EXPECT_EQ(setupSession.shell.setExtensionGroup(5, true), 9);
  EXPECT_EQ(setupSession.shell.takeError(), nullptr);
  // 300 characters go in and 190 come out: a text that is too long is cut, not rejected.
  setupSession.shell.setError("%s", std::string(300, 'x').c_str());
  EXPECT_EQ(std::strlen(setupSession.shell.takeError()), 190u);
  setupSession.shell.setError("pending");
  // Clearing drops a text nobody has fetched, which is what clean() relies on between tests.
  clearSetupPending();
  EXPECT_EQ(setupSession.shell.takeError(), nullptr);
}

}  // namespace
