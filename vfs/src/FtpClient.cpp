// vfs/src/FtpClient.cpp - the FTP client and the ZKX extension.
#include "vfs/FtpClient.h"

#include "SocketApi.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CoiText.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "base/TransferStats.h"
#include "base/ZMTMD5.h"
#include "config/ServiceSettings.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

// Speaks FTP over a control connection that login opens and logout closes, and lists folders or
// downloads one file at a time. A plain server gets PASV, and the bytes travel over a separate
// data connection; a server whose greeting names zkx sends listings, file bytes and checksum over
// the control connection itself. There an answer must be read to its last byte, or the next reply
// is taken from the leftovers. Call login first, then list, or openFile, read and closeFile in
// that order; remaining_, askedAll_ and blockMode_ carry the zkx download's state between those
// three.
int replyCode(const char* line) { return line ? std::atoi(line) : 0; }

bool hasControlBytes(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) return true;
  }
  return false;
}

// An entry name that could leave its folder or confuse a path is not taken.
bool isSafeEntryName(const char* name) {
  if (!*name || std::strcmp(name, ".") == 0) return false;
  if (std::strstr(name, "..") || std::strchr(name, '/') || std::strchr(name, '\\')) return false;
  return !hasControlBytes(name);
}

}  // namespace

void setZkxBulk(bool flag) { serviceSettings.zkxBulk = flag ? 1 : 0; }

void setFtpAnonymousPassword(const char* password) {
  copyString(serviceSettings.ftpAnonymousPasswordSetting, password ? password : "",
             sizeof serviceSettings.ftpAnonymousPasswordSetting);
}

const char* ftpAnonymousPassword() { return serviceSettings.ftpAnonymousPasswordSetting; }

// Reads eight bytes, highest first, and moves the cursor behind them: 00 00 00 00 00 00 01 02
// gives 258. The caller makes sure that eight bytes are there.
uint64_t getInt64(const unsigned char* bytes, int* cursor) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[*cursor + i];
  *cursor += 8;
  return value;
}

// Splits one Unix-style listing line into words and takes name, size and date by their position.
// For "-rw-r--r-- 1 ftp ftp 1234 Jan 05 12:30 my file.txt", counted from 0, word 4 is the size,
// words 5 to 7 are the date, and the name runs from word 8 to the line end, as "my file.txt".
// Returns false for a line of another shape; by then some outputs may already be set.
bool parseListLine(const char* line, char* name, int nameSize, bool* isFolder, int64_t* size,
                   int64_t* mtime, int* binary) {
  const char* starts[16] = {};
  int lengths[16] = {};
  int words = 0;
  const char* p = line;
  auto isGap = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (*p && words < 15) {
    while (*p && isGap(*p)) ++p;
    if (!*p) break;
    starts[words] = p;
    while (*p && !isGap(*p)) ++p;
    lengths[words] = static_cast<int>(p - starts[words]);
    ++words;
  }
  if (words < 7) return false;
  *isFolder = starts[0][0] == 'd';
  *binary = -1;
  // An eleventh character behind the type and the nine permission letters tells binary or text;
  // without it *binary stays -1, unknown.
  if (lengths[0] > 10) {
    if (starts[0][10] == 'b') *binary = 1;
    if (starts[0][10] == 't') *binary = 0;
  }
  char number[40];
  copyString(number, starts[4], lengths[4] + 1 < static_cast<int>(sizeof number) ? lengths[4] + 1 : sizeof number);
  // Checking each character catches shifted columns: without a group column, word 4 would be the
  // month, and the line is refused.
  for (const char* d = number; *d; ++d) {
    if (!std::isdigit(static_cast<unsigned char>(*d))) return false;
  }
  *size = std::strtoll(number, nullptr, 10);
  char date[80];
  int nameWord;
  if (std::isdigit(static_cast<unsigned char>(starts[5][0]))) {
    copyString(date, starts[5], lengths[5] + 1 < static_cast<int>(sizeof date) ? lengths[5] + 1 : sizeof date);
    nameWord = 6;
  } else {
    if (words < 9) return false;
    std::snprintf(date, sizeof date, "%.*s %.*s %.*s", lengths[5], starts[5], lengths[6], starts[6], lengths[7],
                  starts[7]);
    nameWord = 8;
  }
  *mtime = 0;
  if (parseDateTime(date, mtime, false, false) != 0) *mtime = 0;
  // The name is the rest of the line, blanks included, without its line end.
  const char* rest = starts[nameWord];
  int restLength = static_cast<int>(std::strcspn(rest, "\r\n"));
  // A name that does not fit is refused, because a cut one would name another file.
  if (restLength + 1 > nameSize) return false;
  std::memcpy(name, rest, static_cast<size_t>(restLength));
  name[restLength] = '\0';
  return true;
}

FtpClient::FtpClient(const char* name) : TCPCore(name, 'f') {}

FtpClient::~FtpClient() {
  if (control_) printError("ftp: unclosed control connection, %p", static_cast<void*>(control_));
  std::free(pasvReply_);
  std::free(loginHost_);
  std::free(downloadPath_);
  delete digest_;
  shutdown();
}

int FtpClient::parseUrl(const char* url) {
  hostBuffer_[0] = '\0';
  path_ = nullptr;
  port_ = 21;
  if (!strBegins(url, "ftp://") || hasControlBytes(url) || hasUserInfo(url + 6)) {
    return printError("ftp: wrong url format: %s", hideUrlSecrets(url)) + 9;
  }
  if (std::strlen(url + 6) > kHostBufferSize - 11) return printError("url overflow: %.100s", hideUrlSecrets(url)) + 9;
  copyString(hostBuffer_, url + 6, sizeof hostBuffer_);
  splitHostPortPath(hostBuffer_, &port_, &path_);
  return 0;
}

char* FtpClient::readLine() {
  if (!control_) return nullptr;
  return control_->readLine(nullptr, 0, false);
}

int FtpClient::sendLine(const char* text) {
  if (!control_) return 9;
  return control_->sendLine(text);
}

// Reads up to the last line of a reply: "220-Welcome" has a dash in the fourth place and is passed
// over, "220 ready" ends the loop and gives 220. Returns 0 when the connection is lost, which lets
// callers tell that from a refusal by the server.
int FtpClient::readReply(char** lineOut) {
  char* line = nullptr;
  int code = 0;
  for (;;) {
    line = readLine();
    if (!line) {
      if (lineOut) {
        replyBuffer_[0] = '\0';
        *lineOut = replyBuffer_;
      }
      return 0;
    }
    code = replyCode(line);
    if (!(std::strlen(line) > 3 && line[3] == '-')) break;
  }
  if (lineOut) *lineOut = line;
  return code;
}

// Runs the whole opening: drop an old connection, connect, read the greeting, then USER, PASS if
// asked for, and TYPE I. loggedIn_ and loginHost_ are set only after the last step, and a failure
// after connecting goes through logout, so no half-open session stays behind.
int FtpClient::login(const char* host, int port) {
  std::free(loginHost_);
  loginHost_ = nullptr;
  if (control_) {
    TCPCore::close(control_);
    control_ = nullptr;
  }
  if (TCPCore::connect(host, port, &control_, 267100) != 0) {
    control_ = nullptr;
    return printError("ftp login failed: %s:%d", hideUrlSecrets(host), port) + 9;
  }
  char* line = nullptr;
  if (readReply(&line) == 0) {
    printError("ftp: wrong server hello: %s", line);
    logout();
    return 9;
  }
  // The marker is six characters long, so "220 ready. zkx 102" gives version 102. The number later
  // decides how checksums and block requests travel.
  if (const char* marker = std::strstr(line, ". zkx ")) {
    int version = std::atoi(marker + 6);
    if (version < 100) {
      std::printf("> unexpected zkx info \"%s\"\n", marker);
    } else {
      zkx_ = true;
      zkxVersion_ = version;
      if (currentToolOptions.verbose) std::printf("> server speaks zkx %d. mget, mput enabled.\n", version);
    }
  }
  // The replies are checked: a refused login or a refused binary type would otherwise show
  // only later as a failed listing, or, for TYPE I, as downloads changed by text-mode
  // line-end translation. A server that takes USER alone (230) is not sent the password.
  int code = sendLine("USER anonymous") == 0 ? readReply(&line) : 0;
  if (code != 230 && code != 331) {
    printError("ftp: wrong login reply: %s", line ? line : "");
    logout();
    return 9;
  }
  if (code == 331) {
    char pass[120];
    std::snprintf(pass, sizeof pass, "PASS %s", serviceSettings.ftpAnonymousPasswordSetting);
    code = sendLine(pass) == 0 ? readReply(&line) : 0;
    if (code != 230 && code != 202) {
      printError("ftp: wrong login reply: %s", line ? line : "");
      logout();
      return 9;
    }
  }
  code = sendLine("TYPE I") == 0 ? readReply(&line) : 0;
  if (code != 200) {
    printError("ftp: binary mode refused: %s", line ? line : "");
    logout();
    return 9;
  }
  loggedIn_ = true;
  loginHost_ = dupText(host);
  return 0;
}

int FtpClient::ensureLogin(const char* host, int port) {
  if (loggedIn_ && control_) return 0;
  return login(host, port);
}

// Setting the pointers to null makes a second call harmless and tells the destructor that no
// control connection is open.
void FtpClient::logout() {
  if (control_) TCPCore::close(control_);
  control_ = nullptr;
  if (data_) TCPCore::close(data_);
  data_ = nullptr;
  loggedIn_ = false;
}

// Asks for a passive data connection and opens it. The server's reply holds six numbers in
// brackets; the last two make the port: 19,137 gives 19 * 256 + 137 = 5001. On failure *out is
// left as it was.
int FtpClient::pasv(TCPCon** out) {
  std::free(pasvReply_);
  pasvReply_ = nullptr;
  if (sendLine("PASV") != 0) return 10;
  char* line = readLine();
  if (!line) return 11;
  pasvReply_ = dupText(line);
  const char* open = std::strchr(pasvReply_, '(');
  int numbers[6] = {};
  int found = 0;
  if (open) {
    const char* p = open + 1;
    // found counts complete numbers. Only the first five need a comma behind them; where one is
    // missing, the loop stops with at most five found, and the reply is refused.
    for (; found < 6; ++found) {
      if (!std::isdigit(static_cast<unsigned char>(*p))) break;
      char* end = nullptr;
      long value = std::strtol(p, &end, 10);
      if (value < 0 || value > 255 || end - p > 3) break;
      numbers[found] = static_cast<int>(value);
      p = end;
      if (found < 5) {
        if (*p != ',') {
          ++found;
          break;
        }
        ++p;
      }
    }
  }
  if (!open || found != 6) return printError("set passive failed: \"%s\"", pasvReply_) + 12;
  int dataPort = numbers[4] * 256 + numbers[5];
  // The data connection goes where the control connection goes: a reply naming another host
  // could point the client anywhere.
  sockaddr_in peer;
  std::memset(&peer, 0, sizeof peer);
  char peerText[40] = "";
  if (!control_->peerName(&peer)) return printError("set passive failed: cannot get host %s", host()) + 9;
  ipToText(&peer, peerText, sizeof peerText, 0);
  char offered[40];
  std::snprintf(offered, sizeof offered, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
  if (std::strcmp(offered, peerText) != 0) {
    printWarning("passive address %s differs from the server's %s, using the server's\n", offered, peerText);
  }
  TransferScope scope("connect ftp");
  TCPCon* connection = nullptr;
  if (TCPCore::connect(peerText, dataPort, &connection, 267101) != 0) {
    return printError("set passive failed: cannot establish connection to %s", peerText) + 9;
  }
  if (verbose()) std::printf("< connected to %s:%u\n", peerText, static_cast<unsigned>(dataPort));
  *out = connection;
  return 0;
}

// Adds one folder's entries to *table, which is created when null and stays with the caller,
// perhaps partly filled, when the listing fails later. With zkx the lines come over the control
// connection up to "226 "; otherwise they come over a data connection that the server closes at
// the end. Lines that cannot be used are skipped without failing the whole.
int FtpClient::list(const char* path, CoiTable** table, const char* baseName) {
  if (!path) return 9;
  if (!*path) path = ".";
  if (!baseName) baseName = "";
  if (!control_) return printError("ftp list failed: %s", path) + 9;
  TCPCon* data = nullptr;
  char command[kHostBufferSize + 20];
  if (zkx_) {
    std::snprintf(command, sizeof command, "SLST %s\r\n", path);
  } else {
    int rc = pasv(&data);
    if (rc != 0) return printError("set passive failed, %d", rc) + 9;
    data->setBlocking(false);
    std::snprintf(command, sizeof command, "LIST %s\r\n", path);
  }
  auto finish = [&](int rc) {
    if (data) TCPCore::close(data);
    return rc;
  };
  if (sendLine(command) != 0) return finish(printError("ftp list failed: %s", path) + 9);
  char* line = nullptr;
  int code = readReply(&line);
  if (code == 0) return finish(printError("ftp list failed: %s", path) + 9);
  // 125 (data connection already open) starts a transfer as well as 150 does.
  if (code != 150 && code != 125) return finish(printError("ftp error: %s", line) + 9);
  if (!*table) *table = new (std::nothrow) CoiTable();
  if (!*table) return finish(printError("out of memory, cannot list: %s", path) + 9);
  bool doneSeen = false;
  for (;;) {
    char* entryLine = nullptr;
    if (zkx_) {
      entryLine = readLine();
      if (!entryLine) return finish(printError("ftp list error: %s", path) + 9);
      if (strBegins(entryLine, "226 ")) {
        doneSeen = true;
        break;
      }
    } else {
      // The server may confirm on the control connection before the last data lines were read:
      // the listing ends when the data connection closes.
      if (engine.stopRequest.load()) return finish(printError("ftp list failed: %s", path) + 9);
      TCPCon* ready = nullptr;
      // Once 226 has come, there is nothing more to wait for on the control connection, so the
      // wait is skipped and the data connection is read on until it ends.
      int rc = doneSeen ? 0 : selectInput(&ready, nullptr, 0);
      if (doneSeen) ready = data;
      if (rc == status::kFailed)
        return finish(printError("ftp list failed: %d", lastSocketError()) + 9);
      if (rc == TCPCore::kNoneReady) continue;
      if (ready == data) {
        entryLine = data->readLine(nullptr, 0, false);
        if (!entryLine) break;
      } else {
        char* controlLine = readLine();
        if (!controlLine) return finish(printError("ftp list error: %s", path) + 9);
        if (strBegins(controlLine, "226 ")) doneSeen = true;
        else printNote("%s", controlLine);
        continue;
      }
    }
    if (!*entryLine) continue;
    char entryName[kHostBufferSize + 200];
    bool isFolder = false;
    int64_t size = 0;
    int64_t mtime = 0;
    int binary = -1;
    // A heading such as "total 12" has too few words and lands here; it costs a warning, not the
    // listing.
    if (!parseListLine(entryLine, entryName, sizeof entryName, &isFolder, &size, &mtime, &binary) ||
        !isSafeEntryName(entryName)) {
      printWarning("wrong format: %s - skipping\n", dataAsTrace(entryLine, -1));
      continue;
    }
    if (!isFolder && size <= 0) {
      std::printf("] skip, size=%" PRId64 ": %s\n", size, entryName);
      continue;
    }
    char fullName[1200];
    size_t baseLength = std::strlen(baseName);
    bool slash = baseLength > 0 && baseName[baseLength - 1] != '/';
    std::snprintf(fullName, sizeof fullName, "%s%s%s", baseName, slash ? "/" : "", entryName);
    for (char* c = fullName; *c; ++c) {
      if (*c == '\\') *c = '/';
    }
    Coi entry(fullName, baseName);
    FsFindRecord record;
    std::memset(&record, 0, sizeof record);
    record.attrib = isFolder ? 0x10 : 0;
    record.size = size;
    record.time_write = mtime;
    record.time_create = mtime;
    entry.setFromFindData(record);
    if (binary >= 0) entry.setBinary(binary == 1);
    if ((*table)->addEntry(entry) != 0) return finish(9);
  }
  if (data) {
    TCPCore::close(data);
    data = nullptr;
  }
  // With zkx doneSeen is already true here; this waits for the closing reply of a plain server
  // when it had not come during the loop.
  if (!doneSeen) {
    char* last = readLine();
    if (!last) return 9;
    // Any other answer (426, 451) says the listing was cut short: it is not taken as complete.
    if (!strBegins(last, "226 ")) return printError("ftp list failed: %s", last) + 9;
  }
  return 0;
}

// Lowest byte first, unlike readInt64: 40 01 00 00 gives 0x140 = 320. *value is untouched on
// failure.
int FtpClient::readInt32(const char* name, uint32_t* value) {
  unsigned char bytes[4];
  if (!control_ || control_->read(bytes, 4) != 4) return printError("failed to read %s\n", name) + 9;
  *value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return 0;
}

int FtpClient::sendInt32(const char* name, uint32_t value) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  if (!control_ || control_->send(bytes, 4) != 4) return printError("failed to send %s\n", name) + 9;
  return 0;
}

int FtpClient::readInt64(const char* name, uint64_t* value) {
  unsigned char bytes[8];
  if (!control_ || control_->read(bytes, 8) != 8) return printError("failed to read %s\n", name) + 9;
  int cursor = 0;
  *value = getInt64(bytes, &cursor);
  return 0;
}

int FtpClient::sendInt64(const char* name, uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
  if (!control_ || control_->send(bytes, 8) != 8) return printError("failed to send %s\n", name) + 9;
  return 0;
}

int FtpClient::sendRaw(const char* bytes, int count) {
  return control_ && control_->send(bytes, count) == count ? 0 : 9;
}

// Reads the answer line, passing over "SKIP n" lines together with the n bytes after each. The
// line buffer may be replyBuffer_ itself, as openFile passes it: the number is parsed before the
// skipped bytes overwrite it. The caller checks control_ beforehand.
int FtpClient::readMetaReply(char* line, int size) {
  for (;;) {
    if (!control_->readLine(line, size, false)) return 10;
    if (!strBegins(line, "SKIP ")) return 0;
    int skip = std::atoi(line + 5);
    if (skip < 0 || skip > kReplyUsable) return 10;
    if (skip > 0 && control_->read(replyBuffer_, skip) != skip) return 10;
  }
}

// Starts a download and sets the state that read and closeFile work on. A plain server sends the
// file over data_, which pasv opens before RETR goes out; a zkx server answers with a status line
// and a meta block, and the bytes follow on the control connection.
int FtpClient::openFile(const char* path, const char* mode) {
  if (std::strcmp(mode, "rb") != 0) return printError("cannot open ftp file, only read supported: %s", path) + 9;
  if (!control_) return kConnectionLost;
  if (!zkx_) {
    if (pasv(&data_) != 0) {
      data_ = nullptr;
      return kConnectionLost;
    }
    char command[kHostBufferSize + 20];
    std::snprintf(command, sizeof command, "RETR %s", path);
    char* line = nullptr;
    int code = sendLine(command) == 0 ? readReply(&line) : 0;
    if (code != 125 && code != 150) {
      TCPCore::close(data_);
      data_ = nullptr;
      // Only a lost control connection gives kConnectionLost (the caller logs in again and
      // retries); a refusal such as 550 came over a working one and is reported as it is.
      if (code == 0) return kConnectionLost;
      return printError("ftp error: %s", line) + 9;
    }
    if (verbose()) std::printf("< %s   \r", path);
    dataEnded_ = false;
    return 0;
  }
  // SGET has the server send the file unasked; after SOPEN, from version 102 on, read asks for the
  // bytes with SREAD.
  bool bulk = serviceSettings.zkxBulk != 0;
  char command[kHostBufferSize + 20];
  std::snprintf(command, sizeof command, "%s %s", bulk ? "SGET" : "SOPEN", path);
  if (sendLine(command) != 0) return kConnectionLost;
  if (readMetaReply(replyBuffer_, kReplyUsable) != 0) return kConnectionLost;
  if (!strBegins(replyBuffer_, "200")) return printError("ftp error: %s", replyBuffer_) + 9;
  // A meta block that is refused or cut short leaves bytes of this answer on the control
  // connection, and the next reply would be read from them: the session ends there, and the
  // next download logs in again.
  uint32_t metaLength = 0;
  if (readInt32("metalen", &metaLength) != 0) {
    logout();
    return 9;
  }
  if (metaLength > kMaxMetaLength || metaLength < kMinMetaLength) {
    logout();
    return printError("unsupported ZKX protocol version\n") + 9;
  }
  unsigned char meta[kMaxMetaLength];
  if (control_->read(meta, metaLength) != static_cast<int64_t>(metaLength)) {
    logout();
    return printError("failed to read %s\n", "meta") + 9;
  }
  int cursor = 0;
  uint64_t size = getInt64(meta, &cursor);
  // Compared while still unsigned: a value with the top bit set would turn negative in fileSize_
  // and remaining_.
  if (size > static_cast<uint64_t>(kMaxZkxSize)) {
    logout();
    return printError("illegal length received, %" PRIu64 "\n", size) + 9;
  }
  // Older servers send the checksum here, ahead of the data; from 102 on it follows the last byte
  // and read fetches it.
  if (zkxVersion_ >= 102) {
    getInt64(meta, &cursor);  // time
    getInt64(meta, &cursor);  // flags
  } else {
    std::memcpy(checksum_, meta + cursor, 16);
  }
  std::free(downloadPath_);
  downloadPath_ = dupText(path);
  delete digest_;
  digest_ = new (std::nothrow) ZMTMD5();
  fileSize_ = remaining_ = static_cast<int64_t>(size);
  blockMode_ = !bulk;
  askedAll_ = false;
  readCount_ = 0;
  return 0;
}

// Hands out the next bytes of the open download. For zkx it also requests blocks, feeds the digest
// and, with the last byte, fetches a checksum that was not in the meta block, so a caller that
// reads to the end needs no extra step before closeFile.
int64_t FtpClient::read(void* buffer, int64_t count) {
  if (!zkx_) {
    if (!data_) return printError("ftp: cannot read, no download open");
    int64_t got = data_->read(buffer, count);
    // Fewer bytes than asked for are taken as the end, after which closeFile expects a 226; a read
    // cut by a stop request does not count as the end.
    if (got < count && !engine.stopRequest.load()) dataEnded_ = true;
    return got;
  }
  if (!control_) return 0;
  // The checksum and later replies follow on the same connection, so a read must not go past the
  // file's end.
  if (count > remaining_) count = remaining_;
  if (count <= 0) return 0;
  ++readCount_;
  if (zkxVersion_ > 101 && blockMode_) {
    // The first read asks for its own count, the second for all the rest, and later ones ask
    // nothing: 1000000 bytes in full reads of 65536 send "SREAD 65536", then "SREAD 934464". A
    // caller that only looks at the start thus spares the transfer of the rest. In fast mode the
    // first read asks for everything.
    int64_t ask = -1;
    if (currentToolOptions.fastMode) {
      if (readCount_ == 1) ask = remaining_;
    } else if (readCount_ == 1) {
      ask = count;
    } else if (readCount_ == 2) {
      ask = remaining_;
    }
    if (ask >= 0 && control_->sendf("SREAD %" PRId64 "\n", ask) != 0) return printError("failed to send block request");
    if (ask == remaining_) askedAll_ = true;
  }
  int64_t got = control_->read(buffer, count);
  if (got <= 0) return got;
  if (digest_) digest_->update(buffer, got);
  remaining_ -= got;
  if (remaining_ == 0 && zkxVersion_ >= 102) {
    // In block mode the checksum has to be asked for; in bulk mode it is read without a request.
    if (blockMode_ && control_->sendf("SSUM\n") != 0) return printError("failed to request checksum");
    if (control_->read(checksum_, 16) != 16) return printError("failed to receive checksum");
  }
  return got;
}

// Goes through read so that remaining_, the digest and the trailing checksum are handled as for
// wanted bytes. A failed read ends it with remaining_ above 0, which finishZkx then reports as an
// incomplete download.
void FtpClient::drainZkx() {
  while (remaining_ > 0) {
    if (read(replyBuffer_, kReplyUsable) <= 0) break;
  }
}

int FtpClient::finishZkx() {
  if (zkxVersion_ < 102) {
    drainZkx();
  } else {
    if (!blockMode_) {
      if (remaining_ > 0) {
        printWarning("bulk transfer but %d remaining for: %s\n", static_cast<int>(remaining_),
                     downloadPath_ ? downloadPath_ : "");
        drainZkx();
      }
    } else {
      // Once a request for all the rest went out, the server sends it regardless: take it off
      // the control connection before the close, or it would be read as the close answer.
      if (askedAll_) drainZkx();
      if (control_->sendf("SCLOSE\n") != 0) return printError("failed to send close") + 9;
    }
    char answer[300];
    control_->read(answer, 290, true);
  }
  // True for a caller that stopped on purpose: after one read of 4096 from 1000000 bytes, 995904
  // remain but were not requested. That is acknowledged with "OK", and no checksum is compared.
  bool closedEarly = blockMode_ && zkxVersion_ >= 102 && !askedAll_ && remaining_ > 0;
  // A download that stopped short (a read failed or was stopped) is not acknowledged as good:
  // the server is told "EE" as for a corrupted one, and the caller gets the failure.
  if (remaining_ > 0 && !closedEarly) {
    delete digest_;
    digest_ = nullptr;
    sendRaw("EE\n\n", 4);
    return printError("ftp: incomplete download: %s", downloadPath_ ? downloadPath_ : "") + 9;
  }
  // The checksum covers the whole file, so it is compared only when nothing remains.
  if (remaining_ == 0 && digest_) {
    bool same = std::memcmp(digest_->digest(), checksum_, 16) == 0;
    delete digest_;
    digest_ = nullptr;
    if (!same) {
      sendRaw("EE\n\n", 4);
      return printError("md5 mismatch - transfered file corrupted (size=%d)\n", static_cast<int>(fileSize_)) + 9;
    }
  }
  delete digest_;
  digest_ = nullptr;
  if (sendRaw("OK\n\n", 4) != 0) printError("failed to send reply, %d\n", lastSocketError());
  return 0;
}

int FtpClient::closeFile() {
  if (zkx_) {
    if (!control_) return 9;
    return finishZkx();
  }
  if (!data_) return 0;
  TCPCore::close(data_);
  data_ = nullptr;
  // Read even after an early end, or the reply would be taken for the answer to the next command.
  char* line = readLine();
  // A download the caller ended before its end (a probe of the first bytes) is answered with
  // an abort reply: that is no failure.
  if (!dataEnded_) return 0;
  if (!line || !strBegins(line, "226 ")) {
    return printError("ftp: unexpected reply after download: %s", line ? line : "") + 9;
  }
  return 0;
}
