// base/ScriptWords.cpp - script words, placeholders and multi-line parameters.
#include "base/ScriptWords.h"

#include <cstring>
#include <vector>

#include "base/EnginePrint.h"
#include "base/StringTable.h"
#include "base/ToolOptions.h"

namespace {
constexpr int kPrefixMax = 20;  // characters of a configured placeholder prefix

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isWordEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text cut into its lines, without their LFs; a final LF leaves an empty last line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string joinLines(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += separator;
    text += lines[i];
  }
  return text;
}

// Drops up to width leading blanks and TABs of the line.
std::string dropIndent(const std::string& line, size_t width) {
  size_t n = 0;
  while (n < width && n < line.size() && isBlankOrTab(line[n])) ++n;
  return line.substr(n);
}

bool isBlank(const std::string& line) {
  for (char c : line) {
    if (!isBlankOrTab(c) && c != '\r') return false;
  }
  return true;
}
}  // namespace

int skipScriptBlanks(const char** position, bool* lineEnd) {
  const char* p = *position;
  bool passed = false;
  for (;; ++p) {
    if (*p == '\n' || *p == '\r') {
      passed = true;
    } else if (*p == ' ' || *p == '\t') {
      // blanks between words
    } else if (*p == '#' && p > *position && (p[-1] == '\n' || p[-1] == '\r')) {
      // the comment mark at the start of a line
    } else {
      break;
    }
  }
  *position = p;
  if (lineEnd) *lineEnd = passed;
  return static_cast<unsigned char>(*p);
}

std::string nextScriptWord(const char** position) {
  const char* p = *position;
  bool quoted = false;
  for (; *p; ++p) {
    if (*p == '"' && !(p > *position && p[-1] == '\\')) {
      quoted = !quoted;
    } else if (!quoted && isWordEnd(*p)) {
      break;
    }
  }
  std::string word(*position, static_cast<size_t>(p - *position));
  *position = p;
  return word;
}

int expandScriptParams(const char* parameter, bool multiLine, const char* const* arguments,
                       int argumentCount, const char* prefix, StringTable* table) {
  std::string text = parameter ? parameter : "";
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
    if (multiLine) {
      std::vector<std::string> lines = splitLines(text);
      for (std::string& line : lines) line = dropIndent(line, line.size());
      if (lines.size() > 1 && isBlank(lines.back())) lines.pop_back();
      text = joinLines(lines, "\n");
    }
  }
  std::string unescaped;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') continue;
    unescaped += text[i];
  }
  std::string marker = prefix && *prefix ? std::string(prefix).substr(0, kPrefixMax) : "";
  std::string result;
  for (size_t i = 0; i < unescaped.size();) {
    size_t markLength = 0;
    if (!marker.empty()) {
      if (unescaped.compare(i, marker.size(), marker) == 0) markLength = marker.size();
    } else if (unescaped[i] == '$' || unescaped[i] == '%') {
      markLength = 1;
    }
    if (markLength && i + markLength < unescaped.size() && unescaped[i + markLength] >= '1' &&
        unescaped[i + markLength] <= '9') {
      int number = unescaped[i + markLength] - '0';
      if (number <= argumentCount && arguments && arguments[number - 1]) result += arguments[number - 1];
      i += markLength + 1;
      continue;
    }
    result += unescaped[i++];
  }
  return table->addEntry(result.c_str());
}

bool reflowMultiLineParam(std::string* parameter, char mode, int flags) {
  if (mode != 'f' || parameter->find('\n') == std::string::npos) return false;
  std::vector<std::string> lines = splitLines(*parameter);
  std::string text;
  if (flags & reflow::kJoin) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
      size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      size_t last = line.find_last_not_of(" \t\r");
      words.push_back(line.substr(first, last - first + 1));
    }
    text = joinLines(words, " ");
  } else {
    size_t width = static_cast<size_t>(flags & reflow::kWidthMask);
    if (width == 0) {
      for (const std::string& line : lines) {
        if (isBlank(line)) continue;
        width = line.find_first_not_of(" \t");
        break;
      }
    }
    for (std::string& line : lines) line = dropIndent(line, width);
    text = joinLines(lines, "\n");
  }
  if (text == *parameter) return false;
  *parameter = text;
  if (currentToolOptions.debug) {
    printMessage("--- multi line parm changed using mode %c: ---\n%s\n", mode, parameter->c_str());
  }
  return true;
}
