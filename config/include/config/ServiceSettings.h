// config/ServiceSettings.h - the settings that the configuration and the command line set for
// subsystems above the configuration; those subsystems read them here directly.
#pragma once

#include <cstdint>

// Delayed search after typing.
extern int32_t searchDelayBase;      // ms, "searchdelay"; 800 at start
extern int32_t extendedSearchDelay;  // ms, the alternate maximum Ctrl+P cycles to; 1200 at start
// Clipboard object: ms after an own clipboard write during which change notices are ignored
// ("clipwritedelay"); 750 at start.
extern int32_t clipWriteDelay;
// FTP client: the bulk mode of the ZKX extension ("-bulk"); 0 at start.
extern int32_t zkxBulk;

// The network-text receiver's start settings from the command line.
struct NetTextSettings {
  uint8_t disabledByOption = 0;  // "-nonet": networking off
  uint8_t openAtStart = 0;       // "-net": the receiver starts and shows its text
  int32_t prefixMode = 0;        // sender prefix: 0 none, 1 full address, 2 last address byte
  uint8_t autoLineFeed = 0;      // "-net:...addlf": a line feed ends every datagram
  int32_t port = 21323;          // UDP port asked for
  uint8_t openToAll = 0;         // "netTextOpen": bind every local address, not only 127.0.0.1
  char allowList[200] = {};      // "netTextAllow": sender addresses taken besides 127.0.0.1
};
extern NetTextSettings netTextSettings;

// The download disk cache as configured ("cachetodisk", "cachepath"), for the disk cache of the
// virtual file layer.
struct DiskCacheSettings {
  uint8_t enabled = 1;    // the disk cache is used; on until "cachetodisk" says otherwise
  uint8_t askOnSave = 0;  // "ask": askSaveDownloads is asked before a download is kept
  char path[262] = {};    // the configured cache root, empty for the default
};
extern DiskCacheSettings diskCacheSettings;

// FTP client: the password of the anonymous login ("ftpanonpassword"); "qzv481@" at start.
extern char ftpAnonymousPasswordSetting[100];

// The bookmark set that is open: 1..9, -1 none; 0 while the bookmarks have opened none, when
// the configured start set ("startbmset") stands for it.
extern int32_t openBookmarkSet;

// Every setting above back to its value at program start.
void resetServiceSettings();
