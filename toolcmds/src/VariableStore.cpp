// toolcmds/src/VariableStore.cpp - engine variables in heap blocks behind a key map.
#include "toolcmds/VariableStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/Calculator.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "toolcmds/ToolCommands.h"

// Keeps named variables in heap blocks behind a key map and answers lookups, some of them computed
// on demand. A block is a header with its used and total size, then the data and a zero byte;
// setVar overwrites or appends in place where it can and otherwise builds a new block. getVar
// tries environment, system and option names before the map, and evalVarExpression calculates on
// top of it. Returned pointers lead into blocks or shared buffers, so a later setVar, lookup or
// freeAllVars can make them stale.
VariableStore variableStore;

namespace {
// Must equal the size of BlockHeader, two 32-bit fields, because dataOf skips this many bytes.
constexpr int kHeader = 8;
constexpr int kExpressionMax = 90;

struct BlockHeader {
  int32_t used;  // data bytes
  int32_t size;  // the whole block, header included
};

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block); }
char* dataOf(void* block) { return static_cast<char*>(block) + kHeader; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// An empty name fails on its first character. Dots are refused, so a stored name cannot collide
// with the "env.", "sys." and "opt." names that getVar answers first.
bool validName(const char* name) {
  if (!isLetter(name[0])) return false;
  for (const char* p = name; *p; ++p) {
    if (!isNameChar(*p)) return false;
  }
  return true;
}

void traceData(const char* format, int used, const char* name, int add, int length,
               const char* data) {
  if (!currentToolOptions.debug) return;
  char shown[21];
  // The data need not be terminated, so at most 20 characters are copied and closed with a zero.
  int n = length < 20 ? length : 20;
  for (int i = 0; i < n; ++i) shown[i] = data[i] >= 0x20 || data[i] < 0 ? data[i] : '.';
  shown[n] = '\0';
  printMessage(format, static_cast<unsigned>(used), name, add, length, shown);
}

}  // namespace

int setVar(const char* name, const char* data, int length, int flags) {
  if (!data) return printError("int. #2171132\n") + 9;
  if (length < 0) return printError("int. #2171133\n") + 9;
  if (!validName(name)) {
    printError("invalid variable name: %s\n", name);
    printNote("must start with a-z, then a-z0-9_\n");
    return 9;
  }
  const bool append = (flags & varflag::kAppend) != 0;
  const bool lineEnds = (flags & varflag::kNoLineEnds) == 0;
  void* old = variableStore.values.get(name);
  if (old) {
    BlockHeader* h = headerOf(old);
    // The zero behind the data doubles as a guard: if it is gone, something wrote past the value,
    // and the block is not used further.
    if (dataOf(old)[h->used] != '\0') return printError("zmtvar mem overwrite.1: %s\n", name) + 9;
    // The same length fits exactly and the zero is already in place, so the block and pointers to
    // it stay valid.
    if (!append && length == h->used) {
      std::memcpy(dataOf(old), data, length);
      if (currentToolOptions.debug) printMessage("[var.update  %05u %s]\n", h->used, name);
      return 0;
    }
    int room = h->size - kHeader - h->used;
    // The margin of 10 covers the up to three extra bytes: two line ends and the terminator.
    if (append && length + 10 < room) {
      char* d = dataOf(old);
      int used = h->used;
      // Appended texts stay on lines of their own: "b" appended to "a" gives "a\nb\n".
      if (lineEnds && used > 0 && d[used - 1] != '\n') d[used++] = '\n';
      std::memcpy(d + used, data, length);
      used += length;
      // The length test must come first, as data[length - 1] would lie before the data. Appending
      // an empty text thus adds an empty line.
      if (lineEnds && (length == 0 || data[length - 1] != '\n')) d[used++] = '\n';
      d[used] = '\0';
      h->used = used;
      if (currentToolOptions.debug) printMessage("[var.addfast %05u %s]\n", used, name);
      return 0;
    }
  }
  int oldUsed = old && append ? headerOf(old)->used : 0;
  // Appending reserves 4096 bytes so that later appends fit in place: 5 bytes added to 100 need 8
  // + 100 + 5 + 4096 + 2 = 4211. The 64-bit sum cannot overflow before the limit test.
  int64_t size = static_cast<int64_t>(kHeader) + oldUsed + length + (append ? 4096 : 0) + 2;
  if (size > INT32_MAX) return printError("outofmem\n") + 9;
  traceData("[var.alloc %05u %s add=%d %d %.20s]\n", oldUsed, name, append ? 1 : 0, length, data);
  void* block = std::malloc(static_cast<size_t>(size));
  if (!block) return printError("outofmem\n") + 9;
  char* d = dataOf(block);
  int used = 0;
  if (oldUsed) {
    std::memcpy(d, dataOf(old), oldUsed);
    used = oldUsed;
  }
  if (append && lineEnds && used > 0 && d[used - 1] != '\n') d[used++] = '\n';
  std::memcpy(d + used, data, length);
  used += length;
  if (append && lineEnds && (length == 0 || data[length - 1] != '\n')) d[used++] = '\n';
  d[used] = '\0';
  headerOf(block)->used = used;
  headerOf(block)->size = static_cast<int32_t>(size);
  if (variableStore.values.put(name, block) != 0) {
    std::free(block);
    return printError("outofmem\n") + 9;
  }
  // Freed only now, because the new block copied from it and the map referred to it until put
  // succeeded.
  std::free(old);
  return 0;
}

const char* getVar(const char* name, int* length) {
  auto answer = [&](const char* text) {
    if (length) *length = static_cast<int>(std::strlen(text));
    return text;
  };
  if (std::strncmp(name, "env.", 4) == 0) {
    const char* value = std::getenv(name + 4);
    return value ? answer(value) : nullptr;
  }
  if (std::strcmp(name, "sys.slash") == 0) return answer("\\");
  if (std::strcmp(name, "sys.zmtver") == 0) return answer(engineVersion());
  if (std::strcmp(name, "sys.numcols") == 0) {
    int columns = engine.consoleWidth;
    // Without a known width the console window is asked; its edges are inclusive, hence the + 1.
    // Output that is no console gives 80.
    if (!engine.consoleWidthKnown) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      columns = GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)
                    ? info.srWindow.Right - info.srWindow.Left + 1
                    : 80;
    }
    // Column and option values share this buffer, so the next such lookup overwrites the text.
    std::snprintf(variableStore.pseudoValue, sizeof variableStore.pseudoValue, "%d", columns);
    return answer(variableStore.pseudoValue);
  }
  int option = -1;
  if (std::strcmp(name, "opt.quiet") == 0) option = currentToolOptions.quiet;
  if (std::strcmp(name, "opt.verbose") == 0) option = currentToolOptions.verbose;
  if (std::strcmp(name, "opt.upat") == 0) option = specialChars.linuxSyntax;
  if (option >= 0) {
    std::snprintf(variableStore.pseudoValue, sizeof variableStore.pseudoValue, "%d", option);
    return answer(variableStore.pseudoValue);
  }
  void* block = variableStore.values.get(name);
  if (!block) {
    if (currentToolOptions.debug) printMessage("[getvar %s finds nothing]\n", name);
    return nullptr;
  }
  if (currentToolOptions.debug) {
    printMessage("[getvar %s returns %d bytes]\n", name, headerOf(block)->used);
  }
  // Taken from the header, not by strlen, so a value containing zero bytes keeps its full length.
  if (length) *length = headerOf(block)->used;
  return dataOf(block);
}

// Splits at the first operator and puts the variable's value in front of the rest: with count
// holding 41, "count+1" is calculated as "41+1". Without an operator the value is returned as it
// stands, uncalculated.
const char* evalVarExpression(const char* text, int* length) {
  const char* op = std::strpbrk(text, "+-*/");
  size_t nameLength = op ? static_cast<size_t>(op - text) : std::strlen(text);
  if (nameLength >= kExpressionMax) {
    printError("variable name too large: %s\n", text);
    return nullptr;
  }
  char name[kExpressionMax];
  std::memcpy(name, text, nameLength);
  name[nameLength] = '\0';
  int valueLength = 0;
  const char* value = getVar(name, &valueLength);
  if (!value) {
    printError("undefined variable '%s' within %s\n", name, text);
    return nullptr;
  }
  if (!op) {
    if (length) *length = valueLength;
    return value;
  }
  // Value and rest together stay below 90 characters, so joined cannot be cut short.
  if (valueLength >= kExpressionMax ||
      valueLength + std::strlen(op) >= static_cast<size_t>(kExpressionMax)) {
    printError("expression too large: %s\n", text);
    return nullptr;
  }
  char joined[kExpressionMax * 2];
  std::snprintf(joined, sizeof joined, "%.*s%s", valueLength, value, op);
  double result = 0;
  const char* end = nullptr;
  if (evalExpression(&result, joined, &end, 0, false) != 0) return nullptr;
  // Leftover text means that only a part was calculated, so the result is discarded.
  if (*end) {
    printError("invalid: %s\n", end);
    return nullptr;
  }
  formatCalculatorValue(result, variableStore.expressionValue, sizeof variableStore.expressionValue);
  if (length) *length = static_cast<int>(std::strlen(variableStore.expressionValue));
  return variableStore.expressionValue;
}

const char* varByIndex(int index, const char** name, int* length) {
  void* block = variableStore.values.iget(index, name);
  if (!block) return nullptr;
  if (length) *length = headerOf(block)->used;
  return dataOf(block);
}

void freeAllVars() {
  // The map holds bare pointers, so the blocks must be freed before reset forgets them.
  for (int i = 0; i < variableStore.values.size(); ++i) std::free(variableStore.values.iget(i));
  variableStore.values.reset();
}
