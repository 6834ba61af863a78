// view/LoadDialogs.cpp - the open and append commands with the dialogs 600 and 601 and the
// system pickers for files, folders and save names.
#include "view/LoadCommands.h"

#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/EnvPaths.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "config/KNConfig.h"
#include "controls/MessageBox.h"
#include "vfs/CoiPaths.h"
#include "view/MasterFrame.h"
#include "view/View.h"

namespace {

constexpr int kChosenChars = 552;        // characters copied into the chosen path
constexpr int kGivenPathChars = 541;     // a given path is cut here
constexpr int kMultiSelectSize = 100000; // buffer of a multi-selection

char chosenPath[562] = {};               // the path the last picker or dialog returned
char dialogResult[kUrlTextChars + 1] = {};

INT_PTR urlDialogProc(HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      centerDialogInArea(dialog);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == kUrlButtonGo || id == kUrlButtonApply || id == kUrlButtonCancel || id == IDCANCEL) {
        GetDlgItemTextA(dialog, kUrlEditField, dialogResult, sizeof dialogResult);
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The picker may change the working folder; it is set back afterwards.
class KeepWorkingFolder {
public:
  KeepWorkingFolder() { ok_ = GetCurrentDirectoryA(sizeof folder_, folder_) != 0; }
  ~KeepWorkingFolder() {
    if (!ok_) return;
    BOOL done = SetCurrentDirectoryA(folder_);
    if (engine.traceMode) {
      logMessage("%ld = chdir(%s)", static_cast<long>(done ? 0 : -1), folder_);
      char now[MAX_PATH + 1] = {};
      GetCurrentDirectoryA(sizeof now, now);
      logMessage("cwd = %s", now);
    }
  }
  KeepWorkingFolder(const KeepWorkingFolder&) = delete;
  KeepWorkingFolder& operator=(const KeepWorkingFolder&) = delete;

private:
  char folder_[MAX_PATH + 1] = {};
  bool ok_ = false;
};

const char* chosen(const char* path) {
  copyString(chosenPath, path, kChosenChars + 1);
  makePathRelative(chosenPath);
  return chosenPath;
}

// What the folder browser's edit box held: the browser writes the highlighted entry's name
// into it on every change of the highlight, so only a text that differs from that is typed.
struct BrowseEdit {
  HWND dialog = nullptr;           // the browser while it is open
  WNDPROC browserProc = nullptr;   // the browser's own window procedure
  char shown[MAX_PATH + 1] = {};   // the text the browser last put into the box itself
  char typed[MAX_PATH + 1] = {};   // the box's text when OK was pressed
  bool okPressed = false;          // the browser was ended with OK
};
BrowseEdit browseEdit;

HWND browseEditBox(HWND dialog) { return FindWindowExA(dialog, nullptr, "Edit", nullptr); }

void readBrowseEditBox(char* text, int size) {
  text[0] = 0;
  if (HWND box = browseEditBox(browseEdit.dialog)) GetWindowTextA(box, text, size);
}

LRESULT CALLBACK browseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    readBrowseEditBox(browseEdit.typed, sizeof browseEdit.typed);
    browseEdit.okPressed = true;
  }
  LRESULT result = CallWindowProcA(browseEdit.browserProc, window, message, wParam, lParam);
  // A change of the highlight arrives as the tree's selection notification; the box then
  // holds the browser's own text.
  if (message == WM_NOTIFY && lParam) {
    UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    if (code == TVN_SELCHANGEDW || code == TVN_SELCHANGEDA)
      readBrowseEditBox(browseEdit.shown, sizeof browseEdit.shown);
  }
  return result;
}

int CALLBACK browseFolderCallback(HWND window, UINT message, LPARAM, LPARAM) {
  if (message == BFFM_INITIALIZED) {
    browseEdit.dialog = window;
    browseEdit.browserProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(browseDialogProc)));
    const char* folder = openDialogFolder();
    if (folder && folder[0]) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder));
    readBrowseEditBox(browseEdit.shown, sizeof browseEdit.shown);
    SetWindowPos(window, nullptr, masterFrame.x + 20, masterFrame.y + 20, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

// Takes blanks and enclosing double quotes off a typed text.
std::string trimmedTyped(const char* text) {
  std::string s = text ? text : "";
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  s.erase(0, start);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

bool browsedPath(const char* typed, const char* shownName, const char* selected, char* out, int size) {
  out[0] = 0;
  std::string text = trimmedTyped(typed);
  std::string shown = trimmedTyped(shownName);
  auto isFull = [](const std::string& t) {
    return (t.size() >= 2 && t[1] == ':') || (!t.empty() && (t[0] == '\\' || t[0] == '/'));
  };
  // A full path typed behind the browser's own text (the box was not cleared first) is the
  // path meant: "(Z:)Z:\texts" is "Z:\texts".
  if (!shown.empty() && text.size() > shown.size() && text.compare(0, shown.size(), shown) == 0 &&
      isFull(trimmedTyped(text.c_str() + shown.size())))
    text = trimmedTyped(text.c_str() + shown.size());
  std::string result;
  if (text.empty() || text == shown) {
    result = selected ? selected : "";
  } else if (isFull(text)) {
    result = text;
  } else {
    char joined[kChosenChars * 2 + 2];
    (void)joinPath(joined, sizeof joined, selected ? selected : "", text.c_str());
    result = joined;
  }
  if (static_cast<int>(result.size()) >= size) return false;
  copyString(out, result.c_str(), size);
  return true;
}

INT_PTR CALLBACK openUrlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return urlDialogProc(dialog, message, wParam);
}

INT_PTR CALLBACK appendUrlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return urlDialogProc(dialog, message, wParam);
}

const char* urlDialogResult() { return dialogResult; }

const char* View::chooseFiles(const char* title, StringTable* list) {
  KeepWorkingFolder keep;
  char* buffer = static_cast<char*>(std::calloc(list ? kMultiSelectSize : MAX_PATH + 1, 1));
  if (!buffer) {
    reportOutOfMemory(2105002, list ? kMultiSelectSize : MAX_PATH + 1, 0);
    return nullptr;
  }
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = modalOwner(hwnd);
  ofn.lpstrFilter = "All\0*.*\0Text\0*.TXT\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = list ? kMultiSelectSize : MAX_PATH;
  ofn.lpstrInitialDir = openDialogFolder();
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | (list ? OFN_ALLOWMULTISELECT : 0);
  const char* result = nullptr;
  if (!GetOpenFileNameA(&ofn)) {
    DWORD error = CommDlgExtendedError();
    if (error == FNERR_BUFFERTOOSMALL) {
      msg("cannot load: too many files selected.", true, false);
    } else if (error != 0) {
      msgf("cannot load: selection failed. (rc %u)", static_cast<unsigned>(error));
    }
  } else if (!list) {
    setOpenDialogFolder(buffer, true);
    result = chosen(buffer);
  } else {
    // Several files: the folder, then the names, each ended by a NUL; one file: its path.
    const char* folder = buffer;
    const char* name = folder + std::strlen(folder) + 1;
    if (!*name) {
      if (list->addEntry(folder) != 0) logError(0, "cannot load: selection failed. (rc 0)");
      setOpenDialogFolder(folder, true);
    } else {
      for (; *name; name += std::strlen(name) + 1) {
        char path[kChosenChars + 1];
        joinPath(path, sizeof path, folder, name);  // a drive root ends in '\' already
        if (list->addEntry(path) != 0) break;
      }
      setOpenDialogFolder(folder, false);
    }
    result = chosen(folder);
  }
  std::free(buffer);
  return result;
}

const char* View::chooseFolder(const char* title) {
  KeepWorkingFolder keep;
  char path[MAX_PATH + 1] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = hwnd;
  info.pszDisplayName = path;
  info.lpszTitle = title;
  info.ulFlags = BIF_BROWSEINCLUDEFILES | BIF_EDITBOX | BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.ulFlags &= ~BIF_RETURNONLYFSDIRS;  // a single file may be chosen too
  info.lpfn = browseFolderCallback;
  browseEdit = BrowseEdit{};
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  browseEdit.dialog = nullptr;
  // Without a highlighted entry the browser answers nothing even after OK; a typed path
  // still counts then.
  if (!item && !browseEdit.okPressed) return nullptr;
  bool ok = item && SHGetPathFromIDListA(item, path) != 0;
  if (item) CoTaskMemFree(item);
  // The browser returns the highlighted entry whatever was typed into its box; a typed path
  // wins, and it must exist.
  char picked[kChosenChars + 1] = {};
  if (!browsedPath(browseEdit.typed, browseEdit.shown, ok ? path : "", picked, sizeof picked)) {
    msg("cannot load: path too long.", true, false);
    return nullptr;
  }
  if (!picked[0]) return nullptr;
  if (GetFileAttributesA(picked) == INVALID_FILE_ATTRIBUTES) {
    msgf("cannot load: no such file or folder: %.400s", picked);
    return nullptr;
  }
  setOpenDialogFolder(picked, false);
  return chosen(picked);
}

const char* View::chooseSaveFile(const char* title, const char* initialName) {
  KeepWorkingFolder keep;
  char buffer[MAX_PATH + 1] = {};
  if (initialName) copyString(buffer, initialName, sizeof buffer);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = modalOwner(hwnd);
  ofn.lpstrFilter = "Text Files\0.txt\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = openDialogFolder();
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (!GetSaveFileNameA(&ofn)) return nullptr;
  return chosen(buffer);
}

int View::loadDialog(int flags, const char* path) {
  bool append = (flags & loadflag::kAppend) != 0;
  // The question about unsaved work comes before the pickers; the load itself then does not ask
  // again.
  if (!append ? prepareFreshLoad() != 0 : commitAllEdits(2105) != 0) return 1;
  char target[kGivenPathChars + 1] = {};
  StringTable list;
  bool picked = false;
  if (path) {
    copyString(target, path, sizeof target);
  } else if (flags & loadflag::kAskName) {
    int dialogId = append ? kAppendUrlDialog : kOpenUrlDialog;
    dialogResult[0] = 0;
    INT_PTR button = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialogId), hwnd,
                                     append ? appendUrlDialogProc : openUrlDialogProc, 0);
    if (engine.traceMode) logMessage("[blue] dialog button %ld text \"%s\"", static_cast<long>(button), dialogResult);
    if (button != kUrlButtonGo) return 1;
    urlDialogPath(dialogResult, target, sizeof target);
    picked = true;
  } else if (flags & loadflag::kFilePicker) {
    const char* files = chooseFiles(append ? "Add text from selected file(s)." : "Load text from selected file(s).", &list);
    if (files) copyString(target, files, sizeof target);
    picked = true;
  } else {
    const char* folder = chooseFolder(append ? "Add text file(s) from:"
                                             : "Select a directory, or a single file. If you cannot select files, press ESCAPE then click on Open / Load text from file.");
    if (folder) copyString(target, folder, sizeof target);
    picked = true;
  }
  if (picked && target[0]) {
    logMessage("[info] selected path:");
    logMessage("[info] \"%s\"", target);
    repaint(2105);
  }
  if (!target[0]) return 1;
  return loadPath(target, (flags & ~(loadflag::kAskName | loadflag::kFilePicker)) | (append ? 0 : loadflag::kPrepared),
                  list.numberOfEntries() > 0 ? &list : nullptr);
}
