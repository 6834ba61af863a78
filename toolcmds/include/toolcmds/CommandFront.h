// toolcmds/CommandFront.h - the command switch of the walk for the tool commands, and the
// engine's command-line front that runs one command over a folder text.
#pragma once

#include <cstdint>

struct WalkSink;

// The walk sink whose per-file and per-folder steps call the handler of commandType.
const WalkSink& toolCommandSink();
// The command type of a command name of the front ("replace" gives 26; the front picks 27 when
// a pattern changes the length or "-inmem" is given, unless "-stream" is), or -1 for an unknown name.
int commandTypeOfName(const char* name);

// The worst per-file result of the last walk through toolCommandSink.
extern int32_t worstFileResult;

// Runs args[0] (a command name) over a walk of the rest: the command's own options are taken
// first (see the usage text), every other argument forms the folder text with the general
// options. The walk's result code: the walk's own answer, else the run's worst result; 9 for
// an unknown command or a refused option.
int runToolCommand(int count, char** args);
// One line per command with its own options.
const char* toolCommandUsage();
