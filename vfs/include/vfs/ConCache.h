// vfs/ConCache.h - the process-wide cache of logged-in FTP clients, keyed by scheme, host and
// optional port, and a scope guard that closes one connection of a core.
#pragma once

#include <cstdint>

#include "base/KeyMap.h"
#include "base/StringMap.h"

class FtpClient;
class TCPCon;
class TCPCore;

class ConCache {
public:
  static constexpr int kMaxClients = 10;
  static constexpr int kMaxUsers = 2;

  // The client for key ("ftp://host[:port]") with one more user; made when missing (the oldest
  // unused client makes room at 10). None for another scheme (silent) or a client with two
  // users ("too many locks on connection: %s (%d)").
  FtpClient* get(const char* key);
  // At exit (flag set): every client without users is closed and deleted, the others reported
  // ("found used tcpcon on exit: %d %p\n"); both maps emptied.
  void closeAll(bool exitFlag);
  // Logs the client out, closes its connections and deletes it: 0; 9 while it has a user.
  int closeEntry(const char* key, FtpClient* client);
  // Closes the oldest client when 10 or more are cached: 0, or 9 when it is in use.
  int evict();
  int shutdownClients();
  int unlock(FtpClient* client);
  int size() const { return clientsByName.size(); }

private:
  KeyMap clientsByName;        // key -> FtpClient, owned
  uint64_t creationCounter = 0; // number of the next new client
  StringMap namesByAge;        // creation number -> key
};

extern ConCache conCache;

class ConAutoClose {
public:
  ConAutoClose(int traceNumber, TCPCore* core, TCPCon** slot)
      : traceNumber_(traceNumber), core_(core), slot_(slot) {}
  ~ConAutoClose();
  ConAutoClose(const ConAutoClose&) = delete;
  ConAutoClose& operator=(const ConAutoClose&) = delete;

private:
  int traceNumber_;  // place that made the guard
  TCPCore* core_;    // owner of the connection
  TCPCon** slot_;    // the connection slot
};
