// vfs/src/HttpClient.cpp - the HTTP/1.1 client.
#include "vfs/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/Base64.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/StringMap.h"
#include "base/Strings.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "base/TransferStats.h"
#include "CoiText.h"
#include "vfs/Coi.h"

namespace {

// Fetches documents by GET, or only their head by HEAD, over one connection per request. Opening
// parses the URL, connects directly or through the proxy, sends the request and reads the head,
// and repeats this over a new connection for redirects. After open succeeds the connection stays
// open, and readBody hands out the body with chunked coding taken off; openHead closes it at its
// end. What the head tells goes into the caller's Coi, while chunked_ and pendingLine_ tell
// readBody how to go on. Callers finish with closeConnection, since the destructor reports a
// connection left open as an error.
constexpr int kHeaderLineMax = 189;  // name and value of one stored header line
constexpr int64_t kMaxHeadBytes = 65536;  // the longest response head taken
constexpr int kLineSpare = 12;            // room a line read leaves free behind the line

bool curlHintShown = false;

bool strEqualsNoCase(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// A URL's host and path may not hold blanks or control bytes: they would change the request.
bool hasControlBytes(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x21) return true;
  }
  return false;
}

// Parses a chunk-size line: hex digits up to an optional extension. False when it is empty,
// signed, holds other characters or overflows 64 bits.
bool parseChunkSize(const char* line, int64_t* size) {
  while (*line == ' ' || *line == '\t') ++line;
  uint64_t value = 0;
  int digits = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*line)); ++line, ++digits) {
    // The bound is 2^59 - 1: times 16 plus 15 gives 2^63 - 1, so no accepted digit can overflow
    // the value.
    if (value > (UINT64_MAX >> 5)) return false;
    int c = std::tolower(static_cast<unsigned char>(*line));
    value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  while (*line == ' ' || *line == '\t') ++line;
  if (digits == 0 || (*line && *line != ';')) return false;
  if (value > static_cast<uint64_t>(INT64_MAX)) return false;
  *size = static_cast<int64_t>(value);
  return true;
}

// Parses a Content-Length value: decimal digits, blanks around them. False when it is empty,
// signed, holds other characters or overflows 64 bits.
bool parseContentLength(const char* value, int64_t* length) {
  while (*value == ' ' || *value == '\t') ++value;
  int64_t n = 0;
  int digits = 0;
  for (; *value >= '0' && *value <= '9'; ++value, ++digits) {
    // Leaves room for the next step: n * 10 + 9 still fits into a signed 64-bit number.
    if (n > (INT64_MAX - 9) / 10) return false;
    n = n * 10 + (*value - '0');
  }
  while (*value == ' ' || *value == '\t') ++value;
  if (digits == 0 || *value) return false;
  *length = n;
  return true;
}

// A path without its "." and ".." segments (RFC 3986, section 5.2.4); ".." above the root
// stays at the root.
std::string removeDotSegments(std::string input) {
  std::string output;
  auto dropLastSegment = [&output] {
    size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  // Moves one segment at a time from input to output; ".." takes back the last one. "/a/b/../c"
  // puts out "/a" and "/b", then "/../c" becomes "/c" and "/b" is dropped, giving "/a/c". Each
  // pass shortens input, so the loop ends.
  while (!input.empty()) {
    if (strBegins(input.c_str(), "../")) {
      input.erase(0, 3);
    } else if (strBegins(input.c_str(), "./")) {
      input.erase(0, 2);
    } else if (strBegins(input.c_str(), "/./")) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (strBegins(input.c_str(), "/../")) {
      input.erase(0, 3);
      dropLastSegment();
    } else if (input == "/..") {
      input = "/";
      dropLastSegment();
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      if (next == std::string::npos) next = input.size();
      output += input.substr(0, next);
      input.erase(0, next);
    }
  }
  return output;
}

}  // namespace

HttpClient::HttpClient(const char* name) : TCPCore(name, 'h') {}

// Returns null when the pair can be sent, otherwise the reason as text. Null arguments count as
// empty, and the joining colon counts towards kCredentialsMax. sendRequest relies on this limit
// for the size of its buffers.
const char* HttpClient::credentialsFault(const char* user, const char* password) {
  if (!user) user = "";
  if (!password) password = "";
  // The colon parts user from password: one in the user name would move the parting.
  if (std::strchr(user, ':')) return "a user name may not hold a colon";
  for (const char* text : {user, password}) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      if (*p < 0x20 || *p == 0x7F) return "a user name or password may not hold a control character";
    }
  }
  if (std::strlen(user) + 1 + std::strlen(password) > static_cast<size_t>(kCredentialsMax)) {
    return "user name and password are longer than 189 characters together";
  }
  return nullptr;
}

HttpClient::~HttpClient() {
  std::free(chunkBuffer_);
  std::free(pendingLine_);
  if (connection_) {
    printError("http: unclosed connection, %p", static_cast<void*>(connection_));
    TCPCore::close(connection_);
    connection_ = nullptr;
  }
}

// Leaves host, port and path in the members; followRedirect runs it again for each new URL, so the
// fields are reset first. An https URL is refused, with the curl hint printed once per process.
int HttpClient::parseUrl(const char* url) {
  hostBuffer_[0] = '\0';
  path_ = nullptr;
  port_ = 80;
  if (strBegins(url, "https://")) {
    printError("ZMT does not support SSL encryption (HTTPS).");
    if (!curlHintShown) {
      curlHintShown = true;
      printNote("if you need https support, download curl, then:\n");
      printNote("curl -k -o outfile.dat https://example.com/path/file\n");
    }
    return 9;
  }
  if (!strBegins(url, "http://")) return printError("http: wrong url format: %s", hideUrlSecrets(url)) + 9;
  const char* rest = url + 7;
  if (std::strlen(rest) > kHostBufferSize - 11) return printError("url overflow: %.100s", hideUrlSecrets(url)) + 9;
  if (hasControlBytes(rest) || hasUserInfo(rest)) return printError("http: wrong url format: %s", hideUrlSecrets(url)) + 9;
  copyString(hostBuffer_, rest, sizeof hostBuffer_);
  splitHostPortPath(hostBuffer_, &port_, &path_);
  return 0;
}

// With a proxy set, the connection goes to the proxy, and the wanted host is named only in the
// request. A negative proxy port is treated as an internal error.
int HttpClient::connect(const char* host, int port, TCPCon** slot) {
  if (proxyPort() < 0) return printError("internal, wrong http initial state\n") + 9;
  if (proxyHost()[0]) return TCPCore::connect(proxyHost(), proxyPort(), slot, 175290);
  return TCPCore::connect(host, port, slot, 175290);
}

// Compares "host:port" without regard to case, since host names have none; authOrigin_ holds the
// place of the first URL opened. Another port on the same host therefore does not count as the
// same place.
bool HttpClient::authorizationApplies() const {
  char here[kHostBufferSize];
  std::snprintf(here, sizeof here, "%s:%d", hostBuffer_, port_);
  return authOrigin_[0] && strEqualsNoCase(here, authOrigin_);
}

// Builds the whole request in requestBuffer_ and sends it. path comes without its leading slash,
// which the format adds. Through a proxy the request line holds the full URL, because the proxy
// must learn from it where to go.
int HttpClient::sendRequest(const char* method, const char* path, const char* host, int port) {
  char portText[20] = "";
  if (port != 80) std::snprintf(portText, sizeof portText, ":%u", static_cast<unsigned>(port));
  // Credentials go only to the host and port they were given for; a redirect elsewhere drops
  // them.
  char authorization[base64EncodedSize(HttpClient::kCredentialsMax) + 40] = "";
  const char* user = currentToolOptions.webUser;
  const char* password = currentToolOptions.webPassword;
  if (user && *user && password && *password && authorizationApplies()) {
    // Cut credentials would be other credentials.
    if (const char* fault = credentialsFault(user, password)) {
      return printError("http: credentials refused: %s", fault) + 9;
    }
    // credentialsFault has bounded the joined length, so snprintf cannot cut here.
    char credentials[HttpClient::kCredentialsMax + 1];
    std::snprintf(credentials, sizeof credentials, "%s:%s", user, password);
    char encoded[base64EncodedSize(HttpClient::kCredentialsMax)];
    if (base64Encode(credentials, static_cast<int64_t>(std::strlen(credentials)), encoded, sizeof encoded, 0) != 0) {
      return 9;
    }
    // The encoder ends the text with CR LF: the line end of this header.
    std::snprintf(authorization, sizeof authorization, "Authorization: Basic %s", encoded);
  }
  const char* agent = getUserAgent();
  int length;
  if (proxyHost()[0]) {
    length = std::snprintf(requestBuffer_, sizeof requestBuffer_,
                           "%s http://%s%s/%s HTTP/1.1\r\nHost: %s%s\r\n%sUser-Agent: %s\r\n"
                           "Accept: text/html;q=0.9,*/*;q=0.8\r\nAccept-Language: en-us,en;q=0.8\r\n"
                           "Proxy-Connection: close\r\n\r\n",
                           method, host, portText, path, host, portText, authorization, agent);
  } else {
    length = std::snprintf(requestBuffer_, sizeof requestBuffer_,
                           "%s /%s HTTP/1.1\r\nHost: %s%s\r\n%sUser-Agent: %s\r\n"
                           "Accept: text/html;q=0.9,*/*;q=0.8\r\nAccept-Language: en-us,en;q=0.8\r\n"
                           "Connection: close\r\n\r\n",
                           method, path, host, portText, authorization, agent);
  }
  if (currentToolOptions.showRequest) printx("<file>http://%s%s/%s\n", host, portText, path);
  if (currentToolOptions.headerFlags & 2) {
    bool first = true;
    for (const char* line = requestBuffer_; *line;) {
      const char* end = std::strstr(line, "\r\n");
      int lineLength = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
      if (lineLength > 0 || first) {
        bool secret = strBegins(line, "Authorization: Basic ");
        if (first) {
          printx("<file>< %.*s\n", lineLength, line);
        } else if (secret) {
          std::printf("< Authorization: Basic ****\n");
        } else {
          std::printf("< %.*s\n", lineLength, line);
        }
      }
      first = false;
      if (!end) break;
      line = end + 2;
    }
  }
  // snprintf returns the length the full text needs, so a cut request is noticed here, before it
  // is sent.
  if (length < 0 || length >= kRequestSize - 20) {
    return printError("HttpClient: request too long, cannot send: \"%.100s\"\n", requestBuffer_) + 9;
  }
  if (!connection_) return printError("int. #175292 missing connection") + 9;
  connection_->send(requestBuffer_, length);
  return 0;
}

// Puts name and value behind each other in one buffer: "Content-Length: 12" becomes
// "content-length", a zero byte, then "12" at headerValue_. The name is lowered so that
// readHeaders can compare with strcmp. A line without a colon gives 9; both results hold until the
// next call.
int HttpClient::splitHeaderLine(const char* line) {
  const char* colon = std::strchr(line, ':');
  if (!colon) return 9;
  size_t nameLength = static_cast<size_t>(colon - line);
  headerName_[0] = '\0';
  headerValue_ = headerName_;
  // No name the client takes is that long: the line is skipped as any other unknown one.
  if (nameLength > static_cast<size_t>(kHeaderLineMax) - 1) return 0;
  std::memcpy(headerName_, line, nameLength);
  headerName_[nameLength] = '\0';
  for (char* p = headerName_; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  const char* value = colon + 1;
  while (*value == ' ' || *value == '\t') ++value;
  headerValue_ = headerName_ + nameLength + 1;
  copyString(headerValue_, value, kHeaderLineMax - static_cast<int>(nameLength));
  // A location cut by the copy above would lead to another URL, so it is marked and followRedirect
  // refuses it.
  if (std::strlen(line) > static_cast<size_t>(kHeaderLineMax) && std::strcmp(headerName_, "location") == 0) {
    locationTooLong_ = true;
  }
  return 0;
}

// Reads one response head line by line and fills status_, the header map and the Coi. A code from
// 400 up fails at once. After a complete head the connection stands at the first body byte,
// chunked_ tells readBody which coding to expect, and bodyExpected_ is the length, or -1 when it
// is unknown.
int HttpClient::readHeaders(int* status, const char* url, Coi* coi) {
  if (!connection_) return printError("int. #175293 missing connection") + 9;
  if (!coi) return printError("int. #2167251") + 9;
  StringMap* map = coi->headers();
  if (!map) return printError("out of memory, cannot read headers") + 9;
  status_ = 0;
  *status = 0;
  chunked_ = false;
  locationTooLong_ = false;
  bool statusSeen = false;
  // Content-Length counts only without chunked coding, whichever line comes first.
  bool lengthSeen = false;
  int64_t length = 0;
  int64_t headBytes = 0;
  // One line may be as long as the whole head: a buffer of that size, with the reader's spare.
  std::string lineBuffer(static_cast<size_t>(kMaxHeadBytes) + kLineSpare, '\0');
  for (bool first = true;; first = false) {
    char* line = connection_->readLine(&lineBuffer[0], static_cast<int>(lineBuffer.size()), true);
    if (!line) break;
    if (first) {
      const char* p = line;
      while (*p == ' ' || *p == '\t') ++p;
      // No head: the body begins here (a longer first line goes on in the body).
      if (*p == '<') {
        // *status stays 0, which open takes as success. The line was read with its line end, and
        // readBodyPart hands it out before anything else.
        std::free(pendingLine_);
        pendingLine_ = dupText(line);
        coi->classifyMime("text/html");
        return 0;
      }
    }
    // A peer that sends head lines without end would keep the download busy for ever.
    headBytes += static_cast<int64_t>(std::strlen(line));
    if (headBytes > kMaxHeadBytes) return printError("response header too large: %s", hideUrlSecrets(url)) + 9;
    line[std::strcspn(line, "\r\n")] = '\0';
    if (first) {
      if (currentToolOptions.headerFlags & 4) printx("<head>> %s\n", line);
      // Steps over the protocol word: "HTTP/1.1 404 Not Found" gives 404.
      const char* q = line + std::strcspn(line, " \t");
      while (*q == ' ' || *q == '\t') ++q;
      status_ = std::atoi(q);
      *status = status_;
      statusSeen = true;
      if (status_ >= 400) return printError("%.40s: %s", line, hideUrlSecrets(url)) + 9;
      continue;
    }
    if (!*line) break;
    if (currentToolOptions.headerFlags & 4) printx("<head>> %s\n", line);
    if (splitHeaderLine(line) != 0) {
      printError("wrong http header on object: %s", hideUrlSecrets(url));
      printNote("header line is: %s\n", line);
      return 9;
    }
    const char* name = headerName_;
    const char* value = headerValue_;
    int stored = 0;
    if (std::strcmp(name, "location") == 0) {
      stored = map->putStr("location", value);
    } else if (std::strcmp(name, "transfer-encoding") == 0) {
      if (strEqualsNoCase(value, "chunked")) chunked_ = true;
    } else if (std::strcmp(name, "content-type") == 0) {
      stored = map->putStr("content-type", value);
      coi->classifyMime(value);
    } else if (std::strcmp(name, "content-length") == 0) {
      stored = map->putStr("content-length", value);
      if (!parseContentLength(value, &length)) {
        return printError("malformed Content-Length \"%.60s\" on %s", dataAsTrace(value, -1), hideUrlSecrets(url)) + 9;
      }
      lengthSeen = true;
    } else if (std::strcmp(name, "date") == 0 || std::strcmp(name, "last-modified") == 0) {
      stored = map->putStr("last-modified", value);
      const char* blank = std::strchr(value, ' ');
      if (blank) {
        const char* date = blank + 1;
        int64_t time = 0;
        // Behind the weekday, "06 Nov 1994 08:49:37" has colons at positions 14 and 17 and is 20
        // characters long; other date forms are passed over and leave the times alone.
        if (std::strlen(date) >= 20 && date[14] == ':' && date[17] == ':' &&
            parseDateTime(date, &time, !currentToolOptions.verbose, false) == 0) {
          coi->setTimes(time, time);
        }
      }
    }
    if (stored != 0) return printError("out of memory, cannot read headers") + 9;
  }
  if (!statusSeen) return printError("no data: %s", hideUrlSecrets(url)) + 9;
  // With chunked coding the chunks tell the length; a Content-Length beside it is ignored.
  bodyExpected_ = lengthSeen && !chunked_ ? length : -1;
  if (lengthSeen && !chunked_) {
    coi->setSize(length);
    if (length > 0) setTransferExpected(static_cast<uint64_t>(length));
  }
  return 0;
}

// Returns 0 with the connection open and the head read; failures after connecting close it.
// connectFailed_ stays set after a failed first connect, so later calls on this object give up at
// once.
int HttpClient::open(const char* url, const char* mode, Coi* coi) {
  (void)mode;
  if (parseUrl(url) != 0 || connectFailed_) return 9;
  // Set once from the first URL and kept over redirects, because authorizationApplies compares
  // against it.
  if (!authOrigin_[0]) std::snprintf(authOrigin_, sizeof authOrigin_, "%s:%d", hostBuffer_, port_);
  bodyFailed_ = bodyTimedOut_ = bodyEnded_ = false;
  bodyReceived_ = 0;
  bodyExpected_ = -1;
  if (connect(hostBuffer_, port_, &connection_) != 0) {
    closeConnection();
    connectFailed_ = true;
    if (currentToolOptions.verbose) printError("http connect failed: %s:%d", hostBuffer_, port_);
    return 9;
  }
  StringMap* map = coi->headers();
  if (!map) {
    closeConnection();
    return printError("out of memory, cannot read meta data") + 9;
  }
  // Relative redirects are resolved against the URL last fetched, which this follows, not against
  // the first one.
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    if (sendRequest("GET", path(), hostBuffer_, port_) != 0) {
      closeConnection();
      return 9;
    }
    // Without this, a Location or length from the previous response could be taken for this one's.
    map->reset();
    int status = 0;
    if (readHeaders(&status, current.c_str(), coi) != 0) {
      closeConnection();
      return 10;
    }
    if (status < 300 || status >= 400) return 0;
    if (int rc = followRedirect(status, redirects, url, &current, coi); rc != 0) return rc;
  }
}

// Ends with the client connected to the new URL, ready for the caller's next sendRequest, or with
// the connection closed and an error returned. redirects is the number followed before, 0 for the
// first, which also prints where the chain began.
int HttpClient::followRedirect(int status, int redirects, const char* url, std::string* current,
                               Coi* coi) {
  if (redirects == 0) printNote("redirect from %s\n", hideUrlSecrets(url));
  if (redirects >= kMaxRedirects) {
    closeConnection();
    return printError("too many redirects: %s", hideUrlSecrets(current->c_str())) + 9;
  }
  if (locationTooLong_) {
    closeConnection();
    return printError("redirect location too long: %s", hideUrlSecrets(current->c_str())) + 9;
  }
  StringMap* map = coi->headers();
  const char* location = map ? map->get("location") : nullptr;
  if (!location) {
    closeConnection();
    return printError("rc %d but no Location on %s", status, path()) + 9;
  }
  // A copy of its own, because location comes from the map, which is reset further down.
  std::string next;
  if (strBegins(location, "http:") || strBegins(location, "https:")) {
    next = location;
  } else if (join(current->c_str(), location) == 0) {
    next = joinBuffer_;
  } else {
    printError("redirect failed: %s / %s", hideUrlSecrets(current->c_str()), location);
    closeConnection();
    return 9;
  }
  coi->setName(next.c_str());
  printNote("redirect to   %s\n", hideUrlSecrets(next.c_str()));
  closeConnection();
  map->reset();
  coi->forgetStatus();
  *current = next;
  if (parseUrl(current->c_str()) != 0) return 9;
  if (connect(hostBuffer_, port_, &connection_) != 0) {
    closeConnection();
    return printError("http reconnect failed: %s:%d", hostBuffer_, port_) + 9;
  }
  return 0;
}

int64_t HttpClient::readRaw(void* buffer, int64_t count) {
  if (engine.stopRequest.load()) return 0;
  if (!connection_) return printError("int. #175294 missing connection");
  return connection_->read(buffer, count);
}

// Counts what is handed out, after chunked coding is taken off and with pendingLine_ included, so
// that bodyReceived_ can be set against bodyExpected_.
int64_t HttpClient::readBody(void* buffer, int64_t count) {
  int64_t handed = readBodyPart(buffer, count);
  if (handed > 0) bodyReceived_ += handed;
  return handed;
}

// Fills buffer first from the line kept by readHeaders, then from either the plain connection or
// the current chunk. In chunked mode one call gives bytes of at most one chunk, so fewer than
// count does not mean the end. Chunk failures set bodyFailed_ and still return the pending bytes.
int64_t HttpClient::readBodyPart(void* buffer, int64_t count) {
  if (!connection_) return printError("int. #175295 missing connection");
  char* target = static_cast<char*>(buffer);
  int64_t pending = 0;
  if (pendingLine_) {
    int64_t length = static_cast<int64_t>(std::strlen(pendingLine_));
    if (count < length) {
      std::memcpy(target, pendingLine_, static_cast<size_t>(count));
      // Moves one byte more than the rest, for the terminator: of "<html>" with count 2, "<h" is
      // handed out and five bytes move, "tml>" and the zero.
      std::memmove(pendingLine_, pendingLine_ + count, static_cast<size_t>(length - count + 1));
      return count;
    }
    std::memcpy(target, pendingLine_, static_cast<size_t>(length));
    std::free(pendingLine_);
    pendingLine_ = nullptr;
    pending = length;
    count -= length;
    target += length;
    if (count == 0) return pending;
  }
  if (!chunked_) {
    int64_t got = connection_->read(target, count);
    // A body that stalls before the peer closed is cut short, whether its length was told or not.
    if (connection_->timedOut()) bodyFailed_ = bodyTimedOut_ = true;
    if (got < count) bodyEnded_ = true;
    return pending + got;
  }
  if (chunkFill_ == 0) {
    char* line = connection_->readLine(nullptr, 0, false);
    if (!line) {
      bodyFailed_ = true;
      printError("http read error, no chunk header");
      return pending;
    }
    int64_t size = 0;
    // The size comes from the server and is used for malloc, so webLimit bounds it first.
    if (!parseChunkSize(line, &size) || size > currentToolOptions.webLimit) {
      bodyFailed_ = true;
      printError("http read error, bad chunk size");
      return pending;
    }
    // A chunk of size 0 ends the body; bodyFailed_ is not set, which tells this from the error
    // exits.
    if (size == 0) return pending;
    // The buffer only grows. The old one can be freed without copying, since chunkFill_ is 0 here.
    if (chunkCapacity_ < size) {
      char* larger = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 110));
      if (!larger) {
        bodyFailed_ = true;
        printError("out of memory (%lld)\n", static_cast<long long>(size / 1000000));
        return pending;
      }
      std::free(chunkBuffer_);
      chunkBuffer_ = larger;
      chunkCapacity_ = size + 100;
    }
    int64_t got = readRaw(chunkBuffer_, size);
    if (got < size) {
      bodyFailed_ = true;
      printError("http: incomplete chunk read, %d %d", static_cast<int>(got), static_cast<int>(size));
      return pending;
    }
    // Each chunk's data is followed by a line end of its own; left unread, it would be taken for
    // the next size line and refused as empty.
    connection_->readLine(nullptr, 0, false);
    chunkStart_ = 0;
    chunkFill_ = size;
  }
  // A chunk of 5000 bytes read with count 4096 gives 4096, then 904 on the next call without
  // touching the connection.
  int64_t handed = count < chunkFill_ ? count : chunkFill_;
  std::memcpy(target, chunkBuffer_ + chunkStart_, static_cast<size_t>(handed));
  chunkStart_ += handed;
  chunkFill_ -= handed;
  return pending + handed;
}

char* HttpClient::readLine(bool keepLineEnd) {
  if (!connection_) {
    printError("int. #175291 missing connection");
    return nullptr;
  }
  return connection_->readLine(nullptr, 0, keepLineEnd);
}

int HttpClient::sendLine(const char* text) {
  if (!connection_) return printError("int. #175292 missing connection") + 9;
  return connection_->sendLine(text);
}

void HttpClient::clearChunkBuffer() {
  chunkFill_ = 0;
  chunkStart_ = 0;
}

// Does no harm when called twice. Chunk bytes left over from one response must not show up in the
// next, so they are dropped here.
void HttpClient::closeConnection() {
  if (connection_) TCPCore::close(connection_);
  connection_ = nullptr;
  clearChunkBuffer();
}

// Resolves a relative Location against base and leaves the result in joinBuffer_. With "/a/b?x=1"
// behind the base's host and location "../c#t", the fragment and the base query go, "../c" is put
// beside "b" as "/a/../c", and the dot segments reduce that to "/c". Fails when base is not http
// or https, when location already starts with such a scheme, or when the result is too long.
int HttpClient::join(const char* base, const char* location) {
  std::string baseText(base, std::strlen(base) < kHostBufferSize - 11 ? std::strlen(base) : kHostBufferSize - 11);
  if (!strBegins(baseText.c_str(), "http://") && !strBegins(baseText.c_str(), "https://")) return 9;
  if (strBegins(location, "http://") || strBegins(location, "https://")) return 9;
  // The reference as RFC 3986 (section 5.2) resolves it; a fragment is never sent.
  std::string reference(location, std::strcspn(location, "#"));
  // Takes base apart by positions into origin, path and query. A missing part comes out empty,
  // because its end is set to the text's end.
  size_t scheme = baseText.find("://") + 3;
  size_t authorityEnd = baseText.find_first_of("/?#", scheme);
  if (authorityEnd == std::string::npos) authorityEnd = baseText.size();
  size_t pathEnd = baseText.find_first_of("?#", authorityEnd);
  if (pathEnd == std::string::npos) pathEnd = baseText.size();
  size_t queryEnd = baseText.find('#', pathEnd);
  if (queryEnd == std::string::npos) queryEnd = baseText.size();
  std::string origin = baseText.substr(0, authorityEnd);
  std::string basePath = baseText.substr(authorityEnd, pathEnd - authorityEnd);
  std::string baseQuery = baseText.substr(pathEnd, queryEnd - pathEnd);
  std::string result;
  if (strBegins(reference.c_str(), "//")) {
    // Another host, same scheme.
    size_t hostEnd = reference.find_first_of("/?", 2);
    if (hostEnd == std::string::npos) hostEnd = reference.size();
    // find gives npos when there is no query; min turns that into the text's end, so the substr
    // calls below get an empty query instead of throwing.
    size_t queryAt = std::min(reference.find('?', hostEnd), reference.size());
    // scheme points behind "://", so two less keeps "http:", and the reference brings its own
    // slashes.
    result = baseText.substr(0, scheme - 2) + reference.substr(0, hostEnd) +
             removeDotSegments(reference.substr(hostEnd, queryAt - hostEnd)) + reference.substr(queryAt);
  } else if (reference.empty()) {
    result = origin + basePath + baseQuery;
  } else if (reference[0] == '?') {
    result = origin + basePath + reference;
  } else {
    // The query is set aside first, so that dots and slashes in it stay as they are.
    size_t queryAt = std::min(reference.find('?'), reference.size());
    std::string path = reference.substr(0, queryAt);
    if (path[0] != '/') {
      // Beside the last segment of the base path; "/" when the base has none.
      size_t slash = basePath.rfind('/');
      path = (slash == std::string::npos ? std::string("/") : basePath.substr(0, slash + 1)) + path;
    }
    result = origin + removeDotSegments(path) + reference.substr(queryAt);
  }
  // Refused rather than cut, since a cut URL would lead elsewhere.
  if (result.size() > 490) return printError("url overflow: %.100s", location) + 9;
  copyString(joinBuffer_, result.c_str(), sizeof joinBuffer_);
  return 0;
}

int HttpClient::reserved(int, int) { return 9; }

// Works like open, but asks with HEAD and closes the connection at the end, whatever the outcome;
// the answer is left in the Coi and its header map. Redirects are followed in the same way and
// with the same limit.
int HttpClient::openHead(const char* url, Coi* coi) {
  if (parseUrl(url) != 0 || connectFailed_) return 9;
  if (!authOrigin_[0]) std::snprintf(authOrigin_, sizeof authOrigin_, "%s:%d", hostBuffer_, port_);
  if (connect(hostBuffer_, port_, &connection_) != 0) {
    closeConnection();
    connectFailed_ = true;
    return printError("http connect failed: %s:%d", hostBuffer_, port_) + 9;
  }
  StringMap* map = coi->headers();
  if (!map) {
    closeConnection();
    return printError("out of memory, cannot read head") + 9;
  }
  std::string current = url;
  int rc = 0;
  // Asking again with GET is no redirect.
  for (int redirects = 0;;) {
    const char* method = useGet_ ? "GET" : "HEAD";
    if (sendRequest(method, path(), hostBuffer_, port_) != 0) {
      rc = 9;
      break;
    }
    map->reset();
    int status = 0;
    if (readHeaders(&status, current.c_str(), coi) != 0) {
      rc = 10;
      break;
    }
    // For a URL without a path, a HEAD answer of a non-text type is not relied on: the same URL is
    // asked again with GET. useGet_ stays set, so the repeat cannot loop, and later rounds use GET
    // as well.
    if (!useGet_ && !path_) {
      const char* type = map->get("content-type");
      if (type && !std::strstr(type, "text")) {
        useGet_ = true;
        closeConnection();
        if (connect(hostBuffer_, port_, &connection_) != 0) {
          rc = 9;
          break;
        }
        continue;
      }
    }
    if (status == 200) headAllowed_ = false;
    if (status < 300 || status >= 400) break;
    // A HEAD is redirected over a new connection too: the request asked the server to close
    // this one, and the new URL may name another host.
    rc = followRedirect(status, redirects++, url, &current, coi);
    if (rc != 0) break;
  }
  closeConnection();
  return rc;
}
