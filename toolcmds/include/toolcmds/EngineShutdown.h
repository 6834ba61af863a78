// toolcmds/EngineShutdown.h - the engine's release of its process-wide state at exit.
#pragma once

// Releases the engine state at exit, in a fixed order: the engine lists, the context dump, the
// file set, the redirect map, the file cache ("sd"), idle connections ("sd"), the parameter
// tokens, the remaining text buffers (among them the loaded number text), the command chain, the
// context ring, one more string table, the variables, the "createddirs" table (with verbose level
// 1 or more a warning and a dump when it still holds entries), the unbuffered block and the
// sockets. In trace mode each step logs "[blue] shutdown.N name". Running it again does no harm.
void shutdownEngine();
