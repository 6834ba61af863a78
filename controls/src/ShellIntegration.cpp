// controls/ShellIntegration.cpp - the Explorer registration (folder command, archive type,
// extension bindings) over the registry, and the desktop shortcut over the shell.
#include "controls/ShellIntegration.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "base/ShellQueries.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "config/StartMode.h"
#include "controls/MessageBox.h"
#include "view/View.h"

namespace {

// The file type that the extensions are bound to. associateExtension() and unassociateExtension()
// recognise their own bindings by it, so a new name would make existing bindings look foreign.
constexpr const char* kArchiveType = "KavrinArchive";
// Value in an extension's key that holds the association found there before the program took it
// over.
constexpr const char* kBackupValue = "KavrinBackupEntry";
constexpr const char* kBrowseText = "Browse with Kavrin";
constexpr int kCommandPathSize = 522;

// The file type's description first, then every extension, ended by an empty entry.
constexpr const char* kArchiveTable[] = {"Kavrin Browsable Archive", ".zip", ".jar", ".ear",
                                         ".war", ".aar", ".xpi", ".tar", ".tgz", ".tbz2",
                                         ".gz", ".bz2", ""};

// Each list ends with nullptr, on which the loop in setExtensionGroup() stops, so at most five of
// the six places hold an extension.
struct ExtensionGroup {
  const char* extensions[6];
};
// In the order of the group numbers 1 to 4, which Setup derives from the ids of its boxes.
constexpr ExtensionGroup kGroups[4] = {
    {{".zip", nullptr}},
    {{".jar", ".ear", ".war", ".aar", nullptr}},
    {{".tar", ".gz", ".tgz", ".tbz2", ".bz2", nullptr}},
    {{".xpi", nullptr}},
};

// A string value read whole, whatever its length; false when it is missing or not text.
bool readStringValue(HKEY key, const char* name, std::string* text, DWORD* type) {
  // The first query asks for size and type alone, the second one reads. A null name means the
  // default value of the key. On failure the caller's text is left as it was.
  DWORD size = 0;
  DWORD valueType = 0;
  if (RegQueryValueExA(key, name, nullptr, &valueType, nullptr, &size) != ERROR_SUCCESS)
    return false;
  if (valueType != REG_SZ && valueType != REG_EXPAND_SZ) return false;
  // One byte more than stored, filled with zeros, because the registry does not guarantee that a
  // string value ends with a zero.
  std::string buffer(size + 1, '\0');
  DWORD got = size;
  if (RegQueryValueExA(key, name, nullptr, &valueType, reinterpret_cast<BYTE*>(&buffer[0]),
                       &got) != ERROR_SUCCESS)
    return false;
  // The stored size usually counts the closing zero: "abc" comes as 4 bytes in a buffer of 5 and
  // is cut back to 3 characters.
  buffer.resize(std::strlen(buffer.c_str()));
  *text = buffer;
  if (type) *type = valueType;
  return true;
}

// The closing zero is part of a registry string, hence the size plus one. The type is a parameter
// so that a restored value keeps the one it had.
bool setStringValue(HKEY key, const char* name, const std::string& text, DWORD type) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// A shell display name as wide text (at most size - 1 characters); the name's own copy is freed.
void displayNameText(STRRET* name, LPCITEMIDLIST item, wchar_t* out, int size) {
  // A shell name comes in one of three forms: as a separate wide string, as text inside the
  // structure, or as an offset to text inside the item list itself. In any other case the result
  // stays empty.
  out[0] = 0;
  if (name->uType == STRRET_WSTR) {
    if (name->pOleStr) {
      std::wcsncpy(out, name->pOleStr, size - 1);
      out[size - 1] = 0;
      CoTaskMemFree(name->pOleStr);
    }
  } else if (name->uType == STRRET_CSTR) {
    MultiByteToWideChar(CP_ACP, 0, name->cStr, -1, out, size - 1);
  } else if (name->uType == STRRET_OFFSET) {
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(item) + name->uOffset, -1, out,
                        size - 1);
  }
}

// The running program's own path as the system reports it; empty when unknown.
std::string runningExePath() {
  char path[kCommandPathSize + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, kCommandPathSize);
  // On a path that does not fit, Windows returns the full buffer size. A cut path would name a
  // wrong program, so it is treated as unknown.
  if (length == 0 || length >= kCommandPathSize) return std::string();
  return std::string(path, length);
}

}  // namespace

int ShellIntegration::specialFolder(int folderId, char* path, int size) {
  // The leading colons are needed: without them the method would call itself without end.
  return ::specialFolder(folderId, path, size);
}

char* ShellIntegration::programFilesDir(char* buffer, int size) {
  // A caller without a buffer gets the path written into the member programFiles, which the next
  // such call overwrites.
  if (buffer) return ::programFilesDir(buffer, size);
  return ::programFilesDir(programFiles, static_cast<int>(sizeof programFiles));
}

bool ShellIntegration::isArchiveTypeRegistered() { return ::isArchiveTypeRegistered(); }

bool ShellIntegration::isExtensionAssociated(const char* extension) {
  return ::isExtensionAssociated(extension);
}

// Creates the key with any missing parents, or opens it when it is there. A null value name writes
// the key's default value and a null text an empty string. Returns 0, 10 when the key could not be
// opened, or 11 when the value could not be written.
int writeRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text) {
  HKEY key;
  if (RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return 10;
  bool written = setStringValue(key, valueName, text ? text : "", REG_SZ);
  RegCloseKey(key);
  return written ? 0 : 11;
}

int deleteRegistryKey(HKEY root, const char* keyPath) {
  // RegDeleteKeyA() refuses a key that still has subkeys, so whole branches must be removed from
  // the deepest key upwards.
  return RegDeleteKeyA(root, keyPath) == ERROR_SUCCESS ? 0 : 10;
}

int regSubKeyCount(HKEY key) {
  DWORD subKeys = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 0;
  return static_cast<int>(subKeys);
}

int regValueCount(HKEY key) {
  DWORD values = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 0;
  return static_cast<int>(values);
}

// Creating the deepest key first creates its parents too; the description and the menu text are
// then added to them.
int ShellIntegration::registerArchiveType() {
  HKEY command;
  std::string commandKey = std::string(kArchiveType) + "\\shell\\open\\command";
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, commandKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &command, nullptr) != ERROR_SUCCESS)
    return 0;
  (void)writeRegistryString(HKEY_CLASSES_ROOT, kArchiveType, nullptr, kArchiveTable[0]);
  (void)writeRegistryString(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open", nullptr, kBrowseText);
  // Both parts are quoted so that paths with blanks stay in one piece: "C:\My Tools\kavrin.exe"
  // "%1", where Explorer puts the file in place of %1.
  std::string text = "\"" + runningExePath() + "\" \"%1\"";
  (void)setStringValue(command, nullptr, text, REG_SZ);
  RegCloseKey(command);
  return 0;
}

// Deepest key first, as a key with subkeys cannot be deleted. Keys that are already gone do no
// harm.
int ShellIntegration::unregisterArchiveType() {
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open\\command");
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, "KavrinArchive\\shell\\open");
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, "KavrinArchive\\shell");
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, kArchiveType);
  return 0;
}

// Adds the menu entry for folders, then the command behind it. 11 stands for a failure of either
// step, which Setup shows as missing admin rights.
int ShellIntegration::registerFolderCommand(const char* exePath) {
  if (writeRegistryString(HKEY_CLASSES_ROOT, "Folder\\shell\\Kavrin", nullptr, kBrowseText) != 0)
    return 11;
  std::string text = std::string("\"") + (exePath ? exePath : "") + "\" \"%L\"";
  if (writeRegistryString(HKEY_CLASSES_ROOT, "Folder\\shell\\Kavrin\\command", nullptr,
                          text.c_str()) != 0)
    return 11;
  return 0;
}

int ShellIntegration::unregisterFolderCommand() {
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, "Folder\\shell\\Kavrin\\command");
  (void)deleteRegistryKey(HKEY_CLASSES_ROOT, "Folder\\shell\\Kavrin");
  return 0;
}

// Makes the program's file type the default value of the extension's key and saves what was there
// before. Returns 0, or 10 with an error left for takeError(). For a .zip key that named
// "OtherZip", that name goes into the backup value and unassociateExtension() puts it back.
int ShellIntegration::associateExtension(const char* extension) {
  HKEY key;
  DWORD disposition = 0;
  if (!extension || RegCreateKeyExA(HKEY_CLASSES_ROOT, extension, 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                    &disposition) != ERROR_SUCCESS)
    return setError("cannot write registry") + 10;
  // A key just created had no association, so there is nothing to save.
  if (disposition == REG_OPENED_EXISTING_KEY) {
    std::string previous;
    DWORD type = REG_SZ;
    std::string saved;
    // The user's own association is kept once: a repeated binding finds our own type as
    // default value, or a backup already saved, and leaves that backup alone.
    bool haveBackup = readStringValue(key, kBackupValue, &saved, nullptr);
    if (!haveBackup && readStringValue(key, nullptr, &previous, &type) && !previous.empty() &&
        previous != kArchiveType)
      (void)setStringValue(key, kBackupValue, previous, type);
  }
  // Written after the backup, since it overwrites the value the backup is taken from.
  bool written = setStringValue(key, nullptr, kArchiveType, REG_SZ);
  RegCloseKey(key);
  if (!written) return setError("cannot write registry") + 10;
  return 0;
}

// Undoes associateExtension(). A key that holds nothing but the binding is deleted whole;
// otherwise the saved association comes back, or without one the program's own default value is
// removed. An extension without a key gives 9 and leaves an error.
int ShellIntegration::unassociateExtension(const char* extension) {
  HKEY key;
  if (!extension ||
      RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return setError("cannot change registry") + 9;
  std::string current;
  bool haveDefault = readStringValue(key, nullptr, &current, nullptr);
  int values = regValueCount(key);
  // The default value counts as a value once it is set. A key with our binding and a backup
  // therefore has two values, fails this test and goes on to the restore below.
  if (regSubKeyCount(key) == 0 && values <= 1 &&
      (values == 0 || (haveDefault && current == kArchiveType))) {
    // Only our binding lives there: the key goes. A key whose single value names another
    // file type is left for that type.
    RegCloseKey(key);
    (void)deleteRegistryKey(HKEY_CLASSES_ROOT, extension);
    return 0;
  }
  std::string backup;
  DWORD type = REG_SZ;
  if (readStringValue(key, kBackupValue, &backup, &type)) {
    // The backup is removed once it has been written back. If that write fails the backup stays,
    // and the old association is not lost.
    if (setStringValue(key, nullptr, backup, type)) RegDeleteValueA(key, kBackupValue);
  } else if (haveDefault && current.find("Kavrin") != std::string::npos) {
    RegDeleteValueA(key, nullptr);
  }
  RegCloseKey(key);
  return 0;
}

int ShellIntegration::setExtensionAssociation(const char* extension, bool bind) {
  return bind ? associateExtension(extension) : unassociateExtension(extension);
}

int ShellIntegration::setExtensionGroup(int group, bool bind) {
  // Groups count from 1 and the table from 0. Any other number returns 9 without touching the
  // registry.
  if (group < 1 || group > 4) return 9;
  int result = 0;
  for (const char* const* extension = kGroups[group - 1].extensions; *extension; ++extension)
    result = setExtensionAssociation(*extension, bind);
  return result;
}

// Stores the message, cut to the buffer if needed, and marks it as pending. It returns 0 so that
// callers can add their own code to the call: setError(...) + 10 gives 10.
int ShellIntegration::setError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(lastError, sizeof lastError, format, args);
  va_end(args);
  pending = 1;
  return 0;
}

// Hands out each error once, or nullptr when there is none. The text stays in the member, so it is
// valid until the next setError().
const char* ShellIntegration::takeError() {
  if (!pending) return nullptr;
  pending = 0;
  return lastError;
}

// Creates a .lnk file on the desktop unless an object with that name is already there. The calling
// thread must have COM initialised, since the link is made through a shell object.
int createDesktopShortcut(HWND owner, const char* target, const char* name,
                          const char* workingFolder, const char* arguments) {
  if (!name) name = "";
  char desktop[MAX_PATH + 1] = {};
  (void)::specialFolder(CSIDL_DESKTOP, desktop, sizeof desktop);
  // Converted once, because the shell's names are compared as wide text. The last element stays
  // zero from the initialisation.
  wchar_t wideName[201] = {};
  MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, 200);

  bool exists = false;
  IShellFolder* folder = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&folder)) && folder) {
    IEnumIDList* items = nullptr;
    // Compared with S_OK and not tested with SUCCEEDED, as S_FALSE is a success code that comes
    // without an enumerator.
    if (folder->EnumObjects(owner, SHCONTF_NONFOLDERS, &items) == S_OK && items) {
      LPITEMIDLIST item = nullptr;
      ULONG fetched = 0;
      while (!exists && items->Next(1, &item, &fetched) == S_OK && item) {
        STRRET display;
        wchar_t shown[201] = {};
        // The name as the desktop shows it, which for a shortcut lacks the ".lnk" ending; that is
        // why it can be compared with the plain name.
        if (SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_INFOLDER, &display)))
          displayNameText(&display, item, shown, 201);
        if (std::wcscmp(shown, wideName) == 0) {
          wchar_t parsing[MAX_PATH + 1] = {};
          if (SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_FORPARSING, &display)))
            displayNameText(&display, item, parsing, MAX_PATH + 1);
          // The object counts as existing when it has a parsing name too, not by its shown name
          // alone.
          if (parsing[0]) exists = true;
        }
        // Each item belongs to the caller and is freed on every pass, also on the one that ends
        // the search.
        CoTaskMemFree(item);
        item = nullptr;
      }
      items->Release();
    }
    folder->Release();
  }
  if (exists) return desktopshortcut::kExists;

  std::string linkPath = std::string(desktop) + "\\" + name + ".lnk";
  wchar_t wideLink[MAX_PATH * 2] = {};
  MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wideLink, MAX_PATH * 2 - 1);

  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))) ||
      !link)
    return 9;
  if (target) link->SetPath(target);
  link->SetDescription("");
  if (arguments) link->SetArguments(arguments);
  if (workingFolder) link->SetWorkingDirectory(workingFolder);
  IPersistFile* file = nullptr;
  // The link object is filled through one interface and saved through another one of the same
  // object. Each has to be released, on the failure path as well.
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file) {
    link->Release();
    return desktopshortcut::kNotSaved;
  }
  HRESULT saved = file->Save(wideLink, FALSE);
  file->Release();
  link->Release();
  return SUCCEEDED(saved) ? 0 : desktopshortcut::kNotSaved;
}

// Asks first, then creates the shortcut and tells the user about a failure or an existing icon.
// The result does not report that outcome: 1 means the user declined, 0 covers everything else.
int View::createDesktopIcon() {
  static const char kQuestion[] =
      "Make sure that kavrin.exe is located in a folder\nother than the desktop, otherwise you "
      "will end up\nwith two icons.\n\nDo you want to create an icon now?\n";
  if (messageBox(nullptr, kQuestion, "Kavrin Desktop Icon Creation", MB_YESNO) != IDYES) return 1;
  const char* exe = ownExePath();
  if (!exe) return 0;
  std::string target = exe;
  char folder[4097] = {};
  copyString(folder, target.c_str(), sizeof folder);
  // Cutting at the last backslash leaves the program's folder as the working folder:
  // C:\Tools\kavrin.exe gives C:\Tools. The copy is cut, so target keeps the full path.
  if (char* slash = std::strrchr(folder, '\\')) *slash = 0;
  int result = createDesktopShortcut(GetDesktopWindow(), target.c_str(), "Kavrin", folder, "");
  // Results above kSoft count as failures. kExists is tested after that and must not lie above
  // kSoft, or an existing icon would be reported as a failure.
  if (result > status::kSoft)
    (void)messageBox(nullptr, "shortcut icon creation failed.", "error", MB_OK);
  else if (result == desktopshortcut::kExists)
    (void)messageBox(nullptr, "shortcut icon already exists.", "info", MB_OK);
  return 0;
}
