// probe/ProbeCommand.h - subcommands of kvprobe register themselves by name.
#pragma once

#include <string>

using ProbeFunction = int (*)(int argc, char** argv); // argv[0] is the subcommand name

struct ProbeCommand {
  const char* name;   // the subcommand
  const char* usage;  // one line: arguments and what it prints
  ProbeFunction run;  // returns the exit code: 0, or the operation's status
};

void registerProbeCommand(const ProbeCommand& command);

// Registers its command when the program starts; it holds nothing itself, so it is const.
struct ProbeRegistrar {
  explicit ProbeRegistrar(const ProbeCommand& command) { registerProbeCommand(command); }
};

// Decodes the escapes \t, \n, \r and \\ of a probe argument or input line.
std::string decodeProbeEscapes(const std::string& text);
// Applies the configuration items of the environment variable KAVRIN_CONFIG ("key:value,..."),
// each as a line of the configuration file is applied.
void applyProbeConfig();
// Prints the bytes to stdout with a TAB as \t, a backslash doubled, other control bytes as \xNN.
void printProbeEscaped(const char* text, size_t length);
