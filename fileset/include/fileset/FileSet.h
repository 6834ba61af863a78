// fileset/FileSet.h - the engine's file set: root folders, each bound to a layer of folder masks
// and file masks.
#pragma once

#include <cstdint>

#include "base/Array.h"

// rootDirs row 0 holds the root names, row 1 a command id per root (0 none, 1 copy, 2 zip), row 2
// the layer index per root. dirMasks and fileMasks hold one row per layer, with the layer's masks
// in the order given. Layers are numbered in the order they were made; a root refers to the layer
// that was current when it was added.
class FileSet {
public:
  static constexpr int kScratchSize = 4106;  // work text of root names and masks
  static constexpr int kNameMax = 4096;      // characters of a root name
  static constexpr int kMaskMax = 4086;      // characters of a stored mask

  FileSet();
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Clears the file-mask sequence state of the layer being filled.
  void clearMaskState();
  // No roots, no layers, the mask state cleared.
  void reset();
  // reset, then frees the scratch buffer; the set stays usable (it is made again when needed).
  void freeAll();
  // Adds rows to rootDirs until row 2 exists. 0; 9 when a row cannot be added.
  [[nodiscard]] int ensureRootRows();
  // Starts the next layer (clears the mask state); with withCommand a 0 goes to row 1. 0 or 9.
  [[nodiscard]] int newLayer(bool withCommand);
  // Adds a root to the current layer (made first when there is none); a trailing separator is
  // dropped unless the name is one character or a drive root. With checkArchive an archive
  // extension switches the archive options on. 0; 9 (reported) for a name longer than kNameMax
  // or when the rows cannot grow.
  [[nodiscard]] int addRootDir(const char* dir, int traceLine, bool keepCommand, bool checkArchive);
  // Appends cmd to row 1 until it has a cell per root. 0 or 9.
  [[nodiscard]] int setCommand(int cmd);
  // Appends a folder mask to the current layer; ".svn" and "*.git" get a '\' appended. 0; 9
  // (reported) for a mask that would not fit kMaskMax.
  [[nodiscard]] int addDirMask(const char* mask);
  // Appends a file mask to the current layer in the sequence rules: positives or "*" first,
  // negatives last; ".txt" gets a '\' appended; "-all" and a lone wildcard are stored as "*".
  // 0; 9 after a reported sequence error or a mask that would not fit.
  [[nodiscard]] int addFileMask(const char* mask);
  // Bit 0: every layer without file masks gets "*"; bit 1: the root "." when there is none.
  void autoComplete(int flags);
  // Every layer has a root (layer 0 may lack one with "-any") and every root a valid layer.
  // 0, or 9 reported.
  [[nodiscard]] int checkLayers();
  // Row cursors of the three Arrays to row 0.
  void rewind();

  bool hasRoot(int i);
  bool hasAnyRoot() { return rootCount() > 0; }
  int rootCount();
  int layerCount() const { return layerTotal_; }
  // Makes root i current with its layer and returns its name ("" for a bad index).
  const char* selectRoot(int i);
  // The current root's name when it exists, else none (noneAsNull) or "".
  const char* currentRoot(bool noneAsNull);
  const char* rootDir();
  int currentCommand();
  int rootIndex() const { return rootIndex_; }
  int layerIndex() const { return layerIndex_; }
  // The layer has at least one root.
  bool layerHasRoot(int layer);
  // The current layer has a file mask other than "*".
  bool hasFileFilter();
  // The first file mask of the current layer, "*" when there is none.
  const char* firstFileMask();
  int fileMaskCount(int layer);
  int dirMaskCount(int layer);
  // Mask i of the layer, or none for a bad index.
  const char* fileMask(int layer, int i);
  const char* dirMask(int layer, int i);
  Array& fileMasks() { return fileMasks_; }
  Array& dirMasks() { return dirMasks_; }
  // Kind 1 the current root, 2 its folder masks, 3 its file masks (each followed by a blank,
  // "*" left out, stopping once longer than 3,996 characters); "" without a root or layer. The
  // text lies in the set's scratch buffer until the next call.
  const char* layerText(int kind);
  // Describes every tree through callback(code, text): 1 "directory tree %d:", 2 the root, 3 and
  // 4 the folder masks, 5 and 6 the file masks.
  void info(void (*callback)(int code, const char* text));
  // Prints the roots and layers through the engine's plain output.
  void dump();

private:
  // The scratch buffer, made on first use; none when memory runs out (reported).
  char* scratch();
  // Appends text to row layerIndex_ of the Array. 0 or 9.
  int addToLayer(Array& masks, const char* text);

  Array rootDirs_;
  Array dirMasks_;
  Array fileMasks_;
  int32_t rootIndex_ = 0;       // selected root
  int32_t layerIndex_ = -1;     // layer being filled or selected, -1 = none yet
  int32_t layerTotal_ = 0;      // layers made since the last reset
  char* scratch_ = nullptr;     // owned work text of kScratchSize bytes
  bool allGiven_ = false;       // "-all" or "*" was given in the layer being filled
  bool positiveGiven_ = false;  // a positive file mask was given
  bool negativeGiven_ = false;  // a negative file mask was given
};

// The tool engine's file set: the one its folder parser fills and the program's walks name.
extern FileSet fileSet;

// relativePath with the root, or with the file set's current root when none is given; the path
// itself when the file set has no root.
const char* relativeToRoot(const char* path, const char* root);  // the one file set of the engine
