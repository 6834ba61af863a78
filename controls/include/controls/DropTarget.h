// controls/DropTarget.h - the OLE drop target of the first view window and the names dropped
// on it.
#pragma once

#include <cstdint>

#include <ole2.h>

#include "base/StringTable.h"

// An IDropTarget whose function table is this object's slots in the interface's order. A drop
// only collects the names (or one dropped text) and arms timer 13 of the first view.
class DropTarget : public IDropTarget {
public:
  DropTarget(HWND window, int32_t value);
  virtual ~DropTarget();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  // Deletes the object when the count reaches 0; returns the new count.
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  // Collects CF_HDROP names, else one CF_TEXT; always S_OK with DROPEFFECT_COPY.
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

private:
  volatile LONG references = 1;
  HWND window = nullptr;        // the window it was registered for
  int32_t value = 0;            // the caller's value
  char* buffer = nullptr;       // owned; freed by the destructor
};

// What the drop target hands to timer 13 of the first view: the names of the last drop and
// whether it asked to append (SHIFT or CTRL held). Filled by DropTarget::Drop, emptied by
// View::loadDroppedFiles.
struct DropState {
  StringTable droppedFiles;  // the dropped names (or the one dropped text)
  bool append = false;       // the last drop had SHIFT or CTRL held
};
extern DropState dropState;

namespace dragdrop {
// Creates the drop target and registers it for the window; a refusal is logged as
// "[note] dragdrop.init rc=%ld" and the object is still returned.
DropTarget* init(HWND window, int32_t value);
}  // namespace dragdrop

// Revokes the registration, unlocks the object and releases it.
void dragdropExit(HWND window, DropTarget* target);
