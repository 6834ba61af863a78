// toolcmds/RunCommand.h - the run command's helpers beside its handlers (execRun, execRunDir in
// ToolCommands.h).
#pragma once

// Starts the command line through the external program runner and passes every output line to
// the chain's text or the console. 0; 9 after "failed to rerun, rc=%d".
[[nodiscard]] int rerunCommand(const char* command);
// The text holds a token of the command-mask table behind '#' or '$' (the "path" row only with
// withPath).
bool hasRunToken(const char* text, bool withPath);
// The same for the rows from "since" on.
bool hasLateToken(const char* text);
// The text behind one leading backslash.
const char* skipLeadingBackslash(const char* text);
