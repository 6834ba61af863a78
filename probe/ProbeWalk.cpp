// probe/ProbeWalk.cpp - kvprobe snap and fileset: a folder text parsed into the file set, and
// the snap stream a snapshot walk over it produces.
#include <cstdio>
#include <cstring>
#include <string>

#include "ProbeCommand.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Progress.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "base/ToolOptions.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "textstore/TextStore.h"

namespace {
// The arguments as one folder text; an argument holding a blank is quoted.
std::string folderText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    std::string argument = argv[i];
    // Without the quotes a name with a blank would fall apart into two: the arguments "my dir" and
    // "*.txt" become "my dir" *.txt, with only the first one quoted.
    bool quote = argument.find_first_of(" \t") != std::string::npos;
    text += quote ? "\"" + argument + "\"" : argument;
  }
  return text;
}

// As the viewer prepares a folder load; engine messages go to stderr.
int parseFolderText(int argc, char** argv) {
  engine.MessageCallback = nullptr;
  // A stop request and the counters left in global state would otherwise carry into this parse, so
  // they are cleared before the folder text is processed.
  engine.stopRequest.store(0);
  walkState.walkRefused = 0;
  resetWalkInput();
  resetScanStat();
  resetBytesDone();
  setSnapHeaderFlags(0xFFFF);
  return processFlatDirParms(nullptr, folderText(argc, argv).c_str(), 1);
}

// The walk's output callback: a positive length gives the bytes to write, and zero or less means
// the text runs to its NUL. The line end comes from the current tool options.
int writePiece(void*, const char* text, int length, bool addLineEnd) {
  std::fwrite(text, 1, length > 0 ? static_cast<size_t>(length) : std::strlen(text), stdout);
  if (addLineEnd) std::fputs(currentToolOptions.lineEnd, stdout);
  return 0;
}

// Fills the sink's progress slot with a function that shows nothing and returns 0 at each call.
int noProgress(void*, Coi*, uint32_t, uint32_t, uint32_t, uint32_t, const char*) { return 0; }

int runSnap(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe snap FOLDERTEXT...\n");
    return 1;
  }
  int rc = parseFolderText(argc, argv);
  // A failed parse returns before the header is printed, so standard output gets no header without
  // a walk behind it.
  if (rc != 0) return rc;
  // The header must go out before the walk starts, because writePiece sends the pieces straight to
  // the same stream as they arrive.
  std::printf("%s\n", kDefaultSnapHeader);
  WalkSink sink;
  sink.snapOutput = writePiece;
  sink.progress = noProgress;
  WalkRun run(sink, fileSet, walkState, currentToolOptions, commandChain);
  rc = walkFileSet(run, walkcmd::kSnapshot);
  // Standard output is buffered, so it is flushed first to keep the counts behind the snap stream
  // when both streams end up in one place.
  std::fflush(stdout);
  std::fprintf(stderr, "hidden: %d files, %d folders\n", currentToolOptions.hiddenFilesSkipped,
               currentToolOptions.hiddenDirsSkipped);
  return rc;
}

int runFileset(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe fileset FOLDERTEXT...\n");
    return 1;
  }
  int rc = parseFolderText(argc, argv);
  // The dump is printed even when the parse failed, and the parse's result still becomes the exit
  // code.
  fileSet.dump();
  return rc;
}

const ProbeRegistrar snapCommand({"snap", "FOLDERTEXT...: the snap stream of a snapshot walk over the folder text, behind the default stream header; the counts of skipped hidden entries on stderr", runSnap});
const ProbeRegistrar filesetCommand({"fileset", "FOLDERTEXT...: FileSet::dump of the folder text; the parse's messages on stderr", runFileset});
}  // namespace
