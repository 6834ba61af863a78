// base/Calculator.h - the expression calculator: decimal and hexadecimal numbers, the four basic
// operators ("*" and "/" bind tighter than "+" and "-") and optional brackets.
#pragma once

// Switches of the calculator.
struct CalculatorSettings {
  bool brackets = true;  // "(" and ")" group sub-expressions; off: a bracket is invalid
};
extern CalculatorSettings calculatorSettings;

constexpr int kCalculatorMaxDepth = 64;  // deepest nesting of groups and right operands

// A text beginning with "0x" is read as a 64-bit hexadecimal number (all 64 bits as a signed
// value, at most 16 digits), any other text by the C library's decimal reading (a leading "-"
// allowed). end (when given) receives the position behind the number; with no number there it
// receives text and the value is 0.
double parseDouble(const char* text, const char** end);

// Evaluates the expression at text. 0 with the value and the stop position in end (when given):
// the end of the text, or a ")" that this level did not open, or (with stopAtPlusMinus) the
// next "+" or "-". 9 after an engine error: "invalid: %s\n" (with the text from the offending
// character), "division by zero: %s\n" (the text behind the operator), "overflow: %s\n" (a
// result or number beyond the double range, a hexadecimal number of more than 16 digits),
// "expression nested too deeply: %s\n" (more than kCalculatorMaxDepth levels). Blanks are
// invalid characters. depth counts the recursion; callers start at 0.
[[nodiscard]] int evalExpression(double* value, const char* text, const char** end, int depth,
                                 bool stopAtPlusMinus);

// The value as the engine writes results: an integral value as "%1.0f", any other as "%f" with
// trailing zeros removed down to one digit behind the point. Into out (size characters).
void formatCalculatorValue(double value, char* out, int size);
