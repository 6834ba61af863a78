// toolcmds/src/LaterCommands.cpp - the handlers of the find, reference scan and alias commands:
// each answers 0 and does nothing until its command is built.
#include "toolcmds/ToolCommands.h"

int execFind(Coi*) { return 0; }
int execRefSource(const char*) { return 0; }
int execRefTarget(Coi*) { return 0; }
int execAliasInfo(const char*, int* isAlias) {
  if (isAlias) *isAlias = 0;
  return 0;
}
