// base/tests/CalculatorTest.cpp - values, precedence, hexadecimal numbers and refused
// expressions of the calculator.
#include <gtest/gtest.h>

#include <string>

#include "EngineMessageTest.h"
#include "base/Calculator.h"

namespace {

// Runs evalExpression() and formatCalculatorValue() over tables of inputs, from precedence to
// refusals and deep nesting. An accepted expression returns 0 with its value and the place where
// reading stopped; a refused one returns 9 and leaves a message for takeMessages().
// calculatorSettings is shared by the whole program, so the tear-down puts its defaults back
// before the base fixture finishes.
class Calculator : public EngineMessageTest {
protected:
  void TearDown() override {
    calculatorSettings = CalculatorSettings();
    EngineMessageTest::TearDown();
  }
};

TEST_F(Calculator, Values) {
  struct Case {
    const char* text;
    double value;
    const char* rest;  // where evaluation stopped
  } cases[] = {
      {"2+3*4", 14, ""},      {"2*3+4", 10, ""},         {"10-2-3", 5, ""},
      {"0x10/4", 4, ""},      {"0xff", 255, ""},         {"-3*-2", 6, ""},
      {"7/2", 3.5, ""},       {"(2+3)*4", 20, ""},       {"2*(3+4)-1", 13, ""},
      {"((1+1))*3", 6, ""},   {"1+2)*9", 3, ")*9"},      {"8/2/2", 2, ""},
      {"0xFFFFFFFFFFFFFFFF+1", 0, ""},  // all 64 bits as a signed value: -1
      {"1.5*2", 3, ""},
  };
  // Equal operators group from the left: 10-2-3 is 5, not 11, and 8/2/2 is 2, not 8. An unmatched
  // closing bracket ends the evaluation without an error, so "1+2)*9" gives 3 and leaves ")*9".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -999;
    const char* end = nullptr;
    ASSERT_EQ(evalExpression(&value, c.text, &end, 0, false), 0) << takeMessages();
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_STREQ(end, c.rest);
  }
}

TEST_F(Calculator, RefusedExpressions) {
  struct Case {
    const char* text;
    bool brackets;
    const char* message;
  } cases[] = {
      {"1/0", true, "error: division by zero: 0"},
      {"5/(2-2)", true, "error: division by zero: (2-2)"},
      {"2+x", true, "error: invalid: x"},
      {"2 + 3", true, "error: invalid:  + 3"},
      {"(1+2)", false, "error: invalid: (1+2)"},
      {"(1+2", true, "error: invalid: "},
      {"1e300*1e300", true, "error: overflow: 1e300*1e300"},
      {"1e999", true, "error: overflow: 1e999"},
      {"0x12345678901234567", true, "error: overflow: 0x12345678901234567"},
      {"0xg", true, "error: invalid: 0xg"},
      {"", true, "error: invalid: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Set for each row, since "(1+2)" is refused only while brackets are switched off.
    calculatorSettings.brackets = c.brackets;
    double value = 0;
    EXPECT_EQ(evalExpression(&value, c.text, nullptr, 0, false), 9);
    // The message quotes the text at fault: the divisor "(2-2)" for a division, the rest from "x"
    // for "2+x". The product 1e300*1e300 is refused because 1e600 exceeds the range of a double.
    EXPECT_EQ(takeMessages(), c.message);
  }
}

TEST_F(Calculator, DeepNestingIsRefusedNotOverflowingTheStack) {
  std::string deep(5000, '(');
  deep += "1";
  double value = 0;
  EXPECT_EQ(evalExpression(&value, deep.c_str(), nullptr, 0, false), 9);
  EXPECT_NE(takeMessages().find("nested too deeply"), std::string::npos);
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i) chain += "+1";  // each "+" recurses one level only
  // The limit concerns nesting, not length: a flat chain of 5001 ones must still add up.
  ASSERT_EQ(evalExpression(&value, chain.c_str(), nullptr, 0, false), 0) << takeMessages();
  EXPECT_DOUBLE_EQ(value, 5001);
}

TEST_F(Calculator, FormatsIntegralAndFractionalValues) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{14, "14"}, {3.5, "3.5"}, {-2, "-2"}, {0.125, "0.125"}, {1.0 / 3, "0.333333"}};
  // Whole values show no decimal point, and one third is cut to six digits.
  for (const Case& c : cases) {
    char out[64];
    formatCalculatorValue(c.value, out, sizeof out);
    EXPECT_STREQ(out, c.text);
  }
}

}  // namespace
