// textstore/TextStoreSeams.cpp - the least behaviour of the services above the text store.
#include "textstore/TextStoreSeams.h"

namespace {
uint8_t noSyntaxType(const char*, const char*) { return 0; }
bool neverBusy() { return false; }
void noErrorBox(const char*, const char*) {}
bool noEditChanges(const EditBuffer*) { return false; }
}  // namespace

// Constant-initialised: the defaults hold before any constructor runs.
TextStoreSeams textStoreSeams = {noSyntaxType, neverBusy, noErrorBox, noEditChanges};

void resetTextStoreSeams() { textStoreSeams = {noSyntaxType, neverBusy, noErrorBox, noEditChanges}; }
