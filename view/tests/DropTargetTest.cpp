// view/tests/DropTargetTest.cpp - the OLE drop target fed by a hand-made data object: the names
// it collects, the timer it arms and the load that timer runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <ole2.h>
#include <shlobj.h>

#include "../../textstore/tests/StoreTestSupport.h"
#include "ViewTestViews.h"
#include "base/EngineGlobals.h"
#include "base/StringTable.h"
#include "config/KNConfig.h"
#include "controls/DropTarget.h"
#include "textstore/TextStore.h"

namespace {

// A data object that offers the dropped files as CF_HDROP, or one text as CF_TEXT.
class HandMadeData : public IDataObject {
public:
  // Either argument may be empty, and GetData() then refuses that format; with both empty the
  // object stands for a drag that carries nothing usable.
  HandMadeData(std::vector<std::string> files, std::string text)
      : files_(std::move(files)), text_(std::move(text)) {}

  // A refused id sets the out pointer to null, as COM demands, and takes no reference; a granted
  // one adds a reference that the caller must release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  // Only counts and never deletes, because the tests keep these objects on the stack; count_
  // starts at 1 for that owner.
  ULONG STDMETHODCALLTYPE Release() override { return --count_; }
  // The request is counted before the format is looked at, so asked_ includes refused requests.
  // DV_E_FORMATETC tells the drop target to try another format.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    ++asked_;
    if (format->cfFormat == CF_HDROP && !files_.empty()) return hdrop(medium);
    if (format->cfFormat == CF_TEXT && !text_.empty()) return textBlock(medium);
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  int asked_ = 0;

private:
  // Builds the CF_HDROP layout: a DROPFILES header, then the names, each ended by a null, with one
  // more null closing the list. The names "a" and "b" give a, 0, b, 0, 0, which is 5 bytes behind
  // the header.
  HRESULT hdrop(STGMEDIUM* medium) {
    std::string names;
    for (const std::string& f : files_) names += f + '\0';
    names += '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset of the first name from the start of the block; it must match the destination of
    // the memcpy below.
    drop->pFiles = sizeof(DROPFILES);
    // The names are copied from std::string one byte per character, so the wide flag has to be off
    // or they would be read as UTF-16.
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // A null pUnkForRelease hands the block to the receiver, whose ReleaseStgMedium() frees it;
    // this object keeps no handle to it.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT textBlock(STGMEDIUM* medium) {
    // CF_TEXT carries no length, so the terminating null is part of the block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text_.size() + 1);
    std::memcpy(GlobalLock(block), text_.c_str(), text_.size() + 1);
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }

  std::vector<std::string> files_;
  std::string text_;
  ULONG count_ = 1;
};

// Ties one view to a store the test owns. The names travel through the global dropState: Drop()
// fills it and loadDroppedFiles() empties it, so both ends of each test reset it.
class DropTargetTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    store.clear();
    makeViews(1);
    view(0).store = &store;
    dropState.droppedFiles.resetEntries();
  }
  void TearDown() override {
    dropState.droppedFiles.resetEntries();
    dropState.append = false;
    store.clear();
    ViewListFixture::TearDown();
  }
  // Offers move and copy together and expects copy alone to come back, whatever the data holds, so
  // a drag source is never told to delete its original.
  HRESULT drop(DropTarget* target, IDataObject* data, DWORD keys) {
    DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    HRESULT rc = target->Drop(data, keys, POINTL{10, 10}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    return rc;
  }
  // Counts the log slots that contain the text, not its occurrences, so two matches within one
  // line count once.
  static int logCount(const char* text) {
    int n = 0;
    for (int i = 0; i < MessageLog::kSlots; ++i)
      if (std::strstr(messageLogLine(i), text)) ++n;
    return n;
  }

  TextStore store;
};

TEST_F(DropTargetTest, DroppedFilesArmTheTimerAndLoadInPlaceOfTheTexts) {
  ScratchFile a("alpha one\nalpha two\n", "kv-drop-a.txt");
  ScratchFile b("beta\n", "kv-drop-b.txt");
  auto* target = new DropTarget(nullptr, 0);
  HandMadeData data({a.path, b.path}, "");
  EXPECT_EQ(drop(target, &data, 0), S_OK);
  ASSERT_EQ(dropState.droppedFiles.numberOfEntries(), 2);
  EXPECT_EQ(std::string(dropState.droppedFiles.getEntry(1, 0)), b.path);
  EXPECT_FALSE(dropState.append);
  EXPECT_EQ(logCount("[blue] dragdrop-open"), 1);
  EXPECT_EQ(logCount("Press SHIFT or CTRL to append."), 1);
  // Slot 13 is where a drop with names leaves its timer; no message loop runs here, so the test
  // calls loadDroppedFiles() itself.
  EXPECT_EQ(view(0).armedTimers[13], 200);

  view(0).loadDroppedFiles();
  EXPECT_EQ(dropState.droppedFiles.numberOfEntries(), 0);
  ASSERT_NE(store.blockByName(a.path.c_str()), nullptr);
  ASSERT_NE(store.blockByName(b.path.c_str()), nullptr);
  // Taken after the first load, so that the append below must add exactly one block and keep those
  // of the first drop.
  int blocks = store.blockCount();

  // A second drop with Ctrl appends; the first drop's names are gone.
  ScratchFile c("gamma\n", "kv-drop-c.txt");
  HandMadeData more({c.path}, "");
  EXPECT_EQ(drop(target, &more, MK_CONTROL), S_OK);
  EXPECT_TRUE(dropState.append);
  ASSERT_EQ(dropState.droppedFiles.numberOfEntries(), 1);
  view(0).loadDroppedFiles();
  EXPECT_EQ(store.blockCount(), blocks + 1);
  EXPECT_NE(store.blockByName(a.path.c_str()), nullptr);
  EXPECT_EQ(target->Release(), 0u);
}

TEST_F(DropTargetTest, ADroppedTextIsOneNameAndNothingDroppedArmsNothing) {
  auto* target = new DropTarget(nullptr, 0);
  HandMadeData text({}, "http://127.0.0.1:1/x.txt");
  EXPECT_EQ(drop(target, &text, MK_SHIFT), S_OK);
  ASSERT_EQ(dropState.droppedFiles.numberOfEntries(), 1);
  EXPECT_STREQ(dropState.droppedFiles.getEntry(0, 0), "http://127.0.0.1:1/x.txt");
  EXPECT_EQ(logCount("[blue] dragdrop-append"), 1);
  EXPECT_EQ(text.asked_, 2);  // files first, then the text

  dropState.droppedFiles.resetEntries();
  // Cleared by hand because the text drop above armed it; otherwise the 0 expected below would say
  // nothing about the empty drop.
  view(0).armedTimers[13] = 0;
  HandMadeData nothing({}, "");
  EXPECT_EQ(drop(target, &nothing, 0), S_OK);
  EXPECT_EQ(dropState.droppedFiles.numberOfEntries(), 0);
  EXPECT_EQ(view(0).armedTimers[13], 0);
  target->Release();
}

TEST_F(DropTargetTest, InterfacesAndReferenceCount) {
  auto* target = new DropTarget(nullptr, 0);
  void* object = nullptr;
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &object), S_OK);
  EXPECT_EQ(object, static_cast<IDropTarget*>(target));
  EXPECT_EQ(target->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The target starts with one reference and the two granted queries add two, while the refused
  // one adds none: 3 in all, so the releases return 2, 1 and 0.
  EXPECT_EQ(target->Release(), 2u);
  EXPECT_EQ(target->Release(), 1u);
  EXPECT_EQ(target->Release(), 0u);
}

}  // namespace
