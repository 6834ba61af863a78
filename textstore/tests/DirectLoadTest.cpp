// textstore/tests/DirectLoadTest.cpp - plain text files read straight into the store give the
// store the snap stream gives: the same bytes, lines, attribute words and encoding findings,
// for a folder load and for the load of one file, with and without UTF-8 decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "textstore/TextStore.h"

namespace {

constexpr int kItemUtf8Decode = 156;

struct Fixture {
  const char* name;
  std::string bytes;
};

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<Fixture> fixtures() {
  const std::string nul("with a \0 byte\nand \x1a too\n", 25);
  std::string binary(3000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  // Lines around the stream's line room (4,086 bytes with the LF), and a text larger than one
  // read, so that lines straddle the reads.
  std::string room = std::string(4085, 'a') + "\n" + std::string(4086, 'b') + "\n" +
                     std::string(4087, 'c') + "\nend\n";
  std::string big = repeated("int main(void) { return 0; }   \n\tstatic int x;\r\n\n", 40000) + "last";
  return {
      {"lf.txt", "alpha\nbeta\ngamma\n"},
      {"crlf.txt", "alpha\r\nbeta\r\n\r\ngamma\r\n"},
      {"lone-cr.txt", "one\rtwo\r\r\nthree\r"},
      {"no-final-lf.txt", "alpha\nbeta"},
      {"final-blank.txt", "trailing blank \nx  \n   \n \t\n  "},
      {"empty.txt", ""},
      {"only-lf.txt", "\n"},
      {"only-cr.txt", "\r\r"},
      {"utf8-bom.txt", "\xEF\xBB\xBFk\xC3\xA4se\n\xE2\x82\xAC 5\n"},
      {"utf8.txt", "plain\nk\xC3\xA4se\nmore \xE2\x82\xAC\n"},
      {"utf8-bad.txt", "k\xC3\xA4se\nbad \xC3\x28 here\n\xFF\xFE\n"},
      {"codepage.txt", "M\xFCller\n\xE9t\xE9\n"},
      {"nul.txt", nul},
      {"binary.bin", binary},
      {"headers.txt", ":file: not a record\n:snapfile zmt,1.0 neither\n:other\n"
                      "<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nred\nrrr\n"},
      {"room.txt", room},
      {"long.txt", std::string(10000, 'x') + "\n" + std::string(9000, 'y')},
      {"big.txt", big},
  };
}

class DirectLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    folder_ = std::filesystem::current_path() / "direct-load-test";
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
    for (const Fixture& f : fixtures()) {
      FILE* file = std::fopen((folder_ / f.name).string().c_str(), "wb");
      ASSERT_TRUE(file);
      std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
      std::fclose(file);
    }
  }
  void TearDown() override {
    setDirectTextLoad(false);
    KNConfig::setInt(kItemUtf8Decode, 1);
    stopRequest.store(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Every text of a load of the path (the folder, or one file in it) as the loader worker runs
  // it: name, bytes, and per line its offset and attribute word, with the encoding findings.
  std::string load(bool direct, const std::string& inside = "") {
    setDirectTextLoad(direct);
    resetWalkInput();
    TextStore store;
    StoreLoad run;
    beginStoreLoad(&run, &store, true, false);
    installLoadHooks(&run, &store, false);
    std::string path = (inside.empty() ? folder_ : folder_ / inside).string();
    currentToolOptions.snapLines = 0;
    int rc = runFileLoaderThreaded(LoadViewSink{}, path.c_str(), nullptr, false);
    rc = endStoreLoad(&run, &store, rc, false);
    std::string out = "rc=" + std::to_string(rc) + " lines=" + std::to_string(currentToolOptions.snapLines) +
                      " total=" + std::to_string(store.lineCount()) + "\n";
    for (int b = 0; b < store.blockCount(); ++b) {
      TextBlock* block = store.blockAt(b);
      out += "== " + std::string(block->name ? block->name : "-") + " used=" + std::to_string(block->used) +
             " enc=" + std::to_string(block->encodingFlags) + " utf8line=" + std::to_string(block->firstUtf8Line) +
             " badline=" + std::to_string(block->firstBadLine) + " size=" + std::to_string(block->size) + "\n";
      out.append(block->data ? block->data : "", block->data ? static_cast<size_t>(block->used) : 0);
      out += "\n";
      for (uint32_t n = 0; n < block->lineCount; ++n) {
        const char* text = block->line(static_cast<int32_t>(n));
        out += std::to_string(text - block->data) + ":" + std::to_string(block->lineAttr(static_cast<int32_t>(n))) + " ";
      }
      out += "\n";
    }
    return out;
  }
  std::filesystem::path folder_;
};

TEST_F(DirectLoadTest, FolderLoadGivesTheStoreOfTheStream) {
  for (int decode : {1, 0}) {
    KNConfig::setInt(kItemUtf8Decode, decode);
    std::string stream = load(false);
    std::string direct = load(true);
    ASSERT_NE(stream.find("== " + (folder_ / "big.txt").string()), std::string::npos) << "decode=" << decode;
    EXPECT_TRUE(stream == direct) << "decode=" << decode << " stream and direct stores differ";
  }
}

TEST_F(DirectLoadTest, SingleFileLoadGivesTheStoreOfTheStream) {
  for (const Fixture& f : fixtures()) {
    std::string stream = load(false, f.name);
    std::string direct = load(true, f.name);
    EXPECT_NE(stream.find(f.name), std::string::npos) << f.name;
    EXPECT_TRUE(stream == direct) << f.name << " differs";
  }
}

}  // namespace
