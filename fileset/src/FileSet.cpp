// fileset/FileSet.cpp - root folders with their layers of folder and file masks.
#include "fileset/FileSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "WalkTrace.h"
#include "base/EnginePrint.h"
#include "base/RelativePaths.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "fileset/FolderParams.h"
#include "fileset/GeneralOptions.h"
#include "base/ToolOptions.h"
#include "vfs/CoiNames.h"

// Keeps a list of root folders, each linked to a layer of folder and file masks that several roots
// may share. The add methods work on the current layer, layerIndex_, and create the first one on
// demand. autoComplete fills gaps with defaults, and checkLayers tests the links between roots and
// layers. selectRoot makes a root and its layer current for the queries that follow; as it moves
// the same layerIndex_, masks added afterwards go to that layer. One scratch buffer serves the add
// methods and layerText.
FileSet fileSet;

namespace {
// The rows of rootDirs_ run in parallel: cell i of each describes root i. The command row may lag
// behind the names, but the layer row may not.
constexpr int kRootNames = 0;
constexpr int kRootCommands = 1;
constexpr int kRootLayers = 2;
constexpr int kLayerTextMax = 3996;

bool isDriveRoot(const char* name) {
  return std::strlen(name) == 3 && name[1] == ':' && name[2] == '\\';
}
}  // namespace

FileSet::FileSet() : rootDirs_("RootDirs"), dirMasks_("DirMasks"), fileMasks_("FileMasks") {}

FileSet::~FileSet() { freeAll(); }

// The flags describe the layer being filled, so newLayer clears them and the order rules of
// addFileMask start afresh.
void FileSet::clearMaskState() {
  allGiven_ = false;
  positiveGiven_ = false;
  negativeGiven_ = false;
}

void FileSet::reset() {
  rootIndex_ = 0;
  // -1 means that there is no layer yet; addRootDir and addToLayer test for it and create one.
  layerIndex_ = -1;
  layerTotal_ = 0;
  clearMaskState();
  rootDirs_.resetRows();
  dirMasks_.resetRows();
  fileMasks_.resetRows();
}

// The set stays usable afterwards, since scratch() allocates again when the pointer is null.
void FileSet::freeAll() {
  reset();
  std::free(scratch_);
  scratch_ = nullptr;
}

// Allocated on first use and owned by the set. Each user overwrites the previous content, so text
// returned by layerText lasts only until the next add method or layerText call.
char* FileSet::scratch() {
  if (!scratch_) {
    scratch_ = static_cast<char*>(std::calloc(kScratchSize, 1));
    if (!scratch_) printError("out of memory: fileset\n");
  }
  return scratch_;
}

int FileSet::ensureRootRows() {
  while (!rootDirs_.hasRow(kRootLayers)) {
    if (rootDirs_.addRow(1) != 0) return 9;
  }
  return 0;
}

int FileSet::newLayer(bool withCommand) {
  clearMaskState();
  if (ensureRootRows() != 0) return 9;
  int layer = layerTotal_;
  // The first row of an Array exists as soon as it is touched; later layers add theirs.
  if (!dirMasks_.hasRow(layer) && dirMasks_.addRow(2) != 0) return 9;
  if (!fileMasks_.hasRow(layer) && fileMasks_.addRow(3) != 0) return 9;
  // The indexes advance only after both mask rows exist, so a failed addRow leaves the current
  // layer as it was.
  layerIndex_ = layer;
  layerTotal_ = layer + 1;
  if (withCommand && rootDirs_.addLongToRow(kRootCommands, 0, 4) != 0) return 9;
  return 0;
}

int FileSet::addRootDir(const char* dir, int traceLine, bool keepCommand, bool checkArchive) {
  walkTrace("] add root dir: %s, referencing layer: %d [tline %d]\n", hideUrlSecrets(dir),
            layerIndex_, traceLine);
  if (std::strlen(dir) > static_cast<size_t>(kNameMax)) {
    return printError("folder name too long (at most %d characters): %.100s...\n", kNameMax,
                      hideUrlSecrets(dir)) + 9;
  }
  char* name = scratch();
  if (!name) return 9;
  copyString(name, dir, kScratchSize);
  size_t length = std::strlen(name);
  if (length > 1 && isPathSep(static_cast<unsigned char>(name[length - 1])) && !isDriveRoot(name)) {
    name[length - 1] = '\0';
  }
  if (ensureRootRows() != 0) return 9;
  if (layerIndex_ < 0) {
    walkTrace("] impl. create first fileset layer\n");
    if (newLayer(true) != 0) return 9;
  }
  int roots = rootDirs_.numberOfEntriesInRow(kRootNames);
  // Gives an earlier root without a command the value 0, so that a later setCommand does not reach
  // it: with two names and one command, the row grows to two before the third name arrives.
  // keepCommand leaves the gap open, which lets one setCommand serve several roots.
  if (!keepCommand && rootDirs_.numberOfEntriesInRow(kRootCommands) < roots) {
    if (rootDirs_.addLongToRow(kRootCommands, 0, 5) != 0) return 9;
  }
  // Guards the pairing of names and layers. The name goes in before the layer number, so a failure
  // between the two shows up here on the next call.
  if (rootDirs_.numberOfEntriesInRow(kRootLayers) < roots) return printError("internal #20\n") + 9;
  if (rootDirs_.addStringToRow(kRootNames, name) != 0) return 9;
  if (rootDirs_.addLongToRow(kRootLayers, layerIndex_, 6) != 0) return 9;
  if (checkArchive && isArchiveByExt(name, 2)) {
    currentToolOptions.archiveRoots = 1;
    currentToolOptions.archives = 1;
  }
  return 0;
}

// Fills only the missing cells: with two names and no commands, setCommand(7) appends 7 twice.
// Commands already stored keep their value.
int FileSet::setCommand(int cmd) {
  if (ensureRootRows() != 0) return 9;
  while (rootDirs_.numberOfEntriesInRow(kRootCommands) < rootDirs_.numberOfEntriesInRow(kRootNames)) {
    if (rootDirs_.addLongToRow(kRootCommands, cmd, 7) != 0) return 9;
  }
  return 0;
}

int FileSet::addToLayer(Array& masks, const char* text) {
  // Masks may come before the first folder. The layer made here becomes the current one, so a root
  // added next links to it.
  if (layerIndex_ < 0 && newLayer(false) != 0) return 9;
  return masks.addStringToRow(layerIndex_, text);
}

int FileSet::addDirMask(const char* mask) {
  if (ensureRootRows() != 0) return 9;
  char* text = scratch();
  if (!text) return 9;
  bool dotFirst = mask[0] == '.' || ((isNotChar(static_cast<unsigned char>(mask[0])) ||
                                      isWildChar(static_cast<unsigned char>(mask[0]))) &&
                                     mask[1] == '.');
  bool appendSlash = dotFirst && !endsWithChar(mask, '\\');
  size_t length = std::strlen(mask) + (appendSlash ? 1 : 0);
  if (length > static_cast<size_t>(kMaskMax)) {
    return printError("folder mask too long (at most %d characters): %.100s...\n", kMaskMax, mask) + 9;
  }
  std::snprintf(text, kScratchSize, "%s%s", mask, appendSlash ? "\\" : "");
  return addToLayer(dirMasks_, text);
}

int FileSet::addFileMask(const char* mask) {
  if (ensureRootRows() != 0) return 9;
  char* text = scratch();
  if (!text) return 9;
  bool negative = isNotChar(static_cast<unsigned char>(mask[0]));
  bool dotFirst = mask[0] == '.' || (negative && mask[1] == '.');
  bool appendSlash = dotFirst && !endsWithChar(mask, '\\');
  size_t length = std::strlen(mask) + (appendSlash ? 1 : 0);
  if (length > static_cast<size_t>(kMaskMax)) {
    return printError("file mask too long (at most %d characters): %.100s...\n", kMaskMax, mask) + 9;
  }
  std::snprintf(text, kScratchSize, "%s%s", mask, appendSlash ? "\\" : "");

  const ToolOptions& o = currentToolOptions;
  // This is advice only, and the mask is still processed below. Both options have to be set, which
  // addRootDir does when it meets an archive root.
  if (!o.quietArchives && o.archiveRoots && o.archives && isArchiveMask(text, 3)) {
    const char* dot = std::strrchr(text, '.');
    const char* extension = dot ? dot : text;
    printNote("file mask \"%s\" may produce no results, because\n", text);
    printNote("option -arc is set, treating %s files as directories.\n", extension);
    printNote("say -dir ... %c%s -file ... instead to use %s as a path mask.\n",
              specialChars.wildcard, extension, text);
  }

  // Either spelling is stored as *, the form that hasFileFilter and layerText compare with.
  if (std::strcmp(text, "-all") == 0 || isWildMask(text)) {
    if (allGiven_) return printError("-all or %c supplied multiple times.\n", specialChars.wildcard) + 9;
    if (positiveGiven_) {
      printWarning("wrong sequence: positive file pattern already given, specify \"%s\" before this.\n",
                   text);
    }
    if (negativeGiven_) {
      return printError("wrong sequence: negative file pattern already given, specify \"%s\" before this.\n",
                        text) + 9;
    }
    allGiven_ = true;
    return addToLayer(fileMasks_, "*");
  }
  if (negative) {
    // If the first mask is an exclusion, * goes in ahead of it, so that there is a full selection
    // to exclude from.
    if (!allGiven_ && !positiveGiven_ && !negativeGiven_ && addToLayer(fileMasks_, "*") != 0) return 9;
    negativeGiven_ = true;
  } else {
    if (negativeGiven_) {
      return printError("wrong sequence: negative file pattern already given, specify \"%s\" before this.\n",
                        text) + 9;
    }
    positiveGiven_ = true;
  }
  return addToLayer(fileMasks_, text);
}

void FileSet::autoComplete(int flags) {
  walkTrace("] autocomplete %d:\n", flags);
  // The root comes first because adding it may create the first layer, which the loop below then
  // has to cover.
  if ((flags & 2) && !hasAnyRoot()) {
    walkTrace("] adding dir .\n");
    (void)addRootDir(".", 8, false, false);
  }
  if (flags & 1) {
    for (int layer = 0; layer < layerTotal_; ++layer) {
      // Only file masks get a default; a layer without folder masks stays that way.
      if (fileMaskCount(layer) > 0) continue;
      walkTrace("]  yes, at layer %d\n", layer);
      (void)fileMasks_.addStringToRow(layer, "*");
    }
  }
}

// The first pass reports all roots with a layer number out of range before it gives up. The second
// looks for layers that no root refers to, since selectRoot could never reach their masks; layer 0
// is exempt if anyLayerZero is set.
int FileSet::checkLayers() {
  int layers = layerCount();
  int roots = rootCount();
  int rc = 0;
  for (int i = 0; i < roots; ++i) {
    int layer = rootDirs_.getLongFromRow(kRootLayers, i, 9);
    if (layer < 0 || layer >= layers) rc = printError("internal #60 %d\n", layer) + 9;
  }
  if (rc) return rc;
  for (int layer = 0; layer < layers; ++layer) {
    if (layerHasRoot(layer)) continue;
    if (layer == 0 && currentToolOptions.anyLayerZero) continue;
    printError("wrong -dir and -file sequence (%d)\n", layer);
    printNote("specify -dir ... before -file\n");
    printNote("or type a single filename as first parameter.\n");
    return 9;
  }
  return 0;
}

// Moves only the row positions inside the arrays. rootIndex_ and layerIndex_ keep their values, so
// the selected root does not change.
void FileSet::rewind() {
  (void)rootDirs_.setRow(0, 10);
  (void)dirMasks_.setRow(0, 11);
  (void)fileMasks_.setRow(0, 12);
}

int FileSet::rootCount() {
  if (!rootDirs_.hasRow(kRootNames)) return 0;
  return rootDirs_.numberOfEntriesInRow(kRootNames);
}

bool FileSet::hasRoot(int i) { return i >= 0 && i < rootCount(); }

bool FileSet::layerHasRoot(int layer) {
  if (!rootDirs_.hasRow(kRootLayers)) return false;
  int cells = rootDirs_.numberOfEntriesInRow(kRootLayers);
  for (int i = 0; i < cells; ++i) {
    if (rootDirs_.getLongFromRow(kRootLayers, i, 13) == layer) return true;
  }
  return false;
}

// An index out of range returns an empty string and leaves the current selection alone.
const char* FileSet::selectRoot(int i) {
  if (!hasRoot(i)) return "";
  rootIndex_ = i;
  layerIndex_ = rootDirs_.getLongFromRow(kRootLayers, i, 14);
  walkTrace("] select root %d\n", i);
  walkTrace("]  select layer %d\n", layerIndex_);
  if (dirMasks_.hasRow(layerIndex_)) (void)dirMasks_.setRow(layerIndex_, 15);
  if (fileMasks_.hasRow(layerIndex_)) (void)fileMasks_.setRow(layerIndex_, 16);
  return rootDir();
}

// With noneAsNull a caller such as relativeToRoot can tell a missing root from an empty name.
const char* FileSet::currentRoot(bool noneAsNull) {
  if (hasRoot(rootIndex_)) return rootDir();
  return noneAsNull ? nullptr : "";
}

const char* FileSet::rootDir() {
  if (!hasRoot(rootIndex_)) return "";
  const char* name = rootDirs_.getStringFromRow(kRootNames, rootIndex_);
  return name ? name : "";
}

int FileSet::currentCommand() {
  if (!hasRoot(rootIndex_)) return 0;
  // The command row can be shorter than the names until setCommand has run; a missing cell counts
  // as 0.
  if (rootIndex_ >= rootDirs_.numberOfEntriesInRow(kRootCommands)) return 0;
  return rootDirs_.getLongFromRow(kRootCommands, rootIndex_, 17);
}

int FileSet::fileMaskCount(int layer) {
  // Also catches the -1 of a set without layers, so the count is 0, fileMask returns null and
  // firstFileMask falls back to *.
  if (layer < 0 || layer >= layerTotal_) return 0;
  return fileMasks_.hasRow(layer) ? fileMasks_.numberOfEntriesInRow(layer) : 0;
}

int FileSet::dirMaskCount(int layer) {
  if (layer < 0 || layer >= layerTotal_) return 0;
  return dirMasks_.hasRow(layer) ? dirMasks_.numberOfEntriesInRow(layer) : 0;
}

const char* FileSet::fileMask(int layer, int i) {
  if (i < 0 || i >= fileMaskCount(layer)) return nullptr;
  return fileMasks_.getStringFromRow(layer, i);
}

const char* FileSet::dirMask(int layer, int i) {
  if (i < 0 || i >= dirMaskCount(layer)) return nullptr;
  return dirMasks_.getStringFromRow(layer, i);
}

// A layer with * and an exclusion counts as filtered, because the second mask differs from *.
bool FileSet::hasFileFilter() {
  int count = fileMaskCount(layerIndex_);
  for (int i = 0; i < count; ++i) {
    const char* mask = fileMask(layerIndex_, i);
    if (mask && std::strcmp(mask, "*") != 0) return true;
  }
  return false;
}

const char* FileSet::firstFileMask() {
  const char* mask = fileMask(layerIndex_, 0);
  return mask ? mask : "*";
}

// Kind 1 gives the root folder, 2 the folder masks and other values the file masks. A * is left
// out: the masks *, *.cpp and *.h give *.cpp and *.h, each followed by a blank, and * alone gives
// an empty string.
const char* FileSet::layerText(int kind) {
  char* text = scratch();
  if (!text) return "";
  text[0] = '\0';
  if (!hasRoot(rootIndex_) || layerIndex_ < 0) return text;
  if (kind == 1) {
    copyString(text, rootDir(), kScratchSize);
    return text;
  }
  bool dirs = kind == 2;
  int count = dirs ? dirMaskCount(layerIndex_) : fileMaskCount(layerIndex_);
  size_t length = 0;
  for (int i = 0; i < count && length <= static_cast<size_t>(kLayerTextMax); ++i) {
    const char* mask = dirs ? dirMask(layerIndex_, i) : fileMask(layerIndex_, i);
    if (!mask || std::strcmp(mask, "*") == 0) continue;
    appendFormat(text, kScratchSize, "%s ", mask);
    length = std::strlen(text);
  }
  return text;
}

// Sends code 1 with the tree number and 2 with the name, then 3 and 4 for folder masks and 5 and 6
// for file masks. Codes 4 and 6 carry the lists and are left out when there are no masks. The line
// and mask buffers are local and reused, so a callback must copy what it wants to keep.
void FileSet::info(void (*callback)(int code, const char* text)) {
  char line[200];
  char masks[kScratchSize];
  int roots = rootCount();
  for (int i = 0; i < roots; ++i) {
    int layer = rootDirs_.getLongFromRow(kRootLayers, i, 18);
    std::snprintf(line, sizeof line, "directory tree %d:", i + 1);
    callback(1, line);
    const char* name = rootDirs_.getStringFromRow(kRootNames, i);
    callback(2, name ? name : "");
    for (int kind = 0; kind < 2; ++kind) {
      bool dirs = kind == 0;
      int count = dirs ? dirMaskCount(layer) : fileMaskCount(layer);
      masks[0] = '\0';
      for (int m = 0; m < count; ++m) {
        const char* mask = dirs ? dirMask(layer, m) : fileMask(layer, m);
        // The blank goes before each mask except the first, and * is listed too, unlike in
        // layerText.
        appendFormat(masks, sizeof masks, "%s%s", m ? " " : "", mask ? mask : "");
      }
      int code = dirs ? 3 : 5;
      if (count > 0) {
        std::snprintf(line, sizeof line, dirs ? "... uses %d dir masks:" : "... uses %d file masks:",
                      count);
        callback(code, line);
        callback(code + 1, masks);
      } else {
        callback(code, dirs ? "... uses no dir masks." : "... uses no file masks.");
      }
    }
  }
}

void FileSet::dump() {
  printMessage("=== fileset begin ===\n");
  int roots = rootCount();
  // Roots beyond the end of the command row are shown with command 0, in line with currentCommand.
  int commands = rootDirs_.hasRow(kRootCommands) ? rootDirs_.numberOfEntriesInRow(kRootCommands) : 0;
  for (int i = 0; i < roots; ++i) {
    const char* name = rootDirs_.getStringFromRow(kRootNames, i);
    int command = i < commands ? rootDirs_.getLongFromRow(kRootCommands, i, 19) : 0;
    printMessage("] ROOT \"%s\" -> layer %d, cmd %d\n", hideUrlSecrets(name ? name : ""),
                 rootDirs_.getLongFromRow(kRootLayers, i, 20), command);
  }
  for (int layer = 0; layer < layerCount(); ++layer) {
    printMessage("] layer %d:\n", layer);
    printMessage("]  dmsk:\n");
    for (int i = 0; i < dirMaskCount(layer); ++i) printMessage("]   %s\n", dirMask(layer, i));
    printMessage("]  fmsk:\n]   ");
    for (int i = 0; i < fileMaskCount(layer); ++i) printMessage("%s, ", fileMask(layer, i));
    printMessage("\n");
  }
  printMessage("=== fileset end ===\n");
}

// A null root stands for the selected one. If none is selected either, the path comes back
// unchanged.
const char* relativeToRoot(const char* path, const char* root) {
  if (!root) root = fileSet.currentRoot(true);
  return root ? relativePath(root, path) : path;
}
