// scripts/ScriptSession.h - what a view keeps of the scripts it runs: the parameters of the
// running control script and the count of its network-text polls while filtered.
#pragma once

#include <cstdint>

class ScriptSession {
public:
  static constexpr int kMaxParameters = 10;
  static constexpr int kParameterChars = 190;  // longest parameter, and the whole text

  // Splits the parameter text at blanks, TABs and line ends into at most ten parameters of at
  // most 190 characters ("..." groups one with blanks): 0; 9 after "unclosed quote in
  // parameter" (the parameters split so far stay).
  int setParameters(const char* text);
  void clearParameters();
  int32_t parameterCount() const { return count; }
  // Parameter n (1-based); "" outside 1..parameterCount.
  const char* parameter(int n) const { return n >= 1 && n <= count ? params[n - 1] : ""; }
  const char* parameterText() const { return text; }

  // While the view is filtered the network text is looked at every `every`th poll only: true
  // for the polls that are skipped.
  bool skipsFilteredPoll(int every) { return ++filteredPolls % every != 0; }

private:
  int32_t count = 0;                                    // parameters of the running script
  char params[kMaxParameters][kParameterChars + 1] = {};
  char text[kParameterChars + 1] = {};                  // the whole parameter text
  int32_t filteredPolls = 0;                            // network-text polls while filtered
};
