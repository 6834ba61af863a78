// config/ServiceSettings.h - the settings that the configuration and the command line set for
// subsystems above the configuration; those subsystems read them here directly.
#pragma once

#include <cstdint>

#include "config/FontSwitches.h"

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

// The download disk cache as configured ("cachetodisk", "cachepath"), for the disk cache of the
// virtual file layer.
struct DiskCacheSettings {
  uint8_t enabled = 1;    // the disk cache is used; on until "cachetodisk" says otherwise
  uint8_t askOnSave = 0;  // "ask": askSaveDownloads is asked before a download is kept
  char path[262] = {};    // the configured cache root, empty for the default
};

// The settings of the subsystems above the configuration, one record for the process: set while
// the configuration and the command line are read, read by those subsystems.
struct ServiceSettings {
  // Delayed search after typing.
  int32_t searchDelayBase = 800;       // ms, "searchdelay"
  int32_t extendedSearchDelay = 1200;  // ms, the alternate maximum Ctrl+P cycles to
  // Clipboard object: ms after an own clipboard write during which change notices are ignored
  // ("clipwritedelay").
  int32_t clipWriteDelay = 750;
  int32_t zkxBulk = 0;                 // FTP client: the bulk mode of the ZKX extension ("-bulk")
  NetTextSettings netTextSettings;     // the network-text receiver's start settings
  DiskCacheSettings diskCacheSettings; // the download disk cache
  // FTP client: the password of the anonymous login ("ftpanonpassword").
  char ftpAnonymousPasswordSetting[100] = "qzv481@";
  // The bookmark set that is open: 1..9, -1 none; 0 while the bookmarks have opened none, when
  // the configured start set ("startbmset") stands for it.
  int32_t openBookmarkSet = 0;
  FontSwitches fontSwitches;           // the two font switches
};

extern ServiceSettings serviceSettings;

// Every setting back to its value at program start.
void resetServiceSettings();
