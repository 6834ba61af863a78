// controls/DropTarget.cpp - the OLE drop target: dropped files, folders or one text are collected
// and loaded by timer 13 of the first view.
#include "controls/DropTarget.h"

#include <cstdlib>
#include <cstring>

#include <shellapi.h>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "view/View.h"
#include "view/ViewList.h"

// Receives OLE drops for a window and gathers what was dropped in dropState. Drop clears the list,
// notes whether to append, and collects file names or, failing those, one text. It does not load
// anything itself: it arms a timer on the first view, so the drop call can return to the source
// first. Both collectors get their memory block from lockDropData and must give it back through
// unlockDropData. dragdrop::init creates and registers the target, and dragdropExit undoes this.
DropState dropState;

namespace {

constexpr int kNameChars = 489;

void logFormats(IDataObject* data) {
  IEnumFORMATETC* formats = nullptr;
  if (!data || FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || !formats) return;
  FORMATETC format;
  while (formats->Next(1, &format, nullptr) == S_OK) {
    char name[90] = {};
    // Predefined formats such as CF_TEXT have no registered name; the call then fails and the
    // zeroed buffer prints as an empty name.
    GetClipboardFormatNameA(format.cfFormat, name, sizeof name - 1);
    logMessage("[note] cform %ld %.30s", static_cast<long>(format.cfFormat), name);
  }
  formats->Release();
}

// Copies the text, at most kNameChars characters, into the list.
void addName(const char* text) {
  char name[kNameChars + 1];
  std::strncpy(name, text, kNameChars);
  // strncpy writes no NUL when the text fills all kNameChars characters.
  name[kNameChars] = 0;
  (void)dropState.droppedFiles.addEntry(name);
}

// Fetches the data object's global block in the format and locks it: the block, with the
// medium to unlock and release afterwards; none (the medium released) when there is none.
void* lockDropData(IDataObject* data, CLIPFORMAT kind, const char* traceName,
                   const char* lockError, STGMEDIUM* medium) {
  // Asks for the whole content (index -1) as global memory, the one medium the collectors can
  // read.
  FORMATETC format = {kind, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  *medium = {};
  HRESULT rc = data->GetData(&format, medium);
  if (engine.traceMode)
    logMessage("[note] %s rc %ld %lxh ok=%d", traceName, static_cast<long>(rc),
               static_cast<unsigned long>(medium->tymed), SUCCEEDED(rc) ? 1 : 0);
  if (FAILED(rc)) return nullptr;
  // GetData has succeeded by now, so the medium belongs to us and each failure from here on has to
  // release it.
  if (medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) {
    logError(0, "no global mem from drag/drop received");
    ReleaseStgMedium(medium);
    return nullptr;
  }
  void* block = GlobalLock(medium->hGlobal);
  if (!block) {
    logError(0, "%s", lockError);
    ReleaseStgMedium(medium);
  }
  return block;
}

void unlockDropData(STGMEDIUM* medium) {
  // Unlock comes first because releasing the medium can free the block.
  GlobalUnlock(medium->hGlobal);
  ReleaseStgMedium(medium);
}

void collectFiles(IDataObject* data) {
  STGMEDIUM medium;
  HDROP drop = static_cast<HDROP>(
      lockDropData(data, CF_HDROP, "gethdrop", "cannot lock hdrop", &medium));
  if (!drop) return;
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  if (engine.traceMode) {
    logMessage("[info] got handle %lxh", static_cast<unsigned long>(
                                             reinterpret_cast<uintptr_t>(medium.hGlobal)));
    logMessage("[info] nfiles = %ld", static_cast<long>(count));
  }
  // Each name becomes one list entry, cut to kNameChars characters if longer.
  for (UINT i = 0; i < count; ++i) {
    char name[kNameChars + 1] = {};
    DragQueryFileA(drop, i, name, sizeof name);
    addName(name);
    if (engine.traceMode) logMessage("[note] got \"%s\"", name);
  }
  unlockDropData(&medium);
}

void collectText(IDataObject* data) {
  STGMEDIUM medium;
  const char* text =
      static_cast<const char*>(lockDropData(data, CF_TEXT, "gettext", "cannot lock mem", &medium));
  if (!text) return;
  // The block need not be terminated within its size.
  SIZE_T size = GlobalSize(medium.hGlobal);
  char name[kNameChars + 1] = {};
  SIZE_T n = 0;
  // Stops at the block's end, at kNameChars characters or at the NUL, whichever comes first. Line
  // breaks do not stop it, so a text of several lines is one entry.
  while (n < size && n < kNameChars && text[n]) {
    name[n] = text[n];
    ++n;
  }
  addName(name);
  if (engine.traceMode) logMessage("[info] got \"%s\"", name);
  unlockDropData(&medium);
}

}  // namespace

DropTarget::DropTarget(HWND targetWindow, int32_t callerValue)
    : window(targetWindow), value(callerValue) {}

DropTarget::~DropTarget() { std::free(buffer); }

HRESULT STDMETHODCALLTYPE DropTarget::QueryInterface(REFIID interfaceId, void** object) {
  if (engine.traceMode) logMessage("[blue] dd::query");
  if (!object) return E_POINTER;
  // Only the drop target interface and IUnknown are answered, both with the same pointer. COM
  // requires the added reference on success and a null pointer on failure.
  if (std::memcmp(&interfaceId, &IID_IDropTarget, sizeof(IID)) == 0 ||
      std::memcmp(&interfaceId, &IID_IUnknown, sizeof(IID)) == 0) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTarget::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references));
}

ULONG STDMETHODCALLTYPE DropTarget::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  LONG count = InterlockedDecrement(&references);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

// Works only for the trace log: without trace mode it returns at once, and *effect is left as it
// came in either way.
HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL,
                                                DWORD* effect) {
  if (!engine.traceMode) return S_OK;
  logMessage("[blue] dd::denter keys=%lxh", static_cast<unsigned long>(keys));
  logFormats(data);
  DWORD offered = effect ? *effect : 0;
  // Link is preferred, move is taken only if copy is not offered, and copy is the rest: offered 7
  // gives link, 3 gives copy, 2 gives move.
  DWORD chosen = (offered & DROPEFFECT_LINK)                                       ? DROPEFFECT_LINK
                 : (offered & DROPEFFECT_MOVE) && !(offered & DROPEFFECT_COPY) ? DROPEFFECT_MOVE
                                                                                   : DROPEFFECT_COPY;
  logMessage("[note] allowed=%lxh effect=%lxh", static_cast<unsigned long>(offered),
             static_cast<unsigned long>(chosen));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD, POINTL, DWORD*) { return S_OK; }

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() {
  if (engine.traceMode) logMessage("[blue] dd::dleave");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  if (engine.traceMode) logMessage("[blue] dd::drop keys=%lxh", static_cast<unsigned long>(keys));
  // Entries left from an earlier drop must go first, or they would be loaded again and would also
  // keep a dropped text from being collected.
  dropState.droppedFiles.resetEntries();
  dropState.append = (keys & (MK_SHIFT | MK_CONTROL)) != 0;
  logMessage("[blue] dragdrop-%s", dropState.append ? "append" : "open");
  if (!dropState.append) logMessage("Press SHIFT or CTRL to append.");
  if (data) {
    if (engine.traceMode) logFormats(data);
    collectFiles(data);
    // Text is only the fallback: a source that offers both files and text is taken by its files.
    if (dropState.droppedFiles.numberOfEntries() == 0) collectText(data);
  }
  if (dropState.droppedFiles.numberOfEntries() > 0) {
    // Without a first view there is no timer to load the list, so it is emptied instead of waiting
    // for a later drop.
    if (viewCount > 0 && viewList[0])
      viewList[0]->armDropTimer();
    else
      dropState.droppedFiles.resetEntries();
  }
  // Reporting a copy tells the source to keep its data; after a reported move it could delete it.
  if (effect) *effect = DROPEFFECT_COPY;
  return S_OK;
}

DropTarget* dragdrop::init(HWND window, int32_t value) {
  DropTarget* target = new DropTarget(window, value);
  // OLE takes a reference of its own on success. The target is returned even if registering
  // failed, so the caller still has to pass it to dragdropExit.
  HRESULT rc = RegisterDragDrop(window, target);
  if (FAILED(rc)) logMessage("[note] dragdrop.init rc=%ld", static_cast<long>(rc));
  return target;
}

void dragdropExit(HWND window, DropTarget* target) {
  if (!target) return;
  RevokeDragDrop(window);
  CoLockObjectExternal(target, FALSE, TRUE);
  // The caller's reference goes last because this can delete the target, which the calls above
  // still use.
  target->Release();
}
