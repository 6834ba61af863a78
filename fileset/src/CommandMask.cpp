// fileset/CommandMask.cpp - placeholder tokens of command masks and format-string escapes.
#include "fileset/CommandMask.h"

#include <cstring>
#include <string>

#include "WalkTrace.h"
#include "base/EnginePrint.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "fileset/GeneralOptions.h"
#include "base/ToolOptions.h"
#include "fileset/WalkState.h"
#include "vfs/Coi.h"

// Fills a command mask with parts of a file's name by replacing tokens that begin with # or $.
// renderCommandMask decodes backslash escapes through parseFormatString, scans the result, gets a
// table row from findMaskToken and its text from tokenValue, and copies the joined text to the
// caller only after the error checks. A row selects the value, so the rows must keep the order of
// the masktoken constants; columns 4 to 6 hold the spellings that add double quotes. The shared
// currentToolOptions and optionSwitches decide which tokens count and how strictly.
const char* const maskTokens[10][7] = {
    {"path", "", "purepath", "ppath", "quotpath", "qpath", ""},
    {"file", "", "purefile", "pfile", "quotfile", "qfile", ""},
    {"upath", "", "", "", "quotupath", "qupath", ""},
    {"ufile", "", "", "", "quotufile", "qufile", ""},
    {"relfile", "rfile", "purerelfile", "prfile", "quotrelfile", "qrfile", "qrelfile"},
    {"base", "", "purebase", "pbase", "quotbase", "qbase", ""},
    {"ext", "", "pureext", "pext", "quotext", "qext", ""},
    {"since", "", "puresince", "psince", "quotsince", "qsince", ""},
    {"text", "", "", "", "quottext", "qtext", ""},
    {"targ", "", "", "", "quottarg", "qtarg", ""},
};

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The value of a token row for the name (already without a leading ".\").
std::string tokenValue(int row, const char* name, Coi* file, bool* missingReference) {
  const char* lastSeparator = nullptr;
  for (const char* p = name; *p; ++p) {
    if (isSeparator(*p)) lastSeparator = p;
  }
  const char* component = lastSeparator ? lastSeparator + 1 : name;
  // Without a separator a drive prefix still has to go: c:b.txt gives the component b.txt.
  if (!lastSeparator) {
    if (const char* colon = std::strrchr(name, ':')) component = colon + 1;
  }
  const char* dot = std::strrchr(component, '.');
  // A dot in first place belongs to the name, so .profile has no extension, while a.tar.gz splits
  // into base a.tar and extension gz.
  bool hasExtension = dot && dot != component;
  switch (row) {
    case masktoken::kPath:
    case masktoken::kUpath:
      if (!lastSeparator || lastSeparator == name) return ".";
      return std::string(name, static_cast<size_t>(lastSeparator - name));
    case masktoken::kFile:
    case masktoken::kUfile:
    case masktoken::kText:
      return name;
    case masktoken::kRelfile:
      return component;
    case masktoken::kBase:
      return hasExtension ? std::string(component, static_cast<size_t>(dot - component)) : component;
    case masktoken::kExt:
      return hasExtension ? dot + 1 : "";
    case masktoken::kSince:
    case masktoken::kTarg: {
      // A null file and an empty reference name both raise the flag, which makes the caller stop
      // instead of rendering a command with a gap.
      const char* reference = file ? file->refName(true) : nullptr;
      if (!reference || !reference[0]) {
        *missingReference = true;
        return "";
      }
      return reference;
    }
    default:
      return "";
  }
}

int reportMissingReference(int row) {
  if (row == masktoken::kSince) {
    printError("missing reference name, cannot replace \"since\" token.\n");
    printNote("-sincedir/add/diff may not have been specified before.\n");
    printNote("a previous command may not support passing -since names.\n");
  } else {
    printError("missing reference name, cannot replace \"targ\" token.\n");
    printNote("-tomake may not have been specified before.\n");
    printNote("a previous command may not support passing -tomake names.\n");
  }
  return 9;
}

int reportUnknownToken(const char* at) {
  const ToolOptions& o = currentToolOptions;
  char c = at[0];
  printError("unknown token in command mask: %s\n", at);
  if (o.variables) {
    printNote("use %c%.20s or %c%c%.20s to escape the text.\n", c, at, c, c, at + 1);
  } else {
    // The text already begins with c, so one more c in front shows the doubled form: #foo is
    // answered with ##foo, which strict mode renders as #foo.
    printNote("use %c%.20s ... to escape the text.\n", c, at);
  }
  if (o.strict < 2 && !walkState.strictNotesShown) {
    walkState.strictNotesShown = true;
    printNote("use option -nostrict to ignore. note that this option\n");
    printNote("may cause a script failure with future zmt versions.\n");
  }
  return maskrender::kUnknownToken;
}
}  // namespace

// Returns the first row, in table order, with a word that begins the text after the sign. What
// follows the word is not checked, so #pathology matches path and leaves ology as plain text. The
// length includes the sign, which makes it 5 for #path. Null output pointers are skipped.
int findMaskToken(const char* text, int* length, bool* quoted, bool* textToken) {
  if (text[0] != '#' && text[0] != '$') return -1;
  // The targ row has to stay last, because the shorter count hides it; #targ is then an unknown
  // token.
  int rows = optionSwitches.makeMaskGiven ? 10 : 9;
  for (int row = 0; row < rows; ++row) {
    for (int cell = 0; cell < 7; ++cell) {
      const char* word = maskTokens[row][cell];
      if (!word[0] || !strBegins(text + 1, word)) continue;
      if (length) *length = 1 + static_cast<int>(std::strlen(word));
      if (quoted) *quoted = cell >= 4;
      if (textToken) *textToken = std::strstr(word, "text") != nullptr;
      return row;
    }
  }
  return -1;
}

bool isQuoteChar(int c) {
  // Undoes sign extension: the byte 0x91 in a signed char arrives as -111 and would miss the range
  // test.
  c &= 0xFF;
  return c == '"' || c == '\'' || c == '`' || (c >= 0x91 && c <= 0x94);
}

// Returns 0 if a token was replaced, kNoToken if there was none, and an error code otherwise. In
// the first two cases out holds the full text; on an error it is untouched. It needs room for
// kRenderedMaskSize bytes.
int renderCommandMask(char* out, Coi* file, const char* mask, const char* lastTarget,
                      bool forceSlashes) {
  (void)lastTarget;
  walkTrace("[render command mask: %s]\n", mask);
  ToolOptions& o = currentToolOptions;
  bool slashMode = o.unixPaths || forceSlashes;
  char decoded[kRenderedMaskSize];
  if (parseFormatString(decoded, sizeof decoded, mask, static_cast<int>(std::strlen(mask)), 0) != 0) {
    return 9;
  }
  const char* name = file ? file->name() : "";
  if (o.relNames && file) name = file->rootrelname();
  name = skipDotBackslash(name);
  if (name[0] == '.' && name[1] == '/') name += 2;

  std::string result;
  bool replaced = false, textTokenUsed = false, upperForm = false;
  for (const char* p = decoded; *p;) {
    if (*p != '#' && *p != '$') {
      result += *p++;
      continue;
    }
    // In strict mode ##path gives the literal #path. Otherwise the first # is copied as plain text
    // and the second starts a token.
    if (o.strict && p[1] == p[0]) {
      result += *p;
      p += 2;
      continue;
    }
    int length = 0;
    bool quoted = false, textToken = false;
    int row = findMaskToken(p, &length, &quoted, &textToken);
    if (row < 0) {
      if (o.strict) return reportUnknownToken(p);
      walkTrace("[skipping no-mask token: %s]\n", p);
      result += *p++;
      continue;
    }
    bool missingReference = false;
    std::string value = tokenValue(row, name, file, &missingReference);
    if (missingReference) return reportMissingReference(row);
    if (slashMode) {
      for (char& c : value) {
        if (c == '\\') c = '/';
      }
    }
    if (quoted) value = "\"" + value + "\"";
    result += value;
    replaced = true;
    if (textToken) textTokenUsed = true;
    if (row == masktoken::kUpath || row == masktoken::kUfile) upperForm = true;
    p += length;
  }
  // Goes further than slashMode, which changes inserted values only: for the name a\b.c, the mask
  // copy $ufile out\lib becomes copy a/b.c out/lib.
  if (upperForm) {
    for (char& c : result) {
      if (c == '\\') c = '/';
    }
  }
  if (result.size() >= static_cast<size_t>(kRenderedMaskSize)) {
    return printError("rendered command mask too long: %.100s...\n", result.c_str()) + 9;
  }
  std::memcpy(out, result.c_str(), result.size() + 1);

  // The output is final by now; this part only gathers hints about names with blanks or slashes.
  if (!textTokenUsed && !o.quiet && !o.noInfo && file) {
    if (std::strchr(name, ' ')) {
      ++o.blankNameCount;
      bool anyQuote = false;
      for (const char* q = out; *q; ++q) anyQuote = anyQuote || isQuoteChar(static_cast<unsigned char>(*q));
      if (!anyQuote) o.nameHintBits |= 1;
    }
    if (!slashMode && std::strchr(name, '/')) {
      ++o.slashNameCount;
      o.nameHintBits |= 2;
    }
  }
  return replaced ? 0 : maskrender::kNoToken;
}

// Escapes are decoded if slashPatterns is set or flags contains 2. Flag 2 also turns unknown
// escapes into errors. Flag 1 accepts \, as a comma but does not switch decoding on by itself.
int parseFormatString(char* out, int size, const char* text, int length, int flags) {
  const ToolOptions& o = currentToolOptions;
  bool decoding = (flags & 2) != 0 || o.slashPatterns != 0;
  int mode = o.slashPatterns ? o.slashPatterns : ((flags & 2) ? 1 : 0);
  int n = 0;
  for (int i = 0; i < length && text[i];) {
    // Each round writes one byte, so the margin leaves room for the terminator. With size 20, ten
    // characters fit and an eleventh fails.
    if (n >= size - 10) return printError("format string too long: \"%s\"\n", text) + 9;
    char c = text[i];
    int left = length - i;
    if (!decoding || c != '\\' || i + 1 >= length) {
      out[n++] = c;
      ++i;
      continue;
    }
    char next = text[i + 1];
    if (next == 'x' && left >= 4) {
      int high = hexDigitValue(text[i + 2]), low = hexDigitValue(text[i + 3]);
      int value = high < 0 || low < 0 ? 0 : high * 16 + low;
      // Zero stands for bad digits and for \x00, which would end the string early. \x41 gives 4 *
      // 16 + 1 = 65, the letter A.
      if (value == 0) {
        return printError("illegal value for \\xnn in format string. use 01 to FF, e.g. \\x09\n") + 9;
      }
      out[n++] = static_cast<char>(value);
      // Takes exactly three digits: \d065 gives 65, \d300 is refused. In other modes the sequence
      // falls to the last two branches.
      i += 4;
    } else if (next == 'd' && mode == 2 && left >= 5) {
      int value = 0;
      bool digits = true;
      for (int k = 2; k < 5; ++k) {
        char d = text[i + k];
        if (d < '0' || d > '9') digits = false;
        value = value * 10 + (d - '0');
      }
      if (!digits || value == 0 || value > 255) {
        return printError("illegal value for \\dnnn in format string. use 001 to 255, e.g. \\d065\n") + 9;
      }
      out[n++] = static_cast<char>(value);
      i += 5;
    } else if (next == '\\' || next == 't' || next == 'q' || next == 'n' || next == 'r') {
      out[n++] = next == '\\' ? '\\' : next == 't' ? '\t' : next == 'q' ? '"' : next == 'n' ? '\n' : '\r';
      i += 2;
    } else if (next == ',' && (flags & 1)) {
      out[n++] = ',';
      i += 2;
    } else if (flags & 2) {
      return printError("invalid slash pattern: %s\n", text + i) + 9;
    } else {
      // Copies the backslash alone; the next round takes the following character as plain text, so
      // \w stays \w.
      out[n++] = c;
      ++i;
    }
  }
  out[n] = '\0';
  return 0;
}
