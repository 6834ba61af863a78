// vfs/src/CoiData.cpp - the state block of a Coi.
#include "vfs/CoiData.h"

#include <cstdlib>
#include <new>

#include "base/EnginePrint.h"
#include "base/StringMap.h"
#include "vfs/CoiPaths.h"
#include "vfs/CoiTable.h"
#include "vfs/FtpClient.h"
#include "vfs/HttpClient.h"

CoiData::~CoiData() {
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
