// vfs/CoiData.h - the state block of one Coi: open flags, the read-ahead window, the content
// held in memory, the listing state and the network client of a URL.
#pragma once

#include <cstdint>
#include <cstdio>

class CoiTable;
class FtpClient;
class HttpClient;
class StringMap;

// Made cleared (find handle -1) by Coi::data and destroyed with its Coi.
struct CoiData {
  CoiData() = default;
  ~CoiData();
  CoiData(const CoiData&) = delete;
  CoiData& operator=(const CoiData&) = delete;

  uint8_t dirOpen = 0;        // a listing is open
  char* modeText = nullptr;   // open-mode text; nothing fills it
  uint8_t fileOpen = 0;       // a local file (or a download) is open
  uint8_t writeMode = 0;      // opened with a writing mode
  uint8_t textMode = 0;       // opened with mode "r"
  uint8_t listingLoaded = 0;  // the virtual listing was read (once per object)
  uint8_t utf16Counted = 0;   // the first reduced UTF-16 read after the open was counted
  int64_t openTick = 0;       // tick of the last open
  char* readBuffer = nullptr; // window of readLine and of the binary probe
  int32_t fill = 0;           // bytes waiting in the window
  int32_t pos = 0;            // offset of the first waiting byte
  int32_t endState = 0;       // 0 reading, 1 source exhausted, 2 end reported
  char* content = nullptr;    // the whole content in memory (malloc'ed)
  int64_t contentSize = 0;    // bytes in content
  int64_t contentPos = 0;     // read position in content
  int64_t contentTime = 0;    // time of the content
  char* dirMask = nullptr;    // folder search mask of an open file-system listing
  uint8_t findStarted = 0;    // the first entry of the file-system listing was fetched
  intptr_t findHandle = -1;   // the run time's find handle, -1 when none
  bool findWide = false;      // findHandle came from the wide search (a long folder's "\\?\" mask)
  FILE* file = nullptr;       // the open local file
  void* probeHandle = nullptr;// the handle the binary probe kept for the next reader
  CoiTable* dirList = nullptr;// entries of a virtual listing
  int32_t listIndex = 0;      // next entry of dirList to hand out
  FtpClient* ftp = nullptr;   // held while an ftp name is open or listed
  HttpClient* http = nullptr; // held while an http name is open
  StringMap* headers = nullptr; // response headers of an http name
  char* origName = nullptr;   // the name before a redirect
  uint8_t transferFailed = 0; // the download ended incomplete or unconfirmed (set and said at the close)

  // Binds the cached ftp client of the URL's host (one more user): 0, or 9 ("unable to ftp to:
  // %s" when the cache gives none).
  int bindFtp(const char* url);
  // Makes the http client of the URL's host: 0, or 9. A name of another scheme is left alone.
  int bindHttp(const char* url);
  // The listing table, made on first use.
  CoiTable* listTable();
  // The header map, made on first use.
  StringMap* headerMap();
  // Give the ftp client back, or delete the http client: 0; 9 without one
  // ("releaseFtp without ptr, %p", "releasehttp without ptr, %p").
  int releaseFtp();
  int releasehttp();
  // Frees the read-ahead window and clears its counters.
  void freeReadBuffer();
};
