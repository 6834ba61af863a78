// config/ConfigServices.h - the services of higher subsystems that the configuration calls,
// reached through function pointers that start-up installs.
#pragma once

#include <cstdint>

// Every pointer starts at a least-behaviour function of the configuration library, so the
// library works (and is tested) alone; start-up replaces them with the real services.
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
  // MasterFrame::isMaster and the frame's isolated byte (view). Default: both on, as at
  // program start.
  bool (*isMasterFrame)();
  bool (*isIsolatedFrame)();
  // The open bookmark set number, 1..9 or -1 for none (bookmarks). Default: the configured
  // start bookmark set of config.
  int32_t (*openBookmarkSet)();
  // reportOutOfMemory (textstore): the allocation-failure report with a site number and the
  // size. Default: the error line in the log only.
  void (*reportOutOfMemory)(int32_t site, int32_t sizeLow, int32_t sizeHigh);

  uint8_t secondMainFont; // the default font switches keep their state here
  uint8_t secondBookFont;
};

extern ConfigServices configServices;

// Puts every pointer and flag back to the least-behaviour defaults.
void resetConfigServices();
