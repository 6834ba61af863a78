// vfs/HttpClient.h - the HTTP/1.1 client of one http Coi: URL parsing, proxy, request, response
// head, redirects and the body, plain or chunked.
#pragma once

#include <cstdint>
#include <string>

#include "vfs/TCPCore.h"

class Coi;

class HttpClient : public TCPCore {
public:
  static constexpr int kHostBufferSize = 500;
  static constexpr int kRequestSize = 4096;
  static constexpr int kMaxRedirects = 5;
  static constexpr int kCredentialsMax = 189;  // user name, colon and password

  // Why a user name and a password cannot be sent as Basic credentials, or none: a colon in the
  // user name, a control byte in either, or more than kCredentialsMax characters with the
  // colon. Either may be none (not given yet). The reason never shows either text.
  static const char* credentialsFault(const char* user, const char* password);

  // name: "http://" and the host with an optional ":" and port.
  explicit HttpClient(const char* name);
  ~HttpClient() override;

  // Fills host, path and port: 0; 9 for "https://" (refused), another scheme, a control byte or
  // blank in host or path ("http: wrong url format: %s"), or a URL too long for the buffer.
  int parseUrl(const char* url);
  // Connects to the proxy when one is set, else to host and port: 0 or 9.
  int connect(const char* host, int port, TCPCon** slot);
  // Builds and sends one request ("GET" or "HEAD"): 0 or 9.
  int sendRequest(const char* method, const char* path, const char* host, int port);
  // Reads the response head into the Coi: 0 or 9; status receives the code.
  int readHeaders(int* status, const char* url, Coi* coi);
  // Connect, request, head and up to five redirects: 0 body ready; 10 head not read; 9.
  int open(const char* url, const char* mode, Coi* coi);
  // Body bytes, plain or de-chunked: the count handed out; 0 at the end or after an error.
  int64_t readBody(void* buffer, int64_t count);
  // Exactly count bytes unless the time-out, the peer or the stop request ends it.
  int64_t readRaw(void* buffer, int64_t count);
  char* readLine(bool keepLineEnd);
  int sendLine(const char* text);
  void closeConnection();
  // Resolves a relative location against base into joinBuffer: 0 or 9.
  int join(const char* base, const char* location);
  // open with HEAD first; only for header fetches.
  int openHead(const char* url, Coi* coi);
  void clearChunkBuffer();
  // Kept for compatibility of the interface; nothing calls it. Does nothing and returns 9.
  int reserved(int first, int second);

  const char* host() const { return hostBuffer_; }
  const char* path() const { return path_ ? path_ : ""; }
  int port() const { return port_; }
  int status() const { return status_; }
  const char* joined() const { return joinBuffer_; }
  const char* request() const { return requestBuffer_; }
  bool isChunked() const { return chunked_; }
  // The body ended early (a short chunk, a bad chunk size or a missing chunk header).
  bool bodyFailed() const { return bodyFailed_; }
  // The body failed on the read time-out, before the peer closed; not reported as an error.
  bool bodyTimedOut() const { return bodyTimedOut_; }
  // The peer ended a body of announced length before its end; not reported as an error.
  bool bodyShort() const { return bodyEnded_ && bodyExpected_ >= 0 && bodyReceived_ < bodyExpected_; }
  int64_t bodyReceived() const { return bodyReceived_; }  // body bytes handed out so far
  int64_t bodyExpected() const { return bodyExpected_; }  // the announced length, -1 when none

private:
  // After a redirect answer of a GET or a HEAD: the notes, the new URL from the location (the
  // Coi renamed, its status forgotten) and a new connection to it. 0 to ask again; else 9 with
  // the failure reported and the connection closed.
  int followRedirect(int status, int redirects, const char* url, std::string* current, Coi* coi);
  int splitHeaderLine(const char* line);
  int64_t readBodyPart(void* buffer, int64_t count);  // readBody without the count of bytes
  bool authorizationApplies() const;

  TCPCon* connection_ = nullptr;         // the current connection
  char hostBuffer_[kHostBufferSize] = {}; // the URL after "http://", cut into host and path
  char* path_ = nullptr;                 // into hostBuffer_, none = empty
  int port_ = 80;                        // port of the URL
  int status_ = 0;                       // status of the last response
  char headerName_[200] = {};            // name of the last parsed header line, lower case
  char* headerValue_ = nullptr;          // value of the last parsed header line
  char joinBuffer_[kHostBufferSize] = {}; // result of join
  char requestBuffer_[kRequestSize] = {}; // the request being sent
  bool chunked_ = false;                 // chunked transfer coding
  char* chunkBuffer_ = nullptr;          // bytes of the current chunk not yet handed out
  int64_t chunkCapacity_ = 0;
  int64_t chunkFill_ = 0;
  int64_t chunkStart_ = 0;               // first unread byte in chunkBuffer_
  char* pendingLine_ = nullptr;          // first line of a response without head
  bool connectFailed_ = false;           // a connect failed; later opens refuse
  bool headAllowed_ = true;              // state of openHead
  bool useGet_ = false;                  // state of openHead
  bool locationTooLong_ = false;         // the last head's Location did not fit its buffer
  bool bodyFailed_ = false;              // see bodyFailed
  bool bodyTimedOut_ = false;            // see bodyTimedOut
  bool bodyEnded_ = false;               // a plain body read came back short: the peer closed
  int64_t bodyReceived_ = 0;             // see bodyReceived
  int64_t bodyExpected_ = -1;            // see bodyExpected
  char authOrigin_[kHostBufferSize] = {}; // host and port the credentials are given for
};
