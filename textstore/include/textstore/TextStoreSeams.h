// textstore/TextStoreSeams.h - operations of the libraries above the text store that it calls,
// set at start-up by those libraries.
#pragma once

#include <cstdint>

class EditBuffer;

// Every pointer starts at a least-behaviour function, so the library works (and is tested)
// alone; start-up replaces them with the real services.
struct TextStoreSeams {
  // syntaxTypeOfFile (view): the syntax class of a record from its name and next line.
  // Default: 0, no class.
  uint8_t (*syntaxTypeOfFile)(const char* name, const char* firstBytes);
  // A BusyScope is set (view). Default: never.
  bool (*isBusy)();
  // messageBox (controls) with an OK button and the caption. Default: no box.
  void (*showError)(const char* text, const char* caption);
  // The edit buffer's modified flag (editor). Default: no changes.
  bool (*editBufferModified)(const EditBuffer* buffer);
};

extern TextStoreSeams textStoreSeams;

// Puts every pointer back to its default.
void resetTextStoreSeams();
