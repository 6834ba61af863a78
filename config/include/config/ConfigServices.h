// config/ConfigServices.h - the services of higher subsystems that the configuration calls,
// reached through function pointers that start-up installs.
#pragma once

#include <cstdint>

// Every pointer starts at a least-behaviour function of the configuration library, so the
// library works (and is tested) alone; start-up replaces them with the real services. Where a
// default keeps a state, the state lives in the fields at the end.
struct ConfigServices {
  // ShellIntegration::isArchiveTypeRegistered (controls): the program's archive type is
  // registered in the Explorer. Default: not registered.
  bool (*isArchiveTypeRegistered)();
  // ShellIntegration::isExtensionAssociated (controls): the extension (".zip", ".jar", ".tar",
  // ".xpi") is bound to that archive type. Default: not bound.
  bool (*isExtensionAssociated)(const char* extension);
  // FontSet second-main-font switch (view): read and set. Default: the flag below.
  bool (*isSecondMainFont)();
  void (*setSecondMainFont)(bool on);
  // FontSet second-bookmark-font switch (view, bit value 2 of its flag word): read and set.
  // Default: the flag below.
  bool (*isSecondBookFont)();
  void (*setSecondBookFont)(bool on);
  // setNetOption (vfs): item 1 HTTP time-out, 2 download limit, 3 proxy "host:port", with the
  // value text. Default: nothing.
  void (*setNetOption)(int item, const char* text);
  // MasterFrame::isMaster and the frame's isolated byte (view). Default: the flags below, both
  // on as at program start.
  bool (*isMasterFrame)();
  bool (*isIsolatedFrame)();
  // The open bookmark set number, 1..9 or -1 for none (bookmarks). Default: the configured
  // start bookmark set of config.
  int32_t (*openBookmarkSet)();
  // reportOutOfMemory (textstore): the allocation-failure report with a site number and the
  // size. Default: the error line in the log only.
  void (*reportOutOfMemory)(int32_t site, int32_t sizeLow, int32_t sizeHigh);

  // Frame and views (view).
  // The frame's master-mode byte and isolated byte. Default: the flags below.
  void (*setMasterFrame)(bool on);
  void (*setIsolatedFrame)(bool on);
  // The frame's start-lean switch ("-lean", "startlean"). Default: the flag below.
  void (*setStartLean)(bool on);
  // The delay of the delayed search and its alternate value, both in ms ("searchdelay").
  // Default: the field below.
  void (*setSearchDelay)(int32_t ms);
  // refreshMonitors: enumerates the display monitors again ("-safe"). Default: nothing.
  void (*refreshMonitors)();
  // normalizeHotkeyName: the short form of a hotkey name into the buffer. Default: a bounded
  // copy of the name.
  void (*normalizeHotkeyName)(const char* hotkey, char* buffer, int size);

  // Controls and dialogs (controls).
  // messageBox: shows a box, returns the button (1 OK, 2 CANCEL, 6 YES, 7 NO). Default: logs
  // caption and text and answers 2 (no box could be shown).
  int (*messageBox)(const char* text, const char* caption, unsigned type);
  // ShellIntegration::specialFolder: the path of a special folder (a CSIDL) into the buffer:
  // 0, else a failure code. Default: 11 (the folder's location can't be had).
  int (*specialFolder)(int folderId, char* path, int size);
  // ShellIntegration::programFilesDir: the Program Files folder in the buffer (empty when
  // unknown). Default: empty.
  void (*programFilesDir)(char* buffer, int size);
  // The clipboard write delay of the Clipboard object in ms ("clipwritedelay"). Default: the
  // field below.
  void (*setClipboardWriteDelay)(int32_t ms);

  // Bookmarks (bookmarks): stripBookmarkExtension removes ".knbm" and a following ".N" suffix
  // from a file name in place. Default: the name stays.
  void (*stripBookmarkExtension)(char* path);

  // Scripts (scripts): allocScriptId, the script id to use for the wanted one, the slot index
  // in slot; empty when no slot can be had. Default: the slot whose id is the wanted one, else
  // with allocate the first slot without id, in the variables of config.
  const char* (*allocScriptId)(const char* wantedId, int* slot, bool allocate,
                               const char* purpose);

  // Search (search): compileContextPattern for block-context slot 0..37 with its path and
  // match text: true when compiled. Default: nothing compiled.
  bool (*compileContextPattern)(int slot, const char* path, const char* match);

  // Text store and network-text receiver (textstore).
  // utfdec.init: the code page of the UTF-8 decoder ("-code "). Default: the field below.
  void (*initUtf8Decoder)(int32_t codePage);
  // Networking on or off ("-nonet"). Default: the field below.
  void (*setNetworking)(bool on);
  // The receiver's start switch, sender prefix mode (0 none, 1 full address, 2 last address
  // byte), automatic line feed, and port. Default: the fields below.
  void (*setNetTextStart)(bool on);
  void (*setNetTextPrefixMode)(int32_t mode);
  void (*setNetTextAutoLf)(bool on);
  void (*setNetTextPort)(int32_t port);
  int32_t (*netTextPort)();

  // Virtual files and network (vfs).
  // setDiskCacheEnabled, isDiskCacheEnabled, setDiskCachePath, diskCacheDir of the download
  // disk cache, and the question it asks before it keeps a download (none: no question).
  // Default: the fields below.
  void (*setDiskCacheEnabled)(bool on);
  bool (*isDiskCacheEnabled)();
  void (*setDiskCachePath)(const char* path);
  const char* (*diskCacheDir)();
  void (*setDownloadQuestion)(bool (*ask)());
  // setProxy: proxy host and port of the HTTP client. Default: the fields below.
  void (*setProxy)(const char* host, int32_t port);
  // setZkxBulk: the FTP client's bulk mode ("-bulk"). Default: the field below.
  void (*setZkxBulk)(int32_t mode);
  // isAbsolutePath: a drive path ("C:\..." or "C:/...") or a network path ("\\..."). Default:
  // exactly that test.
  bool (*isAbsolutePath)(const char* path);

  // State of the defaults.
  uint8_t secondMainFont;       // the default font switches keep their state here
  uint8_t secondBookFont;
  uint8_t masterFrame;          // frame master-mode byte, 1 at start
  uint8_t isolatedFrame;        // frame isolated byte, 1 at start
  uint8_t startLean;            // frame start-lean switch
  int32_t searchDelay;          // ms, 800 at start
  int32_t clipboardWriteDelay;  // ms, 750 at start
  int32_t utf8CodePage;         // 0 none given
  uint8_t networking;           // 1 at start
  uint8_t netTextStart;         // receiver start switch
  int32_t netTextPrefixMode;    // 0 none
  uint8_t netTextAutoLf;
  int32_t netTextPortNumber;    // 21323 at start
  uint8_t diskCache;            // download disk cache on
  char diskCachePath[262];      // configured disk cache root
  bool (*downloadQuestion)();   // installed question, or none
  char proxyHost[190];          // proxy host, empty for none
  int32_t proxyPort;            // proxy port
  int32_t zkxBulk;              // FTP bulk mode
};

extern ConfigServices configServices;

// Puts every pointer and field back to the least-behaviour defaults.
void resetConfigServices();
