// vfs/src/ConCache.cpp - the cache of logged-in FTP clients.
#include "vfs/ConCache.h"

#include <new>

#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "vfs/FtpClient.h"
#include "vfs/TCPCore.h"

ConCache conCache;

FtpClient* ConCache::get(const char* key) {
  if (!key || !strBegins(key, "ftp://")) return nullptr;
  if (FtpClient* client = static_cast<FtpClient*>(clientsByName.get(key))) {
    if (client->lockCount() >= kMaxUsers) {
      printError("too many locks on connection: %s (%d)", hideUrlSecrets(key), client->lockCount());
      return nullptr;
    }
    client->lock();
    return client;
  }
  // The result is ignored on purpose of the flow here: when the first client is still locked, the
  // new one is added all the same and the cache grows past kMaxClients.
  evict();
  FtpClient* client = new (std::nothrow) FtpClient(key);
  if (!client) return nullptr;
  if (clientsByName.put(key, client) != 0) {
    delete client;
    return nullptr;
  }
  if (namesByAge.putStrNum(static_cast<int64_t>(creationCounter), key) != 0) {
    // Undoes the first map's entry, so that no client is ever listed by name without an age entry.
    clientsByName.remove(key);
    delete client;
    return nullptr;
  }
  ++creationCounter;
  client->lock();
  return client;
}

// Deletes the client but leaves both maps alone, so the caller must remove or reset the entries
// that still point to it.
int ConCache::closeEntry(const char* key, FtpClient* client) {
  if (client->lockCount() > 0) {
    return printError("connection in use, cannot close: %s %p %d", hideUrlSecrets(key), static_cast<void*>(client),
                      client->lockCount()) + 9;
  }
  if (!strBegins(key, "ftp://")) {
    printError("wrong cache entry type: %s %p", hideUrlSecrets(key), static_cast<void*>(client));
    return 0;
  }
  client->logout();
  client->shutdown();
  delete client;
  return 0;
}

int ConCache::evict() {
  if (clientsByName.size() < kMaxClients) return 0;
  int64_t number = 0;
  const char* key = namesByAge.igetStrNum(0, &number);
  if (!key) return printError("int. #267281138") + 9;
  FtpClient* client = static_cast<FtpClient*>(clientsByName.get(key));
  if (!client) {
    // An age entry without a client is removed, otherwise it would stay first and block each later
    // eviction.
    namesByAge.removeStrNum(number);
    return printError("int. #267281139") + 9;
  }
  if (client->lockCount() > 0) {
    return printError("connection cache overflow, %d %d", clientsByName.size(), client->lockCount()) + 9;
  }
  // The key text belongs to the age map: remove the client under it before the age entry.
  closeEntry(key, client);
  if (clientsByName.remove(key) != 0) printError("int. #267281208");
  if (namesByAge.removeStrNum(number) != 0) {
    printError("cannot remove from concache: %llx\n", static_cast<unsigned long long>(number));
  }
  return 0;
}

void ConCache::closeAll(bool exitFlag) {
  if (!exitFlag) {
    printError("int. #216718\n");
    return;
  }
  for (int i = 0; i < clientsByName.size(); ++i) {
    const char* key = nullptr;
    FtpClient* client = static_cast<FtpClient*>(clientsByName.iget(i, &key));
    if (!client) continue;
    if (client->lockCount() > 0) {
      printError("found used tcpcon on exit: %d %p\n", client->lockCount(), static_cast<void*>(client));
      // A locked client is not deleted because its user still holds the pointer, yet the maps
      // forget it below.
      continue;
    }
    closeEntry(key, client);
  }
  clientsByName.reset();
  namesByAge.reset();
}

// Shuts the clients down even when locked, but deletes none and keeps the maps, so pointers held
// by users stay valid.
int ConCache::shutdownClients() {
  int count = 0;
  for (int i = 0; i < clientsByName.size(); ++i) {
    if (FtpClient* client = static_cast<FtpClient*>(clientsByName.iget(i))) {
      client->shutdown();
      ++count;
    }
  }
  return count;
}

int ConCache::unlock(FtpClient* client) {
  if (client) client->unlock();
  return 0;
}

// The slot must still be filled when the scope ends. It is emptied after closing, so its owner
// cannot use the closed connection again.
ConAutoClose::~ConAutoClose() {
  if (!slot_ || !*slot_) {
    printError("unexpected NULL ptr on ConAutoClose, line %d", traceNumber_);
    return;
  }
  core_->close(*slot_);
  *slot_ = nullptr;
}
