// vfs/tests/NetTest.cpp - the network side without outside peers: URL parsing and redirect
// joins, listing lines, content types, error and address texts, the connection cache, line
// sends and time-outs of a TCP connection, and the HTTP request with credentials against a
// scripted peer on 127.0.0.1 run in a thread of the test.
#ifndef FD_SETSIZE
#define FD_SETSIZE 512
#endif
#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VfsTestSupport.h"
#include "base/Clock.h"
#include "base/StringMap.h"
#include "base/TimeTexts.h"
#include "vfs/CoiData.h"
#include "vfs/ConCache.h"
#include "vfs/FtpClient.h"
#include "vfs/HttpClient.h"
#include "vfs/TCPCore.h"

namespace {

class Net : public VfsTest {
protected:
  void SetUp() override {
    // The base set-up goes first, so the time-out written below is the last value set. A failed
    // ASSERT in here keeps the test body from running.
    VfsTest::SetUp();
    ASSERT_EQ(tcpSysInit(), 0);
    // The peers of these tests run in a thread of the test and answer at once, but on a busy
    // machine a thread may wait longer than the 500 ms an HTTP read waits by default: only the
    // tests of the time-out itself keep that default.
    currentToolOptions.webTimeout = kBusyMachineTimeoutMs;
  }
  static constexpr int kBusyMachineTimeoutMs = 20000;
  static constexpr int kDefaultWebTimeoutMs = 500;
};

TEST_F(Net, HttpUrlParts) {
  struct Case {
    const char* url;
    int rc;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"http://host:81", 0, "host", 81, ""},
      {"http://host/a/b.html", 0, "host", 80, "a/b.html"},
      {"http://host:8080/x", 0, "host", 8080, "x"},
      {"http://host/", 0, "host", 80, ""},
      {"ftp://host/x", 9, "", 80, ""},
      {"http://host/a b", 9, "", 80, ""},
      {"http://ho\tst/", 9, "", 80, ""},
      {"http://s3cr3t@host/x", 9, "", 80, ""},
      {"http://joe:pw@host:81/x", 9, "", 80, ""},
      {"http://host/mail@x", 0, "host", 80, "mail@x"},
      {"http://host/line\r\nX-Injected: 1", 9, "", 80, ""},
  };
  // One client is used for all rows, so a refused URL must also wipe the host, port and path of
  // the row before: the failing rows expect "", 80 and "".
  HttpClient client("http://host");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // An "@" is refused in the host part, but accepted in the path, as "mail@x" shows. The path is
    // kept without its leading slash.
    EXPECT_EQ(client.parseUrl(c.url), c.rc);
    EXPECT_STREQ(client.host(), c.host);
    EXPECT_EQ(client.port(), c.port);
    EXPECT_STREQ(client.path(), c.path);
  }
  // What stands before the "@" of a refused URL is replaced by ***, so neither the lone user name
  // nor "joe:pw" reaches the message.
  EXPECT_EQ(takeMessages(),
            "error: http: wrong url format: ftp://host/x|error: http: wrong url format: http://host/a b|"
            "error: http: wrong url format: http://ho\tst/|"
            "error: http: wrong url format: http://***@host/x|"
            "error: http: wrong url format: http://***@host:81/x|"
            "error: http: wrong url format: http://host/line");  // the message ends at the line end
}

TEST_F(Net, HttpsRefusedWithHintOnce) {
  HttpClient client("https://host");
  EXPECT_EQ(client.parseUrl("https://host/a"), 9);
  std::string first = takeMessages();
  // rfind with start position 0 matches at the beginning or not at all, so this is a prefix test.
  // The rest of the hint is left unchecked.
  EXPECT_EQ(first.rfind("error: ZMT does not support SSL encryption (HTTPS).|note: if you need https support, "
                        "download curl, then:|note: curl -k -o outfile.dat https://",
                        0),
            0u)
      << first;
  EXPECT_EQ(client.parseUrl("https://host/b"), 9);
  // The second refusal repeats the error but not the curl hint.
  EXPECT_EQ(takeMessages(), "error: ZMT does not support SSL encryption (HTTPS).");
}

TEST_F(Net, RedirectJoins) {
  struct Case {
    const char* base;
    const char* location;
    int rc;
    const char* joined;
  };
  const Case cases[] = {
      {"http://h/x/y/z.html", "../b/c.html", 0, "http://h/x/b/c.html"},
      {"http://h/x/y/z.html", "../../c.html", 0, "http://h/c.html"},
      {"http://h/x/y/z.html", "../../../../c.html", 0, "http://h/c.html"},
      {"http://h/x/y/z.html", "c.html", 0, "http://h/x/y/c.html"},
      {"http://h/x/y/z.html", "./c.html", 0, "http://h/x/y/c.html"},
      {"http://h/x/y/z.html", "//root.html", 0, "http://root.html"},
      {"http://h/x/y/z.html", "//g:8080/p/./q/../r?s=1", 0, "http://g:8080/p/r?s=1"},
      {"https://h/x/y/z.html", "//g", 0, "https://g"},
      {"http://h:81/x/", "/a", 0, "http://h:81/a"},
      {"http://h:81/x/", "/a/./b/../c", 0, "http://h:81/a/c"},
      {"http://h/q/", "?y=2", 0, "http://h/q/?y=2"},
      {"http://h/q/p.cgi?x=1", "?y=2", 0, "http://h/q/p.cgi?y=2"},
      {"http://h/q/p.cgi?x=1", "r.cgi?y=../2", 0, "http://h/q/r.cgi?y=../2"},
      {"http://h/q/p.cgi?x=1#top", "", 0, "http://h/q/p.cgi?x=1"},
      {"http://h/q/p.html", "s.html#part", 0, "http://h/q/s.html"},
      {"http://h/q/p.html", "..", 0, "http://h/"},
      {"http://h", "a.html", 0, "http://h/a.html"},
      {"http://h?x=1", "a.html", 0, "http://h/a.html"},
      {"http://h/x", "http://other/", 9, ""},
  };
  HttpClient client("http://h");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.location);
    // The last segment of the base is dropped and dots are then resolved: /x/y/z.html with
    // ../b/c.html goes to /x/y/, then /x/, then /x/b/c.html. Surplus ".." stop at the root, dots
    // inside a query stay as they are, and a fragment is removed.
    EXPECT_EQ(client.join(c.base, c.location), c.rc);
    if (c.rc == 0) {
      EXPECT_STREQ(client.joined(), c.joined);
    }
  }
  std::string longLocation(480, 'a');
  // 480 letters behind the base do not fit. The error quotes just the first 100 of them, and its
  // being the sole message shows that the refused complete URL was silent.
  EXPECT_EQ(client.join("http://h/x/y.html", longLocation.c_str()), 9);
  EXPECT_EQ(takeMessages(), "error: url overflow: " + std::string(100, 'a'));
}

TEST_F(Net, ListingLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* name;
    bool folder;
    int64_t size;
    int binary;
  };
  const Case cases[] = {
      {"drwxr-xr-x 2 user group 4096 Jun 04 12:00 my dir", true, "my dir", true, 4096, -1},
      {"-rw-r--r--   1 owner    group        1234 Dec 15  2024 notes.txt", true, "notes.txt", false, 1234, -1},
      {"-rw-r--r--t 1 u g 77 20240115102030 text file.txt", true, "text file.txt", false, 77, 0},
      {"-rw-r--r--b 1 u g 88 20240115102030 image.png", true, "image.png", false, 88, 1},
      {"-rw-r--r-- 1 u g 12 Dec", false, "", false, 0, -1},
      {"-rw-r--r-- 1 u g many Jun 04 12:00 x", false, "", false, 0, -1},
      {"total 12", false, "", false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char name[300] = "";
    bool folder = false;
    int64_t size = 0;
    int64_t mtime = 0;
    // Starts at a value the parser does not produce in these rows, so an expected -1 proves that
    // it was written and not left over.
    int binary = -2;
    // A "t" or "b" directly behind the ten permission characters marks text (0) or binary (1);
    // without it the result is -1. Lines that end inside the date, have no numeric size or are a
    // "total" line are refused.
    ASSERT_EQ(parseListLine(c.line, name, sizeof name, &folder, &size, &mtime, &binary), c.ok);
    if (!c.ok) continue;
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(binary, c.binary);
    // Checked loosely because a date like "Jun 04 12:00" carries no year, so its exact value
    // cannot be fixed in the table.
    EXPECT_GT(mtime, 0);
  }
  takeMessages();
}

TEST_F(Net, ContentTypes) {
  struct Case {
    const char* type;
    int rc;
    bool binary;
    bool text;
    bool html;
    bool png;
  };
  const Case cases[] = {
      {"Text/HTML; charset=utf-8", 0, false, true, true, false},
      {"text/plain", 0, false, true, false, false},
      {"application/json", 0, false, true, false, false},
      {"image/png", 0, true, false, false, true},
      {"application/pdf", 0, true, false, false, false},
      {"application/x-zip-compressed", 0, true, false, false, false},
      {"application/octet-stream", 5, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Coi coi("http://h/x");
    // Matching ignores case and the parameters after the semicolon. A type that settles nothing,
    // like application/octet-stream, returns 5 and sets none of the kinds.
    EXPECT_EQ(coi.classifyMime(c.type), c.rc);
    // isBinary counts only together with its known bit, which tells a decided "binary" from a kind
    // not yet determined.
    EXPECT_EQ((coi.known() & coiknown::kBinary) != 0 && coi.isBinary(), c.binary);
    EXPECT_EQ(coi.contentKinds().text != 0, c.text);
    EXPECT_EQ(coi.contentKinds().html != 0, c.html);
    EXPECT_EQ(coi.contentKinds().png != 0, c.png);
  }
}

TEST_F(Net, SocketTexts) {
  EXPECT_STREQ(socketErrorName(10035), "status=10035 (EWOULDBLOCK)");
  EXPECT_STREQ(socketErrorName(10061), "status=10061 (ECONNREFUSED)");
  EXPECT_STREQ(socketErrorName(10066), "status=10066 (ENOTEMPTY)");
  EXPECT_STREQ(socketErrorName(10068), "status=10068 (EUSERS)");
  EXPECT_STREQ(socketErrorName(10071), "status=10071 (EREMOTE)");
  // Codes without a name in the table give the bare number.
  EXPECT_STREQ(socketErrorName(10067), "status=10067");
  EXPECT_STREQ(socketErrorName(11001), "status=11001");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("10.1.2.7");
  address.sin_port = htons(21);
  char text[40];
  // Mode 3 pads the numbers to three digits and appends the port; mode 0 does neither.
  EXPECT_STREQ(ipToText(&address, text, sizeof text, 3), "010.001.002.007:21");
  EXPECT_STREQ(ipToText(&address, text, sizeof text, 0), "10.1.2.7");
  EXPECT_STREQ(ipToText(&address, text, 19, 0), "?");
  EXPECT_STREQ(text, "");
}

TEST_F(Net, ShortNamesCompleteFromOwnAddress) {
  std::string own = ownIpText();
  ASSERT_FALSE(own.empty());
  std::string prefix3 = own.substr(0, own.rfind('.') + 1);
  std::string prefix2 = own.substr(0, own.rfind('.', own.rfind('.') - 1) + 1);
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {{"7", prefix3 + "7"}, {".7", prefix3 + "7"}, {"2.7", prefix2 + "2.7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sockaddr_in address{};
    // 1 reports that the name was completed from the own address. A full address, as checked
    // below, returns 0.
    EXPECT_EQ(resolveHost(&address, c.name, 2), 1);
    EXPECT_EQ(address.sin_addr.s_addr, inet_addr(c.expected.c_str()));
  }
  sockaddr_in address{};
  EXPECT_EQ(resolveHost(&address, "127.0.0.1", 2), 0);
  // "-noipex": a name that would be completed goes to the lookup as it is.
  currentToolOptions.noIpExpansion = 1;
  EXPECT_EQ(resolveHost(&address, "7", 2), 0);
  // The lookup may make what it likes of a bare "7"; what matters is that it is not the completed
  // address.
  EXPECT_NE(address.sin_addr.s_addr, inet_addr((prefix3 + "7").c_str()));
  EXPECT_EQ(resolveHost(&address, "2.7", 3), 0);
  EXPECT_NE(address.sin_addr.s_addr, inet_addr((prefix2 + "2.7").c_str()));
}

TEST_F(Net, CacheSharesTwoUsersAndEvictsOldest) {
  // Each successful get locks the connection for its caller until unlock. This one and the next
  // together reach the two users allowed, so the third is refused with null.
  FtpClient* first = conCache.get("ftp://host-a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(conCache.get("ftp://host-a"), first);
  EXPECT_EQ(conCache.get("ftp://host-a"), nullptr);
  EXPECT_EQ(takeMessages(), "error: too many locks on connection: ftp://host-a (2)");
  FtpClient* withPort = conCache.get("ftp://host-a:2121");
  // The port is part of the key, so the same host on another port gets a connection of its own.
  EXPECT_NE(withPort, first);
  // A URL of another scheme gets null without a message.
  EXPECT_EQ(conCache.get("http://host-a"), nullptr);
  EXPECT_EQ(takeMessages(), "");
  withPort->unlock();
  // Nine more hosts fill the cache to ten, of which host-a is in use: the next one cannot
  // close it and the cache grows past ten.
  for (int i = 0; i < 8; ++i) conCache.get(("ftp://host-" + std::to_string(i)).c_str())->unlock();
  // host-a, host-a with port 2121, and host-0 to host-7 make ten.
  EXPECT_EQ(conCache.size(), 10);
  EXPECT_NE(conCache.get("ftp://host-new"), nullptr);
  EXPECT_EQ(takeMessages(), "error: connection cache overflow, 10 2");
  EXPECT_EQ(conCache.size(), 11);
  // Two unlocks for the two successful gets; after just one, the connection would still count as
  // in use.
  first->unlock();
  first->unlock();
  // With the oldest unused, the next new host closes it.
  EXPECT_NE(conCache.get("ftp://host-newer"), nullptr);
  // One closed and one added, so the size stays at 11.
  EXPECT_EQ(conCache.size(), 11);
  EXPECT_NE(conCache.get("ftp://host-a"), first);  // made anew
  takeMessages();
  // Three connections are still locked here: host-new, host-newer and the new host-a, whose
  // pointers were not kept. closeAll reports used ones and removes them all the same.
  conCache.closeAll(true);
  std::string atExit = takeMessages();
  EXPECT_NE(atExit.find("found used tcpcon on exit: 1"), std::string::npos) << atExit;
  EXPECT_EQ(conCache.size(), 0);
}

// A listening socket on a free port of 127.0.0.1, answering each accepted connection with the
// next scripted reply after reading the request head; the heads it read are kept.
class ScriptedPeer {
public:
  // The port is left at 0, so the system picks a free one, which getsockname then reads back. The
  // thread starts last: by then the socket is listening, and a client that connects before accept
  // runs waits in the queue.
  explicit ScriptedPeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPeer() {
    // Joined before the listener is closed, because the thread still uses it. With fewer
    // connections than replies the thread stays in accept and this join does not return.
    if (thread_.joinable()) thread_.join();
    ::closesocket(listener_);
  }
  int port() const { return port_; }
  // Waits for the peer to finish its script.
  const std::vector<std::string>& heads() {
    // The join also makes heads_ readable without a lock: the thread that fills it has ended.
    if (thread_.joinable()) thread_.join();
    return heads_;
  }

private:
  void serve() {
    // One connection per reply; the client is expected to connect again for the next one, as the
    // replies end with a close.
    for (const std::string& reply : replies_) {
      SOCKET s = ::accept(listener_, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      std::string head;
      // Read byte by byte, so that reading stops exactly behind the blank line that ends the
      // request head.
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && ::recv(s, &c, 1, 0) == 1) head += c;
      // Stored even if the client closed early, so an incomplete head can still be inspected.
      heads_.push_back(head);
      if (!reply.empty()) ::send(s, reply.data(), static_cast<int>(reply.size()), 0);
      // 1500 ms is longer than the default 500 ms time-out, so a client using that default gives
      // up while the connection is still open.
      if (reply.empty()) ::Sleep(1500);  // a peer that never answers
      ::shutdown(s, SD_BOTH);
      ::closesocket(s);
    }
  }

  std::vector<std::string> replies_;
  std::vector<std::string> heads_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

// Returns the header line that starts with name, without its line end, or "" if there is none. The
// search includes the preceding CR LF, so it matches at a line start and skips the request line.
// In "GET / HTTP/1.1\r\nHost: h\r\n" the match is at 14, the line starts at 16 and ends at 23,
// which leaves 7 characters.
std::string headerLine(const std::string& head, const char* name) {
  size_t at = head.find(std::string("\r\n") + name);
  if (at == std::string::npos) return "";
  return head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
}

TEST_F(Net, CredentialsGoOnlyToTheirHost) {
  // Made first because its port has to be known when the redirect for the other peer is written.
  ScriptedPeer elsewhere({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  std::string away = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/b";
  ScriptedPeer origin({"HTTP/1.1 302 Found\r\nLocation: " + away + "\r\n\r\n"});
  currentToolOptions.webUser = "user";
  currentToolOptions.webPassword = "pw";
  currentToolOptions.headerFlags = 2;
  std::string url = "http://127.0.0.1:" + std::to_string(origin.port()) + "/a";
  Coi coi(url.c_str());
  // Capturing starts before the request, since the header dump is written to stdout during
  // preload.
  testing::internal::CaptureStdout();
  ASSERT_EQ(coi.preload("test", false, 0, false), 0) << takeMessages();
  std::string dump = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(coi.data()->content, 2), "ok");
  // After a redirect the object carries the URL its content came from.
  EXPECT_STREQ(coi.name(), away.c_str());
  // heads() waits for the peer's thread, so the request is complete before it is examined.
  ASSERT_EQ(origin.heads().size(), 1u);
  EXPECT_EQ(headerLine(origin.heads()[0], "Authorization"), "Authorization: Basic dXNlcjpwdw==");
  // The credentials stand right before the user agent, on a line of their own.
  EXPECT_NE(origin.heads()[0].find("Basic dXNlcjpwdw==\r\nUser-Agent: "), std::string::npos);
  ASSERT_EQ(elsewhere.heads().size(), 1u);
  EXPECT_EQ(headerLine(elsewhere.heads()[0], "Authorization"), "");
  // The dump keeps the header but masks its value; the next check makes sure the value does not
  // appear elsewhere in the output either.
  EXPECT_NE(dump.find("< Authorization: Basic ****\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("dXNlcjpwdw=="), std::string::npos) << dump;
  takeMessages();
}

TEST_F(Net, RequestLineAndHostPort) {
  ScriptedPeer peer({"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                     "Date: Mon, 01 Jan 2024 10:00:00 GMT\r\nLast-Modified: Tue, 02 Jan 2024 10:00:00 GMT\r\n\r\nhello"});
  std::string url = "http://127.0.0.1:" + std::to_string(peer.port());
  Coi coi(url.c_str());
  ASSERT_EQ(coi.preload("test", false, 0, false), 0) << takeMessages();
  const std::string& head = peer.heads()[0];
  // The URL has no path at all, and the request must still ask for "/".
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET / HTTP/1.1");
  // The port belongs in the Host line because it is not the default one.
  EXPECT_EQ(headerLine(head, "Host"), "Host: 127.0.0.1:" + std::to_string(peer.port()));
  EXPECT_EQ(headerLine(head, "Connection"), "Connection: close");
  // No credentials are set in this test, so the header must be missing.
  EXPECT_EQ(headerLine(head, "Authorization"), "");
  EXPECT_STREQ(coi.getHeader("content-type"), "text/plain");
  int64_t later = 0;
  // The expected time goes through the project's own date parser, so both sides are in the same
  // unit.
  ASSERT_EQ(parseDateTime("02 Jan 2024 10:00:00 GMT", &later, true, false), 0);
  EXPECT_EQ(coi.getTime(), later);  // the later of the two lines sets the time
}

TEST_F(Net, HeadlessAnswerIsBody) {
  // The reply has no status line and no headers, so no length is announced; the end of the body is
  // the peer closing the connection.
  ScriptedPeer peer({"<html>no head</html>\n"});
  std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/p";
  Coi coi(url.c_str());
  ASSERT_EQ(coi.preload("test", false, 0, false), 0) << takeMessages();
  // Built without a length, which relies on the content being terminated by a zero byte.
  EXPECT_EQ(std::string(coi.data()->content), "<html>no head</html>\n");
  // No Content-Type was sent, so the kind was recognised from the content.
  EXPECT_EQ(coi.contentKinds().html, 1);
}

TEST_F(Net, SilentPeerEndsWithinTimeOut) {
  // The fixture's 20 seconds would outlast the peer, which closes after 1500 ms, and no time-out
  // would be seen.
  currentToolOptions.webTimeout = kDefaultWebTimeoutMs;
  ScriptedPeer peer({""});
  std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/slow";
  Coi coi(url.c_str());
  int64_t start = getTickMs();
  EXPECT_EQ(coi.preload("test", false, 0, false), 9);
  EXPECT_LT(getTickMs() - start, 5000);  // ended by the 500 ms time-out, not by the peer
  std::string messages = takeMessages();
  // This note distinguishes the time-out from the peer's own close, which would also end the read
  // within the 5 seconds allowed above.
  EXPECT_EQ(messages.rfind("note: read timeout (", 0), 0u) << messages;
  EXPECT_NE(messages.find("error: no data: " + url), std::string::npos) << messages;
}

// A control-connection peer: sends the first reply at the connect and the next one after each
// line it receives; then waits until the client closes.
class LinePeer {
public:
  // Set up like ScriptedPeer, but it serves a single connection on which the whole conversation
  // takes place.
  explicit LinePeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~LinePeer() {
    // The thread ends once the client has closed the connection, so tests call logout before the
    // peer goes out of scope.
    thread_.join();
    ::closesocket(listener_);
  }
  int port() const { return port_; }

private:
  void serve() {
    SOCKET s = ::accept(listener_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return;
    for (const std::string& reply : replies_) {
      ::send(s, reply.data(), static_cast<int>(reply.size()), 0);
      char c;
      // The content of the line is ignored: whatever the client sends, its line feed triggers the
      // next reply. If the client has closed, recv ends the loop and the remaining replies go
      // nowhere.
      while (::recv(s, &c, 1, 0) == 1 && c != '\n') {
      }
    }
    char rest[64];
    // Keeps the connection open after the last reply, so the client sees a silent server and not a
    // closed connection.
    while (::recv(s, rest, sizeof rest, 0) > 0) {
    }
    ::closesocket(s);
  }

  std::vector<std::string> replies_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(Net, FtpRepliesAreChecked) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    int loginRc;
    int pasvRc;
    const char* message;
  };
  // A greeting of several lines: "220-" announces more, "220 " ends it. The client must read both
  // lines, or the second would be taken for the answer to its first command.
  const std::string hello = "220-welcome\r\n220 ready\r\n";
  const Case cases[] = {
      {"user refused", {hello, "530 not here\r\n"}, 9, 0, "error: ftp: wrong login reply: 530 not here"},
      {"password refused", {hello, "331 pw\r\n", "530 wrong\r\n"}, 9, 0, "error: ftp: wrong login reply: 530 wrong"},
      {"binary refused", {hello, "331 pw\r\n", "230 ok\r\n", "504 no\r\n"}, 9, 0, "error: ftp: binary mode refused: 504 no"},
      {"pasv without parenthesis", {hello, "230 ok\r\n", "200 ok\r\n", "227 passive 1,2,3,4,5,6\r\n"}, 0, 12,
       "error: set passive failed: \"227 passive 1,2,3,4,5,6\""},
      {"pasv number above 255", {hello, "230 ok\r\n", "200 ok\r\n", "227 (127,0,0,1,300,2)\r\n"}, 0, 12,
       "error: set passive failed: \"227 (127,0,0,1,300,2)\""},
      {"pasv five numbers", {hello, "230 ok\r\n", "200 ok\r\n", "227 (127,0,0,1,4)\r\n"}, 0, 12,
       "error: set passive failed: \"227 (127,0,0,1,4)\""},
  };
  // The replies are used up in order. For "binary refused" these are the greeting, 331 for the
  // user, 230 for the password and 504 for the transfer type. Where 230 follows the greeting
  // directly, the password step is left out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made before the client, so the client is destroyed first and the peer's join finds the
    // connection closed.
    LinePeer peer(c.replies);
    FtpClient client("ftp://127.0.0.1");
    ASSERT_EQ(client.login("127.0.0.1", peer.port()), c.loginRc);
    // pasv makes sense after a complete login. The rows with a refused login stop here and leave
    // pasvRc unused.
    if (c.loginRc == 0) {
      TCPCon* data = nullptr;
      EXPECT_EQ(client.pasv(&data), c.pasvRc);
      // A refused passive reply must not hand out a connection.
      EXPECT_EQ(data, nullptr);
    }
    EXPECT_EQ(takeMessages(), c.message);
    client.logout();
  }
}

TEST_F(Net, ZkxMetaBlockIsChecked) {
  // Builds a reply line followed by a binary block: a 4-byte length with the low byte first, an
  // 8-byte size with the high byte first, then zeros. The length counts the size field but not
  // itself: meta(24, 10) sends 4 + 8 + 16 = 28 bytes behind the line.
  auto meta = [](uint32_t length, uint64_t size) {
    std::string block = "200 sending\r\n";
    for (int i = 0; i < 4; ++i) block += static_cast<char>((length >> (8 * i)) & 0xFF);
    for (int i = 7; i >= 0; --i) block += static_cast<char>((size >> (8 * i)) & 0xFF);
    // The test for 8 avoids a wrap-around of the unsigned subtraction for shorter lengths.
    block += std::string(length > 8 ? length - 8 : 0, '\0');
    return block;
  };
  struct Case {
    const char* name;
    std::string reply;
    int rc;
    const char* message;
  };
  const Case cases[] = {
      {"meta block below 24 bytes", meta(16, 10), 9, "error: unsupported ZKX protocol version"},
      {"meta block above 512 bytes", meta(513, 10), 9, "error: unsupported ZKX protocol version"},
      {"size above the limit", meta(24, 500000001), 9, "error: illegal length received, 500000001"},
      {"refused", "550 no such file\r\n", 9, "error: ftp error: 550 no such file"},
      {"good", meta(24, 10), 0, ""},
  };
  // 24 is the smallest length accepted and 513 lies just above the largest; the size 500000001 is
  // refused on its value alone, as its block length is valid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The client learns from "zkx 102" in the greeting that the server speaks this protocol, and
    // in which version. The block is scripted as the answer to the line that openFile sends.
    LinePeer peer({"220 peer . zkx 102 ready\r\n", "331 pw\r\n", "230 ok\r\n", "200 ok\r\n", c.reply});
    FtpClient client("ftp://127.0.0.1");
    ASSERT_EQ(client.login("127.0.0.1", peer.port()), 0);
    EXPECT_TRUE(client.speaksZkx());
    EXPECT_EQ(client.zkxVersion(), 102);
    EXPECT_EQ(client.openFile("x.txt", "rb"), c.rc);
    EXPECT_EQ(takeMessages(), c.message);
    client.logout();
  }
}

// Without a time-out ("ftpTimeout" 0) a wait for a silent server ends on the stop request.
TEST_F(Net, UnlimitedWaitEndsOnStop) {
  // This peer reads before it sends, while the client waits for a greeting, so neither side says
  // anything. The peer's read ends when the connection closes, which is why the client is declared
  // after it and destroyed before it.
  ScriptedPeer peer({""});
  FtpClient client("ftp://127.0.0.1");
  std::thread stopper([] {
    // Gives login time to reach its wait, so the stop arrives in the middle of it.
    sleepMs(300);
    engine.stopRequest = 1;
  });
  int64_t start = getTickMs();
  EXPECT_EQ(client.login("127.0.0.1", peer.port()), 9);
  int64_t elapsed = getTickMs() - start;
  // Joined before the flag is cleared. Otherwise the thread could set it again afterwards and stop
  // the tests that follow.
  stopper.join();
  engine.stopRequest = 0;
  EXPECT_LT(elapsed, 5000);  // the stop ended it: without one it would wait for ever
  // Nothing was received, so the reply text behind the colon is empty.
  EXPECT_EQ(takeMessages(), "error: ftp: wrong server hello: ");
}

// Adds nothing to Net; it groups the tests of plain TCP connections under a name of their own.
class Tcp : public Net {};

TEST_F(Tcp, LinesAndTimeOutKeepWhatArrived) {
  currentToolOptions.webTimeout = kDefaultWebTimeoutMs;
  TCPCore server("tcp://test", 'x');
  TCPCon* listener = nullptr;
  // Port 0 lets the system choose a free port, which listenPort reports to the client below.
  ASSERT_EQ(server.createServerSocket(0, &listener, false), 0);
  TCPCore client("tcp://test", 'h');
  TCPCon* out = nullptr;
  ASSERT_EQ(client.connect("127.0.0.1", listener->listenPort(), &out), 0);
  TCPCon* in = nullptr;
  // accept returns at once if no connection is ready, so it is repeated for up to 3000 times 10
  // ms. Messages of failed attempts are discarded, or they would disturb the comparisons below.
  for (int i = 0; i < 3000 && !in; ++i) {
    if (server.accept(listener, &in) != 0) {
      takeMessages();
      sleepMs(10);
    }
  }
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(out->sendLine("one\r\n"), 0);
  // The CR LF is added when missing: "one\r\n" goes out unchanged, "two" becomes "two\r\n".
  EXPECT_EQ(out->sendLine("two"), 0);
  EXPECT_EQ(out->sendf("three %d\n", 3), 0);
  std::string long4087(4087, 'x');
  // A string of 4087 characters is refused with 9, and the error quotes its first 200.
  EXPECT_EQ(out->sendLine(long4087.c_str()), 9);
  EXPECT_EQ(takeMessages(), "error: string overflow on send: " + std::string(200, 'x'));
  char buffer[64] = {};
  // 5 bytes for "one", 5 for "two" and 8 for "three 3" with its LF make 18, which leaves just the
  // appended CR LF in the stream.
  ASSERT_EQ(in->read(buffer, 18), 18);
  EXPECT_EQ(std::string(buffer, 18), "one\r\ntwo\r\nthree 3\n");
  EXPECT_STREQ(in->readLine(), "");  // the CR LF sendf appended behind the LF
  // Five bytes arrive of ten asked for: the time-out hands them out.
  in->send("abcde", 5);
  int64_t start = getTickMs();
  char part[16] = {};
  EXPECT_EQ(out->read(part, 10), 5);
  // The wait should last about 500 ms; the 50 ms less allow for a coarse clock.
  EXPECT_GE(getTickMs() - start, 450);
  EXPECT_EQ(std::string(part, 5), "abcde");
  EXPECT_EQ(takeMessages().rfind("note: read timeout (", 0), 0u);
  // A stop request ends a read at once.
  engine.stopRequest = 1;
  // With the stop flag set, read returns 0 without waiting for the time-out. The flag is global
  // and is cleared right after.
  EXPECT_EQ(out->read(part, 10), 0);
  engine.stopRequest = 0;
  client.shutdown();
  server.shutdown();
}

TEST_F(Tcp, RefusedConnectIsNotDone) {
  // A port that was just free: nobody listens on it.
  SOCKET probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  // The number has to be read before the socket is closed. After the close the port is free again
  // and a connect to it is refused.
  int port = ntohs(address.sin_port);
  ::closesocket(probe);
  // Both kinds of connection have to report the refusal in the same way.
  for (char kind : {'h', 'f'}) {
    SCOPED_TRACE(kind);
    TCPCore core("tcp://test", kind);
    TCPCon* connection = nullptr;
    EXPECT_EQ(core.connect("127.0.0.1", port, &connection), 9);
    // The failed attempt must not stay behind in the list of connections.
    EXPECT_EQ(core.count(), 0);
    EXPECT_EQ(takeMessages(),
              "error: cannot connect to 127.0.0.1:" + std::to_string(port) + " (status=10061 (ECONNREFUSED))");
  }
}

}  // namespace
