// probe/ProbeSearch.cpp - kvprobe fold and signature: the search forms of a text.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProbeCommand.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"

namespace {
// SWITCHES: comma-separated case=0|1, accent=0|1, punct=0|1 (1 = significant; default 1).
bool parseSwitches(const char* text, bool* caseSig, bool* accentSig, bool* punctSig) {
  *caseSig = *accentSig = *punctSig = true;
  // Splits SWITCHES at the commas and each item at its first '='. An empty text never enters the
  // loop, so all three switches stay on.
  std::string s = text;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    // An empty item between two commas has no '=' and fails the parse, while a single trailing
    // comma is accepted because start then lies past the end.
    std::string item = s.substr(start, end - start);
    size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (value != "0" && value != "1") return false;
    bool on = value == "1";
    // A repeated key takes its last value: "case=0,case=1" leaves case significant.
    if (key == "case") *caseSig = on;
    else if (key == "accent") *accentSig = on;
    else if (key == "punct") *punctSig = on;
    else return false;
    start = end + 1;
  }
  return true;
}

int runFold(int argc, char** argv) {
  bool caseSig, accentSig, punctSig;
  // The count is tested first, so argv[1] is parsed only when TEXT is there too.
  if (argc < 3 || !parseSwitches(argv[1], &caseSig, &accentSig, &punctSig)) {
    std::fprintf(stderr, "usage: kvprobe fold case=0|1,accent=0|1,punct=0|1 TEXT\n");
    return 1;
  }
  codePage.select(static_cast<int>(GetACP()));
  FoldTable table;
  buildFoldTable(table, caseSig, accentSig, punctSig);
  std::string text = decodeProbeEscapes(argv[2]);
  foldString(table, text.data());
  // The fold works in place, so the length is measured again up to the terminating NUL instead of
  // being taken from text.size().
  std::fwrite(text.data(), 1, std::strlen(text.c_str()), stdout);
  std::fputc('\n', stdout);
  return 0;
}

int runSignature(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe signature TEXT\n");
    return 1;
  }
  codePage.select(static_cast<int>(GetACP()));
  // The decoded string is a temporary that lives until the whole printf statement ends, so its
  // pointer stays valid for the call.
  std::printf("%08x\n", textSignature(decodeProbeEscapes(argv[1]).c_str()));
  return 0;
}

const ProbeRegistrar foldCommand({"fold", "SWITCHES TEXT: TEXT folded under case=,accent=,punct= (1 significant)", runFold});
const ProbeRegistrar signatureCommand({"signature", "TEXT: the character signature of TEXT in hex", runSignature});
}  // namespace
