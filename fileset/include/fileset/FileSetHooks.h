// fileset/FileSetHooks.h - what this library installs into the base library's hook slots.
#pragma once

// Installs the file set's root into relative-name lookups, the command chain into the engine's
// chain output, and this library's steps of the engine shutdown: the engine lists ("grep",
// "incbin" and the list of single files, before any step installed earlier), the file set,
// the parameter tokens, the command buffers (the reference folder and the snapfile targets) and
// the command chain. Start-up calls it once.
void installFileSetHooks();
