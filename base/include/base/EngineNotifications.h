// base/EngineNotifications.h - what the engine asks of the user interface: the few points at
// which engine code needs a box or a repaint. Filled once by the program at start-up.
#pragma once

// Every pointer starts at a default that needs no user interface (the engine runs and is tested
// alone); the program installs the real ones once, before the configuration is read. The
// engine's message hook (engine.MessageCallback) is the other way the engine reaches the viewer.
struct EngineNotifications {
  // Shows a modal box and returns the button pressed: 1 OK, 2 CANCEL, 6 YES, 7 NO. Default:
  // logs caption and text and answers 2 (no box could be shown).
  int (*messageBox)(const char* text, const char* caption, unsigned type);
};

extern EngineNotifications engineNotifications;

// Puts every pointer back to its default.
void resetEngineNotifications();
