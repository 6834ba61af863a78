// fileset/FileSetHooks.h - what this library installs into the base library's hook slots.
#pragma once

// Installs the file set's root into relative-name lookups and the command chain into the
// engine's chain output. Start-up calls it once.
void installFileSetHooks();
