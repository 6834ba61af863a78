// scripts/ExternalCommands.cpp - helpers around external commands and configuration reloads.
#include "scripts/ExternalCommands.h"

#include <cstring>
#include <string>

#include <windows.h>

#include "base/MessageLog.h"
#include "view/View.h"

int compareOptionalText(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!b) return optionaltext::kDiffers;
  if (!a) return optionaltext::kOnlySecond;
  return std::strcmp(a, b) == 0 ? 0 : optionaltext::kDiffers;
}

void logLineCallback(const char* text) { logMessage("%s", text ? text : ""); }

bool openInNotepad(View* view, const char* path) {
  if (!path || !path[0]) return false;
  // The name is passed as one quoted argument: a quote inside it would end that argument.
  if (std::strchr(path, '"')) {
    logError(2, "cannot open a file name holding a double quote: %s", path);
    return false;
  }
  char application[MAX_PATH + 20];
  UINT length = GetSystemDirectoryA(application, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::strcat(application, "\\notepad.exe");
  // The program's full path comes first, quoted: nothing is looked up through the PATH.
  std::string commandLine = std::string("\"") + application + "\" \"" + path + "\"";
  if (view->runCommandLine(commandLine.c_str(), nullptr, false, true)) return true;
  logError(2, "cannot start %s", application);
  return false;
}
