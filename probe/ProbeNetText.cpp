// probe/ProbeNetText.cpp - kvprobe udpsend and netlog: the network-text protocol's sending half
// against the program's own receiver, and the receiver for a while with what it stored.
#include <winsock2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProbeCommand.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "search/QueryPreparation.h"
#include "search/SearchPass.h"
#include "search/SearchQuery.h"
#include "textstore/FoldTable.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/TCPCore.h"
#include "vfs/UdpCore.h"

namespace {

constexpr char kColourMark[] = "{COL}";

// Replaces each "{COL}" by the colour code byte; true when there was one.
bool takeColourMarks(std::string* text) {
  bool found = false;
  size_t at = 0;
  while ((at = text->find(kColourMark, at)) != std::string::npos) {
    text->replace(at, sizeof kColourMark - 1, 1, '\x1f');
    ++at;
    found = true;
  }
  return found;
}

int runUdpSend(int argc, char** argv) {
  int port = NetTextReceiver::kDefaultPort;
  const char* from = nullptr;
  int waitMs = 0;
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
      from = argv[++i];
    } else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
      waitMs = std::atoi(argv[++i]);
    } else {
      texts.push_back(decodeProbeEscapes(argv[i]));
    }
  }
  if (texts.empty() || port <= 0 || port > 65535) {
    std::fprintf(stderr, "usage: kvprobe udpsend [--port N] [--from NAME] [--wait MS] TEXT...\n");
    return 5;
  }
  static UDPCore sender;
  if (from) {
    sockaddr_in address = {};
    // --from names the local address the records are sent from.
    if (initSockets() != 0 || resolveHost(&address, from, 0) != 0) {
      std::fprintf(stderr, "udpsend: cannot resolve the sending address %s\n", from);
      return 9;
    }
    char dotted[40];
    if (sender.setBindAddress(ipToText(&address, dotted, sizeof dotted, 0)) != 0) {
      std::fprintf(stderr, "udpsend: cannot send from %s\n", from);
      return 5;
    }
  }
  bool colours = false;
  for (std::string& text : texts)
    if (text != ":clear" && takeColourMarks(&text)) colours = true;
  int rc = sender.init("udpsend", 0, port, "127.0.0.1", 0);
  if (rc != 0) return rc;
  sender.duplex = true;  // each record waits for its reply and is sent again without one
  if (waitMs > 0) sender.replyWaitMs = waitMs;
  sender.colourText = colours;
  for (const std::string& text : texts) {
    if (text == ":clear") {
      // The command rides in the next header: what came before goes out first.
      if (sender.hasPending()) rc = sender.sendRecord(false);
      if (rc == 0) rc = sender.addCommand("clear");
      if (rc == 0 && sender.recordLength > 0 && !sender.hasPending()) {
        // a header built ahead without text is built again, with the command in it
        sender.recordLength = sender.headerLength = 0;
        --sender.nextRequest;
      }
    } else {
      std::string line = text;
      if (line.empty() || (line.back() != '\n' && line.back() != '\r')) line += '\n';
      rc = sender.sendText(line.data(), static_cast<int>(line.size()), false);
    }
    if (rc != 0) break;
  }
  if (rc == 0 && (sender.hasPending() || sender.commandCount > 0)) {
    if (sender.recordLength == 0) (void)sender.buildHeader();
    rc = sender.sendRecord(false);
  }
  std::printf("sent %d\n", sender.nextRequest - 1);
  (void)sender.close();
  return rc;
}

struct SentReplies {
  std::mutex lock;
  std::vector<std::string> addresses, texts;
};

void keepReply(const char* reply, const UdpAddress& to, void* context) {
  SentReplies* replies = static_cast<SentReplies*>(context);
  char address[40];
  ipToText(reinterpret_cast<const sockaddr_in*>(to.raw), address, sizeof address, 1);
  std::lock_guard<std::mutex> hold(replies->lock);
  replies->addresses.push_back(address);
  replies->texts.push_back(reply);
}

// A line as the stress senders write it: "N FILLER N", FILLER N % 37 + 1 letters x, after the
// sender prefix. A line cut or mixed while it was read fails this.
bool isWholeStressLine(const char* text) {
  const char* body = std::strstr(text, "> ");
  if (!body) return false;
  body += 2;
  char* end = nullptr;
  long first = std::strtol(body, &end, 10);
  if (end == body || *end != ' ') return false;
  const char* filler = end + 1;
  size_t n = std::strspn(filler, "x");
  if (n != static_cast<size_t>(first % 37 + 1) || filler[n] != ' ') return false;
  char* last = nullptr;
  long second = std::strtol(filler + n + 1, &last, 10);
  return second == first && *last == 0;
}

struct StressCount {
  uint32_t hits = 0;
  uint32_t broken = 0;
  char example[200] = {};
};

void onStressHit(void* context, int64_t line, uint32_t) {
  StressCount* count = static_cast<StressCount*>(context);
  TextBlock* ring = netTextReceiver.block();
  char text[1100];
  (void)netTextReceiver.copyRingLine(static_cast<int32_t>(line - ring->firstLine), text, sizeof text);
  ++count->hits;
  // Header lines and a slot emptied by a clear are not stress lines; all others must be whole.
  // The pass hands on line numbers: the last line of the test, sent after the stress, may have
  // taken the slot of a hit since it was matched.
  if (line - ring->firstLine < 2 || !text[0]) return;
  const char* body = std::strstr(text, "> ");
  if (body && std::strcmp(body + 2, "stress end") == 0) return;
  if (!isWholeStressLine(text)) {
    if (!count->broken) copyString(count->example, text, sizeof count->example);
    ++count->broken;
  }
}

int runNetlog(int argc, char** argv) {
  int port = NetTextReceiver::kDefaultPort;
  int forMs = 1000;
  const char* allow = "";
  const char* until = nullptr;
  const char* searchMask = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--for") == 0 && i + 1 < argc) {
      forMs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--allow") == 0 && i + 1 < argc) {
      allow = argv[++i];
    } else if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
      until = argv[++i];
    } else if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) {
      searchMask = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kvprobe netlog [--port N] [--for MS] [--allow ADDR,...] [--until FILE] [--search MASK]\n");
      return 5;
    }
  }
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) {
    std::fprintf(stderr, "KNConfig init failed\n");
    return 9;
  }
  resetServiceSettings();
  (void)KNConfig::setInt(ConfId::kNetTextReceive, 1);
  (void)KNConfig::setNumberString(ConfId::kNetTextReceivePort, port);
  applyProbeConfig();
  copyString(serviceSettings.netTextSettings.allowList, allow,
             sizeof serviceSettings.netTextSettings.allowList);
  // Lines carry the last address part, as with "-net:sip", so that the senders can be told apart.
  netTextReceiver.prefixMode = 2;
  static SentReplies replies;
  netTextReceiver.udp.setReplySink(keepReply, &replies);
  if (initSockets() != 0) return 9;
  int rc = netTextReceiver.start();
  if (rc != 0 || !netTextReceiver.isReady()) {
    std::fprintf(stderr, "error: %s\n", netTextReceiver.getErrorText());
    for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot)
      if (messageLogLine(slot)[0]) std::fprintf(stderr, "log %s\n", messageLogLine(slot));
    return rc != 0 ? rc : 9;
  }
  std::printf("port\t%d\n", netTextReceiver.port());
  std::fflush(stdout);
  // With a file to wait for, the receiver runs until the file is there (MS is then the limit):
  // a sender on a busy machine is not cut short by a guessed time.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(forMs > 0 ? forMs : 0);
  TextBlock* ring = netTextReceiver.block();
  TextStore* store = &textStore;
  // With a mask the network text is in the store while it arrives, and the search pass runs
  // over it again and again, as a view's search does; every line it hits is read back.
  static SearchQuery query, pathQuery;
  static FoldTable folds[2];
  static char work[kParseBufferChars + 1];
  StressCount stress;
  uint32_t passes = 0;
  if (searchMask) {
    if (store->addBlock(ring) != ring) return 9;
    store->rebuildIndex();
    copyString(query.maskText, searchMask, sizeof query.maskText);
    prepareSearchQueries(SearchSwitches{}, query.maskText, &query, "", &pathQuery, &folds[0], &folds[1], work,
                         nullptr, nullptr);
  }
  auto waiting = [&] {
    if (!until) return std::chrono::steady_clock::now() < end;
    return std::chrono::steady_clock::now() < end && GetFileAttributesA(until) == INVALID_FILE_ATTRIBUTES;
  };
  while (waiting()) {
    if (!searchMask) {
      std::this_thread::sleep_for(std::chrono::milliseconds(until ? 20 : 5));
      continue;
    }
    SearchPassSink sink;
    sink.hit = onStressHit;
    sink.context = &stress;
    MatchContext match;
    // The scan behind a view's pass, over the ring's lines (a pass leaves out text 0).
    ScanRange range;
    range.block = ring;
    range.endLine = ring->lineCount;
    (void)scanLineRanges(&range, 1, query, folds[0], match, sink);
    ++passes;
  }
  if (!netTextReceiver.stopThread()) return 9;
  if (!searchMask) {
    if (store->addBlock(ring) != ring) return 9;
    store->rebuildIndex();
  }
  int32_t last = ring->firstLine + 1 + ring->ringFill;
  for (int32_t line = ring->firstLine; line <= last; ++line) {
    const char* text = store->lineText(line);
    printProbeEscaped(text, std::strlen(text));
    const char* codes = ring->colorsAt(text);
    if (codes && line > ring->firstLine + 1) {
      size_t n = std::strlen(text);
      bool any = false;
      for (size_t i = 0; i < n; ++i)
        if (codes[i] != ' ' && codes[i] != 0) any = true;
      if (any) {
        std::printf("\tcolours ");
        for (size_t i = 0; i < n; ++i) std::putchar(codes[i] ? codes[i] : ' ');
      }
    }
    std::printf("\n");
  }
  {
    std::lock_guard<std::mutex> hold(replies.lock);
    for (size_t i = 0; i < replies.texts.size(); ++i) {
      std::printf("reply\t%s\t", replies.addresses[i].c_str());
      printProbeEscaped(replies.texts[i].data(), replies.texts[i].size());
      std::printf("\n");
    }
  }
  if (searchMask) {
    std::printf("search\tpasses %u\thits %u\tbroken %u\t", passes, stress.hits, stress.broken);
    printProbeEscaped(stress.example, std::strlen(stress.example));
    std::printf("\n");
  }
  store->clear();
  (void)netTextReceiver.shutdown();
  return 0;
}

const ProbeRegistrar udpSendCommand({"udpsend",
                               "[--port N] [--from NAME] [--wait MS] TEXT...: sends each TEXT as a line "
                               "(\":clear\" as the clear command, {COL}x as colour x) to "
                               "127.0.0.1 (from the local address NAME), waiting for each reply (MS, else 1000 ms, before a "
                               "resend); prints sent N, the number of records (texts sent together share one)",
                               runUdpSend});
const ProbeRegistrar netlogCommand({"netlog",
                              "[--port N] [--for MS] [--allow ADDR,...] [--until FILE] [--search MASK]: runs the "
                              "receiver for MS ms (until FILE exists, at most MS ms; with MASK the search pass runs over "
                              "the arriving text meanwhile and its hit lines are checked whole: search<TAB>passes N<TAB>hits "
                              "N<TAB>broken N<TAB>first broken line), then prints port, the network text lines (prefixed by the sender's last address part, "
                              "with their "
                              "colours) and each reply sent as reply<TAB>address<TAB>text",
                              runNetlog});

}  // namespace
