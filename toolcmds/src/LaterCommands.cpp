// toolcmds/src/LaterCommands.cpp - the handlers of the list, stat, touch, find,
// reference scan, alias and list-sum commands: each answers 0 and does nothing
// until its command is built.
#include "toolcmds/ToolCommands.h"

int execList(Coi*, int, int32_t*, int32_t*, int64_t*, int64_t, int64_t*, int) { return 0; }
int execListDir(Coi*, int, int32_t*, int32_t*, int64_t*, int64_t*, int64_t*, SortedFileList*) {
  return 0;
}
int execStat(const char*) { return 0; }
int execStatDir(const char*) { return 0; }
int execTouch(const char*, int) { return 0; }
int execFind(Coi*) { return 0; }
int execRefSource(const char*) { return 0; }
int execRefTarget(Coi*) { return 0; }
int execAliasInfo(const char*, int* isAlias) {
  if (isAlias) *isAlias = 0;
  return 0;
}
int execListSum(Coi*, int, int32_t*, int32_t*, int64_t*) { return 0; }
