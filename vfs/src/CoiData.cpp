// vfs/src/CoiData.cpp - the state block of a Coi.
#include "vfs/CoiData.h"

#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/EnginePrint.h"
#include "base/StringMap.h"
#include "base/Strings.h"
#include "vfs/ConCache.h"
#include "vfs/CoiPaths.h"
#include "vfs/CoiTable.h"
#include "vfs/FtpClient.h"
#include "vfs/HttpClient.h"

CoiData::~CoiData() {
  if (probeHandle) CloseHandle(probeHandle);
  if (ftp) releaseFtp();
  delete headers;
  if (http) releasehttp();
  delete dirList;
  if (findHandle != -1) fsFindClose(findHandle);
  std::free(origName);
  std::free(content);
  std::free(readBuffer);
  std::free(dirMask);
  std::free(modeText);
}

CoiTable* CoiData::listTable() {
  if (!dirList) dirList = new (std::nothrow) CoiTable();
  return dirList;
}

StringMap* CoiData::headerMap() {
  if (!headers) headers = new (std::nothrow) StringMap();
  return headers;
}

namespace {
// The scheme and host of a URL up to the first '/' behind the host, into key: false when the
// URL has no host or no such slash, or the key would not fit.
bool siteKey(const char* url, size_t schemeLength, char* key, size_t size, bool slashRequired) {
  size_t length = std::strlen(url);
  if (length <= schemeLength) return false;
  const char* slash = std::strchr(url + schemeLength, '/');
  if (!slash && slashRequired) return false;
  size_t keyLength = slash ? static_cast<size_t>(slash - url) : length;
  if (keyLength == schemeLength || keyLength + 1 > size) return false;
  std::memcpy(key, url, keyLength);
  key[keyLength] = '\0';
  return true;
}
}  // namespace

int CoiData::bindFtp(const char* url) {
  if (tcpSysInit() != 0) return 9;
  if (ftp) return 0;
  char key[190];
  if (!siteKey(url, 6, key, sizeof key, true)) return 9;
  ftp = conCache.get(key);
  if (!ftp) return printError("unable to ftp to: %s", hideUrlSecrets(key)) + 9;
  return 0;
}

int CoiData::bindHttp(const char* url) {
  if (tcpSysInit() != 0) return 9;
  if (http) return 0;
  size_t scheme = strBegins(url, "http://") ? 7 : strBegins(url, "https://") ? 8 : 0;
  if (!scheme) return 0;
  char key[190];
  if (!siteKey(url, scheme, key, sizeof key, false)) return printError("unable to http to: %s", hideUrlSecrets(url)) + 9;
  http = new (std::nothrow) HttpClient(key);
  if (!http) return printError("unable to http to: %s", hideUrlSecrets(key)) + 9;
  return 0;
}

int CoiData::releaseFtp() {
  if (!ftp) return printError("releaseFtp without ptr, %p", static_cast<void*>(this)) + 9;
  ftp->unlock();
  ftp = nullptr;
  return 0;
}

int CoiData::releasehttp() {
  if (!http) return printError("releasehttp without ptr, %p", static_cast<void*>(this)) + 9;
  http->clearChunkBuffer();
  delete http;
  http = nullptr;
  return 0;
}

void CoiData::freeReadBuffer() {
  std::free(readBuffer);
  readBuffer = nullptr;
  fill = pos = endState = 0;
}
