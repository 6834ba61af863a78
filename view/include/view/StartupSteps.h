// view/StartupSteps.h - what start-up decides and keeps: the first-argument analysis and the
// choice of the initial load, the safe load limit, the program's cursors and start time, and
// the modeless dialogs of the message loop.
#pragma once

#include <cstdint>

#include <windows.h>

// The initial load.
enum class StartLoad {
  kIntro,   // nothing to load: the intro text
  kSingle,  // one text read as a stream
  kFolder,  // the file set walked on the loader worker
};

// The remaining command-line text taken apart.
struct StartArguments {
  static constexpr int kArgumentSize = 1024;
  int count = 0;                       // 1 and one more per blank outside double quotes
  char first[kArgumentSize] = {};      // the text before the first such blank
  bool isName = false;                 // the first argument is a name (not empty, no "-")
};

// Counts the arguments of the remaining text and takes the first; a quoted first argument that
// is the whole text loses its quotes. A name loses trailing '\' and '/', except a URL and a
// drive root such as "C:\".
void analyseArguments(const char* rest, StartArguments* arguments);
// The whole text is "-help", "-h", "-?", "/?", "/h" or "/help".
bool isHelpSwitch(const char* rest);
// Folder mode for "-dir ...", ".", a name that counts as one, or two or more arguments; else
// single-text mode for any text; else the intro.
StartLoad chooseStartLoad(const char* rest, bool firstCountsAsName, int argumentCount);
// The text begins with "http://" or "ftp://" (exact case).
bool isNetUrl(const char* text);

class Coi;

// What the first argument says about the initial load.
struct LoadChoice {
  StartLoad load = StartLoad::kIntro;
  Coi* coi = nullptr;            // opened for a single name argument (held by the file cache)
  bool argumentIsFolder = false; // that name is a folder
  bool helpAsked = false;        // the whole text was a help switch (it is emptied then)
  // A network name given alone: it is opened by openNetArgument once the first view exists.
  char netArgument[StartArguments::kArgumentSize] = {};
};

// The remaining text holds the word "-uname" (utf8 set) or "-tname" (utf8 cleared): the engine
// then names files through the wide interface.
bool hasWideNameSwitch(const char* rest, bool* utf8);
// The remaining text rebuilt from the wide command line, whose ANSI form ends with it (up to
// trailing blanks): as UTF-8 (utf8) or with every unit above 255 as "<%04X>" and the others as
// the byte of the same value. False when no tail of the wide line matches or the result does
// not fit into size bytes.
bool wideNameRest(const wchar_t* wideLine, const char* rest, bool utf8, char* out, int size);
// The ANSI form of the wide command line lost characters the code page cannot hold.
bool commandLineLostCharacters(const wchar_t* wideLine);

// The first-argument analysis over the remaining text (a buffer of restCapacity bytes, which
// a cached object's name may replace): a single name is opened; a snapfile or cluster header,
// or a file that cannot be opened (no URL, no wildcard; a '?' that stands for a character the
// code page lost counts as none), makes it a single text. With a wide file-name switch the
// text is first taken from the wide command line. The intro
// text is added to the store when nothing is to be loaded. 0, or 9 after an out-of-memory
// report.
// A network name (http or ftp URL) given alone is left for openNetArgument: reading it from its
// server must not run before a window exists, where nothing could stop it.
int chooseInitialLoad(char* rest, int restCapacity, LoadChoice* choice);

class View;
// The network name of the choice opened and looked at as chooseInitialLoad does with a local
// name (fetched into memory, a folder or not, a snapfile or not), on a worker thread while the
// view stays alive and busy, so that Escape or the stop button stop a server that does not end
// its answer. Then the choice of the load is made. Nothing without a network name. 0; 9 after
// an out-of-memory report; when stopped, the result of startupLoadStopped (the program ends).
int openNetArgument(View* view, char* rest, int restCapacity, LoadChoice* choice);

// Available physical memory / 2,000,000 in megabytes, within 128..1000.
int32_t safeLoadLimitMb(uint64_t availableBytes);

// The cursors of the program (the system's shared cursors and the resource cursor "CWLOCK").
struct ProgramCursors {
  HCURSOR hand = nullptr;
  HCURSOR arrow = nullptr;
  HCURSOR sizeWestEast = nullptr;
  HCURSOR sizeNorthSouth = nullptr;
  HCURSOR sizeAll = nullptr;
  HCURSOR beam = nullptr;
  HCURSOR lock = nullptr;  // none when "CWLOCK" is missing
};
extern ProgramCursors programCursors;
// Loads them; a missing "CWLOCK" logs "failed to load cwlock".
void loadProgramCursors(HINSTANCE instance);

// The start-up's own windows and moments.
struct ProgramStart {
  HWND findDialogWindow = nullptr;  // the modeless Find dialog, none or stale when closed
  HWND scriptDialogWindow = nullptr;  // the modeless script dialog
  int64_t programStartTick = 0;  // tick of the program start, taken again after the load
  bool startupDone = false;  // the initial load and the start bookmark set are done
};
extern ProgramStart programStart;

// Offers a message to the modeless dialogs: true when one of them took it.
bool modelessDialogTakes(MSG* message);
