// base/src/Calculator.cpp - the recursive expression calculator.
#include "base/Calculator.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "base/ToolOptions.h"

// Evaluates arithmetic expressions held as text and formats the result. evalExpression keeps a
// running left value, applies "*" and "/" to it at once and calls itself for what stands behind
// "+" or "-". Operands come from the readers above it, and readGroup leads back into
// evalExpression for a bracket. The readers and evalExpression return 0, or non-zero after a
// printed error, and hand back the position behind the text they took. Blanks are not skipped, so
// "1 + 2" is invalid while "1+2" gives 3.
CalculatorSettings calculatorSettings;

namespace {
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isHexStart(const char* text) { return text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// Two blanks per level, for the traces.
const char* indent(int depth) {
  static const char kBlanks[] = "                                                                ";
  int n = depth * 2;
  if (n > static_cast<int>(sizeof kBlanks) - 1) n = sizeof kBlanks - 1;
  // The result points into the tail of kBlanks, so exactly n blanks stand before the terminator;
  // deeper levels share the widest indent.
  return kBlanks + (sizeof kBlanks - 1 - n);
}

void traceAt(int depth, const char* text) {
  if (currentToolOptions.debug) printMessage("%.*s[%s]\n", depth * 2, indent(depth), text);
}

// One number at text: 0, or 9 after a reported overflow or invalid text.
int readNumber(const char* text, double* value, const char** end) {
  // Hex digits are counted first because parseDouble shifts them into 64 bits: 16 digits fill
  // these exactly, and a 17th would push the top one out.
  if (isHexStart(text)) {
    const char* p = text + 2;
    int digits = 0;
    while (isHexDigit(p[digits])) ++digits;
    if (digits == 0) return printError("invalid: %s\n", text) + 9;
    if (digits > 16) return printError("overflow: %s\n", text) + 9;
  }
  const char* stop = text;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // taken for a new one.
  errno = 0;
  *value = parseDouble(text, &stop);
  if (stop == text) return printError("invalid: %s\n", text) + 9;
  // ERANGE is reported for underflow too. The size test lets 1e-400 pass as a value near 0, while
  // 1e400 is an overflow.
  if (!std::isfinite(*value) || (errno == ERANGE && std::fabs(*value) > 1.0)) {
    return printError("overflow: %s\n", text) + 9;
  }
  *end = stop;
  return 0;
}

int checkResult(double value, const char* text) {
  if (!std::isfinite(value)) return printError("overflow: %s\n", text) + 9;
  return 0;
}

// The minus belongs to the number, so "2*-3" works, but "-(2)" and ".5" are invalid.
bool startsOperand(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// A group behind "(" at text: its value and the position behind its ")". 0 or 9.
int readGroup(const char* text, double* value, const char** end, int depth) {
  const char* inner = nullptr;
  if (evalExpression(value, text + 1, &inner, depth + 1, false) != 0) return 9;
  // The inner evaluation ends at a ")" or at the end of the text; the latter means that the
  // bracket was left open.
  if (*inner != ')') return printError("invalid: %s\n", inner) + 9;
  *end = inner + 1;
  return 0;
}

// The right operand of "*" or "/": a group or a number.
int readFactor(const char* text, double* value, const char** end, int depth) {
  if (calculatorSettings.brackets && *text == '(') return readGroup(text, value, end, depth);
  if (!startsOperand(*text)) return printError("invalid: %s\n", text) + 9;
  return readNumber(text, value, end);
}
}  // namespace

// Reads hex digits as a signed 64-bit pattern, so sixteen F digits give -1, and leaves other text
// to strtod. When nothing can be read, *end is text itself, which readNumber tests for.
double parseDouble(const char* text, const char** end) {
  if (isHexStart(text)) {
    const char* p = text + 2;
    uint64_t bits = 0;
    while (isHexDigit(*p)) {
      char c = *p++;
      // Setting bit 0x20 turns an upper case letter into lower case: "B" becomes "b", which gives
      // 11.
      int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      bits = (bits << 4) | static_cast<uint64_t>(digit);
    }
    if (end) *end = p == text + 2 ? text : p;
    return static_cast<double>(static_cast<int64_t>(bits));
  }
  char* stop = nullptr;
  double value = std::strtod(text, &stop);
  if (end) *end = stop;
  return value;
}

// With stopAtPlusMinus a level returns in front of the next "+" or "-", which makes sums group
// from the left: in "10-2-3" the inner call takes just 2, the loop gets 8 and then 5. In "2+3*4"
// the inner call takes 3*4, so the result is 14. *value is written only on success. A caller that
// wants the whole text used must check that *end is at the terminator.
int evalExpression(double* value, const char* text, const char** end, int depth,
                   bool stopAtPlusMinus) {
  if (depth > kCalculatorMaxDepth) return printError("expression nested too deeply: %s\n", text) + 9;
  traceAt(depth, text);
  const char* p = text;
  double left = 0;
  if (startsOperand(*p)) {
    if (readNumber(p, &left, &p) != 0) return 9;
  } else if (*p == '(' && calculatorSettings.brackets) {
    if (readGroup(p, &left, &p, depth) != 0) return 9;
  } else {
    return printError("invalid: %s\n", p) + 9;
  }
  while (*p) {
    traceAt(depth, p);
    char op = *p;
    if (op == ')') {
      if (!calculatorSettings.brackets) return printError("invalid: %s\n", p) + 9;
      if (currentToolOptions.debug) printMessage("%.*s) %f\n", depth * 2, indent(depth), left);
      break;  // the level that opened the group takes it
    }
    if (op == '*' || op == '/') {
      double right = 0;
      const char* behind = p + 1;
      if (readFactor(behind, &right, &p, depth) != 0) return 9;
      double result;
      if (op == '*') {
        result = left * right;
        if (currentToolOptions.debug) {
          printMessage("%.*s%f * %f = %f\n", depth * 2, indent(depth), left, right, result);
        }
      } else {
        // Tested before dividing, so that the message names the divisor instead of reporting an
        // infinite result as an overflow.
        if (right == 0) return printError("division by zero: %s\n", behind) + 9;
        result = left / right;
        if (currentToolOptions.debug) {
          printMessage("%.*s%f / %f = %f\n", depth * 2, indent(depth), left, right, result);
        }
      }
      if (checkResult(result, text) != 0) return 9;
      left = result;
      continue;
    }
    if (op == '+' || op == '-') {
      // p stays on the operator, and the calling level's loop reads it next.
      if (stopAtPlusMinus) break;
      double right = 0;
      if (evalExpression(&right, p + 1, &p, depth + 1, true) != 0) return 9;
      double result = op == '+' ? left + right : left - right;
      if (currentToolOptions.debug) {
        printMessage("%.*s%f %c %f = %f\n", depth * 2, indent(depth), left, op, right, result);
      }
      if (checkResult(result, text) != 0) return 9;
      left = result;
      continue;
    }
    return printError("invalid: %s\n", p) + 9;
  }
  *value = left;
  if (end) *end = p;
  return 0;
}

// Whole numbers below 1e300 are written without a point. Others get six decimals and lose trailing
// zeros down to one digit: 2.5 becomes "2.500000" and then "2.5".
void formatCalculatorValue(double value, char* out, int size) {
  if (size <= 0) return;
  if (value == std::floor(value) && std::fabs(value) < 1e300) {
    std::snprintf(out, size, "%1.0f", value);
    return;
  }
  std::snprintf(out, size, "%f", value);
  char* point = std::strchr(out, '.');
  // Without a point, as in "inf" or a text cut short by size, there are no decimals to trim.
  if (!point) return;
  char* last = out + std::strlen(out) - 1;
  while (last > point + 1 && *last == '0') *last-- = '\0';
}
