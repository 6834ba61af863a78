// fileset/ShutdownSteps.h - the file set's steps of the engine shutdown that are more than one
// call.
#pragma once

// The engine lists: the named arrays "grep" and "incbin" and the list of single files.
void freeEngineLists();
// The command buffers: the reference folder and the snapfile targets.
void freeCommandBuffers();
