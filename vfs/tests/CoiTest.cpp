// vfs/tests/CoiTest.cpp - names, kinds, references, status and the content probe of Coi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "VfsTestSupport.h"
#include "base/FileQueries.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "vfs/VirtualExists.h"

namespace {
// The tests build Coi objects from names or from files made on the spot, and check what is derived
// from the name alone, what comes from disk and what is remembered between calls. Here, the first
// ones need only names: a bare lower-case web or ftp host gains a slash, and a single leading ".\"
// is cut. Later ones use the fixture for files, options and messages. Probing sets bits in
// known(), so the order of option, probe and check matters. The last three work with paths that
// plain Windows calls cannot handle, and so create and remove their files through the "\\?\" form.
TEST(Coi, NamesAreStoredByTheConstructionRules) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"http://host", "http://host/"},
      {"https://host:8080", "https://host:8080/"},
      {"ftp://files.example", "ftp://files.example/"},
      {"http://host/a/b.html", "http://host/a/b.html"},
      {"HTTP://host", "HTTP://host"},
      {".\\a.txt", "a.txt"},
      {".\\.\\a.txt", ".\\a.txt"},
      {"..\\a.txt", "..\\a.txt"},
      {"C:\\data\\x.txt", "C:\\data\\x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Coi coi(c.given);
    EXPECT_STREQ(coi.name(), c.stored);
  }
}

// Kind 1 is an entry inside an office document, 2 the document's inside as a folder (nothing or a
// slash at the end), 0 neither. The split needs an office extension before a double backslash, and
// a second double backslash further on spoils it.
TEST(Coi, OfficeEntryKindFollowsTheSeparator) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {
      {"d.docx\\\\word\\document.xml", 1},
      {"D.DOCX\\\\word\\document.xml", 1},
      {"d.docx\\\\", 2},
      {"d.docx\\\\word\\", 2},
      {"d.docx\\\\word/", 2},
      {"d.txt\\\\word\\document.xml", 0},
      {"d.docx\\\\a\\\\b.xml", 0},
      {"d.docx", 0},
      // A document on a network share keeps its share name out of the split.
      {"\\\\server\\share\\d.docx\\\\word\\document.xml", 1},
      {"\\\\server\\share\\d.docx", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Coi(c.name).isOfficeEntry(), c.kind);
  }
}

// Office files also count as archives, but not the other way round. The part from "?" on is
// ignored for a URL only: in "C:\q?\a.zip" it belongs to the path, and the extension is still
// found.
TEST(Coi, ExtensionTestsIgnoreCaseAndUrlQueries) {
  struct Case {
    const char* name;
    bool office;
    bool archive;
  } cases[] = {
      {"report.DOCX", true, true},
      {"http://h/report.docx?x=1", true, true},
      {"report.docx.txt", false, false},
      {"http://h/a.zip?v=2", false, true},
      {"a.zip.txt", false, false},
      {"a.tar.gz", false, true},
      {"sheet.ods", true, true},
      {"C:\\q?\\a.zip", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isOfficeByExt(c.name), c.office);
    EXPECT_EQ(isArchiveByExt(c.name, 1), c.archive);
  }
  // A mask that begins with "!" is not taken as naming archives, even though it ends in .zip.
  EXPECT_FALSE(isArchiveMask("!*.zip", 1));
  EXPECT_TRUE(isArchiveMask("*.zip", 1));
}

TEST(Coi, ExtraArchiveExtensionsAreCutFromTheText) {
  resetArchiveExts();
  ASSERT_EQ(archiveExtensionCount(), kBuiltinArchiveExtensions);
  // A piece without a dot, like "x", adds nothing, and ".tar.gz" adds only ".tar"; hence three new
  // extensions from four words.
  addArchiveExts("x .abc;.d1 .tar.gz");
  ASSERT_EQ(archiveExtensionCount(), kBuiltinArchiveExtensions + 3);
  // Added extensions follow the built-in ones, so these literal indexes must move when the
  // built-in list changes its length.
  EXPECT_STREQ(archiveExtension(42), ".abc");
  EXPECT_STREQ(archiveExtension(43), ".d1");
  EXPECT_STREQ(archiveExtension(44), ".tar");
  EXPECT_TRUE(isArchiveByExt("pack.ABC", 1));

  resetArchiveExts();
  std::string many;
  for (int i = 0; i < 40; ++i) many += ".e" + std::to_string(i) + " ";
  // Extensions beyond the maximum are dropped and the count stops there.
  addArchiveExts(many.c_str());
  EXPECT_EQ(archiveExtensionCount(), kArchiveExtensionMax);
  // The list is shared by the whole program; without this reset, later tests would see the .e0,
  // .e1 and so on.
  resetArchiveExts();
}

// The fixture brings a folder for files, the message store and the tool options, which the tests
// above do without.
class CoiFiles : public VfsTest {};

TEST_F(CoiFiles, DecRefBelowZeroWarnsAndStays) {
  Coi coi("a.txt");
  EXPECT_EQ(coi.decRef(), -1);
  EXPECT_EQ(coi.refCount(), -1);
  EXPECT_EQ(takeMessages(), "warn: ref.cnt underflow (-1): a.txt");
  // Brings the count back to 0, so that the destructor meets a balanced object at the end of the
  // test.
  coi.incRef();
}

TEST_F(CoiFiles, DestructionWhileReferencedIsRefused) {
  Coi* coi = new Coi("held.txt");
  // One reference on a fresh object makes the count 1, the number named in the message.
  coi->incRef();
  delete coi;  // refused: the texts stay, as the holder may still use them
  EXPECT_EQ(takeMessages(), "error: url has 1 refs open, cannot dtr: held.txt");
}

// Detection of UTF-16 can save a file with NULs from being binary: "le.txt" and "le-off.txt" hold
// the same bytes and differ only in the option. The mark alone is not enough, as the unit 0x2041
// in "high-unit.txt" has a high byte that is not 0. The extension .kndb makes a file binary only
// together with its header line.
TEST_F(CoiFiles, BinaryProbe) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf16Detect;
    bool binary;
    uint8_t utf16;
    bool snapfile;
  } cases[] = {
      {"three.txt", std::string("\xFF\xFE\x41", 3), true, false, kUtf16LittleEndian, false},
      {"le.txt", std::string("\xFF\xFE" "A\0b\0", 6), true, false, kUtf16LittleEndian, false},
      {"be.txt", std::string("\xFE\xFF\0A\0b", 6), true, false, kUtf16BigEndian, false},
      {"le-off.txt", std::string("\xFF\xFE" "A\0b\0", 6), false, true, 0, false},
      {"high-unit.txt", std::string("\xFF\xFE\x41\x20", 4), true, false, 0, false},
      {"zeros.bin", std::string(100, '\0'), true, true, 0, false},
      {"plain.txt", "just text\n", true, false, 0, false},
      {"words.kndb", "no header here\n", true, false, 0, false},
      {"terms.kndb", ":kavrin-database,v1\n", true, true, 0, false},
      {"snap.txt", ":snapfile zmt,v1\n:file: a\n", true, false, 0, true},
      {"cluster.txt", ":cluster zmt,v1\n", true, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The option is set before the probe, since isBinary consults it and notes its answer in
    // known().
    currentToolOptions.utf16Detect = c.utf16Detect;
    Coi coi(writeFile(c.name, c.bytes).c_str());
    EXPECT_EQ(coi.isBinary(), c.binary);
    EXPECT_EQ(coi.utf16Kind(), c.utf16);
    EXPECT_EQ(coi.isSnapfile(), c.snapfile);
    EXPECT_TRUE(coi.known() & coiknown::kBinary);
  }
  Coi missing(path("missing.txt").c_str());
  EXPECT_FALSE(missing.isBinary());
  // For a missing file the answer false is not recorded as known, so it cannot be mistaken for a
  // probed text file.
  EXPECT_FALSE(missing.known() & coiknown::kBinary);
}

TEST_F(CoiFiles, CopyKeepsStatusButNotTheSnapfileMark) {
  Coi coi(writeFile("snap.txt", ":snapfile zmt,v1\n").c_str(), "root");
  // The call is made for its side effect: the probe sets the snapfile mark and the known bit that
  // the copy is compared on.
  coi.isBinary();
  coi.setRefName("target");
  ASSERT_TRUE(coi.isSnapfile());
  Coi* copy = coi.copy();
  EXPECT_STREQ(copy->name(), coi.name());
  EXPECT_STREQ(copy->root(), "root");
  EXPECT_STREQ(copy->refName(), "target");
  EXPECT_TRUE(copy->known() & coiknown::kBinary);
  EXPECT_FALSE(copy->isSnapfile());
  // The copy starts without references and belongs to the caller, who may delete it directly.
  EXPECT_EQ(copy->refCount(), 0);
  EXPECT_FALSE(copy->hasData());
  delete copy;
}

// Size and time are -1 for a missing file. readStat tells three cases apart: 9 for missing, 1 for
// a file on disk, and 0 for an entry inside a document, which has no status of its own on disk.
TEST_F(CoiFiles, StatusOfMissingAndPresentFiles) {
  Coi missing(path("none.txt").c_str());
  EXPECT_EQ(missing.getSize(), -1);
  EXPECT_EQ(missing.getTime(), -1);
  EXPECT_EQ(missing.statStatus(), 9);
  EXPECT_EQ(missing.readStat(), 9);
  EXPECT_FALSE(missing.exists(true));

  Coi present(writeFile("five.txt", "12345").c_str());
  EXPECT_EQ(present.getSize(), 5);
  EXPECT_GT(present.getTime(), 0);
  EXPECT_EQ(present.readStat(), 1);
  EXPECT_TRUE(present.exists(false));
  EXPECT_TRUE(present.modeBits() & 0x80000000u);

  std::filesystem::create_directories(path("sub"));
  Coi folder(path("sub").c_str());
  int isFolder = 0;
  // A folder passes exists only when the first argument admits folders; the second one then tells
  // the caller that it was a folder.
  EXPECT_FALSE(folder.exists(false, &isFolder));
  EXPECT_TRUE(folder.exists(true, &isFolder));
  EXPECT_EQ(isFolder, 1);

  Coi entry("d.docx\\\\word\\document.xml");
  // No "d.docx" was made by this test: the form of the name is enough for an entry to count as
  // existing.
  EXPECT_TRUE(entry.exists(false));
  EXPECT_EQ(entry.readStat(), 0);
}

// The second argument decides whether a folder counts as existing. The document entry is accepted
// though this test made no such document.
TEST_F(CoiFiles, VirtualFileExistsCountsVirtualNames) {
  std::filesystem::create_directories(path("sub"));
  EXPECT_TRUE(virtualFileExists("d.docx\\\\word\\document.xml", false));
  EXPECT_TRUE(virtualFileExists("http://host/x", false));
  EXPECT_FALSE(virtualFileExists(path("sub").c_str(), false));
  EXPECT_TRUE(virtualFileExists(path("sub").c_str(), true));
  EXPECT_FALSE(virtualFileExists(path("none").c_str(), true));
}

TEST_F(CoiFiles, FolderFlagOfFoldersAndOfficeContainers) {
  // The content is deliberately no archive, which shows that being a container is decided by
  // extension and archiveLevel, not by looking inside.
  writeFile("d.docx", "not really a zip");
  std::filesystem::create_directories(path("sub"));
  struct Case {
    const char* name;
    int archiveLevel;
    bool dirOrContainer;
    bool officeAsFile;
  } cases[] = {
      {"d.docx", 1, true, false},
      {"d.docx", 0, false, false},
      {"sub", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.archiveLevel));
    currentToolOptions.archiveLevel = c.archiveLevel;
    Coi coi(path(c.name).c_str());
    EXPECT_EQ(coi.isDirOrContainer(1), c.dirOrContainer);
    // With true, an office container is treated as the file it is on disk, so only the real folder
    // remains a directory.
    EXPECT_EQ(coi.isDirectory(true), c.officeAsFile);
  }
}

// The root is cut together with the separator behind it; without a root the full name is returned.
// fileName also cuts behind a drive colon, so "C:x.txt" gives "x.txt".
TEST_F(CoiFiles, NamesRelativeToTheRoot) {
  Coi coi("C:\\data\\sub\\x.txt", "C:\\data");
  EXPECT_STREQ(coi.rootrelname(), "sub\\x.txt");
  EXPECT_STREQ(coi.fileName(), "x.txt");
  Coi noRoot("C:x.txt");
  EXPECT_STREQ(noRoot.rootrelname(), "C:x.txt");
  EXPECT_STREQ(noRoot.fileName(), "x.txt");
}

TEST_F(CoiFiles, RenameKeepsTheFirstNameOnce) {
  Coi coi("http://a/");
  coi.data();
  coi.setName("http://b/");
  coi.setName("http://c/");
  EXPECT_STREQ(coi.name(), "http://c/");
  EXPECT_STREQ(coi.origName(), "http://a/");
  EXPECT_TRUE(coi.wasRedirected());
}

TEST_F(CoiFiles, CutToContainerForgetsTheStatus) {
  Coi coi("d.docx\\\\word\\document.xml");
  coi.setSize(10);
  coi.cutToContainer();
  EXPECT_STREQ(coi.name(), "d.docx");
  // The size 10 described the inner entry, so it must not remain as the size of "d.docx".
  EXPECT_EQ(coi.known(), 0u);
  EXPECT_EQ(coi.statStatus(), 0);
}
}  // namespace

// A file named like a DOS device ("nul.dat", "aux.txt") is probed and read as the file itself;
// the plain calls would open the device and read nothing, or wait on it.
TEST_F(CoiFiles, FilesNamedLikeDevicesAreReadThemselves) {
  // The length is given because the text holds a NUL, and that NUL is what makes the probe below
  // say binary. A device that yields nothing could not give this answer.
  const std::string bytes("head\0tail\n", 10);
  // Names whose device waits for input ("con", "aux") are left out: a fault would hang the run.
  for (const char* leaf : {"nul.dat", "NUL", "lpt2.a.b"}) {
    SCOPED_TRACE(leaf);
    const std::string file = path(leaf);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Made and removed by the "\\?\" form: the fixture's removal by plain names would open
    // the device.
    struct Remove {
      std::wstring wide;
      // Running from a destructor, the removal also happens when an ASSERT leaves the test early.
      // made is declared before coi and so destroyed after it, when coi no longer holds the file.
      ~Remove() { ::DeleteFileW(wide.c_str()); }
    } made{L"\\\\?\\" + std::wstring(file.begin(), file.end())};
    // The share mode 0 shuts out other opens, so the handle has to be closed before Coi reads the
    // file.
    HANDLE handle = ::CreateFileW(made.wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(handle);

    Coi coi(file.c_str());
    EXPECT_TRUE(coi.isBinaryFile());
    ASSERT_EQ(coi.open("rb"), 0);
    char buffer[64] = {};
    // 64 bytes are asked for, and the result is the 10 that exist.
    EXPECT_EQ(coi.read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), bytes);
    coi.close();
  }
}

// Folders nested past the 260-character limit of the plain file calls are made through the
// "\\?\" form; listing them must go as deep as reading a file there does.
TEST_F(CoiFiles, FoldersPastTheShortPathLimitAreListed) {
  std::string deepest = path("");
  // The loop puts a backslash before each level, so one at the end of the base would be doubled.
  if (!deepest.empty() && deepest.back() == '\\') deepest.pop_back();
  std::vector<std::string> levels;
  for (int i = 0; i < 5; ++i) {
    // Each level adds 61 characters, so five add 305 and exceed the limit wherever the test folder
    // lies.
    deepest += "\\" + std::string(60, static_cast<char>('a' + i));
    levels.push_back(deepest);
    // Each char is widened by itself, which is right only for ASCII paths. CreateDirectoryW makes
    // just the last folder of a path, so the levels are made from the top down.
    std::wstring wide = L"\\\\?\\" + std::wstring(deepest.begin(), deepest.end());
    ASSERT_TRUE(::CreateDirectoryW(wide.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS)
        << deepest;
  }
  ASSERT_GT(deepest.size(), 300u);
  const std::string file = deepest + "\\deep.txt";
  std::wstring wideFile = L"\\\\?\\" + std::wstring(file.begin(), file.end());
  HANDLE handle = ::CreateFileW(wideFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(handle, "deep\r\n", 6, &written, nullptr);
  ::CloseHandle(handle);

  // File names travel through different calls in the two modes, so the whole walk is done once for
  // each.
  for (int wideNames = 0; wideNames < 2; ++wideNames) {
    SCOPED_TRACE(wideNames ? "utf-8 names" : "ansi names");
    currentToolOptions.utf8Names = wideNames;
    // Each level lists its one entry, the last one the file with its size.
    for (size_t i = 0; i < levels.size(); ++i) {
      SCOPED_TRACE(levels[i].size());
      Coi folder(levels[i].c_str());
      ASSERT_TRUE(folder.isFsDir());
      ASSERT_EQ(folder.openDir(), 0);
      Coi* entry = folder.nextEntry();
      ASSERT_NE(entry, nullptr);
      const std::string expected = i + 1 < levels.size() ? levels[i + 1] : file;
      EXPECT_EQ(std::string(entry->name()), expected);
      EXPECT_EQ(entry->isFsDir(), i + 1 < levels.size());
      if (i + 1 == levels.size()) {
        EXPECT_EQ(entry->getSize(), 6);
      }
      // The caller holds the only reference, and dropping it to 0 leaves the caller to delete the
      // entry.
      if (entry->decRef() == 0) delete entry;
      // A second entry would mean that "." or ".." had come through, as each folder holds just one
      // thing.
      EXPECT_EQ(folder.nextEntry(), nullptr);
      folder.closeDir();
    }
    Coi deepFile(file.c_str());
    EXPECT_EQ(deepFile.getSize(), 6);
    EXPECT_FALSE(deepFile.isFsDir());
    EXPECT_EQ(takeMessages(), "");
  }
  currentToolOptions.utf8Names = 0;
  // The fixture's cleanup goes through the short calls; take the deep part away here.
  ::DeleteFileW(wideFile.c_str());
  // RemoveDirectoryW takes only empty folders, so the file goes first and then the levels from the
  // deepest up.
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    std::wstring wide = L"\\\\?\\" + std::wstring(level->begin(), level->end());
    ::RemoveDirectoryW(wide.c_str());
  }
}

// Past the wide form's 1000 units a folder cannot be listed in a file-name mode; that is said
// with its name, never taken for an empty folder.
TEST_F(CoiFiles, AFolderTooLongToListIsNamed) {
  std::string parent = path("");
  if (!parent.empty() && parent.back() == '\\') parent.pop_back();
  std::vector<std::string> made;
  auto makeFolder = [&made](const std::string& name) {
    std::wstring wide = L"\\\\?\\" + std::wstring(name.begin(), name.end());
    // The name is noted before the folder is made, so the list is in order of creation and can be
    // undone backwards.
    made.push_back(name);
    return ::CreateDirectoryW(wide.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
  };
  // The loop stops with the parent between 935 and 995 characters, which leaves 14 to 74 for the
  // child's own name. A parent of 950, for example, gets 59 times 'c': 950 + 1 + 59 = 1010.
  while (parent.size() + 61 <= 995) {
    parent += "\\" + std::string(60, 'p');
    ASSERT_TRUE(makeFolder(parent)) << parent.size();
  }
  // The child's own name makes it 1,010 characters wherever the test folder lies, so that its
  // listing mask is past the wide form's limit.
  const std::string child = parent + "\\" + std::string(1010 - parent.size() - 1, 'c');
  ASSERT_TRUE(makeFolder(child));
  // The folder inside makes sure the child is not empty, so finding no entry below can only come
  // from the length.
  ASSERT_TRUE(makeFolder(child + "\\inside"));

  currentToolOptions.utf8Names = 1;
  Coi folder(parent.c_str());
  ASSERT_EQ(folder.openDir(), 0);
  Coi* entry = folder.nextEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::string(entry->name()), child);
  // Opening still succeeds; the failure shows at the first nextEntry, which returns null just as
  // at a normal end. Only the warning tells the two apart.
  ASSERT_EQ(entry->openDir(), 0);
  EXPECT_EQ(entry->nextEntry(), nullptr);
  EXPECT_EQ(takeMessages(), "warn: cannot list folder, name too long: " + child);
  entry->closeDir();
  if (entry->decRef() == 0) delete entry;
  folder.closeDir();
  currentToolOptions.utf8Names = 0;
  // Backwards order removes "inside" first, then the child, then the parents, each of them empty
  // by then.
  for (auto name = made.rbegin(); name != made.rend(); ++name) {
    std::wstring wide = L"\\\\?\\" + std::wstring(name->begin(), name->end());
    ::RemoveDirectoryW(wide.c_str());
  }
}
