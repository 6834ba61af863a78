// fileset/tests/FilesetTestSupport.h - the fixture of the file-set tests: reset options, file set
// and walk state, recorded engine messages, a fresh folder of files per test (the current folder
// while the test runs) and the snap stream captured from the output hook.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Progress.h"
#include "base/SpecialChars.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/GeneralOptions.h"
#include "fileset/SnapProducer.h"
#include "base/ToolOptions.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "vfs/FileCache.h"

class FilesetTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetEngineState();
    engine.MessageCallback = record;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    previousFolder_ = std::filesystem::current_path();
    folder_ = previousFolder_ / "fileset-test-files" /
              (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previousFolder_);
    resetEngineState();
    engine.MessageCallback = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static void resetEngineState() {
    resetEnginePrintState();
    currentToolOptions.reset();
    globalToolOptions.reset();
    localToolOptions.reset();
    engine.stopRequest = 0;
    walkState.walkRefused = 0;
    worstResult = 0;
    walkState.selectionTrace = 0;
    walkState.referenceMode = 0;
    walkState.ignoreTimeDiff = false;
    walkState.referenceByName = false;
    (void)walkState.setReferenceDir(nullptr);
    optionSwitches = OptionSwitches{};
    resetWalkInput();
    folderParams.grepWords.resetRows();
    folderParams.binaryExtensions.resetRows();
    deleteParameterTokens();
    sink() = WalkSink{};
    commandChain.reset();
    clearSnapTargets();
    resetScanStat();
    resetBytesDone();
    fileCache.clear("test");
    setLinuxSyntax(0);
    specialChars = SpecialChars{};
    snap().clear();
    messages().clear();
  }

  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }
  static int record(int kind, const char* text) {
    messages().push_back(std::string(kind == 1 ? "error: " : kind == 2 ? "warn: " : "note: ") + text);
    return 0;
  }
  // The messages since the last call, joined by "|".
  static std::string takeMessages() {
    std::string all;
    for (const std::string& m : messages()) all += (all.empty() ? "" : "|") + m;
    messages().clear();
    return all;
  }

  // The snap stream as the output hook received it, line ends added as asked.
  static std::string& snap() {
    static std::string stream;
    return stream;
  }
  // The sink every walk and direct snap of a test hands its output to; emptied by resetEngineState.
  static WalkSink& sink() {
    static WalkSink shared;
    return shared;
  }
  static int collect(void*, const char* text, int length, bool addLineEnd) {
    snap().append(text, length > 0 ? static_cast<size_t>(length) : std::strlen(text));
    if (addLineEnd) snap() += '\n';
    return 0;
  }
  static int noProgress(void*, Coi*, uint32_t, uint32_t, uint32_t, uint32_t, const char*) { return 0; }

  // Parses the folder text (flags 1) and walks it in snapshot mode; the walk's answer, or the
  // parse's when it failed.
  static int snapFolder(const std::string& text, int flags = 1) {
    int rc = processFlatDirParms(nullptr, text.c_str(), flags);
    if (rc != 0) return rc;
    sink().snapOutput = collect;
    sink().progress = noProgress;
    return walk(walkcmd::kSnapshot);
  }
  // execSnapTo of the file with the test's sink.
  static int snapDirect(Coi& file) {
    WalkRun run(sink(), fileSet, walkState, currentToolOptions, commandChain);
    return execSnapTo(run, &file);
  }
  // walkFileSet of the command type with the test's sink over the parsed file set; the run's
  // counters go to counters (none allowed).
  static int walk(int32_t type, WalkCounters* counters = nullptr) {
    WalkRun run(sink(), fileSet, walkState, currentToolOptions, commandChain);
    int rc = walkFileSet(run, type);
    if (counters) *counters = run.counters;
    return rc;
  }

  // The names of the records in the captured stream, joined by "|".
  static std::string recordNames() {
    std::string names;
    size_t at = 0;
    const std::string& s = snap();
    while ((at = s.find(":file:", at)) != std::string::npos) {
      if (at != 0 && s[at - 1] != '\n') {
        ++at;
        continue;
      }
      size_t nameStart = s.find('\n', at) + 1;
      size_t nameEnd = s.find('\n', nameStart);
      names += (names.empty() ? "" : "|") + s.substr(nameStart, nameEnd - nameStart);
      at = nameEnd;
    }
    return names;
  }

  // The file set as text: "root NAME>LAYER" items, then per layer "LAYER d[...] f[...]".
  static std::string fileSetText() {
    std::string text;
    for (int i = 0; fileSet.hasRoot(i); ++i) {
      fileSet.selectRoot(i);
      text += "root " + std::string(fileSet.rootDir()) + ">" + std::to_string(fileSet.layerIndex()) + " ";
    }
    for (int layer = 0; layer < fileSet.layerCount(); ++layer) {
      text += std::to_string(layer) + " d[";
      for (int m = 0; m < fileSet.dirMaskCount(layer); ++m) text += (m ? "," : "") + std::string(fileSet.dirMask(layer, m));
      text += "] f[";
      for (int m = 0; m < fileSet.fileMaskCount(layer); ++m) text += (m ? "," : "") + std::string(fileSet.fileMask(layer, m));
      text += "] ";
    }
    if (!text.empty()) text.pop_back();
    return text;
  }

  void writeFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::path full = folder_ / name;
    std::filesystem::create_directories(full.parent_path());
    FILE* file = std::fopen(full.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  void makeFolder(const std::string& name) const { std::filesystem::create_directories(folder_ / name); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  std::filesystem::path previousFolder_;
};
