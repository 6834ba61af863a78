// controls/ViewCommands.cpp - the menu command dispatcher of a view.
#include "controls/ControlSeams.h"

#include "config/ConfigServices.h"
#include "controls/MessageBox.h"
#include "controls/ShellIntegration.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStoreSeams.h"
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/SyntaxType.h"
#include "view/View.h"
#include "view/ViewSeams.h"

// Least form until the command dispatcher exists: commands have no effect.
void View::onCommand(int commandId, int detail, int value) {
  (void)commandId;
  (void)detail;
  (void)value;
}

void installControlSeams() {
  viewSeams.onCommand = [](View* view, int commandId, int detail, int value) {
    view->onCommand(commandId, detail, value);
  };
  // The configuration lies below the controls and the frame and reaches them through these.
  configServices.isArchiveTypeRegistered = [] { return shellIntegration.isArchiveTypeRegistered(); };
  configServices.isExtensionAssociated = [](const char* extension) {
    return shellIntegration.isExtensionAssociated(extension);
  };
  configServices.isSecondMainFont = [] { return fontSet.mainFont2Selected != 0; };
  configServices.setSecondMainFont = [](bool on) { fontSet.mainFont2Selected = on; };
  configServices.isSecondBookFont = [] { return (fontSet.bookFontSize & 2) != 0; };
  configServices.setSecondBookFont = [](bool on) {
    fontSet.bookFontSize = on ? (fontSet.bookFontSize | 2) : (fontSet.bookFontSize & ~2);
  };
  configServices.isMasterFrame = [] { return masterFrameMode; };
  configServices.isIsolatedFrame = [] { return isolatedWindows; };
  configServices.reportOutOfMemory = [](int32_t site, int32_t sizeLow, int32_t sizeHigh) {
    reportOutOfMemory(site, sizeLow, sizeHigh);
  };
  configServices.setMasterFrame = [](bool on) { masterFrameMode = on; };
  configServices.setIsolatedFrame = [](bool on) { isolatedWindows = on; };
  configServices.setSearchDelay = [](int32_t ms) { searchDelayBase = ms; };
  configServices.messageBox = [](const char* text, const char* caption, unsigned type) {
    return messageBox(nullptr, text, caption, type);
  };
  // The text store lies below the frame and the controls as well.
  textStoreSeams.syntaxTypeOfFile = syntaxTypeOfFile;
  textStoreSeams.isBusy = [] { return busyKind != 0; };
  textStoreSeams.showError = [](const char* text, const char* caption) {
    messageBox(nullptr, text, caption, MB_OK);
  };
}
