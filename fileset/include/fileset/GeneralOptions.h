// fileset/GeneralOptions.h - the tool engine's general option parser and the engine switches it
// sets outside the option records.
#pragma once

#include "base/Strings.h"  // hideUrlSecrets

// Answers of parseGeneralOption.
namespace optionparse {
constexpr int kNoOption = 0;  // the token is no option of the table; nothing consumed
constexpr int kConsumed = 1;  // the token (and its parameter) was an option
constexpr int kRefused = 9;   // an option with a wrong or missing parameter, reported
}  // namespace optionparse

// Switches of the option table that live in no option record and no other library.
struct OptionSwitches {
  bool waitAtEnd = false;      // "-wait": wait for ENTER at the end of a run
  bool quoteNames = false;     // "-quot": names are quoted in command output
  bool belowNormal = false;    // "-slow": the process runs at below-normal priority
  bool makeMaskGiven = false;  // "-tomake" was given: the "targ" mask token is recognised
};
extern OptionSwitches optionSwitches;

// Recognises the general option at tokens[*index] and applies it: with local to
// localToolOptions (where the options that only the command chain's front end knows are
// consumed without effect), else with global to globalToolOptions, else to currentToolOptions;
// some options write fixed places. An option with a separate parameter advances *index onto
// it. kConsumed; kNoOption (index unchanged) for any other token; kRefused after a reported
// error (a missing parameter, a bad value, a parameter that does not fit its buffer), after
// which the folder text is refused.
[[nodiscard]] int parseGeneralOption(const char* const* tokens, int count, int* index, bool global,
                                     bool local);

// The text shown in traces and messages for tokens[index]: "***" for the parameter of "-pw",
// "-pw=***" for "-pw=" with a password, and a URL with its userinfo as "***@"; any other
// token as it is. The text lies in a thread-local buffer that the next call overwrites.
const char* tokenForTrace(const char* const* tokens, int index);
