// base/EngineShutdown.h - the engine's release of its process-wide state at exit, the memory
// cache clear, and the hooks through which the libraries above this one take part.
#pragma once

class StringTable;

// One release step per slot, in the order shutdownEngine runs them. The state they release
// lives in libraries above this one; each library installs its own steps at start-up. An unset
// slot releases nothing. Every step must skip what was never allocated or is already released,
// so that the whole shutdown may run twice.
struct EngineShutdownHooks {
  void (*freeEngineLists)() = nullptr;       // the named arrays "grep", "unzip", "incbin", the
                                             // walk's and the list output's file tables, the
                                             // collected-output and unique-name tables
  void (*freeContextDump)() = nullptr;       // the find output's context-dump buffer
  void (*freeFileSet)() = nullptr;           // the file set's data
  void (*resetRedirectMap)() = nullptr;      // the HTTP redirect map
  void (*clearFileCache)(const char* reason) = nullptr; // the memory file cache (clearCache)
  void (*closeConnections)(const char* reason) = nullptr; // idle connections of the cache
  void (*deleteParameterTokens)() = nullptr; // the folder parameter token table
  void (*freeCommandBuffers)() = nullptr;    // two command buffers and the reference folder
  void (*freeCommandChain)() = nullptr;      // the command chain's lists, pipes and name set
  void (*releaseContextRing)() = nullptr;    // the filter context ring's line buffers
  void (*emptyStringTable)() = nullptr;      // one more engine string table
  void (*freeAllVars)() = nullptr;           // every engine variable
  void (*releaseUnbufferedBlock)() = nullptr; // the unbuffered read block's memory
  void (*clearTcpSysInit)() = nullptr;       // marks the socket layer as not initialised
  void (*cleanupSockets)() = nullptr;        // the socket library, when it was started
};

extern EngineShutdownHooks engineShutdownHooks;

// The folders made by createDirTree ("createddirs"); the shutdown empties it.
extern StringTable createdDirs;
extern int createdDirCount;  // folders createDirTree made in this run

// Clears the engine's memory file cache with the reason tag ("xl2" after the start-up load,
// "lr" from the reload path, "sd" at shutdown). The value is ignored.
void clearCache(int ignored, const char* reason);

// The first step of the shutdown: the engine lists.
void freeEngineLists();

// Releases the engine state at exit, in a fixed order: the engine lists, the context dump, the
// file set, the redirect map, the file cache ("sd"), idle connections ("sd"), the parameter
// tokens, the remaining text buffers (among them the loaded number text), the command chain, the
// context ring, one more string table, the variables, the "createddirs" table (with verbose level
// 1 or more a warning and a dump when it still holds entries), the unbuffered block and the
// sockets. In trace mode each step logs "[blue] shutdown.N name". Running it again does no harm.
void shutdownEngine();
