// view/SyntaxKeywords.cpp - the built-in keyword lists of syntax colouring, their sorted sets
// and the word readers.
#include "view/SyntaxKeywords.h"

#include <cstring>
#include <new>

#include <windows.h>

#include "base/KeyMap.h"
#include "base/MessageLog.h"

// The sets are shared by all callers. initSyntaxKeywords fills them and freeSyntaxKeywords deletes
// them. A set that is null finds no words, so colouring goes on without those keywords.
SyntaxKeywordSets syntaxKeywordSets;

namespace {

// Keys are copied into a buffer of this size with their closing zero, so 39 characters is the
// limit. The longest built-in word, StringIndexOutOfBoundsException, has 31; a longer list entry
// than 39 could not be found.
constexpr int kMaxWord = 40;         // a keyword is shorter than this
// readKeywordAt writes at most 41 bytes, 40 characters and the zero. keywordAt passes a buffer of
// exactly this minimum, so raising the value means enlarging that buffer too.
constexpr int kMinWordBuffer = 80;   // readKeywordAt's smallest output buffer
constexpr int kMaxListRun = 30;      // longest run the word-list matcher measures

// ---- C and C++ ----
const char* const kCppWords[] = {"class", "delete", "friend", "inline", "new", "operator",
                                 "private", "protected", "public", "this", "try", "virtual",
                                 nullptr};
// The "#" words can match because readKeywordAt takes the first character as it is. The "#" must
// touch the word: in "# define" the run ends after one character, which is below the minimum
// length of 2.
const char* const kCWords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
    "enum", "extern", "float", "for", "goto", "if", "int", "long", "register", "return",
    "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned",
    "void", "volatile", "while", "#define", "#error", "#include", "#elif", "#if", "#line",
    "#else", "#ifdef", "#pragma", "#endif", "#ifndef", "#undef", nullptr};

// ---- Java ----
const char* const kJavaWords[] = {
    "abstract", "break", "byte", "boolean", "catch", "case", "class", "char", "continue",
    "default", "double", "do", "else", "extends", "false", "final", "float", "for", "finally",
    "if", "import", "implements", "int", "interface", "instanceof", "long", "length", "native",
    "new", "null", "private", "protected", "public", "final", "return", "switch",
    "synchronized", "short", "static", "super", "try", "true", "this", "throw", "throws",
    "threadsafe", "transient", "void", "while", nullptr};
// This set is case-sensitive: "String" is coloured and "string" is not.
const char* const kJavaClasses[] = {
    // java.lang
    "Appendable", "ArithmeticException", "ArrayIndexOutOfBoundsException", "ArrayStoreException",
    "AssertionError", "Boolean", "Byte", "Character", "CharSequence", "Class",
    "ClassCastException", "ClassLoader", "ClassNotFoundException", "Cloneable",
    "CloneNotSupportedException", "Comparable", "Compiler", "Double", "Enum", "Error",
    "Exception", "ExceptionInInitializerError", "Float", "IllegalAccessException",
    "IllegalArgumentException", "IllegalMonitorStateException", "IllegalStateException",
    "IllegalThreadStateException", "IndexOutOfBoundsException", "InheritableThreadLocal",
    "InstantiationException", "Integer", "InternalError", "InterruptedException", "Iterable",
    "LinkageError", "Long", "Math", "NegativeArraySizeException", "NoClassDefFoundError",
    "NoSuchFieldException", "NoSuchMethodException", "NullPointerException", "Number",
    "NumberFormatException", "Object", "OutOfMemoryError", "Package", "Process",
    "ProcessBuilder", "Readable", "Runnable", "Runtime", "RuntimeException", "SecurityException",
    "SecurityManager", "Short", "StackOverflowError", "StackTraceElement", "StrictMath",
    "String", "StringBuffer", "StringBuilder", "StringIndexOutOfBoundsException", "System",
    "Thread", "ThreadDeath", "ThreadGroup", "ThreadLocal", "Throwable",
    "UnsupportedOperationException", "VirtualMachineError", "Void",
    // java.io
    "BufferedInputStream", "BufferedOutputStream", "BufferedReader", "BufferedWriter",
    "ByteArrayInputStream", "ByteArrayOutputStream", "CharArrayReader", "CharArrayWriter",
    "Closeable", "DataInput", "DataInputStream", "DataOutput", "DataOutputStream",
    "EOFException", "Externalizable", "File", "FileDescriptor", "FileFilter",
    "FileInputStream", "FilenameFilter", "FileNotFoundException", "FileOutputStream",
    "FileReader", "FileSystem", "FileWriter", "FilterInputStream", "FilterOutputStream",
    "FilterReader", "FilterWriter", "Flushable", "InputStream", "InputStreamReader",
    "InterruptedIOException", "IOException", "LineNumberReader", "ObjectInput",
    "ObjectInputStream", "ObjectOutput", "ObjectOutputStream", "ObjectStreamException",
    "OutputStream", "OutputStreamWriter", "PipedInputStream", "PipedOutputStream",
    "PipedReader", "PipedWriter", "PrintStream", "PrintWriter", "PushbackInputStream",
    "PushbackReader", "RandomAccessFile", "Reader", "SequenceInputStream", "Serializable",
    "StreamTokenizer", "StringReader", "StringWriter", "UnsupportedEncodingException",
    "UTFDataFormatException", "Writer", "Win32FileSystem", "WinNTFileSystem",
    // java.util
    "AbstractCollection", "AbstractList", "AbstractMap", "AbstractSet", "ArrayList", "Arrays",
    "BitSet", "Calendar", "Collection", "Collections", "Comparator",
    "ConcurrentModificationException", "Currency", "Date", "Dictionary", "EmptyStackException",
    "Enumeration", "EventListener", "EventObject", "GregorianCalendar", "HashMap", "HashSet",
    "Hashtable", "IdentityHashMap", "Iterator", "LinkedHashMap", "LinkedHashSet", "LinkedList",
    "List", "ListIterator", "Locale", "Map", "MissingResourceException",
    "NoSuchElementException", "Observable", "Observer", "Properties", "PropertyResourceBundle",
    "Random", "RandomAccess", "ResourceBundle", "Scanner", "Set", "SimpleTimeZone", "SortedMap",
    "SortedSet", "Stack", "StringTokenizer", "Timer", "TimerTask", "TimeZone", "TreeMap",
    "TreeSet", "UUID", "Vector", "WeakHashMap",
    // a few of the platform
    "Applet", "Component", "Container", "Frame", "Graphics", "Image", nullptr};

// ---- SQL ----
const char* const kSqlWords[] = {
    "alter", "begin", "case", "commit", "copy", "create", "database", "declare", "delete",
    "drop", "else", "end", "exec", "execute", "exit", "exp", "fetch", "for", "from", "group",
    "having", "if", "imp", "insert", "intersect", "into", "join", "load", "minus", "of", "off",
    "on", "open", "order", "outer", "prepare", "proc", "procedure", "read", "restrict",
    "return", "rollback", "save", "select", "shutdown", "startup", "table", "then", "truncate",
    "union", "update", "view", "when", "where", "while", "elsif", "close", "and", "function",
    "comment", "column", "each", "row", "values", "force", nullptr};
// The set is built without case sensitivity, so one lower-case spelling also covers "SELECT" style
// writing; new entries need no second spelling.
const char* const kSqlMore[] = {
    // functions
    "abs", "acos", "add_months", "ascii", "asin", "atan", "atan2", "avg", "bitand", "cast",
    "ceil", "ceiling", "char_length", "chartorowid", "chr", "coalesce", "concat", "convert",
    "corr", "cos", "cosh", "count", "covar_pop", "covar_samp", "cume_dist", "current_date",
    "current_time", "current_timestamp", "dateadd", "datediff", "datepart", "day", "decode",
    "degrees", "dense_rank", "dump", "exists", "extract", "first_value", "floor", "getdate",
    "greatest", "hextoraw", "hour", "ifnull", "initcap", "instr", "isnull", "lag", "last_day",
    "last_value", "lead", "least", "left", "len", "length", "ln", "locate", "log", "lower",
    "lpad", "ltrim", "max", "median", "min", "minute", "mod", "month", "months_between",
    "new_time", "next_day", "nullif", "nvl", "nvl2", "percent_rank", "position", "power",
    "rank", "rawtohex", "regexp_like", "regexp_replace", "regexp_substr", "replace", "reverse",
    "right", "round", "row_number", "rowidtochar", "rpad", "rtrim", "second", "sign", "sin",
    "sinh", "soundex", "sqrt", "stddev", "substr", "substring", "sum", "sysdate",
    "systimestamp", "tan", "tanh", "to_char", "to_date", "to_number", "to_timestamp",
    "translate", "trim", "trunc", "uid", "upper", "user", "userenv", "variance", "vsize",
    "year",
    // data types
    "bfile", "bigint", "binary", "bit", "blob", "boolean", "char", "character", "clob", "date",
    "datetime", "dec", "decimal", "double", "float", "image", "int", "integer", "interval",
    "long", "longraw", "mediumint", "money", "nchar", "nclob", "ntext", "number", "numeric",
    "nvarchar", "nvarchar2", "pls_integer", "precision", "raw", "real", "rowid", "serial",
    "smalldatetime", "smallint", "smallmoney", "text", "time", "timestamp", "tinyint",
    "urowid", "uniqueidentifier", "varbinary", "varchar", "varchar2", "varying", "xml",
    // further reserved words
    "absolute", "action", "add", "after", "all", "allocate", "analyze", "any", "array", "as",
    "asc", "audit", "authorization", "auto_increment", "before", "between", "body", "both",
    "by", "cascade", "check", "checkpoint", "cluster", "collate", "connect", "constraint",
    "constraints", "current", "cursor", "cycle", "deallocate", "default", "deferrable",
    "deferred", "desc", "describe", "distinct", "domain", "escape", "except", "exception",
    "explain", "external", "false", "first", "foreign", "full", "global", "goto", "grant",
    "identified", "identity", "immediate", "in", "increment", "index", "initial", "inner",
    "instead", "is", "isolation", "key", "language", "last", "leading", "level", "like",
    "limit", "local", "lock", "loop", "match", "maxvalue", "merge", "minvalue", "mode",
    "modify", "natural", "next", "nocompress", "nocycle", "noorder", "not", "nowait", "null",
    "offset", "only", "option", "or", "others", "output", "over", "package", "partition",
    "pragma", "primary", "prior", "privileges", "public", "raise", "range", "record",
    "references", "rename", "resource", "revoke", "rownum", "rows", "schema",
    "sequence", "session", "set", "share", "size", "some", "start", "synonym", "temporary",
    "top", "trailing", "transaction", "trigger", "true", "type", "unique", "unknown", "until",
    "use", "using", "validate", "varray", "with", "work", "zone", nullptr};

// ---- CSS ----
const char* const kCssTags[] = {
    "table", "div", "ul", "li", "h1", "h2", "h3", "h4", "h5", "h6", "td", "tr", "th", "tr",
    "span", "form", "a", "p", "b", "u", "textarea", "body", "head", "img", "code", "html",
    "blockquote", "box", "button", "cell", "dl", "dt", "dd", "em", "map", nullptr};
// These are the parts of hyphenated names. "-" is not a word character, so "background-color" is
// read as "background" and "color", each found by itself while the hyphen stays uncoloured. "z"
// and "index" cover "z-index" in the same way.
const char* const kCssProperties[] = {
    "z", "background", "border", "bottom", "caption", "clear", "counter", "cursor", "direction",
    "display", "elevation", "empty", "float", "font", "height", "letter", "line", "list",
    "margin", "marker", "max", "min", "orphans", "outline", "overflow", "padding", "page",
    "pause", "pitch", "play", "position", "quotes", "richness", "stress", "table", "text",
    "top", "unicode", "vertical", "visibility", "voice", "white", "widows", "width", "word",
    "color", "left", "right", "weight", "size", "align", "space", "decoration", "index",
    "filter", "content", "select", nullptr};

// ---- JavaScript and HTML ----
const char* const kJsWords[] = {
    "var", "abstract", "boolean", "break", "byte", "case", "catch", "char", "class", "const",
    "continue", "debugger", "default", "delete", "do", "double", "else", "enum", "export",
    "extends", "final", "finally", "float", "for", "goto", "if", "implements", "import", "in",
    "instanceof", "int", "interface", "long", "native", "new", "package", "private",
    "protected", "public", "return", "short", "static", "super", "switch", "synchronized",
    "this", "throw", "throws", "transient", "try", "typeof", "void", "volatile", "while",
    "with", "true", "false", "prototype", nullptr};
// Case counts here, which is why both "History" and "history" are listed. "function" stands in
// this second list and so gets the second colour, unlike the other words of the language in
// kJsWords.
const char* const kJsObjects[] = {
    "function",
    // objects of the language and the browser
    "Anchor", "Applet", "Area", "Array", "Boolean", "Button", "Checkbox", "Date", "Document",
    "Error", "FileUpload", "Form", "Frame", "Function", "Hidden", "History", "Image", "JSON",
    "Layer", "Link", "Location", "Math", "MimeType", "Navigator", "Number", "Object", "Option",
    "Password", "Plugin", "Radio", "RegExp", "Reset", "Screen", "Select", "String", "Submit",
    "Text", "Textarea", "Window", "alert", "anchors", "applets", "arguments", "confirm",
    "document", "elements", "embeds", "escape", "eval", "forms", "frames", "history", "images",
    "isFinite", "isNaN", "links", "location", "navigator", "opener", "options", "parent",
    "parseFloat", "parseInt", "prompt", "screen", "self", "top", "undefined", "unescape",
    "window",
    // constants
    "Infinity", "LN10", "LN2", "LOG10E", "LOG2E", "MAX_VALUE", "MIN_VALUE", "NaN",
    "NEGATIVE_INFINITY", "PI", "POSITIVE_INFINITY", "SQRT1_2", "SQRT2",
    // event handlers
    "onAbort", "onBlur", "onChange", "onClick", "onDblClick", "onDragDrop", "onError",
    "onFocus", "onKeyDown", "onKeyPress", "onKeyUp", "onLoad", "onMouseDown", "onMouseMove",
    "onMouseOut", "onMouseOver", "onMouseUp", "onMove", "onReset", "onResize", "onSelect",
    "onSubmit", "onUnload", nullptr};

// The word list must end with nullptr, since makeKeywordSet finds its end by that alone.
struct BuiltInSet {
  const char* const* words;
  bool caseSensitive;
};

// In type order, first set then second set.
const BuiltInSet kBuiltInSets[SyntaxKeywordSets::kTypes * 2] = {
    {kCppWords, true},  {kCWords, true},         {kJavaWords, true}, {kJavaClasses, true},
    {kSqlWords, false}, {kSqlMore, false},       {kCssTags, false},  {kCssProperties, false},
    {kJsWords, true},   {kJsObjects, true}};

// Windows decides by the user's language, so accented letters of the ANSI code page count as
// letters as well. They therefore also continue a word and keep a keyword next to them from
// matching.
bool isLetterOrDigit(char c) { return IsCharAlphaNumericA(c) != 0; }

}  // namespace

// This is the one test for word borders: keywordAt applies it to the character before a word,
// readKeywordAt to the character after it, and matchWordList to the whole run. A change here moves
// all three together.
bool isSyntaxWordChar(char c) { return c == '_' || isLetterOrDigit(c); }

// The caller owns the returned set and must delete it. The result is either complete or null: if
// one word cannot be stored, the partly filled set is deleted. A null list gives an empty set, not
// null.
KeyMap* makeKeywordSet(const char* const* words, bool caseSensitive) {
  KeyMap* set = new (std::nothrow) KeyMap;
  if (!set) {
    logError(2, "syntax highlight setup error");
    return nullptr;
  }
  // The case rule is set before the first word goes in, so all words are entered under the same
  // rule.
  set->setCaseSensitive(caseSensitive);
  for (const char* const* word = words; word && *word; ++word) {
    // The words carry no value, because keywordLength asks only whether a key is set. "final" in
    // the Java list and "tr" in the CSS list occur twice, so put has to return 0 for a repeated
    // key too; otherwise the whole set would be dropped.
    if (set->put(*word, nullptr) != 0) {
      logError(2, "syntax highlight setup error");
      delete set;
      return nullptr;
    }
  }
  return set;
}

void initSyntaxKeywords() {
  // Without this check a second call would overwrite the pointers and leak the sets built by the
  // first.
  if (syntaxKeywordSets.built) return;
  for (int i = 0; i < SyntaxKeywordSets::kTypes * 2; ++i)
    syntaxKeywordSets.sets[i] = makeKeywordSet(kBuiltInSets[i].words, kBuiltInSets[i].caseSensitive);
  // Set even when one of the sets could not be built. That entry stays null and its words stay
  // uncoloured; a new attempt needs freeSyntaxKeywords first.
  syntaxKeywordSets.built = true;
}

// Pointers handed out by syntaxKeywordSet are invalid after this call. Clearing built lets
// initSyntaxKeywords build everything again, and a second call here does no harm because deleting
// null does nothing.
void freeSyntaxKeywords() {
  // The loop variable is a reference to the pointer, so the null is stored in the array itself and
  // not in a copy.
  for (KeyMap*& set : syntaxKeywordSets.sets) {
    delete set;
    set = nullptr;
  }
  syntaxKeywordSets.built = false;
}

// The set still belongs to syntaxKeywordSets, and the caller must not delete it. Types count from
// 1 with two sets each, in the order of kBuiltInSets: type 3 with second set gives index 2 * 2 + 1
// = 5, which is kSqlMore.
const KeyMap* syntaxKeywordSet(int type, bool second) {
  if (type < 1 || type > SyntaxKeywordSets::kTypes) return nullptr;
  return syntaxKeywordSets.sets[2 * (type - 1) + (second ? 1 : 0)];
}

// Copies the word at text into out and returns its length, or 0 if it cannot be a keyword. It does
// not look at the character before text; keywordAt has checked that already. For "while(" it
// returns 5, for "class_" 0. After a 0 the buffer may still hold the characters read, so callers
// must go by the result.
int readKeywordAt(const char* text, int minLength, char* out, int outSize) {
  // On this path out is left as it was, not even terminated.
  if (!out || outSize < kMinWordBuffer) {
    logError(2, "int. #12292351");
    return 0;
  }
  out[0] = 0;
  if (!text || !text[0]) return 0;
  int n = 0;
  // Taken without a test, so that "#define" can be read as one word. A word of one other sign,
  // such as "+", passes as well when minLength is 1 and is then simply not found in the set.
  out[n++] = text[0];
  // Stops at the closing zero of text, which is no letter or digit. A word of 40 or more
  // characters stops with n at 40 and is turned down below instead of being cut to a shorter
  // keyword.
  while (n < kMaxWord && isLetterOrDigit(text[n])) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
  // A word that goes on (also with "_": my_class holds no keyword "my") is no keyword.
  if (n < minLength || n >= kMaxWord || isSyntaxWordChar(text[n])) return 0;
  return n;
}

// Returns the given length if the word is in the set, else 0, so the result serves both as an
// answer and as the number of characters to paint. Whether case counts was fixed when the set was
// made.
int keywordLength(const char* word, int length, const KeyMap* set) {
  // A length of at most 39 leaves room for the zero in key.
  if (!set || !word || length <= 0 || length >= kMaxWord) return 0;
  char key[kMaxWord];
  // The word is copied because it need not end at length, while the set looks up a terminated
  // string.
  std::memcpy(key, word, static_cast<size_t>(length));
  key[length] = 0;
  return set->isset(key) ? length : 0;
}

// Compares the whole run of word characters at text with each entry of a list that ends with
// nullptr, and returns the run's length or 0. The list needs no order, since it is searched from
// front to back. An underscore belongs to the run, and a run cannot begin with "#". The character
// before text is not tested, so the caller must be at the start of a word.
int matchWordList(const char* text, const char* const* words, bool exactCase, int minLength) {
  if (!text || !words) return 0;
  int run = 0;
  while (run <= kMaxListRun && isSyntaxWordChar(text[run])) ++run;
  // The count stops at 31, which is enough to know that the run is too long. Such a run is refused
  // and not compared by its first 30 characters.
  if (run < minLength || run > kMaxListRun) return 0;
  for (const char* const* word = words; *word; ++word) {
    // Equal length comes first, so "do" does not match the beginning of "double".
    if (static_cast<int>(std::strlen(*word)) != run) continue;
    if (exactCase) {
      // The first two characters rule out most words before the full comparison. A run of one has
      // no second character to compare, hence the test of run; text[1] would already lie outside
      // the word.
      if (text[0] != (*word)[0] || (run > 1 && text[1] != (*word)[1])) continue;
      if (std::strncmp(text, *word, static_cast<size_t>(run)) != 0) continue;
    } else if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, run, *word, run) !=
               CSTR_EQUAL) {
      continue;
    }
    return run;
  }
  return 0;
}
