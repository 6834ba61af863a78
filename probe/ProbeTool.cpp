// probe/ProbeTool.cpp - kvprobe tool and calc: one of the engine's per-file commands over a
// walk of a folder text, and the expression calculator.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProbeCommand.h"
#include "base/Calculator.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/PlatformSeams.h"
#include "fileset/WalkState.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/ToolOutput.h"

namespace {
// The console key seam's script: Escape on one poll.
struct EscapeScript {
  int after = 0;  // the poll that answers Escape, 0 = never
  int polls = 0;
} escapeScript;

int escapeOnPoll(int) {
  if (++escapeScript.polls == escapeScript.after) return 27;
  return -1;
}

int runTool(int argc, char** argv) {
  int first = 1;
  while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
    const char* option = argv[first];
    if (std::strcmp(option, "--attr") == 0) {
      toolOutput.attributeLetters = true;
    } else if (std::strncmp(option, "--escape-after=", 15) == 0) {
      escapeScript.after = std::atoi(option + 15);
      platformSeams.consoleKey = escapeOnPoll;
    } else {
      std::fprintf(stderr, "unknown probe option: %s\n", option);
      return 1;
    }
    ++first;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: kvprobe tool [--attr] [--escape-after=N] COMMAND [OPTION...] FOLDERTEXT...\n%s",
                 toolCommandUsage());
    return 1;
  }
  // The viewer's settings from KAVRIN_CONFIG (office documents read as text: "loadoffice:yes").
  applyProbeConfig();
  engine.MessageCallback = nullptr;
  int rc = runToolCommand(argc - first, argv + first);
  std::fflush(stdout);
  std::fprintf(stderr, "worst file result: %d\n", static_cast<int>(walkState.worstFileResult));
  resetPlatformSeams();
  return rc;
}

int runCalc(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvprobe calc EXPR\n");
    return 1;
  }
  engine.MessageCallback = nullptr;
  double value = 0;
  const char* end = nullptr;
  if (evalExpression(&value, argv[1], &end, 0, false) != 0) return 9;
  if (*end) return printError("invalid: %s\n", end) + 9;
  char text[64];
  formatCalculatorValue(value, text, sizeof text);
  std::printf("%s\n", text);
  return 0;
}

const ProbeRegistrar toolCommand({"tool", "[--attr] [--escape-after=N] COMMAND [OPTION...] FOLDERTEXT...: the engine's command over a walk of the folder text under the KAVRIN_CONFIG settings (colours as {letter:text} with --attr, Escape at the Nth key poll); exit code the walk's result, the worst per-file result on stderr", runTool});
const ProbeRegistrar calcCommand({"calc", "EXPR: the calculator's value, or its error on stderr and 9", runCalc});
}  // namespace
