// vfs/FtpClient.h - the FTP client of ftp Coi objects: anonymous login, passive LIST and RETR,
// and the engine's own ZKX extension (SLST, SGET, SOPEN/SREAD) over the control connection
// with an MD5 check.
#pragma once

#include <cstdint>

#include "vfs/TCPCore.h"

class CoiTable;
class ZMTMD5;

class FtpClient : public TCPCore {
public:
  static constexpr int kHostBufferSize = 300;
  static constexpr int kReplyBufferSize = 1000;
  static constexpr int kReplyUsable = 900;
  static constexpr int kMaxMetaLength = 512;
  static constexpr int kMinMetaLength = 24;
  static constexpr int64_t kMaxZkxSize = 500000000;

  // name: "ftp://" and the host with an optional ":" and port.
  explicit FtpClient(const char* name);
  ~FtpClient() override;

  // Fills host, path and port: 0; 9 for another scheme or control bytes in the URL
  // ("ftp: wrong url format: %s").
  int parseUrl(const char* url);
  // One reply, continuation lines skipped: its code; 0 (with an empty line) when none came.
  // line (when given) receives the last line read, valid until the next read.
  int readReply(char** line = nullptr);
  // Connect, greeting, anonymous login (USER 230/331, PASS 230/202), TYPE I (200): 0 or 9.
  int login(const char* host, int port);
  int ensureLogin(const char* host, int port);
  // Closes the control connection (no QUIT), loggedIn off.
  void logout();
  // Passive mode and its data connection: 0; 9; 10 PASV not sent; 11 no reply; 12 the reply
  // holds no "(h1,h2,h3,h4,p1,p2)" of six numbers 0..255. The data connection goes to the
  // control connection's peer; only the port is taken from the reply.
  int pasv(TCPCon** out);
  // The listing of path into table (made when none), entries named below baseName: 0 or 9.
  int list(const char* path, CoiTable** table, const char* baseName);
  // Answer of openFile: the control connection is no longer usable (a new login may help).
  static constexpr int kConnectionLost = 10;
  // Starts a download: 0; 9 refused; kConnectionLost.
  int openFile(const char* path, const char* mode);
  // Download bytes; 0 at the end or after an error.
  int64_t read(void* buffer, int64_t count);
  // Finishes a download: 0; 9 when it is incomplete, the digest differs or the server did not
  // confirm a download read to its end (no 226).
  int closeFile();
  char* readLine();
  int sendLine(const char* text);

  bool isLoggedIn() const { return loggedIn_; }
  bool speaksZkx() const { return zkx_; }
  int zkxVersion() const { return zkxVersion_; }
  const char* host() const { return hostBuffer_; }
  const char* path() const { return path_ ? path_ : ""; }
  int port() const { return port_; }

private:
  int readMetaReply(char* line, int size);
  int readInt32(const char* name, uint32_t* value);
  int sendInt32(const char* name, uint32_t value);
  int readInt64(const char* name, uint64_t* value);
  int sendInt64(const char* name, uint64_t value);
  int sendRaw(const char* bytes, int count);
  int finishZkx();
  void drainZkx();

  TCPCon* control_ = nullptr;         // the control connection
  TCPCon* data_ = nullptr;            // passive data connection of a plain download
  bool dataEnded_ = false;            // the server ended the plain download's data
  char* pasvReply_ = nullptr;         // last reply to PASV
  char hostBuffer_[kHostBufferSize] = {}; // the URL after "ftp://", cut into host and path
  char* path_ = nullptr;              // into hostBuffer_, none = empty
  int port_ = 21;                     // port of the URL
  char replyBuffer_[kReplyBufferSize] = {}; // meta replies and drained data
  bool loggedIn_ = false;             // control connection open and logged in
  char* loginHost_ = nullptr;         // host of the current login
  bool zkx_ = false;                  // the server speaks ZKX
  int zkxVersion_ = 0;                // announced version (100 or more)
  char* downloadPath_ = nullptr;      // path of the current ZKX download
  bool blockMode_ = false;            // block requests (off = bulk)
  int readCount_ = 0;                 // reads of the current ZKX download
  bool askedAll_ = false;             // a block request for all the rest went out
  int64_t fileSize_ = 0;              // size from the meta block
  int64_t remaining_ = 0;             // bytes still to come
  unsigned char checksum_[16] = {};   // MD5 digest sent by the server
  ZMTMD5* digest_ = nullptr;          // running digest of the received bytes
};

// Bulk mode for later ZKX downloads ("-bulk").
void setZkxBulk(bool flag);
// The password of the anonymous login: the configuration's "ftpanonpassword", "qzv481@" unless set.
void setFtpAnonymousPassword(const char* password);
const char* ftpAnonymousPassword();

// Getting the 8-byte value (most significant first) at *cursor of bytes; the cursor advances.
uint64_t getInt64(const unsigned char* bytes, int* cursor);

// Parses one LIST or SLST line: false when it fits neither form. name receives the entry name
// (the rest of the line), binary is 1 binary, 0 text, -1 not told.
bool parseListLine(const char* line, char* name, int nameSize, bool* isFolder, int64_t* size,
                   int64_t* mtime, int* binary);
