// scripts/ScriptRunner.cpp - the script runner of a view.
#include "base/MessageLog.h"
#include "view/View.h"

// Least form until the script language exists: the script is only logged.
int View::runScript(const char* code, bool codeGiven) {
  (void)codeGiven;
  logMessage("[blue] script not run: %.60s", code ? code : "");
  return 0;
}
