// probe/ProbeReload.cpp - kvprobe reload: a folder text loaded as the program loads it, then the
// file changes of a script applied and the texts reloaded by the program's reload scan (or the
// reload of one text), with the store printed after each reload.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/ToolOptions.h"
#include "fileset/FileSet.h"
#include "textstore/BusyState.h"
#include "textstore/LoadHooks.h"
#include "textstore/Reload.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: kvprobe reload FOLDERTEXT SCRIPT\n");
  return 2;
}

// Answers each box with No and opens no window, so the run does not wait for a user.
int answerNo(const char*, const char*, unsigned) { return IDNO; }

// The text whose name is the file, or ends in it behind a path separator.
TextBlock* textOfFile(const std::string& file) {
  // Slashes become backslashes here and in the block names, so that "d/b.txt" in a script finds
  // "C:\d\b.txt". Case still counts.
  std::string wanted = file;
  for (char& c : wanted)
    if (c == '/') c = '\\';
  // Block 0 is left out of the search, and the first block that fits wins.
  for (int i = 1; i < textStore.blockCount(); ++i) {
    TextBlock* b = textStore.blockAt(i);
    if (!b->name) continue;
    std::string name = b->name;
    for (char& c : name)
      if (c == '/') c = '\\';
    if (name == wanted) return b;
    // The size test must come first: it keeps the subtractions from wrapping below zero. The
    // character before the tail must be a separator, so "b.txt" fits "C:\d\b.txt" but not
    // "C:\d\ab.txt".
    if (name.size() > wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0 &&
        name[name.size() - wanted.size() - 1] == '\\')
      return b;
  }
  return nullptr;
}

// One change of the script on disk: 0; 1 when it could not be made (said on stderr).
int applyChange(const std::string& verb, const std::string& file, const std::string& argument) {
  // Passing an error code makes the filesystem calls report failures here instead of throwing.
  std::error_code error;
  if (verb == "append") {
    // A script line cannot hold a line end, so one to be appended has to be written as an escape.
    // The file is opened in binary mode and gets exactly the decoded bytes.
    std::string text = decodeProbeEscapes(argument);
    FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return 1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return 0;
  }
  if (verb == "truncate") {
    // A size above the present one makes the file longer. A missing or unreadable number counts as
    // 0 and empties it.
    fs::resize_file(file, static_cast<uintmax_t>(std::atoll(argument.c_str())), error);
    return error ? 1 : 0;
  }
  // remove gives false for a file that is not there, so deleting an absent file counts as a failed
  // change.
  if (verb == "delete") return fs::remove(file, error) ? 0 : 1;
  if (verb == "touch") {
    // Two seconds on, so that even a file system with coarse times sees a change.
    auto time = fs::last_write_time(file, error);
    // Counts from the file's own time, not from the clock: two touches in a row move it four
    // seconds.
    if (!error) fs::last_write_time(file, time + std::chrono::seconds(2), error);
    return error ? 1 : 0;
  }
  return 1;
}

int reloadNow(const std::string& what) {
  // Each reload starts with an empty log, so the log printed below belongs to this reload alone.
  clearMessageLog();
  int previous = busyKind;
  // Held at 2 during the reload and put back below. Neither branch may return early, or the value
  // would stay set.
  busyKind = 2;
  int rc;
  if (what == "all") {
    ReloadRequest request;
    request.flags = reloadflag::kNoTimeLimit;
    ReloadOutcome outcome;
    int done = reloadScan(&textStore, request, nullptr, &outcome);
    std::printf("reload: all done=%d reloaded=%d failed=%d candidates=%d\n", done, outcome.reloaded,
                outcome.failed, outcome.candidates);
    // Texts that failed show in the printed count; they do not change the exit code.
    rc = 0;
  } else {
    TextBlock* block = textOfFile(what);
    if (!block) {
      std::printf("reload: %s no such text\n", what.c_str());
      // An unknown name does not stop the script: log, store and check are still printed, and the
      // 1 goes into the final exit code.
      rc = 1;
    } else {
      rc = reloadTextBlock(block, 3);
      std::printf("reload: %s rc=%d\n", what.c_str(), rc);
    }
  }
  busyKind = previous;
  printProbeLog(stdout);
  printProbeStore(false);
  std::printf("check: %d\n", textStore.check());
  return rc;
}

int runReload(int argc, char** argv) {
  if (argc != 3) return usage();
  std::ifstream script(argv[2]);
  if (!script) {
    std::fprintf(stderr, "cannot read the script %s\n", argv[2]);
    return 9;
  }
  if (setUpProbeStore() != 0) return 9;
  // Set before the load, which may already raise boxes and messages.
  engineNotifications.messageBox = answerNo;
  engine.MessageCallback = onEngineMessage;
  setSnapHeaderFlags(0xFFFF);
  DWORD attributes = GetFileAttributesA(argv[1]);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is ruled out
  // first.
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  char root[FileSet::kNameMax + 1];
  int rc;
  {
    int previous = busyKind;
    busyKind = 1;
    rc = loadStartupFolderText(LoadViewSink{}, argv[1], folder, root, sizeof root);
    busyKind = previous;
  }
  if (startupLoadEnds(rc)) {
    std::printf("exit: %d\n", startupExitCode(rc));
    printProbeLog(stdout);
    // The program's own exit code is just printed; the probe returns 5 whatever its value.
    return 5;
  }
  std::printf("loaded: blocks=%d lines=%ld\n", textStore.blockCount(), static_cast<long>(textStore.lineCount()));
  std::string line;
  int worst = 0;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // "append a.txt x y" splits into the verb "append", the file "a.txt" and the argument "x y". A
    // file name with a blank therefore works for reload, which takes the whole rest, but not for
    // the other verbs.
    size_t verbEnd = line.find(' ');
    std::string verb = line.substr(0, verbEnd);
    std::string rest = verbEnd == std::string::npos ? "" : line.substr(verbEnd + 1);
    if (verb == "reload") {
      int r = reloadNow(rest);
      // Keeps the highest reload result as the exit code while the script goes on.
      if (r > worst) worst = r;
      continue;
    }
    size_t fileEnd = rest.find(' ');
    std::string file = rest.substr(0, fileEnd);
    std::string argument = fileEnd == std::string::npos ? "" : rest.substr(fileEnd + 1);
    if (verb != "append" && verb != "truncate" && verb != "delete" && verb != "touch") {
      std::fprintf(stderr, "unknown script line: %s\n", line.c_str());
      return 2;
    }
    if (applyChange(verb, file, argument) != 0) {
      std::fprintf(stderr, "cannot %s %s\n", verb.c_str(), file.c_str());
      // A change that failed ends the run, as later reloads would show a state the script did not
      // mean.
      return 9;
    }
    std::printf("%s: %s\n", verb.c_str(), file.c_str());
  }
  return worst;
}

const ProbeRegistrar reloadCommand({"reload",
                              "FOLDERTEXT SCRIPT: loads the folder text, then runs the lines of the script file "
                              "(append FILE TEXT, truncate FILE N, delete FILE, touch FILE, reload all|FILE) and "
                              "prints the log and the store after each reload",
                              runReload});

}  // namespace
