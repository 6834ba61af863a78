// config/tests/ConfigFileTest.cpp - the configuration file read and written back: lines kept,
// touched items in place, appended items, sections, line ends, stops and refusals.
#include <cstring>
#include <functional>
#include <string>

#include "ConfigTestSupport.h"
#include "base/FileQueries.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/ConfIds.h"
#include "config/ConfigFile.h"
#include "config/LanguageTable.h"

namespace {

using ConfigFileTest = ConfigFixture;

// The text has the exact form a save gives these sections: CR LF ends, type as a word, script
// lines indented by three blanks, an empty line after the body. So it can be compared with the
// saved file byte for byte. In the file, parms reads a\x3bb\\c, which stands for a;b\c.
const char kSections[] =
    "<KNControls>\r\n"
    "control type=hotkey;views=2;script=s1;title=ctrl+q;parms=a\\x3bb\\\\c\r\n"
    "</KNControls>\r\n"
    "\r\n"
    "<KNScripts>\r\n"
    "script id=s1;cnt=3\r\n"
    "   first\r\n"
    "     second\r\n"
    "\r\n"
    "</KNScripts>\r\n";

TEST_F(ConfigFileTest, SaveReplacesTouchedLinesInPlace) {
  // The head already ends in an empty line, and the save adds no second one before the sections.
  // The other tests pass text without it and expect one extra CR LF.
  const std::string head =
      "// my settings\r\n"
      "config-version 170\r\n"
      "\r\n"
      "loadsub yes\r\n"
      "dragspeed 100 // a remark\r\n"
      "/* a block\r\n"
      "loadsub no\r\n"
      "*/\r\n"
      "area 1:2:3:4\r\n"
      "mainfont default\r\n"
      "\r\n";
  ASSERT_EQ(loadText(head + kSections), 0);
  // The load itself touches the settings it applies. Clearing the flags here leaves the two
  // applyOption calls below as the only changes.
  config.clearTouched();
  ASSERT_EQ(config.applyOption("loadsub", "no"), 0);
  ASSERT_EQ(config.applyOption("dragspeed", "120"), 0);
  std::string saved = saveText();
  // A rewritten line is built anew from key and value, so dragspeed loses its remark. The loadsub
  // inside the block remark is no setting line and must stay "no" as typed, whatever the real one
  // becomes.
  EXPECT_EQ(beforeSections(saved),
            "// my settings\r\n"
            "config-version 170\r\n"
            "\r\n"
            "loadsub no\r\n"
            "dragspeed 120\r\n"
            "/* a block\r\n"
            "loadsub no\r\n"
            "*/\r\n"
            "area 1:2:3:4\r\n"
            "mainfont default\r\n"
            "\r\n");
  // section() ends with the closing tag, while kSections has a CR LF after it; the 2 characters
  // taken off are that line end.
  EXPECT_EQ(section(saved, "<KNControls>", "</KNScripts>"),
            std::string(kSections).substr(0, std::strlen(kSections) - 2));
  // the untouched lines are the source of every save: a second one writes the same
  EXPECT_EQ(saveText("again.txt"), saved);
}

TEST_F(ConfigFileTest, LineEnds) {
  struct Case {
    const char* name;
    const char* end;
    bool warns;
  } cases[] = {{"CR LF", "\r\n", false}, {"CR CR LF", "\r\r\n", true}, {"LF", "\n", false},
               {"CR", "\r", false},        {"LF CR", "\n\r", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check on the log below goes both ways, so a warning left from the CR CR LF round would
    // fail the rounds after it.
    clearMessageLog();
    std::string e = c.end;
    ASSERT_EQ(loadText("config-version 170" + e + "loadsub yes" + e + "assist no" + e), 0);
    EXPECT_EQ(logged("[note] warn: config file contains CRCR combination"), c.warns);
    // Assist is on by default, so "off" proves that the third line was split off and read with
    // this line end.
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
    config.clearTouched();
    config.applyOption("loadsub", "no");
    // The source's line end does not survive: each line is written with CR LF, and an empty line
    // is put before the sections.
    EXPECT_EQ(beforeSections(saveText()), "config-version 170\r\nloadsub no\r\nassist no\r\n\r\n");
  }
}

TEST_F(ConfigFileTest, EveryLineEndIsReadAndEveryLineWrittenBack) {
  // Pairs have to be taken as one end, or empty lines would multiply: "1\n\r\n\rloadsub" holds two
  // LF CR pairs, so one empty line, while "1\r\r//" holds two single CRs and gives one as well.
  // The last line of the second case has no end at all and gets one in the save.
  struct Case {
    const char* name;
    const char* text;
    const char* saved;  // up to the sections
  } cases[] = {
      {"CR inside a CR LF line", "config-version 1\r\nloadsub yes\rassist no\r\ndragspeed 120\r\n",
       "config-version 1\r\nloadsub no\r\nassist no\r\ndragspeed 120\r\n\r\n"},
      {"CR only, empty lines and a remark", "config-version 1\r\r// note\rloadsub yes\rassist no\rdragspeed 120",
       "config-version 1\r\n\r\n// note\r\nloadsub no\r\nassist no\r\ndragspeed 120\r\n\r\n"},
      {"LF CR with an empty line", "config-version 1\n\r\n\rloadsub yes\n\rassist no\n\rdragspeed 120\n\r",
       "config-version 1\r\n\r\nloadsub no\r\nassist no\r\ndragspeed 120\r\n\r\n"},
      {"mixed", "config-version 1\nloadsub yes\r\nassist no\rdragspeed 120\n",
       "config-version 1\r\nloadsub no\r\nassist no\r\ndragspeed 120\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    ASSERT_EQ(loadText(c.text), 0);
    // Both values are read before the change below: loadsub is still "yes" from the file, and
    // dragspeed 120 on the last line shows that the reader got to the end of the text.
    EXPECT_TRUE(KNConfig::getBool(ConfId::kLoadSub));
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
    EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 120);
    config.clearTouched();
    config.applyOption("loadsub", "no");
    EXPECT_EQ(beforeSections(saveText()), c.saved);
    EXPECT_FALSE(logged("[note] warn: config line truncated during save:"));
  }
}

TEST_F(ConfigFileTest, ByteOrderMarks) {
  // a UTF-8 mark is skipped and written back as it stood
  const std::string utf8 = "\xEF\xBB\xBF" "config-version 1\r\nassist no\r\nloadsub yes\r\n";
  ASSERT_EQ(loadText(utf8), 0);
  EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
  config.clearTouched();
  config.applyOption("loadsub", "no");
  EXPECT_EQ(beforeSections(saveText()),
            "\xEF\xBB\xBF" "config-version 1\r\nassist no\r\nloadsub no\r\n\r\n");
  // UTF-16 either way round is refused with its own message and changes nothing
  struct Case {
    const char* name;
    bool bigEndian;
  } cases[] = {{"UTF-16 LE", false}, {"UTF-16 BE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string wide = c.bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each character becomes two bytes, with the zero byte first for big endian. The zero has to
    // be made with a count, since a "\0" literal would convert to an empty string and add nothing.
    for (char ch : std::string("config-version 1\r\nassist yes\r\n"))
      wide += c.bigEndian ? std::string(1, '\0') + ch : std::string(1, ch) + '\0';
    clearMessageLog();
    EXPECT_EQ(loadText(wide, "wide.txt"), 1);
    EXPECT_TRUE(logged("[error] error: config file is UTF-16 text, not read (save it as ANSI or UTF-8):"))
        << lastLog();
    // The mark has to be noticed before the first key is looked for; otherwise the user would get
    // a message about config-version that does not point to the encoding.
    EXPECT_FALSE(logged("[error] error: config-version must be first entry."));
    // Assist is still off from the UTF-8 load above, and the wide text says "yes", so a line
    // applied by mistake would show here.
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
  }
}

TEST_F(ConfigFileTest, IndentedLineStopsTheReaderAndSaveKeepsTheSections) {
  const std::string text =
      "config-version 170\n"
      "loadsub no\n"
      "  dragspeed 120\n"
      "assist no\n"
      "<KNContext>\n"
      "knctxpath .x\n"
      "knctxfind /x/\n"
      "</KNContext>\n"
      "<KNControls>\n"
      "control type=action;views=1;script=7;title=go;parms=\n"
      "</KNControls>\n"
      "<KNScripts>\n"
      "script id=7;cnt=1\n"
      "   say hi\n"
      "</KNScripts>\n";
  // An early stop is no failed load: the result is 0, and what stood before the stop is in force.
  // Only the log tells of it.
  ASSERT_EQ(loadText(text), 0);
  EXPECT_TRUE(logged("[error] error: blank at line start in config line 3:"));
  EXPECT_TRUE(logged("[note] \"  dragspeed 120\""));
  EXPECT_FALSE(KNConfig::getBool(ConfId::kLoadSub));
  // The indented line is itself not applied, so dragspeed stays at 100 and not 120.
  EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 100);  // later keys keep their values
  EXPECT_TRUE(KNConfig::getBool(ConfId::kAssist));
  // Variable 1000 is the type of the first control. It is empty because the controls section
  // stands behind the stop.
  EXPECT_STREQ(config.getvar(1000), "");
  config.clearTouched();
  config.applyOption("loadsub", "yes");
  std::string expected = text;
  // The 10 is the length of "loadsub no"; the new text is one character longer, so the replacement
  // shifts what follows.
  expected.replace(expected.find("loadsub no"), 10, "loadsub yes");
  std::string crlf;
  for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The whole file is compared, not just the head: the unread sections are copied as they stand,
  // with no second set generated and no empty line put in.
  EXPECT_EQ(saveText(), crlf);
}

// After a load that stopped early, what the user changes is either written where the next load
// reads it (a section regenerated before the line that stopped the reader) or reported unsaved
// (a section that stands unread behind that line keeps what it holds, and the save says so).
TEST_F(ConfigFileTest, ChangesAfterAnEarlyStopAreWrittenOrReported) {
  const std::string head = "config-version 170\r\nloadsub no\r\n";
  // Both section texts are already in the form a save writes, so a section that is kept can be
  // searched for as one piece.
  const std::string controls =
      "<KNControls>\r\ncontrol type=hotkey;views=;script=1;title=ctrl+q;parms=\r\n</KNControls>\r\n";
  const std::string scripts = "<KNScripts>\r\nscript id=1;cnt=1\r\n   first\r\n\r\n</KNScripts>\r\n";
  const std::string stop = "  indented yes\r\nassist no\r\n";
  struct Case {
    const char* name;
    std::string text;
    int change;      // 0 a control, 1 a script, 2 a block-context pattern
    int result;
    const char* status;
  } cases[] = {
      {"controls unread", head + stop + controls + scripts, 0, 13,
       "changed controls not saved: the load of the config file stopped at line 3, before "
       "<KNControls>"},
      {"scripts unread", head + stop + controls + scripts, 1, 13,
       "changed scripts not saved: the load of the config file stopped at line 3, before "
       "<KNScripts>"},
      {"context unread", head + stop + "<KNContext>\r\nknctxpath .x\r\nknctxfind /x/\r\n</KNContext>\r\n",
       2, 13,
       "changed block contexts not saved: the load of the config file stopped at line 3, before "
       "<KNContext>"},
      {"controls read, scripts unread", head + controls + stop + scripts, 0, 0, ""},
      {"no sections", head + stop, 0, 0, ""},
      {"no sections, a script", head + stop, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadText(c.text), 0);
    config.clearTouched();
    // The file has no dragspeed line, so this change must be appended, and the place for it is
    // before the stopping line. At the end of the file the next load would not reach it.
    config.applyOption("dragspeed", "130");
    if (c.change == 0) {
      // Each control takes five variables, so control 1 starts at 1005: type there, title at 1009.
      // Control 0 is left as the load set it.
      config.setvar(1005, "1");  // control 1, an action button
      config.setvar(1008, "2");
      config.setvar(1009, "LostBtn");
    } else if (c.change == 1) {
      // Scripts take three variables each from 1265 on: id, body, count. Slot 1 therefore has its
      // id at 1268 and its body at 1269.
      config.setvar(1268, "2");  // script slot 1
      config.setvar(1269, "echo kept");
    } else {
      KNConfig::setString(ConfId::kContextMatch1, "/y/");
    }
    // The successful cases expect an empty status, and a text left from the refused save of an
    // earlier round would fail them.
    config.statusText[0] = 0;
    // The start value is no result a case expects, so a save that never hands one back is noticed.
    int result = -1;
    std::string saved = saveText("early.txt", &result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(config.statusText), c.status);
    // the other changes are written either way, and every section of the file is kept
    EXPECT_NE(saved.find("dragspeed 130\r\n"), std::string::npos);
    // The part up to the LF is the opening tag with its CR, which tells whether this case has the
    // section. The bytes are compared only after a refused save, because a regenerated section
    // holds the change and differs.
    for (const std::string* part : {&controls, &scripts})
      if (c.text.find(part->substr(0, part->find('\n'))) != std::string::npos && c.result)
        EXPECT_NE(saved.find(*part), std::string::npos);
    // what is written stands before the line that stops the reader, which is kept
    size_t stopAt = saved.find(stop);
    // The check has to end the test here: npos is the largest size_t, so with a missing stop line
    // the "less than" checks below would pass for nothing.
    ASSERT_NE(stopAt, std::string::npos);
    EXPECT_LT(saved.find("dragspeed 130"), stopAt);
    if (c.result == 0) {
      const char* kept = c.change == 0 ? "title=LostBtn" : "echo kept";
      EXPECT_LT(saved.find(kept), stopAt);
      // the next load reads it
      ASSERT_EQ(loadText(saved), 0);
      bool read = false;
      // All variables are searched because slots are given out in the order of the lines read, so
      // the item may come back in another slot than it was set in. Only the start is compared, as
      // a script body can come back with a line end added.
      for (int id = Config::kFirstVariableId; id < Config::kFirstVariableId + Config::kVariables; ++id)
        read = read || strBegins(config.getvar(id), c.change == 0 ? "LostBtn" : "echo kept");
      EXPECT_TRUE(read);
      EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 130);
    } else {
      // A change that was reported as unsaved must be nowhere in the file, neither behind the stop
      // nor in a second section.
      EXPECT_EQ(saved.find("LostBtn"), std::string::npos);
      EXPECT_EQ(saved.find("echo kept"), std::string::npos);
      EXPECT_EQ(saved.find("/y/"), std::string::npos);
    }
  }
  // saveIfTouched keeps such changes pending, and saveOrReport names them in its box
  static std::string boxText;
  // The lambda captures nothing and can use boxText only because that is static. The text is
  // stored at each call, so the checks see the last box.
  engineNotifications.messageBox = [](const char* text, const char*, unsigned) {
    boxText = text;
    return 1;
  };
  ASSERT_EQ(loadText(head + stop + controls), 0);
  config.clearTouched();
  // Set to 0 so that the 1 checked after the save can come only from the setvar below.
  config.variablesChanged = 0;
  config.setvar(1009, "LostBtn");
  config.setConfigPath(fixturePath("pending.txt").c_str());
  EXPECT_EQ(config.saveIfTouched(), 13);
  EXPECT_EQ(config.variablesChanged, 1);
  // The result is 0 although the save returned 13: the caller learns of the failure through the
  // box, not through the value.
  EXPECT_EQ(config.saveOrReport(), 0);
  EXPECT_TRUE(strBegins(boxText.c_str(), "changed controls not saved: "));
  EXPECT_NE(boxText.find("(status 13):\n\n"), std::string::npos);
  // The hint about the folder belongs to files that cannot be written (status 11). Here the file
  // was written and only the controls were held back.
  EXPECT_EQ(boxText.find("Program Files"), std::string::npos);
}

TEST_F(ConfigFileTest, RefusedLoadKeepsTheSectionsItDidNotRead) {
  const std::string text =
      "config-version 170\r\n"
      "/* open block\r\n"
      "loadsub no\r\n"
      "*/ and more\r\n"
      "<KNControls>\r\n"
      "control type=book;views=;script=9;title=t;parms=\r\n"
      "</KNControls>\r\n";
  // Unlike an indented line, text after the closing mark refuses the load with 1. The sections
  // then are unread too, and a save must not replace them with empty ones.
  EXPECT_EQ(loadText(text), 1);
  EXPECT_TRUE(logged("[error] error: text not allowed after */ in config:"));
  std::string saved = saveText();
  EXPECT_EQ(section(saved, "<KNControls>", "</KNControls>"),
            "<KNControls>\r\ncontrol type=book;views=;script=9;title=t;parms=\r\n</KNControls>");
  // First and last match are the same place, so the section stands there once: copied from the
  // source and not generated again beside it.
  EXPECT_EQ(saved.find("<KNControls>"), saved.rfind("<KNControls>"));
  // The source has no scripts section, and the save still writes one.
  EXPECT_NE(saved.find("<KNScripts>"), std::string::npos);
}

TEST_F(ConfigFileTest, MissingFileChangesNothing) {
  ASSERT_EQ(loadText(std::string("config-version 170\r\n") + kSections), 0);
  config.setConfigPath(fixturePath("absent.txt").c_str());
  // With false a missing file is an error and the built-in text is not used in its place;
  // load(true) would use it.
  EXPECT_EQ(config.load(false), 1);
  EXPECT_TRUE(logged("no config file found under:"));
  // The type word is stored as its number: "hotkey" becomes "3".
  EXPECT_STREQ(config.getvar(1000), "3");
  // The file has 3 and 5 blanks before the two lines. The common 3 go and the second line keeps 2.
  // Of the two line ends after "second", one stays in the body.
  EXPECT_STREQ(config.getvar(1266), "first\r\n  second\r\n");
  // The lines kept from the last good load are still there, and they are what a save writes back.
  EXPECT_NE(config.untouchedText, nullptr);
}

TEST_F(ConfigFileTest, KeyLineErrors) {
  struct Case {
    const char* name;
    const char* line;
    const char* log;
  } cases[] = {
      {"unknown keyword", "foo bar", "[error] error: unknown config keyword: \"foo\""},
      {"option keywords keep their case", "Maxload 100", "[error] error: unknown config keyword: \"Maxload\""},
      {"equal sign", "tabsize =4", "[error] error: config file entry \"tabsize\" : do not use '=' to set a value."},
      {"font without comma", "mainfont Arial", "[error] error: wrong font syntax: mainfont Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // A bad key line costs only itself: the load still returns 0 and goes on with the next line.
    ASSERT_EQ(loadText(std::string("config-version 170\r\n\r\n") + c.line + "\r\nassist no\r\n"), 0);
    EXPECT_TRUE(logged(c.log)) << lastLog();
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));  // reading goes on
  }
  clearMessageLog();
  loadText("config-version 170\r\n\r\nfoo bar\r\n");
  EXPECT_TRUE(logged("[note] ... near config file line 3"));
}

TEST_F(ConfigFileTest, ValuesAndRemarks) {
  struct Case {
    const char* line;
    int id;
    const char* value;
  } cases[] = {
      {"webproxy http://host:81/ // the proxy", 314, "http://host:81/"},
      {"filemask .a // one // two", 146, ".a // one"},
      {"filemask https://x//y", 146, "https://x"},
      {"filemask .c\t\t// tabs before", 146, ".c"},
      {"filemask /", 146, "/"},
      {"dirmask \tlead", 149, "lead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(loadText(std::string("config-version 1\n") + c.line + "\n"), 0);
    EXPECT_STREQ(KNConfig::getString(c.id), c.value);
  }
  // This key does not go to the string settings but to the clipboard object, so it is checked
  // there.
  ASSERT_EQ(loadText("config-version 1\nseparatorline ======\n"), 0);
  EXPECT_STREQ(config.clip.separator, "======");
}

TEST_F(ConfigFileTest, NetTextPortOutsideItsRangeGetsTheDefault) {
  // 1 and 65535 are the ends of the range and 0 and 65536 the first values outside. "80x" shows
  // that the whole value must be a number; a leading one is not enough.
  struct Case {
    const char* value;
    const char* port;
    bool refused;
  } cases[] = {{"30000", "30000", false}, {"65535", "65535", false}, {"1", "1", false},
               {"99999999", "21323", true}, {"65536", "21323", true}, {"0", "21323", true},
               {"-5", "21323", true},       {"abc", "21323", true},   {"80x", "21323", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    clearMessageLog();
    ASSERT_EQ(loadText(std::string("config-version 1\nnetTextReceivePort ") + c.value + "\n"), 0);
    // The port is held as text, so the default put in for a refused value is compared as a string.
    EXPECT_STREQ(KNConfig::getString(ConfId::kNetTextReceivePort), c.port);
    EXPECT_EQ(logged("[error] error: invalid network text port, setting default"), c.refused);
  }
}

TEST_F(ConfigFileTest, ConfigVersionMustComeFirst) {
  // A remark may stand before config-version, a setting may not. The load ends at loadsub, so
  // "assist no" further down has no effect.
  EXPECT_EQ(loadText("// remark\nloadsub no\nconfig-version 170\nassist no\n"), 1);
  EXPECT_TRUE(logged("[error] error: config-version must be first entry."));
  EXPECT_TRUE(KNConfig::getBool(ConfId::kAssist));
  EXPECT_EQ(loadText("\n// remark\nconfig-version 170\n"), 0);
  EXPECT_EQ(config.configVersion, 170u);
}

TEST_F(ConfigFileTest, RemarkBlocks) {
  struct Case {
    const char* name;
    const char* text;
    int result;
    const char* log;
  } cases[] = {
      {"on one line", "/* one */\nassist no\n", 0, ""},
      {"text after the close on the line", "/* one */ x\nassist no\n", 1,
       "[error] error: text not allowed after */ within config line:"},
      {"over lines", "/* one\nassist yes\n*/  \nassist no\n", 0, ""},
      {"never closed", "/* one\nassist no\n", 1, "[error] ... need a line containing just */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    EXPECT_EQ(loadText(std::string("config-version 1\n") + c.text), c.result);
    if (c.log[0]) {
      EXPECT_TRUE(logged(c.log)) << lastLog();
    }
    // Only an accepted load gets as far as "assist no", so the value says nothing in the other
    // cases.
    if (c.result == 0) {
      EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
    }
  }
}

TEST_F(ConfigFileTest, ItemWithoutLineIsAppendedOncePerSave) {
  ASSERT_EQ(loadText("config-version 1\r\nloadsub no\r\n"), 0);
  config.clearTouched();
  config.applyOption("assist", "no");
  config.applyOption("area", "0:0:800:600");
  // Assist is set first and yet written second, so the order of appended items does not follow the
  // order of the changes. They come after the empty line and directly before the generated
  // sections.
  const char* expected = "config-version 1\r\nloadsub no\r\n\r\narea 0:0:800:600\r\nassist no\r\n<KNContext>";
  std::string first = saveText();
  EXPECT_EQ(first.substr(0, std::strlen(expected)), expected);
  // The first save must not add its appended lines to the kept source, or this one would write
  // area and assist twice.
  std::string second = saveText("second.txt");
  EXPECT_EQ(second, first);
}

TEST_F(ConfigFileTest, KeyOnTwoLinesIsRewrittenOnBoth) {
  ASSERT_EQ(loadText("config-version 1\nassist no\nassist yes\n"), 0);
  // The last line of a key wins on load. That is why a save has to rewrite both: with only the
  // first one changed, the next load would read "yes" again.
  EXPECT_TRUE(KNConfig::getBool(ConfId::kAssist));
  config.clearTouched();
  KNConfig::setInt(ConfId::kAssist, 0);
  EXPECT_EQ(beforeSections(saveText()), "config-version 1\r\nassist no\r\nassist no\r\n\r\n");
}

// A load touches every setting it applies, and a reload keeps them touched: a save then keeps
// the line of each setting that still holds the value its line gives, as the user wrote it, and
// rewrites only those that changed since.
TEST_F(ConfigFileTest, SaveKeepsTheLinesOfSettingsThatHoldTheirValue) {
  const std::string text =
      "config-version 1\r\nlinux default\r\nclipaddsep no\r\ndragspeed 100 // speed\r\n"
      "assist yes\r\nmainfont Arial,7,9,400,0\r\nseparatorline ----\r\n";
  // What counts is the value, not the touched flag. Dragspeed set to 150 and back to 100 matches
  // its line again, so the line keeps its remark; at 120 the line is written anew without it.
  // Likewise clipaddsep is given as "yes" but written as "on", the save's own word.
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string expected;
  } cases[] = {
      {"nothing changed", [] {}, text},
      {"changed and set back",
       [] {
         KNConfig::setInt(ConfId::kDragSpeed, 150);
         KNConfig::setInt(ConfId::kDragSpeed, 100);
       },
       text},
      {"a bool changed", [] { KNConfig::setInt(ConfId::kAssist, 0); },
       "config-version 1\r\nlinux default\r\nclipaddsep no\r\ndragspeed 100 // speed\r\n"
       "assist no\r\nmainfont Arial,7,9,400,0\r\nseparatorline ----\r\n"},
      {"linux mode switched on", [] { KNConfig::setInt(ConfId::kLinuxMode, 1); },
       "config-version 1\r\nlinux yes\r\nclipaddsep no\r\ndragspeed 100 // speed\r\n"
       "assist yes\r\nmainfont Arial,7,9,400,0\r\nseparatorline ----\r\n"},
      {"a special and a number changed",
       [] {
         config.applyOption("clipaddsep", "yes");
         KNConfig::setInt(ConfId::kDragSpeed, 120);
       },
       "config-version 1\r\nlinux default\r\nclipaddsep on\r\ndragspeed 120\r\n"
       "assist yes\r\nmainfont Arial,7,9,400,0\r\nseparatorline ----\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadText(text), 0);
    ASSERT_EQ(loadText(text), 0);  // a reload: the touched flags stay set
    c.change();
    // The added line end is the empty line the save puts before the sections.
    EXPECT_EQ(beforeSections(saveText()), c.expected + "\r\n");
  }
}

TEST_F(ConfigFileTest, ReloadResetsBoolsAndFontsButKeepsStrings) {
  ASSERT_EQ(loadText("config-version 1\nassist no\nfilemask .x\nmainfont Arial,7,9,400,0\n"), 0);
  ASSERT_STREQ(KNConfig::fontName(0), "Arial");
  // None of the three keys is in this text. A filemask line deleted from the file thus stays in
  // force after a reload, while assist and the font go back to their defaults.
  ASSERT_EQ(loadText("config-version 1\n"), 0);
  EXPECT_TRUE(KNConfig::getBool(ConfId::kAssist));
  EXPECT_STREQ(KNConfig::getString(ConfId::kFileMask), ".x");
  EXPECT_STREQ(KNConfig::fontName(0), "Fixedsys");
}

TEST_F(ConfigFileTest, LanguageBlockResumesAtTheNextLine) {
  // After the closing tag the reader has to step over one or two characters. A wrong step would
  // spoil "loadsub no", the first line behind the block, so both line ends are tried.
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR LF");
    std::string e = end;
    ASSERT_EQ(loadText("config-version 1" + e + "<Language name=\"x\" ext=\"xx\">" + e +
                       "<Keywords name=\"keys1\">a b</Keywords>" + e + "</Language>" + e +
                       "loadsub no" + e + "assist no" + e),
              0);
    EXPECT_FALSE(KNConfig::getBool(ConfId::kLoadSub));
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
    // Without this check a null pointer would be used in the next line and end the whole test
    // program.
    ASSERT_NE(config.languages, nullptr);
    EXPECT_EQ(config.languages->count(), 1);
    EXPECT_TRUE(logged("1 languages loaded."));
  }
  // A block without ext= is skipped with its body, and one with a syntax error, as below, is only
  // logged; in both cases the load goes on behind it. A block still open at the end of the text
  // refuses the load with 1.
  ASSERT_EQ(loadText("config-version 1\n<Language name=\"x\">\n</Language>\nassist no\n"), 0);
  EXPECT_TRUE(logged("[note] missing ext= parameter, skipping language \"x\"."));
  EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
  EXPECT_EQ(loadText("config-version 1\n<Language name=\"x\" ext=\"x\">\n"), 1);
  EXPECT_TRUE(logged("[error] error: missing </Language> in config after:"));
  ASSERT_EQ(loadText("config-version 1\n<Language name=\"x\" ext=\"x\" bad>\n</Language>\nassist no\n"), 0);
  EXPECT_TRUE(logged("[error] syntax error 30 near \"bad> </Language>\""));
  EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
}

TEST_F(ConfigFileTest, UnclosedLanguageBlockEndsAtTheNextBlockOrSection) {
  struct Case {
    const char* name;
    const char* next;  // the line after the open block's body
  } cases[] = {{"language", "<Language name=\"y\" ext=\"yy\">\n</Language>\n"},
               {"indented language", "  <Language name=\"y\" ext=\"yy\">\n</Language>\n"},
               {"section", "<KNControls>\ncontrol type=action;views=;script=;title=t;parms=\n</KNControls>\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // The open block is reported but the load returns 0, because another block or section follows
    // from which reading can go on.
    ASSERT_EQ(loadText(std::string("config-version 1\n<Language name=\"x\" ext=\"xx\">\n"
                                   "<Keywords name=\"keys1\">a b</Keywords>\n") +
                       c.next + "loadsub no\n<Language name=\"z\" ext=\"zz\">\n</Language>\nassist no\n"),
              0);
    EXPECT_TRUE(logged("[error] error: missing </Language> in config after:"));
    EXPECT_FALSE(KNConfig::getBool(ConfId::kLoadSub));
    EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
    ASSERT_NE(config.languages, nullptr);
    bool language = std::strcmp(c.name, "section") != 0;
    // Language x is dropped as it was never closed. With a language next, y and z are left and
    // make 2; with a section next, only z is left.
    EXPECT_EQ(config.languages->count(), language ? 2 : 1);
    if (!language) {
      // Variable 1004 is the title of the first control: the section that ended the open block was
      // itself read.
      EXPECT_STREQ(config.getvar(1004), "t");
    }
  }
}

TEST_F(ConfigFileTest, ContextSection) {
  ASSERT_EQ(loadText("config-version 1\n<KNContext>\nknctxpath .a\nknctxfind /a/\nknctxpath\nknctxfind "
                     "\nwhat\nknctxpath .c\n</KNContext>\n"),
            0);
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath1), ".a");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextMatch1), "/a/");
  // A knctxpath without a value still takes a slot. Its pattern line is there but empty, so the
  // pattern is empty too. The third entry has no pattern line at all and gets the built-in
  // pattern.
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath2), "");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextMatch2), "");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath3), ".c");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextMatch3), "/struct [1.30 chars of a-z]**{/");
  EXPECT_TRUE(logged("[error] invalid line within <KNContext>:"));
  // slot 9 is followed by slot 14 (id 358)
  std::string many = "config-version 1\n<KNContext>\n";
  // Entries p0 to p30 are 31 for 30 slots: p29 goes to the last one and p30 is dropped with a
  // message, while the load still returns 0.
  for (int i = 0; i < 31; ++i) many += "knctxpath p" + std::to_string(i) + "\nknctxfind f\n";
  ASSERT_EQ(loadText(many + "</KNContext>\n"), 0);
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath10), "p9");
  // The two neighbours p9 and p10 show that the slots are found through their own ids and not by
  // counting on from the first.
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath11), "p10");
  EXPECT_STREQ(KNConfig::getString(ConfId::kContextPath30), "p29");
  EXPECT_TRUE(logged("[error] too many <KNContext> entries"));
  std::string saved = saveText();
  EXPECT_NE(saved.find("knctxpath p9\r\nknctxfind f\r\nknctxpath p10\r\n"), std::string::npos);
  // The surplus entry is not kept for the save, unlike the lines of the controls section that the
  // reader cannot take.
  EXPECT_EQ(saved.find("p30"), std::string::npos);
}

TEST_F(ConfigFileTest, ControlsSection) {
  const std::string longTitle(120, 't');
  // The first control has no parms field and is refused. The second has its fields in another
  // order, and that is accepted. In its parms the escaped \x3B is part of the value, but the plain
  // semicolon ends it, so the value is "p;" and "q" is left over.
  ASSERT_EQ(loadText("config-version 1\n<KNControls>\ncontrol type=hotkey;views=;script=;title=x\n"
                     "control title=" + longTitle + ";type=4;views=1;script=s;parms=p\\x3B;q\n"
                     "bad line\n</KNControls>\n"),
            0);
  EXPECT_TRUE(logged("[error] wrong format 4 after control:"));
  EXPECT_TRUE(logged("[error] invalid line within <KNControls>:"));
  // The refused line takes no slot, so the second control line fills variables 1000 to 1004, and
  // 1005 stays empty.
  EXPECT_STREQ(config.getvar(1000), "4");
  EXPECT_STREQ(config.getvar(1001), "p;");
  EXPECT_STREQ(config.getvar(1002), "1");
  EXPECT_STREQ(config.getvar(1004), longTitle.c_str());  // not cut at 89 characters
  EXPECT_STREQ(config.getvar(1005), "");
  // the lines and fields the reader did not take are written back where they stood, also
  // after a change
  EXPECT_EQ(section(saveText(), "<KNControls>", "</KNControls>"),
            "<KNControls>\r\ncontrol type=hotkey;views=;script=;title=x\r\ncontrol type=book;views=1;script=s;title=" +
                longTitle + ";parms=p\\x3b;q\r\nbad line\r\n</KNControls>");
  // Changing views makes the save build the line from the variables, yet the leftover "q" and the
  // two bad lines must stay in their places.
  config.setvar(1002, "2");
  EXPECT_EQ(section(saveText(), "<KNControls>", "</KNControls>"),
            "<KNControls>\r\ncontrol type=hotkey;views=;script=;title=x\r\ncontrol type=book;views=2;script=s;title=" +
                longTitle + ";parms=p\\x3b;q\r\nbad line\r\n</KNControls>");
}

TEST_F(ConfigFileTest, ScriptsSection) {
  // The second script has neither a count nor a body. Its count is read as 0, and the save writes
  // it out as cnt=0 followed by the empty line that ends a body.
  ASSERT_EQ(loadText("config-version 1\n<KNScripts>\nscript id=a;cnt=12\n  one\n    two\nscript id=b\n"
                     "</KNScripts>\n"),
            0);
  EXPECT_STREQ(config.getvar(1265), "a");
  // The common indent of 2 is taken off, so "two" keeps 2 of its 4 blanks. The save puts 3 before
  // each line, which gives 3 and 5.
  EXPECT_STREQ(config.getvar(1266), "one\n  two");
  EXPECT_STREQ(config.getvar(1267), "12");
  EXPECT_STREQ(config.getvar(1268), "b");
  EXPECT_STREQ(config.getvar(1270), "0");
  EXPECT_EQ(config.largestScriptCount, 12);
  EXPECT_EQ(section(saveText(), "<KNScripts>", "</KNScripts>"),
            "<KNScripts>\r\nscript id=a;cnt=12\r\n   one\r\n     two\r\n\r\nscript id=b;cnt=0\r\n\r\n</KNScripts>");
  // The line begins with "script" but is no script line. Here that refuses the load, whereas a bad
  // line among controls or contexts is only logged.
  EXPECT_EQ(loadText("config-version 1\n<KNScripts>\nscripted\n</KNScripts>\n"), 1);
  EXPECT_TRUE(logged("[error] error: wrong syntax in <KNScripts> in config:"));
  std::string many = "config-version 1\n<KNScripts>\n";
  // With 51 scripts the load is refused with 1 and does not just leave out the last.
  for (int i = 0; i < 51; ++i) many += "script id=" + std::to_string(i) + "\n   x\n";
  EXPECT_EQ(loadText(many + "</KNScripts>\n"), 1);
  EXPECT_TRUE(logged("[error] error: too many scripts in <KNScripts> of config"));
}

TEST_F(ConfigFileTest, SaveFailuresKeepTheOldFile) {
  // A Config that never loaded has no source lines. The save returns 9 instead of writing a file
  // from nothing.
  Config unloaded;
  EXPECT_EQ(unloaded.save(), 9);
  EXPECT_STREQ(unloaded.statusText, "cannot save config, missing data");

  ASSERT_EQ(loadText("config-version 1\nassist no\n"), 0);
  config.setConfigPath(fixturePath("no-such-folder\\config.txt").c_str());
  EXPECT_EQ(config.save(), 11);
  EXPECT_TRUE(strBegins(config.statusText, "cannot write config file"));

  // a folder stands where the file would go: the new file cannot replace it
  std::string folder = fixturePath("a-folder");
  CreateDirectoryA(folder.c_str(), nullptr);
  config.setConfigPath(folder.c_str());
  EXPECT_EQ(config.save(), 11);
  EXPECT_TRUE(isDir(folder.c_str()));
  // The save writes to a ".new" file beside the target first and then puts it in place. When that
  // fails, the new file must be removed again.
  EXPECT_EQ(readFile(folder + ".new"), "[missing]");

  // a write-protected file stays as it was
  std::string locked = fixturePath("locked.txt");
  writeFile(locked, "old text\r\n");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  config.setConfigPath(locked.c_str());
  EXPECT_EQ(config.save(), 11);
  EXPECT_EQ(readFile(locked), "old text\r\n");
  // Windows does not delete a read-only file, so the attribute is taken off before the test ends.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ConfigFileTest, SaveIfTouched) {
  ASSERT_EQ(loadText("config-version 1\n"), 0);
  config.clearTouched();
  config.variablesChanged = 0;
  config.setConfigPath(fixturePath("if-touched.txt").c_str());
  // 1 means that nothing was touched and no save was tried. It is not a failure.
  EXPECT_EQ(config.saveIfTouched(), 1);
  config.setvar(1000, "1");
  config.setConfigPath(fixturePath("no-such-folder\\x.txt").c_str());
  EXPECT_EQ(config.saveIfTouched(), 11);
  // If the failed save cleared the count, the next saveIfTouched would return 1 and the change
  // would be lost.
  EXPECT_EQ(config.variablesChanged, 1);  // a failed save keeps the change pending
  config.setConfigPath(fixturePath("if-touched.txt").c_str());
  EXPECT_EQ(config.saveIfTouched(), 0);
  EXPECT_EQ(config.variablesChanged, 0);
}

TEST_F(ConfigFileTest, SaveOrReportShowsTheBox) {
  static std::string boxText, boxCaption;
  engineNotifications.messageBox = [](const char* text, const char* caption, unsigned) {
    boxText = text;
    boxCaption = caption;
    return 1;
  };
  ASSERT_EQ(loadText("config-version 1\n"), 0);
  config.setConfigPath(fixturePath("no-such-folder\\y.txt").c_str());
  EXPECT_EQ(config.saveOrReport(), 0);
  EXPECT_EQ(boxCaption, "Cannot write configuration file");
  EXPECT_TRUE(strBegins(boxText.c_str(), "cannot write config file ("));
  EXPECT_NE(boxText.find("(status 11):\n\n"), std::string::npos);
  // Status 11 gets the hint about the folder, which the box for status 13 leaves out.
  EXPECT_NE(boxText.find("- do not use the Program Files folder.\n"), std::string::npos);
}

TEST_F(ConfigFileTest, BuiltInDefaultText) {
  const std::string text = defaultConfigText();
  EXPECT_TRUE(strBegins(text.c_str(), "\n//"));
  EXPECT_NE(text.find("\nconfig-version 170\n"), std::string::npos);
  EXPECT_NE(text.find("\nlinux default\n"), std::string::npos);
  config.setConfigPath(fixturePath("never-written.txt").c_str());
  // No file exists under this path, so true makes the load take the built-in text.
  ASSERT_EQ(config.load(true), 0);
  for (const std::string& line : logLines()) EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
  // every table item keeps its default
  for (int id = 101; id <= 407; ++id) {
    const ConfItem* row = KNConfig::item(id);
    if (row->type == ConfItemType::Bool || row->type == ConfItemType::Int) {
      EXPECT_EQ(row->intValue, row->intDefault) << row->key;
    }
    if (row->type == ConfItemType::String && row->key[0] && row->text) {
      EXPECT_STREQ(KNConfig::getString(id), row->text) << row->key;
    }
  }
  EXPECT_EQ(config.configVersion, 170u);
}

TEST_F(ConfigFileTest, LinuxDefault) {
  std::string text = defaultConfigText();
  // With linuxMode off the text is left as it is, which still counts as success.
  EXPECT_EQ(config.applyLinuxDefault(text.data()), 0);
  EXPECT_EQ(text, defaultConfigText());
  config.linuxMode = 1;
  EXPECT_EQ(config.applyLinuxDefault(text.data()), 0);
  // The text is changed inside the caller's buffer, so its length must stay the same: "default"
  // has 7 characters, and "on" is filled up with 5 blanks.
  EXPECT_NE(text.find("\nlinux on     \n"), std::string::npos);
  std::string other = "config-version 1\n";
  // A text without the "linux default" line has no place for the word and gives 9.
  EXPECT_EQ(config.applyLinuxDefault(other.data()), 9);
  EXPECT_EQ(lastLog(), "[error] error: missing field in default config ");
  config.setConfigPath(fixturePath("never-written.txt").c_str());
  ASSERT_EQ(config.load(true), 0);
  EXPECT_TRUE(KNConfig::getBool(ConfId::kLinuxMode));
  // Linux mode also changes the default font; without it, font 0 is "Fixedsys".
  EXPECT_STREQ(KNConfig::fontName(0), "Courier New");
}

TEST_F(ConfigFileTest, OnStatementsAreCollected) {
  // After an "on" line an indented line does not stop the reader but continues the statement. A
  // remark line is taken in as well, and the statement ends at the next plain key line, here
  // "assist no".
  ASSERT_EQ(loadText("config-version 1\non key ctrl+q run x\n  and y\n// remark\nassist no\n"
                     "on key home x\non key num5down z\non key num1down z\n"
                     "on time 00:00 background first\n"),
            0);
  ASSERT_EQ(config.onStatements->numberOfEntries(), 4);
  // The entries keep the order of the file, so the statement on time, the last one, has the
  // highest index.
  EXPECT_STREQ(config.onStatements->getEntry(3, 0), "time 00:00 background first");
  EXPECT_STREQ(config.onStatements->getEntry(0, 0), "key ctrl+q run x\n  and y\n// remark");
  EXPECT_FALSE(KNConfig::getBool(ConfId::kAssist));
  EXPECT_EQ(config.keypadInUse, 1);
  EXPECT_TRUE(logged("[note] ... due to command \"key num5down z\""));
  EXPECT_FALSE(logged("[note] ... due to command \"key num1down z\""));
  EXPECT_TRUE(config.findOnKey("key ctrl+q"));
  // The name of the key must match as a whole; the beginning "key ctrl" does not find "key
  // ctrl+q".
  EXPECT_FALSE(config.findOnKey("key ctrl"));
}

TEST_F(ConfigFileTest, FormatHelpers) {
  char buffer[100];
  // The semicolon separates fields and the backslash starts an escape, so both are replaced.
  // Reading back takes the hex digit in either case.
  EXPECT_STREQ(escapeConfigValue("a;b\\c", buffer, sizeof buffer), "a\\x3bb\\\\c");
  EXPECT_STREQ(unescapeConfigValue("a\\x3Bb\\\\c\\x3b", buffer, sizeof buffer), "a;b\\c;");
  // Of 15 plain digits only 10 get into a buffer of 30, although all would fit. A caller needs a
  // buffer much larger than the value, or its end is cut off.
  EXPECT_STREQ(escapeConfigValue("123456789012345", buffer, 30), "1234567890");
  // The first line sets the indent of 2. The second line has 3 and keeps 1; the third has only 1
  // and loses just that, no text.
  char indented[] = "  a\n   b\n c\n";
  stripCommonIndent(indented);
  EXPECT_STREQ(indented, "a\n b\nc\n");
  // CR LF, single CR and single LF each come out as CR LF, and an empty line closes the body. An
  // empty body gives just that line. A last line holding one blank is written with the indent, and
  // no empty line follows it.
  EXPECT_EQ(written([](FILE* f) { writeScriptBody("a\r\nb\rc\n", f); }), "   a\r\n   b\r\n   c\r\n\r\n");
  EXPECT_EQ(written([](FILE* f) { writeScriptBody("a\n ", f); }), "   a\r\n    \r\n");
  EXPECT_EQ(written([](FILE* f) { writeScriptBody("", f); }), "\r\n");
  // The length of 8 includes the three end characters. All of them are dropped and one CR LF is
  // written, so odd line ends do not pile up.
  EXPECT_EQ(written([](FILE* f) { writeConfigLine("key v\r\r\n", 8, f); }), "key v\r\n");
  // The negative length has to be refused before the file is used, since the file is null here.
  EXPECT_EQ(writeConfigLine("x", -1, nullptr), 9);
  struct Type {
    const char* word;
    const char* number;
    const char* keyword;
    const char* title;
  } types[] = {{"action", "1", "action", "action button"}, {"book", "4", "book", "bookmark script"},
               {"3", "3", "hotkey", "hotkey"},            {"other", "", "", "control"}};
  // The number from the first call goes into the other two. A digit is accepted as a word and
  // stays as it is. An unknown word gives an empty number, which has no keyword and only the
  // general title.
  for (const Type& t : types) {
    SCOPED_TRACE(t.word);
    EXPECT_STREQ(controlTypeNumber(t.word), t.number);
    EXPECT_STREQ(controlTypeKeyword(t.number), t.keyword);
    EXPECT_STREQ(controlTypeTitle(t.number), t.title);
  }
  // Only blanks and tabs may stand between the two breaks; any text between them, like the x,
  // makes the answer false.
  EXPECT_TRUE(hasTwoLineBreaks(" \n\t\r\n"));
  EXPECT_FALSE(hasTwoLineBreaks("\nx\n"));
  EXPECT_EQ(config.fixedZero(), 0);
  config.splitControlFields("1;a;b");
  EXPECT_EQ(config.fixedZero(), 0) << "no setting moves it";
  // The field of 100 characters is cut to 89, and the split still goes on behind its semicolon, so
  // all 3 fields are found. Titles read from the controls section do not have this limit.
  EXPECT_EQ(config.splitControlFields((std::string(100, 'a') + ";b;c").c_str()), 3);
  EXPECT_EQ(std::strlen(config.controlFields[0]), 89u);
  EXPECT_STREQ(config.controlFields[2], "c");
}

}  // namespace
