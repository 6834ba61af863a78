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

// Runs args[0] (a command name) over a walk of the rest: the command's own options are taken
// first (see the usage text), every other argument forms the folder text with the general
// options. The walk's result code: the walk's own answer, else the run's worst result, else
// the worst file result (worstFileResult) when it is 1, 2 or 9 and above; 9 for an unknown
// command or a refused option. md5check answers its check's result, or 1 when the user
// stopped a check that had found nothing wrong.
// A chain token ("+name", or "+to", "+ftt", "+ttf", "+then" and a name) starts the next command
// of a chain: each command hands its collected files or text to the next, and the first result
// that is not 0 ends the chain; 1 when a command handed nothing on.
int runToolCommand(int count, char** args);
// One line per command with its own options.
const char* toolCommandUsage();
