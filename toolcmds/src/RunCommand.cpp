// toolcmds/src/RunCommand.cpp - the run command: a command line per file or folder of a walk,
// started without a shell unless the command asks for one.
#include "toolcmds/RunCommand.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/ChainOutput.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/PlatformSeams.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/TempFile.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/CommandMask.h"
#include "fileset/GeneralOptions.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ExtProg.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"

namespace {
// Base size of the command buffers. kCommandBeforeRedirect, 20 less, is the longest command
// execRun accepts when it captures output: 4076 characters pass, 4077 end with 9.
constexpr int kCommandBuffer = 4096;
constexpr int kCommandBeforeRedirect = 4076;

// The seven columns of a maskTokens row form three groups: 0 and 1 are plain spellings, 2 and 3
// pure ones that go in without quotes, 4 to 6 quoted ones. The -1 of tokenColumn is no column, so
// callers test for it first.
bool isQuotedColumn(int column) { return column >= 4; }
bool isPureColumn(int column) { return column == 2 || column == 3; }

// The column of the token spelling at text ('#' or '$' first) within its row, -1 when none.
int tokenColumn(const char* text, int row, int length) {
  for (int column = 0; column < 7; ++column) {
    const char* word = maskTokens[row][column];
    // The table holds the words without their leading '#' or '$', hence the + 1: a word of four
    // letters matches a token of length 5. Empty entries are passed over, as they would otherwise
    // match a lone sign of length 1.
    if (*word && static_cast<int>(std::strlen(word)) + 1 == length &&
        strncasecmp(text + 1, word, length - 1) == 0) {
      return column;
    }
  }
  return -1;
}

// The first word of the command line (quotes removed).
std::string programOf(const char* command) {
  while (*command == ' ') ++command;
  std::string program;
  if (*command == '"') {
    for (++command; *command && *command != '"'; ++command) program += *command;
  } else {
    for (; *command && *command != ' '; ++command) program += *command;
  }
  return program;
}

bool endsWithNocase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// The command line is read by the command processor: a batch file or the processor itself.
bool parsedByShell(const char* command) {
  // Only the last path component counts, without regard to case: "C:\tools\Build.BAT" x gives
  // Build.BAT and so true.
  std::string program = programOf(command);
  size_t slash = program.find_last_of("\\/");
  std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
  return endsWithNocase(base, ".bat") || endsWithNocase(base, ".cmd") ||
         strcasecmp(base.c_str(), "cmd") == 0 || strcasecmp(base.c_str(), "cmd.exe") == 0;
}

// The command processor itself is the program: the mask asked for a shell.
bool asksForShell(const char* command) {
  // Narrower than parsedByShell: a batch file gives false here, so execRun opens the output file
  // for it instead of adding a redirection to its arguments.
  std::string program = programOf(command);
  size_t slash = program.find_last_of("\\/");
  std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
  return strcasecmp(base.c_str(), "cmd") == 0 || strcasecmp(base.c_str(), "cmd.exe") == 0;
}

// A name that a command line cannot carry as it is: a double quote or a control character
// anywhere; read by the command processor, a "%NAME%" of a defined environment variable (the
// processor would expand it even inside quotes); written unquoted (a pure token), a blank or a
// character the processor gives a meaning.
const char* unsafeReason(const char* name, bool shell, bool unquoted) {
  // Returns the reason as text for the caller's warning, or null when the name can be used. The
  // checks depend on how the name will stand in the command, so the caller has to build the
  // command first.
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c < 0x20) return "it holds a quote or a control character";
    if (unquoted && std::strchr(" &|<>^()%!;,=", c)) return "it is written without quotes";
  }
  // A backslash right before the closing quote would make the quote part of the argument.
  size_t n = std::strlen(name);
  if (!unquoted && n > 0 && name[n - 1] == '\\') return "it ends with a backslash";
  if (shell) {
    // The search moves on by one percent sign at a time, so the closing sign of one pair is tried
    // as the opening sign of the next: in a%b%PATH% first b is looked up, then PATH.
    for (const char* p = std::strchr(name, '%'); p; p = std::strchr(p + 1, '%')) {
      const char* close = std::strchr(p + 1, '%');
      if (!close) break;
      std::string variable(p + 1, close);
      if (!variable.empty() && std::getenv(variable.c_str())) {
        return "the command processor would expand a variable in it";
      }
    }
  }
  return nullptr;
}

// Every plain token spelling of a name becomes its quoted spelling, unless a quote stands
// right before it; the "text" and "since" rows are no names. Sets *pure when a pure spelling
// (explicitly unquoted) occurs.
std::string quoteMaskTokens(const char* mask, bool* pure) {
  std::string out;
  *pure = false;
  for (const char* p = mask; *p;) {
    if (*p == '#' || *p == '$') {
      int length = 0;
      bool quoted = false, textToken = false;
      int row = findMaskToken(p, &length, &quoted, &textToken);
      if (row >= 0 && row != masktoken::kText && row != masktoken::kSince) {
        int column = tokenColumn(p, row, length);
        bool behindQuote = p > mask && isQuoteChar(static_cast<unsigned char>(p[-1]));
        if (column >= 0 && isPureColumn(column)) *pure = true;
        // The sign itself is kept and only the word after it is exchanged for the one in column 4.
        // A row whose column 4 is empty has no quoted spelling, and its token stays as written.
        // Behind a quote the mask already supplies the quotes, and a second pair would break the
        // argument.
        if (column >= 0 && !isQuotedColumn(column) && !isPureColumn(column) && !behindQuote &&
            *maskTokens[row][4]) {
          out += *p;
          out += maskTokens[row][4];
          p += length;
          continue;
        }
      }
    }
    out += *p++;
  }
  return out;
}

// An inheritable copy of a standard handle (none stays none).
HANDLE inheritableCopy(HANDLE handle) {
  // The caller owns the copy and closes it; the handle passed in stays open. A failed duplication
  // also gives null, so the child then starts without that stream.
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return nullptr;
  return copy;
}

// Starts the command line with the handles and waits for its end: 0 with *exitCode, or 9.
int runAndWait(const char* command, HANDLE output, HANDLE error, int* exitCode) {
  // Text still buffered in this process has to go out first, or it would appear after the child's
  // output.
  std::fflush(stdout);
  std::fflush(stderr);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // The child reads from NUL, so a command that asks for input meets end of file instead of
  // waiting at the console.
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE out = inheritableCopy(output), err = inheritableCopy(error);
  ExtProg child;
  int rc = child.spawn(command, out, input == INVALID_HANDLE_VALUE ? nullptr : input, err);
  // Once spawn has returned, these handles are no longer needed here, whether it worked or not.
  // They are closed before the wait; output and error still belong to the caller.
  if (out) CloseHandle(out);
  if (err) CloseHandle(err);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (rc != 0) return rc;
  *exitCode = child.waitForExit();
  return 0;
}

// Runs the command by the settings: 0 with its return code, or 9.
int runCommandLine(const char* command, HANDLE output, int* exitCode) {
  const CommandSettings& s = toolRun.settings;
  *exitCode = 0;
  // Opening and rerunning take precedence over a plain start. Both ignore the output handle and
  // leave *exitCode at 0, so a stop return code has no effect on them.
  if (s.openWithShell) {
    if (!platformSeams.shellOpen(command))
      return printError("cannot open: %s%s\n", command, formatLastError()) + 9;
    return 0;
  }
  if (s.rerun) return rerunCommand(command);
  // A given output handle takes both streams, so errors land in the same file as normal output.
  HANDLE out = output ? output : GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = output ? output : GetStdHandle(STD_ERROR_HANDLE);
  return runAndWait(command, out, err, exitCode);
}

void addChainLine(const char* text, char letter) {
  // The attribute string has one character for each character of the text, all the same letter.
  std::string attributes(std::strlen(text), letter);
  (void)chainOutput.addLine(text, attributes.c_str(), 0);
}
}  // namespace

int rerunCommand(const char* command) {
  ExtProg child;
  // The command goes in as an argument of "%s", so percent signs in it are not read as format
  // directives. Its output is read line by line until readLine gives null, and goes to the text
  // chain if one follows, else to the console.
  int rc = child.run(3000, "%s", command);
  if (rc != 0) return printError("failed to rerun, rc=%d\n", rc) + 9;
  while (const char* line = child.readLine()) {
    if (chainOutput.nextGetsText) {
      addChainLine(line, ' ');
    } else {
      printMessage("%s\n", line);
    }
  }
  (void)child.stop();
  return 0;
}

// True when the text holds a token at all; a path token counts only if withPath is set. A path
// token that does not count doesn't end the search, so a later token is still found.
bool hasRunToken(const char* text, bool withPath) {
  for (const char* p = text; *p; ++p) {
    if (*p != '#' && *p != '$') continue;
    int length = 0;
    bool quoted = false, textToken = false;
    int row = findMaskToken(p, &length, &quoted, &textToken);
    if (row < 0) continue;
    if (row == masktoken::kPath && !withPath) continue;
    return true;
  }
  return false;
}

// Depends on the order of the token rows: kSince and the rows after it are late, while the
// negative result for no token falls below them.
bool hasLateToken(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '#' && *p != '$') continue;
    int length = 0;
    bool quoted = false, textToken = false;
    if (findMaskToken(p, &length, &quoted, &textToken) >= masktoken::kSince) return true;
  }
  return false;
}

// Takes off one backslash at most, so \\a becomes \a; an empty text comes back unchanged.
const char* skipLeadingBackslash(const char* text) { return *text == '\\' ? text + 1 : text; }

// Renders the mask for one file, checks the name, runs the command and passes its output or file
// to the next command of the chain. Returns 0 when the command ran, 5 for a skipped name, 9 for an
// error and 19 when the return code asks to stop; failure codes of renderCommandMask go through
// unchanged.
int execRun(Coi* file, const char* target, int, int32_t*, int32_t*, int64_t*) {
  ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  if (!s.runMask || !*s.runMask) {
    return printError("no valid token in run command. type \"zmt run\" for help.\n") + 9;
  }
  const char* name = skipDotBackslash(file->name());
  bool pure = false;
  std::string mask = quoteMaskTokens(s.runMask, &pure);
  char command[kCommandBuffer + 40];
  int rc = renderCommandMask(command, file, mask.c_str(), o.lastTarget, false);
  if (rc >= status::kFailed) return rc;
  // A lower nonzero code means that no token was found in the mask. With force the command still
  // runs, the same for each file.
  if (rc != 0 && !o.force) {
    return printError("no valid token in run command. type \"zmt run\" for help.\n") + 9;
  }
  // The name is checked only if a token was filled in; a forced command without tokens doesn't
  // contain it.
  if (rc == 0) {
    if (const char* reason = unsafeReason(name, parsedByShell(command), pure)) {
      return printWarning("cannot quote the name safely, skipping: %s (%s)\n", name, reason) + 5;
    }
  }
  // Placed after the checks but before the temp file, the target's folders and the start, so a
  // simulation shows refusals too and leaves nothing behind.
  if (o.simulate) {
    printMessage("%s\n", command);
    return 0;
  }
  const bool chainText = chainOutput.nextGetsText != 0;
  // Output is captured when it has a target file or the next command reads text. A rerun is left
  // out because rerunCommand reads the child's lines and feeds the chain itself.
  const bool capture = !s.rerun && (target || chainText);
  bool shown = false;
  TempFile temp(".txt", false, 0);
  const char* outputName = nullptr;
  if (!capture) {
    if (s.printCommand) {
      printMessage("%s\n", command);
    } else if (!o.quiet) {
      // The child writes to the console: its output follows the status line of the file.
      consoleStatus.setStatus("run", name, nullptr, 0);
      consoleStatus.finish(0);
    }
  } else {
    // The target is preferred, so with a text chain as well the same file serves both: it is
    // written once and then read back for the chain.
    outputName = target ? target : temp.name();
    if (!outputName) return 9;
    if (std::strlen(command) > static_cast<size_t>(kCommandBeforeRedirect)) {
      return printError("command buffer overflow\n") + 9;
    }
    // The folders must exist first, since creating the output file does not create them.
    if (target && createOutDirTree(target, nullptr, false) != 0) return 9;
    if (s.printCommand) {
      printMessage("%s\n", command);
      // Keeps the later status line and return code message from following the printed command. It
      // is set only when capturing; without capture a nonzero return code is still reported.
      shown = true;
    } else if (!o.quiet) {
      consoleStatus.setStatus("run", command, nullptr, 0);
    }
  }
  // The header line must be added before the command runs, because a rerun adds its output lines
  // to the chain while it is running.
  if (chainText && !o.noFileNames) {
    char line[kCommandBuffer + 10];
    std::snprintf(line, sizeof line, ":file %s", name);
    addChainLine(line, 'f');
  }
  int exitCode = 0;
  if (capture && asksForShell(command)) {
    // The command processor was asked for: it does the redirection itself.
    std::string redirected = command;
    redirected += " >\"";
    redirected += outputName;
    redirected += "\"";
    // With out.txt as output, cmd /c dir becomes cmd /c dir >"out.txt" 2>&1. A command that
    // already has its own " 2>" keeps that redirection.
    if (!std::strstr(command, " 2>")) redirected += " 2>&1";
    rc = runCommandLine(redirected.c_str(), nullptr, &exitCode);
  } else if (capture) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // CREATE_ALWAYS empties an existing file, so the output replaces older content and is not
    // appended to it.
    HANDLE out = CreateFileA(outputName, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      return printError("cannot write output file: %s\n", outputName) + 9;
    }
    rc = runCommandLine(command, out, &exitCode);
    CloseHandle(out);
  } else {
    rc = runCommandLine(command, nullptr, &exitCode);
  }
  // Only a command that could not be run ends here. A nonzero exit code of the command itself is
  // not a failure at this point and is dealt with below.
  if (rc != 0) return rc;
  int lines = 0;
  if (chainText && outputName) {
    FILE* in = std::fopen(outputName, "rb");
    if (!in) return printError("cannot read command output file: %s\n", outputName) + 9;
    char line[kCommandBuffer + 10];
    // A line longer than 4105 characters arrives in several pieces, each added and counted as a
    // line of its own.
    while (std::fgets(line, sizeof line, in)) {
      removeLineEnd(line);
      addChainLine(line, ' ');
      ++lines;
    }
    std::fclose(in);
  }
  if (!o.quiet && !shown && engine.consolePresent) {
    char info[64];
    if (target) {
      if (chainText) {
        std::snprintf(info, sizeof info, "cached %d lines, rc %d", lines, exitCode);
      } else {
        std::snprintf(info, sizeof info, "rc %d", exitCode);
      }
      consoleStatus.setStatus("wrote", target, info, 0);
    } else if (chainText) {
      std::snprintf(info, sizeof info, "%d lines, rc %d", lines, exitCode);
      consoleStatus.setStatus("run", name, info, 0);
    }
  }
  // With a target the next command gets the written file, without one the file that was processed.
  // If the next command takes text and there is no target, no file is added, as the lines were
  // already passed on.
  if (commandChain.nextGetsFiles && (!chainText || target)) {
    if (target) {
      Coi written(target);
      (void)commandChain.addFile(written);
    } else {
      (void)commandChain.addFile(*file);
    }
  }
  // A setting of 0 or less turns the stop off. With 8, exit codes 8 and 12 return 19 while 7 goes
  // on. The test comes last, so the output of the stopping command has already reached the chain.
  if (s.stopReturnCode > 0 && exitCode >= s.stopReturnCode) {
    printMessage("... rc %d - stopping due to return code.\n", exitCode);
    return 19;
  }
  if (!o.quiet && !shown && exitCode != 0) printMessage("... rc %d\n", exitCode);
  return 0;
}

// The folder counterpart of execRun: it has no target and no capture, and each token stands for
// the folder name, whichever row it belongs to.
int execRunDir(Coi* folder, int, int32_t*, int32_t*, int64_t*) {
  ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  const char* name = skipDotBackslash(folder->name());
  // The current folder itself is passed over without an error.
  if (std::strcmp(name, ".") == 0) return 0;
  if (!s.runMask) return printError("no valid token in run command. type \"zmt run\" for help.\n") + 9;
  char expanded[kCommandBuffer];
  // Format expansion runs before the name goes in, so characters of a folder name are never taken
  // for format codes or tokens.
  if (parseFormatString(expanded, sizeof expanded, s.runMask,
                        static_cast<int>(std::strlen(s.runMask)), 0) != 0) {
    return 9;
  }
  std::string command;
  bool anyToken = false, pure = false;
  for (const char* p = expanded; *p;) {
    int length = 0;
    bool quoted = false, textToken = false;
    int row = (*p == '#' || *p == '$') ? findMaskToken(p, &length, &quoted, &textToken) : -1;
    if (row < 0) {
      command += *p++;
      continue;
    }
    anyToken = true;
    int column = tokenColumn(p, row, length);
    bool behindQuote = p > expanded && isQuoteChar(static_cast<unsigned char>(p[-1]));
    // For a folder my dir, a plain token gives "my dir" with quotes, a token behind a quote gives
    // the bare name because the mask has the quotes, and a pure token gives the bare name, which
    // the check below then refuses for its blank.
    if (column >= 0 && isPureColumn(column)) {
      pure = true;
      command += name;
    } else if (behindQuote) {
      command += name;
    } else {
      command += '"';
      command += name;
      command += '"';
    }
    p += length;
  }
  if (!anyToken && !o.force) {
    return printError("no valid token in run command. type \"zmt run\" for help.\n") + 9;
  }
  // Unlike in execRun, the name is checked even when force lets a command without a token through.
  if (const char* reason = unsafeReason(name, parsedByShell(command.c_str()), pure)) {
    return printWarning("cannot quote the name safely, skipping: %s (%s)\n", name, reason) + 5;
  }
  if (!o.quiet || o.simulate) printMessage("%s\n", command.c_str());
  if (o.simulate) return 0;
  int exitCode = 0;
  int rc = s.rerun ? rerunCommand(command.c_str())
                   : runAndWait(command.c_str(), GetStdHandle(STD_OUTPUT_HANDLE),
                                GetStdHandle(STD_ERROR_HANDLE), &exitCode);
  if (rc != 0) return 9;
  // A nonzero exit code is only reported; the folder still counts as done, and the stop return
  // code is not consulted.
  if (exitCode != 0 && !o.quiet) printMessage("... error, rc %d\n", exitCode);
  if (commandChain.nextGetsFiles && !chainOutput.nextGetsText) (void)commandChain.addFile(*folder);
  return 0;
}
