// view/WinMain.cpp - program entry: start-up in its fixed order, the initial load, the message
// loop and the shutdown.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <windows.h>
#include <ole2.h>

#include "base/CaseMap.h"
#include "base/CharTables.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/EnvPaths.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"
#include "controls/Clipboard.h"
#include "controls/DropTarget.h"
#include "controls/MessageBox.h"
#include "base/ToolOptions.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "search/ContextMatchers.h"
#include "textstore/CodePage.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"
#include "textstore/NetTextReceiver.h"
#include "toolcmds/EngineShutdown.h"
#include "view/Pictures.h"
#include "view/SyntaxKeywords.h"
#include "vfs/TCPCore.h"
#include "toolcmds/ToolCommands.h"
#include "vfs/CoiNames.h"
#include "view/ClipWatcher.h"
#include "view/FontSet.h"
#include "view/HandlerNesting.h"
#include "view/MasterFrame.h"
#include "view/MonitorList.h"
#include "view/PixelBitmap.h"
#include "view/StartupLoad.h"
#include "view/StartupSteps.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/TestScreen.h"
#include "view/WindowClasses.h"
#include "view/PaintHelpers.h"
#include "scripts/OnTime.h"

namespace {

constexpr const char* kUserAgent = "Kavrin/1.7.3 (Windows)";
constexpr int kCommandCopySite = 2101001;  // site number of the command-line copy report

char* commandCopy = nullptr;  // the remaining command line, freed at exit

int reportStartupError(const char* text, int code) {
  char box[300];
  std::snprintf(box, sizeof box, "%s\n\nstatus code : %d", text, code);
  messageBox(nullptr, box, "startup error", MB_OK);
  return 0;
}

// The skin sprite sheet built into the program.
int decodeSkin(HINSTANCE instance) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(KAVRIN_SKIN_PNG), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return 9;
  return skinBitmap.decodePng(static_cast<const uint8_t*>(data), SizeofResource(instance, found));
}

// A load result as the exit code start-up ends with, or -1 to go on.
int loadEndCode(int result) {
  if (startupLoadEnds(result)) return startupExitCode(result);
  return result != 0 ? result : -1;
}

void applyStartMasks(View* view) {
  bool path = config.startPathMask[0] != 0;
  bool find = config.startFindMask[0] != 0;
  if (path) {
    if (engine.traceMode) logMessage("[blue] using -path argument");
    view->setPathMask(config.startPathMask, true);
  }
  if (find) {
    if (engine.traceMode) logMessage("[blue] using -find argument");
    view->setFindMask(config.startFindMask, true);
  }
  if (path || find) view->startSearch(0);
}

void runMessageLoop(MSG* message) {
  while (GetMessageA(message, nullptr, 0, 0) > 0) {
    if (modelessDialogTakes(message)) continue;
    translateKeyMessage(message);
    DispatchMessageA(message);
  }
}

// Sockets and the network-text receiver; its start-up notes are shown once start-up is done.
void startNetText() {
  (void)initSockets();
  if (serviceSettings.netTextSettings.disabledByOption)
    KNConfig::setInt(ConfId::kNetTextReceive, 0);
  netTextReceiver.prefixMode = serviceSettings.netTextSettings.prefixMode;
  (void)netTextReceiver.start();
}

// True when the view follows the network text from the start.
bool reportNetText(View* view) {
  if (netTextReceiver.isReady() && serviceSettings.netTextSettings.openAtStart) {
    view->onCommand(CMD_NET_FOLLOW, 0, 0);  // follow the network text
    return true;
  } else if (netTextReceiver.portConflictShift() >= 0) {
    view->msgfNoLog("Network Text uses alternative port %d.", netTextReceiver.port());
    view->setMessageExpiry(2000);
  } else if (netTextReceiver.enabled() && !netTextReceiver.isReady()) {
    view->msgfNoLog("Network Text Error. %s", netTextReceiver.getErrorText());
    view->setMessageExpiry(5000);
  }
  return false;
}

// With instant edit, or when the first loaded text is a file that does not exist yet, the view
// begins editing that text.
void editFirstText(View* view) {
  if (!view->store || view->store->blockCount() < 2 || view->isEditing()) return;
  TextBlock* first = view->store->blockAt(1);
  if (!first) return;
  if (startSwitches.instantEdit || first->isNewFile()) view->toggleEdit(4, first, 27);
}

// The window that takes dropped files and its drop target.
struct DropRegistration {
  // The drop target of the first view window, registered at start-up and revoked at exit.
  DropTarget* dropTarget = nullptr;
  HWND dropWindow = nullptr;
} dropRegistration;

void shutDown() {
  View* first = viewCount > 0 ? viewList[0] : nullptr;
  if (first && KNConfig::hasBookmarkDir() && bookmarkTable.openSet >= 1 && bookmarksPresent(first, true) &&
      first->saveBookmarkSet(bookmarkTable.openSet, 2101, 0) > status::kNothing) {
    logError(0, "cannot write bookmark file");
  }
  dragdropExit(dropRegistration.dropWindow, dropRegistration.dropTarget);
  dropRegistration.dropTarget = nullptr;
  clip.reset();
  // Last view first, the first view last.
  for (int i = viewCount - 1; i >= 0; --i) {
    delete viewList[i];
    viewList[i] = nullptr;
  }
  viewCount = 0;
  if (masterFrame.hwnd) {
    DestroyWindow(masterFrame.hwnd);
    masterFrame.hwnd = nullptr;
  }
  freeErrorDetails();
  textStore.clear();
  // The receiver thread ends before the socket library does (in shutdownEngine).
  (void)netTextReceiver.shutdown();
  skinBitmap.release();
  freeSyntaxKeywords();
  freePictures();
  freePictureStage();
  freeBackgroundBitmap();
  freeFonts();
  freePaintResources();
  // The cursors are the system's shared cursors and the shared resource cursor, which are not
  // destroyed.
  shutdownEngine();
  resetContextMatchers();
  config.destroy();
  previousConfig.destroy();
  std::free(commandCopy);
  commandCopy = nullptr;
  std::free(takeMessageLogSnapshot());
  resetHandlerNesting();
  OleUninitialize();
}

// Steps 1 to 4: OLE, message log, code page, seed, start mode, character tables, engine hooks.
void startPlatform() {
  // 1. Dialog folder, OLE, message log.
  setOpenDialogFolder(nullptr, false);
  HRESULT ole = OleInitialize(nullptr);
  clearMessageLog();
  if (FAILED(ole)) reportStartupError("OleInitialize failed", static_cast<int>(ole));
  // 2. Code page and UTF-8 tables, built before any worker thread can run.
  int systemPage = static_cast<int>(GetACP());
  codePage.select(systemPage);
  utfdec.init(systemPage, systemPage);
  // 3. Random seed, start mode, start time.
  std::srand(static_cast<unsigned>(getTickMs()));
  detectStartMode();
  programStart.programStartTick = getTickMs();
  // 4. Character tables, engine hooks, user agent, monitors.
  initCharsetTables();
  charTables.separatorChars.init();
  charTables.wordChars.init();
  engine.MessageCallback = onEngineMessage;
  // The boxes the engine asks for are the program's own.
  engineNotifications.messageBox = [](const char* text, const char* caption, unsigned type) {
    return messageBox(nullptr, text, caption, type);
  };
  setUserAgent(kUserAgent);
  testScreenLog = GetEnvironmentVariableA("KAVRIN_TEST_LOG", nullptr, 0) != 0;
  addArchiveExtsFromEnv();
  monitorList.enumerate();
}

// Step 5: the configuration and the command line's options: the exit code, or -1 to go on.
int readConfiguration(const char* commandLine, const char** cursor) {
  // 5. Configuration.
  if (int rc = KNConfig::init()) return reportStartupError("KNConfig init failed", rc) + 9;
  if (int rc = KNConfig::resetToDefaults())
    return reportStartupError("KNConfig init failed (2)", rc) + 9;
  startSwitches.windowId[0] = 0;
  *cursor = commandLine ? commandLine : "";
  if (int rc = config.parseCommandLine(cursor))
    return reportStartupError("Config init failed", rc) + 9;
  // "-code N": the UTF-8 decoder turns loaded text into that code page instead of the
  // system's; still before any worker thread reads its tables.
  if (startSwitches.utf8CodePage != 0)
    utfdec.init(startSwitches.utf8CodePage, static_cast<int>(GetACP()));
  compileContextPatterns();
  // "-safe" asks for the monitors to be enumerated again in safe mode.
  if (config.safeDisplay) refreshMonitors();
  return -1;
}

// Steps 6 to 8: the bookmark table, the syntax keywords, the snap headers and the frame area.
void prepareTablesAndFrame() {
  // 6. The bookmark table, the syntax keyword sets, then the shell versions in trace mode.
  clearBookmarks();
  initSyntaxKeywords();
  if (engine.traceMode) {
    recordShellDllVersions();
    logMessage("comctl32 = %u.%u", startSwitches.comctl32Version >> 16,
               startSwitches.comctl32Version & 0xffff);
    logMessage("shell32 = %u.%u", startSwitches.shell32Version >> 16,
               startSwitches.shell32Version & 0xffff);
  }
  // 7. Snap header attributes.
  setSnapHeaderFlags(0xffff);
  // 8. Frame area and the "area" and "space" settings.
  masterFrame.defaultLayout();
  if (config.area[0] && masterFrame.parseArea(config.area) != 0) {
    logError(0, "config: wrong syntax for area");
    logError(0, "supply x:y:w:h");
  }
  if (config.space[0] && masterFrame.parseSpace(config.space) != 0) {
    logError(0, "config: wrong syntax for space");
    logError(0, "supply vertical:horizontal");
    logError(0, "supply top:right:bottom:left");
  }
}

// Step 9: copies the rest of the command line without trailing blanks: exit code, or -1 to go on.
int copyCommandRest(const char* cursor, size_t* restLength) {
  // 9. The remaining command line, without trailing blanks.
  *restLength = std::strlen(cursor);
  commandCopy = static_cast<char*>(std::calloc(*restLength + 100, 1));
  if (!commandCopy)
    return reportOutOfMemory(kCommandCopySite, static_cast<int32_t>(*restLength + 100), -1) + 9;
  std::memcpy(commandCopy, cursor, *restLength);
  while (*restLength > 0 && commandCopy[*restLength - 1] == ' ') commandCopy[--*restLength] = 0;
  return -1;
}

// Steps 10 to 12: fonts, the background image, cursors and the safe load limit.
void prepareLooksAndLimits(HINSTANCE instance) {
  // 10. Fonts.
  createFonts();
  if (config.autoSelectFont2Width != 0 && masterFrame.width >= config.autoSelectFont2Width) {
    logMessage("high resolution, using mainfont2");
    KNConfig::setInt(ConfId::kMainFont1Chosen, 0);
    KNConfig::setInt(ConfId::kUseMainFont2, 1);
  }
  // The background image is built only while its switch is on, which nothing turns on.
  if (backgroundImage.enabled) buildBackgroundBitmap();
  // 11. Cursors.
  loadProgramCursors(instance);
  // 12. Safe load limit from the available memory.
  if (!config.loadLimitGiven) {
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) config.safeLoadLimitMb = safeLoadLimitMb(memory.ullAvailPhys);
  }
}

// Step 14: the window classes of the views and of the frame; false when one failed (reported).
bool registerWindowClasses(HINSTANCE instance, int showCommand) {
  // 14. Window classes.
  setViewClassName(startSwitches.windowId);
  if (!registerViewClass(instance)) {
    messageBox(nullptr, "cannot register view class", "error", MB_OK);
    return false;
  }
  if (!registerFrameClass(instance)) {
    messageBox(nullptr, "cannot register master class", "error", MB_OK);
    return false;
  }
  setInstance(instance, showCommand);
  return true;
}

// Step 18: the first view with what it shows and watches at start; none when it failed.
View* openFirstView(bool showHelp) {
  // 18. The first view.
  View* view = masterFrame.insertView(0);
  if (!view) return nullptr;
  view->highlightList();
  startNetText();
  // With network text switched on, the view polls for it from the start.
  if (netTextReceiver.enabled()) view->armNetlogTimer();
  if (showHelp) view->showHelp(nullptr);
  view->repaint(0);
  if (config.clip.anyActive()) installClipWatcher();
  dropRegistration.dropWindow = view->windowHandle();
  dropRegistration.dropTarget = dragdrop::init(dropRegistration.dropWindow, 0);
  (void)startOnTimeStatements(view);
  return view;
}

// Step 19: the initial load; the exit code start-up ends with, or -1 to go on.
int runInitialLoad(View* view, LoadChoice* choice, int commandSize) {
  // 19. The initial load; a network name given alone is read from its server first.
  if (int code = loadEndCode(openNetArgument(view, commandCopy, commandSize, choice)); code >= 0)
    return code;
  if (choice->load == StartLoad::kSingle) {
    int code = loadEndCode(loadStartupText(view, choice->coi, commandCopy));
    if (code >= 0) return code;
  } else if (choice->load == StartLoad::kFolder) {
    int code = loadEndCode(loadStartupFolder(view, commandCopy, choice->argumentIsFolder));
    if (code >= 0) return code;
  }
  return -1;
}

// Steps 20 to 23: the bookmark folder and set, the end of start-up, the menu and the masks.
void finishStartup(View* view) {
  // 20. Bookmark folder.
  if (!KNConfig::hasBookmarkDir()) KNConfig::setBookmarkDir("zz-bookmarks");
  if (config.checkBookFiles) (void)scanBookmarkSets(view);
  if (config.startBookmarkSet >= 1 && config.startBookmarkSet <= 9) {
    view->recompose(0);
    (void)view->openStartBookmarkSet(static_cast<int32_t>(config.startBookmarkSet));
  }
  // 21. Start-up done.
  programStart.startupDone = true;
  engine.startupComplete = true;
  if (view->introOnly()) {
    view->recompose(0);
    view->repaint(0);
  } else if (startSwitches.instantEdit && view->store && view->store->blockCount() == 2) {
    view->toggleEdit(4, view->store->blockAt(1), 21);  // instant edit of the one loaded text
  }
  // 22. Menu state, touched flags, start time.
  masterFrame.updateMenuState();
  config.clearTouched();
  programStart.programStartTick = getTickMs();
  // 23. Start masks.
  if (!view->introOnly()) applyStartMasks(view);
  if (KNConfig::getBool(ConfId::kGlobalDict)) view->buildGlobalDictionary();
  if (!reportNetText(view)) editFirstText(view);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  startPlatform();
  const char* cursor = nullptr;
  if (int code = readConfiguration(commandLine, &cursor); code >= 0) return code;
  prepareTablesAndFrame();
  size_t restLength = 0;
  if (int code = copyCommandRest(cursor, &restLength); code >= 0) return code;
  const int commandSize = static_cast<int>(restLength + 100);
  prepareLooksAndLimits(instance);
  // 13. Help request of the options.
  bool showHelp = config.showHelp != 0;
  if (!registerWindowClasses(instance, showCommand)) return -1;
  // 15. The first argument chooses the initial load.
  LoadChoice choice;
  if (int rc = chooseInitialLoad(commandCopy, commandSize, &choice)) return rc;
  showHelp = showHelp || choice.helpAsked;
  // 16. The built-in images.
  if (decodeSkin(instance) != 0) {
    messageBox(nullptr, "cannot load\nimage resources (1)", "fatal error", MB_OK);
    return 0;
  }
  // 17. Dictionary switch and the monitor trace.
  if (config.noDictionary) {
    KNConfig::setInt(ConfId::kGlobalDict, 0);
    logMessage("dictionary disabled by -nodict.");
  }
  monitorList.logMonitors();
  View* view = openFirstView(showHelp);
  if (!view) return 9;
  if (int code = runInitialLoad(view, &choice, commandSize); code >= 0) return code;
  finishStartup(view);
  writeTestLog();
  // 28. The message loop, then the shutdown.
  MSG message = {};
  runMessageLoop(&message);
  writeTestLog();
  shutDown();
  return static_cast<int>(message.wParam);
}
