// config/LanguageTable.cpp - language definitions: the "<Language" block parser, sorted keyword
// groups with their lookup, and the choice of a language by file extension.
#include "config/LanguageTable.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/Strings.h"

namespace {
constexpr int kKeywordTrace = 21061; // trace number of keyword table reads
constexpr size_t kMergeAtWords = 64;  // lists this long are sorted once instead of inserted

// Takes the whole text up to its zero. The copy is released with std::free in ~Language, so it
// must stay a plain C allocation.
char* dupText(const char* text) {
  return dupBytes(text, static_cast<int>(std::strlen(text)));
}

// Pairs a word looked for inside a group id with the group number it stands for.
struct GroupId {
  const char* word;
  int group;
};
// Tested by containment, in this order.
constexpr GroupId kGroupIds[] = {
    {"keys1", 1},   {"keys2", 2}, {"keys3", 3},   {"keys4", 4}, {"keys5", 5},  {"keys6", 6},
    {"instre1", 1}, {"type1", 2}, {"instre2", 3}, {"type2", 4}, {"instre", 5}, {"type", 6},
};

// The numbered words have to be tested before the bare "instre" and "type", which they contain:
// the id "instre1" gives 1 here, but would give 5 if "instre" came first. Without a known word the
// result is 0, which is no valid group and ends the body in parseLanguage.
int groupOfId(const char* id) {
  for (const GroupId& g : kGroupIds)
    if (std::strstr(id, g.word)) return g.group;
  return 0;
}

// The attribute at the cursor when the text there begins with the word: 0 when it is not
// there, else parsed with its failure code and the code for a wrong name.
enum class Attr { Absent, Parsed, Failed, WrongName };
// The prefix test is cheap and leaves the cursor alone, so a caller can try one word after the
// other. WrongName means a longer name merely began with the word, as "commentLines" does with
// "commentLine"; the cursor has then already passed that attribute. The value buffer must hold
// kValueLimit characters.
Attr readNamedAttribute(const char** cursor, const char* word, const char* name, char* value) {
  if (!strBegins(*cursor, word)) return Attr::Absent;
  char attrName[LanguageTable::kNameLimit];
  if (parseXmlAttribute(cursor, attrName, value) != 0) return Attr::Failed;
  return std::strcmp(attrName, name) == 0 ? Attr::Parsed : Attr::WrongName;
}
}  // namespace

// ---- attributes ----

int copyBoundedAttr(const char* text, int length, char* buffer, int size) {
  // Without room for even the closing zero the buffer stays untouched.
  if (size <= 0) return 3;
  // One place is kept for the closing zero: 5 characters into a buffer of 4 copy 3 and return 3,
  // the code for a cut text, while 3 characters fit and return 0.
  int n = length < size - 1 ? length : size - 1;
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = 0;
  return n < length ? 3 : 0;
}

int copyBoundedName(const char* text, int length, char* buffer, int size) {
  return copyBoundedAttr(text, length, buffer, size);
}

// Reads name="value" and moves the cursor behind it and the white space after it, so that it
// stands on the next attribute or on the closing mark. On failure the cursor stays at the start of
// the attribute, which lets parseLanguage report that place. The name runs up to the '=' as it
// stands, so a blank before the '=' becomes part of it and spoils the later comparison.
int parseXmlAttribute(const char** cursor, char* name, char* value) {
  const char* p = *cursor;
  name[0] = value[0] = 0;
  const char* start = p;
  while (*p && *p != '=' && *p != '>') ++p;
  // The tag ended before an '=' came, so there is no attribute here; the negative code sets this
  // apart from damaged text.
  if (*p == '>') return -1;
  if (!*p) return 5;
  int nameLength = static_cast<int>(p - start);
  // The limit counts the closing zero, so a name of exactly kNameLimit characters is refused
  // rather than cut.
  if (nameLength >= LanguageTable::kNameLimit) return 4;
  copyBoundedName(start, nameLength, name, LanguageTable::kNameLimit);
  const char* open = std::strchr(p, '"');
  if (!open) return 6;
  const char* close = std::strchr(open + 1, '"');
  if (!close) return 7;
  // Both quotes are left out: an opening quote at offset 5 and a closing one at 9 enclose 3
  // characters.
  int valueLength = static_cast<int>(close - open - 1);
  if (valueLength >= LanguageTable::kValueLimit) return 8;
  copyBoundedAttr(open + 1, valueLength, value, LanguageTable::kValueLimit);
  *cursor = skipWhite(close + 1);
  return 0;
}

// ---- Language ----

Language::~Language() {
  // These texts come from malloc and dupBytes, hence free and not delete. Null is accepted by
  // std::free, which matters when parseLanguage deletes a language after one of the copies failed.
  std::free(name);
  std::free(extensions);
  std::free(commentLine);
  std::free(commentStart);
  std::free(commentEnd);
}

// Stores the list in lower case with a blank at both ends, so that forText can look for an
// extension between blanks and hit whole entries: "CPP h" becomes " cpp h ", and " c " is not
// found in it. The 3 extra bytes are the two blanks and the zero.
int Language::setExtensions(const char* text) {
  size_t length = std::strlen(text);
  char* list = static_cast<char*>(std::malloc(length + 3));
  if (!list) {
    reportOutOfMemory(2106, static_cast<int32_t>(length + 3), 0);
    return 9;
  }
  list[0] = ' ';
  for (size_t i = 0; i < length; ++i) list[i + 1] = static_cast<char>(lowerCharPlain(text[i]));
  list[length + 1] = ' ';
  list[length + 2] = 0;
  // The old list goes only after the new one is complete, so a failed allocation leaves the
  // language as it was.
  std::free(extensions);
  extensions = list;
  return 0;
}

// This is the one order that insertion, merge and lookup rely on; changing it, or nocase, while
// keywords are present would leave the table unsorted for the binary searches. Bytes compare as
// unsigned, so those above 127 sort after ASCII. A shorter word sorts before its extension, since
// its zero is compared with a letter: "for" is below "foreach".
int Language::compareWords(const char* a, const char* b) const {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int cx = nocase ? lowerChar(*x) : *x;
    int cy = nocase ? lowerChar(*y) : *y;
    if (cx != cy || !*x || !*y) return cx - cy;
  }
}

// Keeps keywords sorted and without duplicates, and keeps groups parallel to it: entry i of groups
// holds the group bits of keyword i. An empty word or a group outside 1 to 6 is ignored.
void Language::addKeyword(const char* word, int group) {
  if (!word || !word[0] || group < 1 || group > 6) return;
  // Only a word that consists of the entity is translated; "&lt;=" is stored as written.
  if (std::strcmp(word, "&amp;") == 0) word = "&";
  else if (std::strcmp(word, "&lt;") == 0) word = "<";
  else if (std::strcmp(word, "&gt;") == 0) word = ">";
  // The group number is the bit position, so group 3 is the value 8 and bit 0 stays unused.
  const int32_t bit = 1 << group;
  // the first keyword not below the word
  int low = 0, high = keywords.numberOfEntries();
  // Ends with low as the number of keywords below the word. With "do", "if", "while" and the word
  // "for", "if" lowers high to 1, "do" raises low to 1, and the word goes in at 1.
  while (low < high) {
    int middle = (low + high) / 2;
    if (compareWords(keywords.getEntry(middle, kKeywordTrace), word) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  // A word already there only gains the new group bit and keeps its first spelling; with nocase
  // "IF" meets "if" in this way.
  if (low < keywords.numberOfEntries() &&
      compareWords(keywords.getEntry(low, kKeywordTrace), word) == 0) {
    (void)groups.updateEntry(groups.getEntry(low, kKeywordTrace) | bit, low);
    return;
  }
  if (keywords.addEntry(word, low) != 0) return;
  // The keyword is taken out again when its bits cannot be stored, because both tables must have
  // the same length.
  if (groups.addEntry(bit, low) != 0) (void)keywords.removeEntry(low);
}

// Adds white-space separated words to one group, with the same result as calling addKeyword for
// each of them.
void Language::addKeywordList(const char* text, int group) {
  if (group < 1 || group > 6) return;
  // The words, each cut to the buffer size addKeyword's callers have always used.
  std::vector<std::string> words;
  const char* p = skipWhite(text);
  while (*p) {
    const char* end = skipToWhite(p);
    char word[600];
    copyBoundedAttr(p, static_cast<int>(end - p), word, sizeof word);
    if (word[0]) words.emplace_back(word);
    p = skipWhite(end);
  }
  // A short list goes in word by word; a long one is sorted once and merged with the keywords
  // there, which gives the same table: inserting one by one moves the whole table per word.
  if (words.size() < kMergeAtWords) {
    // Up to 63 words take this way, 64 or more the merge below.
    for (const std::string& word : words) addKeyword(word.c_str(), group);
    return;
  }
  const int32_t bit = 1 << group;
  struct Entry {
    std::string word;
    int32_t bits;
  };
  std::vector<Entry> added;
  added.reserve(words.size());
  for (std::string& word : words) {
    // Has to happen before the sort: "&lt;" would be placed by its '&' and then stand at the wrong
    // position as "<".
    if (word == "&amp;") word = "&";
    else if (word == "&lt;") word = "<";
    else if (word == "&gt;") word = ">";
    added.push_back({std::move(word), bit});
  }
  // Stable, so that of words equal without case the first one given keeps its spelling.
  auto below = [this](const Entry& a, const Entry& b) { return compareWords(a.word.c_str(), b.word.c_str()) < 0; };
  std::stable_sort(added.begin(), added.end(), below);
  std::vector<Entry> merged;
  const int old = keywords.numberOfEntries();
  merged.reserve(static_cast<size_t>(old) + added.size());
  size_t next = 0;
  // One round more than there are keywords: in the last one present is null, and the new words
  // above all old ones are taken.
  for (int i = 0; i <= old; ++i) {
    const char* present = i < old ? keywords.getEntry(i, kKeywordTrace) : nullptr;
    // New words below the present keyword come first; equal ones only add the group bit.
    while (next < added.size() && (!present || compareWords(added[next].word.c_str(), present) < 0)) {
      // The same word given twice in the list lands side by side after the sort, so comparing with
      // the last merged entry is enough to drop the repetition.
      if (!merged.empty() && compareWords(merged.back().word.c_str(), added[next].word.c_str()) == 0)
        merged.back().bits |= bit;
      else
        merged.push_back(std::move(added[next]));
      ++next;
    }
    if (!present) break;
    int32_t bits = groups.getEntry(i, kKeywordTrace);
    // The present keyword keeps its spelling and its earlier bits. With bits 2 from group 1, a
    // repeated word in group 3 gives 10.
    while (next < added.size() && compareWords(added[next].word.c_str(), present) == 0) {
      bits |= bit;
      ++next;
    }
    merged.push_back({present, bits});
  }
  // Can be emptied now because merged holds its own copies of the words, not pointers into the
  // table.
  keywords.resetEntries();
  groups.resetEntries();
  for (const Entry& e : merged) {
    // The entries arrive in order and are appended without a search. If one cannot be added the
    // rest is dropped, and the part stored so far is still sorted and parallel.
    if (keywords.addEntry(e.word.c_str()) != 0) return;
    if (groups.addEntry(e.bits) != 0) {
      (void)keywords.removeEntry(keywords.numberOfEntries() - 1);
      return;
    }
  }
}

// An index out of range gives null and clears the bits, so a caller may count upwards until null
// comes back.
const char* Language::keywordAt(int index, int32_t* groupBits) const {
  if (index < 0 || index >= keywords.numberOfEntries()) {
    if (groupBits) *groupBits = 0;
    return nullptr;
  }
  if (groupBits) *groupBits = groups.getEntry(index, kKeywordTrace);
  return keywords.getEntry(index, kKeywordTrace);
}

// A keyword that the text begins with sorts at or below the text, and every keyword between it
// and the text begins with it too. So the longest such keyword is found from the last keyword
// at or below the text: when that one is no prefix, only a keyword within the part it shares
// with the text can be, and the search repeats below that shorter part.
int Language::findKeyword(const char* text, int32_t* groupBits) const {
  if (groupBits) *groupBits = 0;
  const int count = keywords.numberOfEntries();
  if (count == 0 || !text) return 0;
  // Must fold as compareWords does, or the search would run against the order of the table.
  auto fold = [this](unsigned char c) { return nocase ? lowerChar(c) : c; };
  // keyword compared with the first limit characters of the text
  auto compareToText = [&](const char* keyword, int limit) {
    const unsigned char* k = reinterpret_cast<const unsigned char*>(keyword);
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0;; ++i) {
      // The end counts as -1, below any byte, which puts a keyword that is a prefix of the text at
      // or below it. The limit ends the text early in the same manner.
      int ck = k[i] ? fold(k[i]) : -1;
      int ct = (i < limit && t[i]) ? fold(t[i]) : -1;
      if (ck != ct || ck < 0) return ck - ct;
    }
  };
  int limit = INT_MAX;
  for (;;) {
    int low = 0, high = count;
    while (low < high) {
      int middle = (low + high) / 2;
      // Equal goes to the left side too, so low ends just behind the last keyword at or below the
      // text.
      if (compareToText(keywords.getEntry(middle, kKeywordTrace), limit) <= 0)
        low = middle + 1;
      else
        high = middle;
    }
    if (low == 0) return 0;
    const char* keyword = keywords.getEntry(low - 1, kKeywordTrace);
    int common = 0;
    while (keyword[common] && text[common] &&
           fold(static_cast<unsigned char>(keyword[common])) ==
               fold(static_cast<unsigned char>(text[common])))
      ++common;
    // With the keywords "<" and "<!" and the text "<=", the last one below is "<!", which shares 1
    // character. The limit becomes 1, the next search ends on "<", and the result is 1. The limit
    // shrinks with each repeat, as a keyword at or below the limited text must differ from it
    // before the limit, so the loop ends.
    if (keyword[common]) {
      if (common == 0) return 0;
      limit = common;
      continue;
    }
    // A keyword must not end inside a longer word: "int" is refused in "integer" but found in
    // "int(". An operator such as "<" may stand directly before a letter. The character before the
    // text is not looked at, so the caller has to start at a word's beginning.
    if (isAlnumChar(static_cast<unsigned char>(keyword[common - 1])) &&
        isAlnumChar(static_cast<unsigned char>(text[common])))
      return 0;
    if (groupBits) *groupBits = groups.getEntry(low - 1, kKeywordTrace);
    return common;
  }
}

// Turns the group bits into one letter. A keyword can be in several groups, and the order of the
// table below decides: groups 1 and 6 together are bits 66 and give 'c', since 6 is tested first.
int Language::keywordClass(const char* text, char* classLetter) const {
  int32_t bits = 0;
  int length = findKeyword(text, &bits);
  if (classLetter) *classLetter = 0;
  if (!length) return 0;
  static const struct {
    int group;
    char letter;
  } kOrder[] = {{6, 'c'}, {5, 'b'}, {1, 'i'}, {2, 'I'}, {3, 'k'}, {4, 'K'}};
  for (const auto& entry : kOrder) {
    if (bits & (1 << entry.group)) {
      if (classLetter) *classLetter = entry.letter;
      break;
    }
  }
  return length;
}

// ---- LanguageTable ----

void LanguageTable::clear() {
  // Forgets the languages without deleting them; when the table owns any, freeAll is the one to
  // call.
  count_ = 0;
  std::memset(languages_, 0, sizeof languages_);
  scratchName_[0] = 0;
}

// Clearing afterwards resets the count, so a second call finds nothing to delete.
void LanguageTable::freeAll() {
  for (int i = 0; i < count_; ++i) delete languages_[i];
  clear();
}

void LanguageTable::setScratchName(const char* text) {
  copyString(scratchName_, text ? text : "", sizeof scratchName_);
}

// Reads the next language block and moves the cursor behind it, so it can be called in a loop
// until it returns 1, no further block. 0 means the block was stored, or skipped for lack of
// extensions; other codes tell what failed, with errorAt at the place.
int LanguageTable::parseLanguage(const char** cursor, const char** errorAt) {
  const char* p = std::strstr(*cursor, "<Language");
  *errorAt = *cursor;
  if (!p) return 1;
  p = skipWhite(p + std::strlen("<Language"));
  char attrName[kNameLimit];
  char languageName[kValueLimit];
  // As parseXmlAttribute leaves p alone when it fails, the reported place is the start of the bad
  // attribute.
  auto fail = [&](int code) {
    *errorAt = p;
    *cursor = p;
    return code;
  };
  // The name has to be the first attribute; the others may follow in any order.
  if (parseXmlAttribute(&p, attrName, languageName) != 0) return fail(2);
  if (std::strcmp(attrName, "name") != 0) return fail(10);

  char ext[kValueLimit] = {}, commentLineText[kValueLimit] = {};
  char commentStartText[kValueLimit] = {}, commentEndText[kValueLimit] = {};
  char extendsText[kValueLimit] = {}, optText[kValueLimit] = {};
  bool extGiven = false;
  // One optional attribute: the word to test for, the buffer it fills, and the codes for a damaged
  // value and for a wrong name.
  struct Named {
    const char* word;
    char* value;
    int failed, wrongName;
  } const attributes[] = {
      {"ext=", ext, 11, 12},
      {"commentLine", commentLineText, 13, 14},
      {"commentStart", commentStartText, 20, 21},
      {"commentEnd", commentEndText, 22, 23},
      {"extends", extendsText, 24, 25},
      {"opt", optText, 27, 28},
  };
  // Takes one attribute per round and starts again at the top of the list, which makes the order
  // free. A repeated attribute overwrites the earlier value. The loop ends when none of the words
  // begins at p.
  for (bool found = true; found;) {
    found = false;
    for (const Named& a : attributes) {
      // The word "ext=" includes the '=' because a bare "ext" would also match "extends"; the name
      // to compare with must then be given without it.
      const char* name = a.word[std::strlen(a.word) - 1] == '=' ? "ext" : a.word;
      Attr result = readNamedAttribute(&p, a.word, name, a.value);
      if (result == Attr::Absent) continue;
      if (result == Attr::Failed) return fail(a.failed);
      if (result == Attr::WrongName) return fail(a.wrongName);
      if (a.value == ext) extGiven = true;
      if (a.value == extendsText && extendsText[0] && std::strcmp(extendsText, "xml") != 0) {
        logError(0, "unsupported: extends=\"%s\"", extendsText);
        logMessage("[note] only extends=\"xml\" is supported.");
        return fail(26);
      }
      if (a.value == optText && optText[0] && std::strcmp(optText, "nocase") != 0) {
        logError(0, "unsupported: opt=\"%s\"", optText);
        logMessage("[note] only opt=\"nocase\" is supported.");
        return fail(29);
      }
      found = true;
      break;
    }
  }
  // An attribute not in the list stops the loop above and ends here, with code 30.
  if (*p != '>') return fail(30);
  p = skipWhite(p + 1);

  // The cursor is left just inside the block. The next call searches on for "<Language", which the
  // end tag "</Language>" does not match, and so finds the following block.
  if (!ext[0]) {
    logMessage("[note] %s ext= parameter, skipping language \"%s\".", extGiven ? "empty" : "missing",
               languageName);
    *cursor = p;
    return 0;
  }

  Language* language = new (std::nothrow) Language;
  if (!language) {
    reportOutOfMemory(2106, static_cast<int32_t>(sizeof(Language)), 0);
    return fail(9);
  }
  // The copies are tested together further down, so that one delete covers all cases.
  language->name = dupText(languageName);
  language->commentLine = dupText(commentLineText);
  language->commentStart = dupText(commentStartText);
  language->commentEnd = dupText(commentEndText);
  language->extendsXml = extendsText[0] ? 1 : 0;
  language->nocase = optText[0] ? 1 : 0;
  if (!language->name || !language->commentLine || !language->commentStart ||
      !language->commentEnd || language->setExtensions(ext) != 0) {
    delete language;
    return fail(9);
  }

  // Until it is put into languages_ the object belongs to this function, so failures from here on
  // must delete it as well.
  auto failBody = [&](int code) {
    delete language;
    return fail(code);
  };
  // The body may hold keyword groups only, up to the end tag; anything else gives code 31.
  for (;;) {
    if (strBegins(p, "</Language>")) {
      p = skipWhite(p + std::strlen("</Language>"));
      break;
    }
    if (!strBegins(p, "<Keywords")) return failBody(31);
    p = skipWhite(p + std::strlen("<Keywords"));
    char groupId[kValueLimit];
    if (parseXmlAttribute(&p, attrName, groupId) != 0) return failBody(32);
    if (std::strcmp(attrName, "name") != 0) return failBody(33);
    // An empty group, closed in its own tag, has no words and no end tag to look for.
    if (strBegins(p, "/>")) {
      p = skipWhite(p + 2);
      continue;
    }
    if (*p != '>') return failBody(34);
    const char* words = p + 1;
    const char* end = std::strstr(words, "</Keywords>");
    if (!end) return failBody(35);
    int group = groupOfId(groupId);
    // An unknown group ends the reading of this body, but the language is kept with the groups
    // read before. The cursor stays at the '>' of that group, from where the next call looks for
    // "<Language".
    if (!group) {
      logError(0, "unknown key group id: %s", groupId);
      logMessage("[error] within: %.50s", p);
      break;
    }
    // addKeywordList reads up to a zero, so the words need a copy of their own that ends before
    // the end tag.
    char* list = dupBytes(words, static_cast<int>(end - words));
    if (!list) {
      reportOutOfMemory(2106, static_cast<int32_t>(end - words), 0);
      return failBody(9);
    }
    language->addKeywordList(list, group);
    std::free(list);
    p = skipWhite(end + std::strlen("</Keywords>"));
  }

  if (engine.traceMode)
    logMessage("[blue] lang=%s nkeys=%ld", language->name,
               static_cast<long>(language->keywordCount()));
  *cursor = p;
  // The cursor has been moved already, so a full table costs this language only and the caller can
  // read on behind it.
  if (count_ >= kMaxLanguages) {
    logError(0, "more than %d languages, skipping \"%s\"", kMaxLanguages, language->name);
    delete language;
    *errorAt = p;
    return 36;
  }
  // From here the table owns the language, and freeAll deletes it.
  languages_[count_++] = language;
  return 0;
}

// Finds the language by the extension after the last dot. The remembered index spares the search
// on repeated calls for one text; a negative one means nothing is remembered.
const Language* LanguageTable::forText(const char* textName, int32_t* rememberedIndex) {
  if (!textName) return nullptr;
  const char* dot = std::strrchr(textName, '.');
  if (!dot || !dot[1]) return nullptr;
  char pattern[40];
  // The blanks match those setExtensions puts around its list. At most 30 characters of the
  // extension are used, so with both blanks and the zero 33 of the 40 bytes are filled.
  std::snprintf(pattern, sizeof pattern, " %.30s ", dot + 1);
  for (char* c = pattern; *c; ++c) *c = static_cast<char>(lowerCharPlain(*c));
  if (rememberedIndex && *rememberedIndex >= 0) {
    const Language* remembered = at(*rememberedIndex);
    // The remembered language counts only while its list still has the extension; otherwise the
    // index is reset and the search below starts afresh.
    if (remembered && std::strstr(remembered->extensions, pattern)) return remembered;
    if (engine.traceMode) logMessage("tlre %ld %s", static_cast<long>(*rememberedIndex), pattern);
    *rememberedIndex = -1;
  }
  // Languages defined earlier win when two of them list the same extension.
  for (int i = 0; i < count_; ++i) {
    if (!std::strstr(languages_[i]->extensions, pattern)) continue;
    if (rememberedIndex) *rememberedIndex = i;
    if (engine.traceMode) logMessage("ext%slang %s", pattern, languages_[i]->name);
    return languages_[i];
  }
  return nullptr;
}
