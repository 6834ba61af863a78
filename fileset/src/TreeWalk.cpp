// fileset/TreeWalk.cpp - roots, folders and files of the file set visited in listing order, the
// file selection and the per-file dispatch.
#include "fileset/TreeWalk.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WalkTrace.h"
#include "base/Clock.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileStat.h"
#include "base/Progress.h"
#include "base/RelativePaths.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/WideName.h"
#include "base/ZMTMD5.h"
#include "fileset/CommandChain.h"
#include "fileset/CommandMask.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/GeneralOptions.h"
#include "fileset/MaskMatch.h"
#include "fileset/SnapProducer.h"
#include "fileset/SortedFileList.h"
#include "base/ToolOptions.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "vfs/Coi.h"
#include "vfs/CoiPaths.h"
#include "vfs/CoiTable.h"
#include "vfs/FileCache.h"

namespace {
// Walks the file set for one command and hands the files and folders that pass selection to the
// run's sink or a built-in step. walkAllTrees() takes the chained files, the state's file list and
// then the roots; execSingleDir() goes through a listing, and walkEntry() passes an entry it does
// not skip to walkSubFolder(), which recurses, or on to execSingleFile(). Result codes travel up
// through these calls and checkStop() decides whether one ends the walk, while worstFileResult
// keeps the worst one seen. Counters are gathered per folder and added upwards.
constexpr int kReferencePathSize = 4106;

bool interrupted(const WalkRun& run) {
  return run.stopRequest->load() || userInterrupted(run.options.quiet != 0, false);
}

bool selectionTraced(const WalkRun& run) {
  return (run.state.selectionTrace & seltrace::kSelection) != 0;
}

// Asks Windows for the volume serial number and file index, which together name a folder whatever
// path led to it. When the folder cannot be opened, the answer has asked set and known clear, so a
// caller can tell a failed query from one not yet made.
FolderIdentity identityOf(const char* name) {
  FolderIdentity id;
  id.asked = true;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  if (useWideFileNames()) {
    WideName wide;
    wide.fromNarrow(name);
    if (const wchar_t* path = wide.wide()) {
      // Access 0 is enough to query metadata, and FILE_FLAG_BACKUP_SEMANTICS is required to get a
      // handle on a directory. FILE_FLAG_OPEN_REPARSE_POINT must stay out: without it the open
      // follows a link, so the identity is that of the target and not of the link.
      handle = ::CreateFileW(path, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
  } else {
    handle = ::CreateFileA(name, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(handle, &info)) {
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    // The index comes in two 32-bit halves; the cast must precede the shift, or the high half
    // would be lost. High 1 and low 5 give 0x100000005.
    id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  ::CloseHandle(handle);
  return id;
}

// The folder on the run's path for the scope's length.
class PathScope {
public:
  // The identity starts empty and is only asked for when a link has to be checked, so a tree
  // without links pays for no extra opens. Scopes must nest, because the destructor drops whatever
  // folder is last; copying is deleted since a copy would drop a second one.
  PathScope(WalkRun& run, const char* name) : path_(run.path) { path_.push_back({name, {}}); }
  ~PathScope() { path_.pop_back(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

private:
  std::vector<WalkPathFolder>& path_;
};

// True when the folder link leads to a folder of the run's path: entering it would walk the
// same folders again and again.
bool linkClosesCycle(WalkRun& run, Coi* link) {
  FolderIdentity target = identityOf(link->name());
  // Without an identity there is nothing to compare, and the link counts as harmless to enter.
  if (!target.known) return false;
  for (WalkPathFolder& folder : run.path) {
    // The answer is stored in the path, so a folder is opened for this at most once while it stays
    // there, even if the query failed.
    if (!folder.id.asked) folder.id = identityOf(folder.name.c_str());
    // A file index is unique only within its volume, so both values have to agree.
    if (folder.id.known && folder.id.volume == target.volume && folder.id.index == target.index) {
      return true;
    }
  }
  return false;
}

// With sumTotals the counts go straight to the options and not to the parent, so a parent's later
// call does not add them a second time. Otherwise they climb level by level: a sub-folder with 3
// files raises its parent's count by 3. The newest time is not carried here; raiseNewest() does
// that.
void addCounters(ToolOptions& o, WalkCounters& to, const WalkCounters& from) {
  if (o.sumTotals) {
    o.totalFiles += from.files;
    o.totalDirs += from.folders;
    o.totalBytes += from.bytes;
    return;
  }
  to.files += from.files;
  to.folders += from.folders;
  to.bytes += from.bytes;
}

void raiseNewest(WalkCounters& to, int64_t time) {
  if (time > to.newestTime) to.newestTime = time;
}

// Answer of the selection steps below: the file is not taken.
namespace walkstep {
// Must differ from 0 (take) and from the failure answers, because callers turn this value into a
// quiet skip and pass other non-zero values on as the file's answer.
constexpr int kSkipped = 1;
}  // namespace walkstep

// The selection by the reference folder; 0 take, walkstep::kSkipped, 9 failure.
int selectByReference(WalkRun& run, Coi* file, const char* name) {
  ToolOptions& o = run.options;
  const WalkState& state = run.state;
  const char* relative = state.referenceByName ? name : file->rootrelname();
  if (!relative) return 9;
  char reference[kReferencePathSize];
  // The 2 extra bytes are for the separator and the closing zero.
  if (std::strlen(state.referenceDir()) + std::strlen(relative) + 2 > sizeof reference) {
    return printError("reference name too long: %.100s...\n", relative) + 9;
  }
  joinPath(reference, sizeof reference, state.referenceDir(), relative);
  if (o.verbose > 1) printMessage("CMP src %s ref %s\n", name, reference);
  bool traced = selectionTraced(run);
  FileStat source, target;
  if (source.readFrom(name, false, true) != 0) return printError("cannot read file time: %s\n", name) + 9;
  if (target.readFrom(reference, false, true) != 0) {
    // No counterpart means an added file: it is taken only if the mode includes added files, and
    // otherwise counted in addedFilesExcluded.
    if (state.referenceMode & refmode::kAdded) {
      if (traced) printMessage("file-include: %s is added file, %s does not exist\n", name, reference);
      return file->setRefName(reference) == 0 ? 0 : 9;
    }
    if (traced) printMessage("file-exclude: %s is added file, %s does not exist\n", name, reference);
    ++o.addedFilesExcluded;
    return walkstep::kSkipped;
  }
  // An equal status settles the matter without reading either file. With ignoreTimeDiff this
  // shortcut is off, so equal times do not hide changed content.
  if (!state.ignoreTimeDiff && source.compare(target, false) == statdiff::kNone) {
    if (traced) printMessage("file-exclude: %s same time as %s\n", name, reference);
    return walkstep::kSkipped;
  }
  // Different sizes already prove different content, so the files are read only when the sizes
  // agree: 10 against 12 bytes needs no read.
  bool contentDiffers = source.size != target.size || !sameFileContent(reference, name, nullptr, nullptr);
  bool take;
  if (contentDiffers) {
    if (o.verbose) printMessage("differs by content: %s\n", name);
    take = (state.referenceMode & refmode::kContent) != 0;
    if (traced) {
      printMessage(take ? "file-include: %s content differs against %s\n"
                        : "file-exclude: %s differs against %s\n", name, reference);
    }
  } else if (state.referenceMode & refmode::kTimeOnly) {
    // Reached with equal content only. If ignoreTimeDiff is off, the status comparison above has
    // already found a difference, so that difference is the reason to take the file; if it is on,
    // no reason is left.
    take = !state.ignoreTimeDiff;
    if (traced) {
      printMessage(take ? "file-include: %s just time diff against %s\n"
                        : "file-exclude: %s just time diff against %s\n", name, reference);
    }
  } else {
    take = false;
    if (traced) printMessage("file-exclude: %s time but no content diff against %s\n", name, reference);
  }
  if (!take) return walkstep::kSkipped;
  return file->setRefName(reference) == 0 ? 0 : 9;
}

// The selection by the "-tomake" target; 0 take, walkstep::kSkipped, else the answer.
int selectByMakeMask(WalkRun& run, Coi* file, const char* name) {
  ToolOptions& o = run.options;
  char target[kRenderedMaskSize];
  int rc = renderCommandMask(target, file, o.makeMask, o.lastTarget, false);
  if (rc >= status::kFailed) return rc;
  // A mask without patterns would give the same target for each file, which makes a per-file
  // comparison pointless, so it is refused with a hint.
  if (rc > 0) {
    printError("-tomake target name did not contain any patterns.\n");
    printx("<time>note : add or insert words like <run>file, <run>relfile, <run>base etc.<def>\n");
    printx("<time>note : type \"zmt run\" for a list of possible patterns.\n");
    return 9;
  }
  FileStat source, existing;
  if (source.readFrom(name, false, true) != 0) return 9;
  // A target whose status cannot be read goes straight to being taken; only an existing one is
  // compared.
  if (existing.readFrom(target, false, true) == 0) {
    int difference = source.compare(existing, true);
    if (difference != statdiff::kNewerSystem && difference != statdiff::kNewerSeconds) {
      if (o.verbose) printNote("[nopre] skip: %s\n", name);
      return walkstep::kSkipped;
    }
  }
  // Recorded only for a file that is taken, since the mask renderer receives lastTarget again for
  // the next file.
  copyString(o.lastTarget, target, sizeof o.lastTarget);
  return file->setRefName(target) == 0 ? 0 : 9;
}

// The "-to" / "-tofile" target of the file into target; 0, or the answer above 8.
int renderOutputTarget(WalkRun& run, Coi* file, char* target) {
  ToolOptions& o = run.options;
  WalkState& state = run.state;
  // With toFile the mask is the literal file name: no patterns are rendered, and the warning about
  // a repeated output does not apply.
  if (o.toFile) {
    copyString(target, o.outMask, kRenderedMaskSize);
    return 0;
  }
  int rc = renderCommandMask(target, file, o.outMask, o.lastTarget, false);
  if (rc >= status::kFailed) return rc;
  // Without a pattern in the mask, successive files get the same output. The warning comes when a
  // target equals the one before it, thus from the second such file on, and sameOutputWarned
  // limits it to one time.
  if (rc == maskrender::kNoToken) {
    if (o.verbose) printMessage("to single output file: %s\n", target);
    if (!o.muteWarnings && !state.sameOutputWarned && std::strcmp(state.previousTarget, target) == 0) {
      state.sameOutputWarned = true;
      printWarning("same output used twice: %s\n", target);
      printNote("specify -tofile filename or -nowarn to avoid this warning.\n");
    }
  }
  // previousTarget serves the comparison above, whereas lastTarget is fed back into the renderer
  // and is also written by the make selection.
  copyString(state.previousTarget, target, sizeof state.previousTarget);
  copyString(o.lastTarget, target, sizeof o.lastTarget);
  return 0;
}

// Three command types are served here and ignore the target; the others go to the sink if the type
// lies in the valid range. A type outside it, or a sink without a file command, counts as success.
int dispatchFile(WalkRun& run, Coi* file, const char* target, int level, WalkCounters& counters) {
  const int32_t commandType = run.state.commandType;
  switch (commandType) {
    case walkcmd::kSnapshot: return execSnapTo(run, file);
    case walkcmd::kFileHook: return execFileHook(run, file);
    case walkcmd::kSnapTargets: return snapTargetLine(file->name());
    default: break;
  }
  if (commandType <= 0 || commandType >= kWalkCommandTypes) return 0;
  const WalkSink& sink = run.sink;
  return sink.fileCommand ? sink.fileCommand(sink.context, file, target, level, counters) : 0;
}

// The commands that read a file's content.
bool readsContent(int32_t commandType) {
  switch (commandType) {
    case walkcmd::kSnapshot: case walkcmd::kFileHook: case walkcmd::kSnapTargets: case walkcmd::kHttpText7:
    case walkcmd::kList: case walkcmd::kStat: case walkcmd::kFind: case walkcmd::kReplace:
    case walkcmd::kFilter: case walkcmd::kPrint: case walkcmd::kHttpText40:
      return true;
    default:
      return false;
  }
}

// A download is read whole before a command sees any of it: one that the client judges
// incomplete or damaged (a cut body, a digest that differs, a transfer the server did not
// confirm) is then refused as a whole, instead of being used as far as it came.
int loadWhole(Coi* file) {
  if (file->preload("esf", false, 0, false) != 0) {
    return printError("failed to load: %s\n", hideUrlSecrets(file->name())) + 9;
  }
  return 0;
}

// What an http name needs before the command: 0 go on, else the answer.
int prepareHttp(WalkRun& run, Coi* file) {
  const int32_t commandType = run.state.commandType;
  if (!run.options.httpCapable) {
    return printWarning("command does not support http. (%d,1)\n", commandType) + 9;
  }
  if (readsContent(commandType)) return loadWhole(file);
  if (commandType == walkcmd::kRun) return 0;
  return printWarning("command does not support http. (%d,2)\n", commandType) + 9;
}
}  // namespace

// Serves files through dispatchFile() and folders through runFolderItem(). A missing hook is a
// failure here, unlike a missing fileCommand or folderCommand, which yields 0.
int execFileHook(WalkRun& run, Coi* file) {
  const WalkSink& sink = run.sink;
  return sink.file ? sink.file(sink.context, file) : 9;
}

// Compares without regard to case, as Windows paths are matched. The answer refers to the root
// selected last in the set, so it is meaningful only after selectRoot().
bool isWalkRoot(FileSet& set, const char* path) {
  const char* root = set.currentRoot(true);
  if (!root) {
    printError("internal 812064\n");
    return false;
  }
  return equalsNocase(path, root);
}

bool isEmptyDir(const char* path) {
  Coi folder(path);
  bool empty = true;
  if (folder.openDir() == 0) {
    // One entry is enough to decide, so the listing is not read further. The entry is released at
    // the end of this block, before the folder is closed.
    if (Coi* entry = folder.nextEntry()) {
      empty = false;
      CoiAutoRelease release(entry, true);
    }
    folder.closeDir();
  }
  if (currentToolOptions.verbose > 1) printMessage("%d = isEmptyDir(%s)\n", empty ? 1 : 0, path);
  return empty;
}

namespace {
// A step's result joins the state's worstFileResult; a negative code (a library's error) counts
// as 9.
int noteItemResult(WalkState& state, int result) {
  int seen = result < 0 ? 9 : result;
  if (seen > state.worstFileResult) state.worstFileResult = seen;
  return result;
}

int selectAndRunFile(WalkRun& run, Coi* file, int level, WalkCounters& counters);
}  // namespace

// Marks the file as current, then selects and runs it. selectAndRunFile() clears the mark on its
// way out, which is why the early return for a stop has to clear it itself. A stop returns 9
// without touching worstFileResult.
int execSingleFile(WalkRun& run, Coi* file, int level, WalkCounters& counters) {
  walkTrace("execSingleFile: %s\n", hideUrlSecrets(file->name()));
  run.state.setCurrentFile(file);
  if (interrupted(run)) {
    // The stop itself, not a result of this file.
    run.state.clearCurrentFile();
    return 9;
  }
  // An office entry converted while it is selected or snapped shows its pieces to the run's sink.
  RawLineScope rawLines(run, file);
  return noteItemResult(run.state, selectAndRunFile(run, file, level, counters));
}

namespace {
// The selection steps below answer true when the file goes on to the next step; false when it
// is not taken, with its answer in *answer (0 for a file merely left out).

// What the file needs before it can be selected: the office filter of "-crc=", the delay, the
// download of an http or ftp name, its status (a new file with allowNewFiles).
bool prepareFile(WalkRun& run, Coi* file, int level, int* answer) {
  ToolOptions& o = run.options;
  WalkState& state = run.state;
  if (o.crcFilter) {
    if (!o.archiveLevel) {
      *answer = printError("-crc=x requires office reading mode") + 19;
      return false;
    }
    // Only entries inside office documents are wanted; other files are left out with answer 0.
    if (!file->isOfficeEntry()) return false;
  }
  if (o.fileDelay > 0) sleepMs(o.fileDelay);
  // An http name is always checked, as the command may not support it at all; an ftp name is
  // loaded only for commands that read content.
  if (file->isHttp() || (file->isFtp() && readsContent(state.commandType))) {
    int rc = file->isHttp() ? prepareHttp(run, file) : loadWhole(file);
    if (rc != 0) {
      *answer = rc;
      return false;
    }
  }
  // The run command works with the name alone, so its files need no readable status; the order of
  // the test keeps readStat() from being called for it.
  if (state.commandType != walkcmd::kRun && file->readStat() == status::kFailed) {
    if (state.allowNewFiles) {
      static const char kNewFile[] = "[new file]\r\n";
      char* content = static_cast<char*>(std::malloc(sizeof kNewFile));
      if (content) {
        // The copy includes the closing zero, 13 bytes, but the content length given to the file
        // is 12, the text without it.
        std::memcpy(content, kNewFile, sizeof kNewFile);
        (void)file->setContent(content, static_cast<int64_t>(sizeof kNewFile - 1), kNewFileTime);
      }
    } else {
      if (!o.quiet && !o.muteWarnings) {
        warnFileName(file->name(), "[warn] [nopre] cannot read file status: %s\n",
                     hideUrlSecrets(file->name()));
      }
      // A file the caller named that is not there fails the command (result 1, below the stop
      // level: the walk goes on); one that a folder's listing gave and that went away
      // meanwhile is skipped.
      if (level == 0) *answer = status::kNothing;
      return false;
    }
  }
  if (engine.consolePresent) consoleStatus.redrawIfDue();
  return true;
}

// The selection by size, kind (text or binary), time and reference folder.
bool selectByProperties(WalkRun& run, Coi* file, int* answer) {
  ToolOptions& o = run.options;
  const char* name = skipDotBackslash(file->name());
  const bool traced = selectionTraced(run);
  int64_t size = file->getSize();
  // Both limits are inclusive and 0 switches a limit off: with a minimum of 100, a file of 99
  // bytes is left out and one of 100 stays.
  if (o.minSize > 0 && size < o.minSize) {
    if (traced) printMessage("file-exclude: %s too small\n", name);
    return false;
  }
  if (o.maxSize > 0 && size > o.maxSize) {
    if (traced) printMessage("file-exclude: %s too large\n", name);
    return false;
  }
  if (o.textFilesOnly || o.binaryFilesOnly) {
    bool binary = file->isBinaryFile();
    const char* kind = binary ? "binary" : "text";
    if ((binary && o.textFilesOnly) || (!binary && o.binaryFilesOnly)) {
      if (traced) printMessage("file-exclude: %s is %s\n", name, kind);
      return false;
    }
    if (traced) printMessage("file-include: %s is %s\n", name, kind);
  }
  if (o.sinceTime || o.beforeTime) {
    int64_t time = file->getTime();
    if (time <= 0) {
      *answer = printError("cannot get file time: %s\n", name) + 5;
      return false;
    }
    // Raised before the range tests, so newestTime also covers files that the range then leaves
    // out.
    if (time > o.newestTime) o.newestTime = time;
    // The range is half open: with since 100 and before 200, a time of 100 is taken and one of 200
    // is not.
    if (o.sinceTime && time < o.sinceTime) return false;
    if (o.beforeTime && time >= o.beforeTime) return false;
  }
  if (run.state.referenceDir()) {
    int rc = selectByReference(run, file, name);
    if (rc == walkstep::kSkipped) return false;
    if (rc != 0) {
      *answer = rc;
      return false;
    }
  }
  return true;
}

// The window of "-skip" and "-max" over the files selected so far.
bool selectByPosition(WalkRun& run) {
  ToolOptions& o = run.options;
  ++o.fileIndex;
  if (o.maxFiles > 0) {
    if (o.fileIndex <= o.skipFiles) return false;
    if (o.fileIndex > o.skipFiles + o.maxFiles) {
      o.fileLimitReached = 1;
      return false;
    }
  }
  return true;
}

// The "-tomake" and "-to" targets: *target the one the command gets (output holds the rendered
// "-to" name), none without either.
bool prepareTargets(WalkRun& run, Coi* file, char* output, const char** target, int* answer) {
  // The make selection comes first, so no output name is rendered for a file that is up to date.
  // If both masks are given, the "-to" name is the target and the make target remains available as
  // the file's ref name.
  ToolOptions& o = run.options;
  *target = nullptr;
  if (o.makeMask[0]) {
    int rc = selectByMakeMask(run, file, skipDotBackslash(file->name()));
    if (rc == walkstep::kSkipped) return false;
    if (rc != 0) {
      *answer = rc;
      return false;
    }
    *target = file->refName();
  }
  if (o.outMask) {
    int rc = renderOutputTarget(run, file, output);
    if (rc != 0) {
      *answer = rc;
      return false;
    }
    *target = output;
  }
  return true;
}

int selectAndRunFile(WalkRun& run, Coi* file, int level, WalkCounters& counters) {
  int answer = 0;
  char output[kRenderedMaskSize];
  const char* target = nullptr;
  // The order of the chain matters: the download and status come before the tests that use them,
  // and the position is counted after the property tests but before the make test, so an
  // up-to-date file still uses a place in the window. The output buffer lives here because target
  // may point into it during dispatch.
  if (prepareFile(run, file, level, &answer) && selectByProperties(run, file, &answer) &&
      selectByPosition(run) && prepareTargets(run, file, output, &target, &answer)) {
    answer = dispatchFile(run, file, target, level, counters);
  }
  run.state.clearCurrentFile();
  return answer;
}

int runFolderItem(WalkRun& run, Coi* folder, int level, WalkCounters& counters, SortedFileList* list);
}  // namespace

// Runs the command's folder step, separate from the walk of the folder's contents. As with files,
// an interruption returns 9 and is not noted as a result of this folder.
int execSingleDirItem(WalkRun& run, Coi* folder, int level, WalkCounters& counters,
                      SortedFileList* list) {
  walkTrace("]  esdir: %s files=%d\n", hideUrlSecrets(folder->name()), counters.files);
  if (interrupted(run)) return 9;
  return noteItemResult(run.state, runFolderItem(run, folder, level, counters, list));
}

namespace {
int runFolderItem(WalkRun& run, Coi* folder, int level, WalkCounters& counters, SortedFileList* list) {
  ToolOptions& o = run.options;
  WalkState& state = run.state;
  if (o.withDirs || o.justDirs) {
    if (!matchDirMasks(run, folder->name(), true, true, 102)) {
      walkTrace("]  esdir: path mask mismatch\n");
      return 0;
    }
    // With file masks a folder counts only if files in it matched, which the caller's counters
    // show.
    if (run.fileSet->hasFileFilter()) {
      walkTrace("]  esdir: using file masks\n");
      if (counters.files == 0) return 0;
      // In justDirs mode walkEntry() counts matching files without running them. The count has
      // done its work as evidence here and is reset, so these files do not appear in the totals.
      if (o.justDirs) counters.files = 0;
    } else {
      walkTrace("]  esdir: no file masks, process all\n");
    }
  }
  if (o.dirDelay > 0) sleepMs(o.dirDelay);
  const char* name = skipDotBackslash(folder->name());
  // The reference folder does not decide about this folder; its presence or absence is merely
  // counted.
  if (state.referenceDir()) {
    const char* root = run.fileSet->currentRoot(true);
    const char* relative = root ? relativePath(root, name) : name;
    char reference[kReferencePathSize];
    joinPath(reference, sizeof reference, state.referenceDir(), relative ? relative : name);
    Coi referenceFolder(reference);
    if (referenceFolder.isDirectory(false)) {
      ++state.referenceDirsFound;
    } else {
      ++state.referenceDirsMissing;
      if (o.verbose) printMessage("no reference dir: %s\n", reference);
    }
  }
  if (o.sinceTime || o.beforeTime) {
    int64_t time = folder->getTime();
    if (time <= 0) return printError("cannot get dir time: %s\n", name) + 5;
    // Same half-open range as for files; a folder outside it is left out with 0.
    if (o.sinceTime && time < o.sinceTime) return 0;
    if (o.beforeTime && time >= o.beforeTime) return 0;
  }
  switch (state.commandType) {
    case walkcmd::kFileHook:
      return execFileHook(run, folder);
    case walkcmd::kFind:
      ++o.scanDirs;
      if (o.recursive && engine.consolePresent) {
        char info[64];
        std::snprintf(info, sizeof info, "%u files, %u dirs", static_cast<unsigned>(o.scanFiles),
                      static_cast<unsigned>(o.scanDirs));
        consoleStatus.setStatus("scan ", name, info, 0);
      }
      return 0;
    // The run command handles folders only when folders alone were asked for.
    case walkcmd::kRun:
      if (!o.justDirs) return 0;
      break;
    case walkcmd::kList: case walkcmd::kStat: case walkcmd::kDeblank: case walkcmd::kDelete:
      break;
    default:
      // Types from kSinkOwnTypes up to the end of the range belong to the sink and get the folder;
      // the remaining ones have no folder step and succeed without doing anything.
      if (state.commandType < kSinkOwnTypes || state.commandType >= kWalkCommandTypes) return 0;
      break;
  }
  const WalkSink& sink = run.sink;
  return sink.folderCommand ? sink.folderCommand(sink.context, folder, level, counters, list) : 0;
}
}  // namespace

namespace {
// A folder met in the listing: its folder step and its walk, in the order the options ask. True
// when the walk must stop; rc receives the last result.
bool walkSubFolder(WalkRun& run, Coi* entry, int level, WalkCounters& counters, SortedFileList* list,
                   int& rc) {
  ToolOptions& o = run.options;
  if (o.noSubDirs) return false;
  if (!matchDirMasks(run, entry->name(), true, false, 100)) return false;
  // This governs only the descent. A folder that is not entered, such as a link with
  // noFollowLinks, still gets its folder step; a link that closes a cycle gets neither.
  bool descend = !entry->isNet() && o.recursive && (!entry->isLink() || !o.noFollowLinks);
  if (descend && entry->isLink() && linkClosesCycle(run, entry)) {
    printNote("folder link leads back into the walked path, not entered: %s\n", entry->name());
    return false;
  }
  WalkCounters sub;
  // The order is visible to the command: with dirItemsFirst the step runs while the sub counters
  // are still zero; otherwise it runs after the contents, with their counts filled in.
  if (o.dirItemsFirst) {
    walkTrace("] esd: %d %s files=%d ts=%d sd=%d\n", level, entry->name(), sub.files, 0, 0);
    rc = execSingleDirItem(run, entry, level + 1, sub, list);
    if (o.checkStop(rc)) return true;
  }
  if (descend) rc = execSingleDir(run, entry, level + 1, sub, list);
  ++counters.folders;
  bool stopped = o.checkStop(rc);
  if (!o.dirItemsFirst && !stopped) {
    walkTrace("] esd: %d %s files=%d ts=%d sd=%d\n", level, entry->name(), sub.files, 0, 0);
    rc = execSingleDirItem(run, entry, level + 1, sub, list);
    stopped = o.checkStop(rc);
  }
  raiseNewest(counters, sub.newestTime);
  addCounters(o, counters, sub);
  return stopped || o.checkStop(rc);
}

// One entry of the folder's listing (the folder itself for a single file given as root):
// skipped, walked as a folder, or selected and run as a file. True when the walk must stop; rc
// receives the last result.
bool walkEntry(WalkRun& run, Coi* folder, Coi* entry, int level, WalkCounters& counters,
               SortedFileList* list, int& rc) {
  ToolOptions& o = run.options;
  FileSet& set = *run.fileSet;
  // For a single file given as root, entry and folder are the same object, which must be handled
  // as a file and not descended into again.
  bool isFolder = entry != folder && entry->isDirectory(false);
  if (entry->isHidden() && !o.includeHidden) {
    if (isFolder) {
      ++o.hiddenDirsSkipped;
    } else {
      ++o.hiddenFilesSkipped;
    }
    return false;
  }
  // Under officeOnly a file passes as a container, as an entry of one, or when its mask match is
  // graded kExtension; folders are exempt so the walk can still reach documents below them.
  if (o.officeOnly && !isFolder && !entry->isOfficeContainer(2401, false) && !entry->isOfficeEntry() &&
      matchFileMasks(run, entry->fileName(), entry->name(), 10) != maskgrade::kExtension) {
    if (run.state.selectionTrace & seltrace::kMasks) printMessage("file-exclud: %s (not office)\n", entry->name());
    return false;
  }
  // A container is walked like a folder, so an excluding file mask has to be applied here, before
  // the folder branch below.
  if (o.archiveLevel && entry->isOfficeContainer(2402, false) &&
      matchFileMasks(run, entry->fileName(), entry->name(), 11) == maskgrade::kExcluded) {
    return false;
  }
  if (isFolder || entry->isFtpDir()) return walkSubFolder(run, entry, level, counters, list, rc);
  // Level 0 means direct entries of a root. Files there can be skipped while sub-folders, already
  // handled above, are still walked.
  if (level == 0 && folderParams.skipRootFiles && isWalkRoot(set, folder->name())) return false;
  bool dirsPass = o.broadDirMasks ? matchDirMasks(run, entry->name(), true, true, 101)
                                  : matchDirMasks(run, entry->name(), false, true, 101);
  if (!dirsPass) return false;
  // Entries inside an office document are taken without a mask test, since the masks were applied
  // to the document itself.
  int grade = o.archiveLevel && entry->isOfficeEntry() ? maskgrade::kIncluded
                                                       : matchFileMasks(run, entry->fileName(), entry->name(), 2);
  if (grade <= 0) return false;
  if (!o.justDirs) rc = execSingleFile(run, entry, level + 1, counters);
  if (o.checkStop(rc)) return true;
  // In justDirs mode the file is counted though no command ran for it; runFolderItem() relies on
  // that count.
  if (rc == 0) {
    ++counters.files;
    if (!o.noSortedList && list &&
        list->add(entry->name(), set.currentRoot(false), entry->getTime(), entry->getSize(), 0) != 0) {
      rc = 9;
      return true;
    }
  }
  return false;
}
}  // namespace

// Walks one folder, or treats a plain file given as root as a listing of one entry. Level 0 marks
// names given by the caller: trouble with these is noted as a result, while deeper down an
// unreadable folder is passed over with 0.
int execSingleDir(WalkRun& run, Coi* folder, int level, WalkCounters& counters, SortedFileList* list) {
  ToolOptions& o = run.options;
  if (run.stopRequest->load()) return 0;
  if (o.probeArchives) folder->isBinary();
  bool listed = folder->isDirectory(false);
  Coi* first = nullptr;
  if (listed) {
    if (folder->openDir() != 0) {
      if (o.verbose > 1) printMessage("cannot read dir: %s\n", hideUrlSecrets(folder->name()));
      // A root or a document the caller named that cannot be listed (a missing document
      // among them) fails the command; a sub-folder that cannot be listed is skipped.
      return level == 0 ? noteItemResult(run.state, status::kNothing) : 0;
    }
    // The first entry is fetched ahead of the loop to detect an empty folder. The closing guard
    // does not exist yet at this point, hence the explicit closeDir() on that path.
    first = folder->nextEntry();
    if (!first) {
      if (o.verbose > 1) printMessage("empty dir: %s\n", hideUrlSecrets(folder->name()));
      folder->closeDir();
      return 0;
    }
    if (folder->isVirtual(true) && !folder->isCached()) {
      (void)fileCache.put(folder->origName(), folder, "wf", 0);
    }
  } else {
    if (folder->readStat() == status::kFailed) {
      if (level == 0 || o.verbose) printWarning("cannot read: %s\n", hideUrlSecrets(folder->name()));
      // A root the caller named that is not there fails the command, as a named file does.
      return level == 0 ? noteItemResult(run.state, status::kNothing) : 0;
    }
    first = folder;
  }
  // Closes the listing on return; a single file opened none, so the guard gets null.
  CoiDirGuard closeListing(listed ? folder : nullptr);
  // Puts the folder on the path that linkClosesCycle() searches for as long as its entries are
  // walked.
  PathScope onPath(run, folder->name());

  int rc = 0;
  for (Coi* entry = first; entry;) {
    // The listing made each entry with one reference; a single file root is the caller's own.
    CoiAutoRelease release(entry != folder ? entry : nullptr, true);
    bool stop = walkEntry(run, folder, entry, level, counters, list, rc);
    // A single file root ends after one round, because it has no listing to ask for a next entry.
    if (stop || entry == folder || interrupted(run)) break;
    entry = folder->nextEntry();
  }
  return rc;
}

// Handles a flat list of names at level 0, so a named file that is missing counts as a failure.
// Entries may be documents, folders or files, and each kind takes its own route below.
int walkFileList(WalkRun& run, CoiTable& list, int32_t type, WalkCounters& counters) {
  (void)type;
  if (run.state.walkRefused) return 9;
  ToolOptions& o = run.options;
  // Stays on while the list is processed and is switched off at the end, so a new return inside
  // the loop would leave it on.
  setIncludeBinary(true);
  int rc = 0;
  int32_t files = 0;
  for (int i = 0; i < list.numberOfEntries() && !interrupted(run); ++i) {
    Coi* listed = list.getEntry(i, 1);
    if (!listed) continue;
    // A cached object is preferred because it may already hold loaded content. The table's own
    // object gets an extra reference, so that the single decRef() after the step fits both cases.
    Coi* coi = fileCache.get(listed->name());
    if (!coi) {
      coi = listed;
      coi->incRef();
    }
    walkTrace("] wfl: %s   %s   %s   dir=%d\n", hideUrlSecrets(coi->name()),
              coi->root(true) ? coi->root() : "[no root]",
              coi->refName(true) ? coi->refName() : "[no ref]", coi->isDirectory(false) ? 1 : 0);
    if (o.archiveLevel && coi->isOfficeContainer(2403, false)) {
      rc = execSingleDir(run, coi, 0, counters, nullptr);
    } else if (o.withDirs && coi->isDirectory(false)) {
      rc = execSingleDirItem(run, coi, 0, counters, nullptr);
    } else {
      rc = execSingleFile(run, coi, 0, counters);
      // Files of the list are counted locally and added at the end; execSingleDir() raises the
      // counters itself for the entries of a document.
      if (rc == 0) ++files;
    }
    // The table's own copy stays; a cached object goes back to the cache.
    if (coi->decRef() == 0 && coi != listed) delete coi;
    if (o.checkStop(rc)) break;
  }
  setIncludeBinary(false);
  counters.files += files;
  return rc;
}

// Runs one command over the three sources. The command type must be set before any of them, since
// the file and folder steps read it from the state. The return value tells only about stopping: 0
// can still go with a failure noted in worstFileResult.
int walkAllTrees(WalkRun& run, int32_t type) {
  if (run.state.walkRefused) return 9;
  run.state.commandType = type;
  ToolOptions& o = run.options;
  FileSet& set = *run.fileSet;
  WalkCounters total;
  int rc = 0;
  if (run.chain.hasFiles) {
    if (run.chain.fileCount() == 0) {
      // An empty chain is an error unless one of the two option sets asks to keep the chain going.
      if (o.keepChain || spareToolOptions.keepChain) return 0;
      return printError("no filenames to process. command chaining stopped.\n") + 9;
    }
    rc = walkFileList(run, *run.chain.filesIn, type, total);
  }
  // Each exit after the walks has begun must call this exactly once: a missed call loses the
  // counts and a second one doubles them.
  auto giveCounters = [&]() {
    run.counters.files += total.files;
    run.counters.folders += total.folders;
    run.counters.bytes += total.bytes;
  };
  if (run.state.fileList.numberOfEntries() > 0) {
    rc = walkFileList(run, run.state.fileList, type, total);
    if (o.checkStop(rc)) {
      giveCounters();
      return rc;
    }
    // A result that did not stop the walk is dropped, so it cannot affect the roots that follow.
    rc = 0;
  }
  for (int i = 0; set.hasRoot(i) && !interrupted(run); ++i) {
    SortedFileList list;
    WalkCounters tree;
    // Has to come first, as rootDir() and currentRoot() answer for the selected root.
    set.selectRoot(i);
    const char* rootName = set.rootDir();
    walkTrace("] wat: tree %s\n", hideUrlSecrets(rootName));
    Coi* root = fileCache.get(rootName);
    if (!root) {
      root = new Coi(rootName, set.currentRoot(true));
      // Gives the new object the one reference that the release below takes back, as for an object
      // from the cache.
      root->incRef();
    }
    CoiAutoRelease release(root, true);
    if (o.dirItemsFirst) {
      walkTrace("] wat: edir %s\n", hideUrlSecrets(rootName));
      rc = execSingleDirItem(run, root, 0, tree, &list);
    }
    rc = execSingleDir(run, root, 0, tree, &list);
    int userStop = 0;
    if (o.checkStop(rc, &userStop)) {
      addCounters(o, total, tree);
      giveCounters();
      // A stop by the user ends quietly with 0. Any other stop sets walkRefused, after which
      // further calls of walkAllTrees() and walkFileList() return 9 at once.
      if (userStop) return 0;
      run.state.walkRefused = 1;
      return 9;
    }
    // For a root, the folder step after the contents needs dirItemsAfterFiles as well; sub-folders
    // get theirs without it.
    if (!o.dirItemsFirst && o.dirItemsAfterFiles) {
      walkTrace("] wat: edir %s\n", hideUrlSecrets(rootName));
      rc = execSingleDirItem(run, root, 0, tree, &list);
    }
    ++tree.folders;
    addCounters(o, total, tree);
    if (o.checkStop(rc, &userStop)) {
      giveCounters();
      if (userStop) return 0;
      run.state.walkRefused = 1;
      return 9;
    }
    if (run.stopRequest->load()) break;
  }
  giveCounters();
  return 0;
}

// Sends the totals to the sink without a current item. Bytes are given in whole millions, rounded
// down: 2,500,000 becomes 2.
void reportWalkProgress(WalkRun& run) {
  const WalkSink& sink = run.sink;
  if (!sink.progress) return;
  const ToolOptions& o = run.options;
  (void)sink.progress(sink.context, nullptr, static_cast<uint32_t>(scanStat.numberOfFiles()),
                      static_cast<uint32_t>(o.snapLines), static_cast<uint32_t>(o.bytesDone / 1000000),
                      static_cast<uint32_t>(scanStat.numberOfSkipped()), scanStat.skippedExtensions());
}

int walkFileSet(WalkRun& run, int32_t type) {
  int rc = walkAllTrees(run, type);
  // A snapshot ends with one more report, so the sink receives the final totals whatever the
  // walk's result was.
  if (type == walkcmd::kSnapshot && run.sink.progress) reportWalkProgress(run);
  return rc;
}

// Writes one property of the current file as text. outLength is the buffer size on entry and the
// written length on return. It works only while a file is being processed, because the current
// file is cleared after each one.
int fileExpressionValue(const char* name, char* out, int* outLength) {
  if (!outLength) return printError("missing outlen parameter for expression output function") + 9;
  if (!name || !out || *outLength <= 0) {
    return printError("invalid parameters for expression output function") + 9;
  }
  const Coi* current = walkState.currentFile;
  if (!current) return printError("missing filename data for expression output function") + 9;
  const char* file = current->name();
  const char* slash = std::strrchr(file, '\\');
  const char* relname = fileNamePart(file);
  // Searched in the name part only, so a dot in a folder name does not count. The last dot
  // decides: a.tar.gz has base a.tar and ext gz, and a name without a dot has an empty ext.
  const char* dot = std::strrchr(relname, '.');
  std::string value;
  if (std::strcmp(name, "file.name") == 0) {
    value = file;
  } else if (std::strcmp(name, "file.relname") == 0) {
    value = relname;
  } else if (std::strcmp(name, "file.path") == 0) {
    value = slash ? std::string(file, static_cast<size_t>(slash - file)) : "";
  } else if (std::strcmp(name, "file.base") == 0) {
    value = dot ? std::string(relname, static_cast<size_t>(dot - relname)) : relname;
  } else if (std::strcmp(name, "file.ext") == 0) {
    value = dot ? dot + 1 : "";
  } else {
    return printError("invalid parameters for expression output function") + 9;
  }
  // The smaller of the caller's buffer and the fixed limit applies, and the length is measured
  // after copying, so it describes what really fits.
  int room = *outLength < kExpressionValueSize ? *outLength : kExpressionValueSize;
  copyString(out, value.c_str(), room);
  *outLength = static_cast<int>(std::strlen(out));
  return 0;
}

void printWalkStatus(unsigned files, const char* action, const char* kind, unsigned percent,
                     const char* folder) {
  constexpr int kTail = 40;
  constexpr int kColumn = 76;
  int length = static_cast<int>(std::strlen(folder));
  // Keeps the end of a long path, its most telling part: of 50 characters, the last 40 are shown.
  const char* tail = length > kTail ? folder + length - kTail : folder;
  char line[200];
  std::snprintf(line, sizeof line, "%04u %4.4s %4.4s %03u %.*s ", files, action, kind, percent, kTail, tail);
  // Padding to a fixed column wipes the remains of a longer line printed before, since the
  // carriage return below lets the next status overwrite this one.
  padWithChar(line, sizeof line, ' ', kColumn);
  // Only at verbose level 2 do lines stay on the screen, and the "scan" and "----" actions are
  // overwritten even then.
  bool newLine = currentToolOptions.verbose == 2 && std::strcmp(action, "scan") != 0 &&
                 std::strcmp(action, "----") != 0;
  printMessage("%s%s", line, newLine ? "\n" : "\r");
}
