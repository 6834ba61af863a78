// toolcmds/VariableStore.h - the engine's named text variables and the pseudo variables of the
// environment, the system and the options.
#pragma once

#include "base/KeyMap.h"

// The engine's variables, one store for the process.
struct VariableStore {
  // From a variable name to its heap block: two 32-bit integers (the used data length and the
  // block size, header included), the data and a NUL behind them.
  KeyMap values;
  char pseudoValue[64] = {};      // the last "sys." or "opt." value getVar gave
  char expressionValue[128] = {}; // the last result of evalVarExpression
};
extern VariableStore variableStore;

// Flags of setVar.
namespace varflag {
constexpr int kAppend = 1;      // append to the current value
constexpr int kNoLineEnds = 2;  // appending inserts no line ends
}  // namespace varflag

// Sets (or appends to) the variable. Names begin with a letter, then letters, digits and "_".
// 0; 9 after "int. #2171132" (no data), "int. #2171133" (negative length), "invalid variable
// name: %s" with a note, "zmtvar mem overwrite.1: %s", "outofmem".
[[nodiscard]] int setVar(const char* name, const char* data, int length, int flags);
// The value (valid until the variable changes) and its length, or none. "env.NAME" reads the
// environment; "sys.slash", "sys.zmtver", "sys.numcols", "opt.quiet", "opt.verbose" and
// "opt.upat" give system and option values.
const char* getVar(const char* name, int* length);
// A name, or a name followed by an operator and an operand ("n*2"), evaluated by the
// calculator: a process-wide result text and its length, or none after "variable name too
// large: %s", "undefined variable '%s' within %s", "expression too large: %s" or a calculator
// error.
const char* evalVarExpression(const char* text, int* length);
// The index-th variable in map order with its name and length, or none.
const char* varByIndex(int index, const char** name, int* length);
