// probe/ProbeVfs.cpp - kvprobe cat, ls and kind: names opened, listed and probed through Coi.
#include <cinttypes>
#include <cstdio>

#include "ProbeCommand.h"
#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/CoiNames.h"
#include "vfs/CoiTable.h"
#include "vfs/ZipReader.h"

namespace {
constexpr int kLineBuffer = 4096;

// Engine messages on standard error, as the console printers word them.
int printToStderr(int kind, const char* text) {
  std::fprintf(stderr, "%s%s\n", kind == 1 ? "error: " : kind == 2 ? "warn : " : "note : ", text);
  return 0;
}

// The viewer's load settings: office documents as text, UTF-16 recognised.
void setUpEngine() {
  engine.MessageCallback = printToStderr;
  applyProbeConfig();
  setArchiveLevel(1);
  setUtf16Detection(true);
}

int runCat(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe cat NAME\n");
    return 1;
  }
  setUpEngine();
  Coi coi(argv[1]);
  coi.isBinary();  // the probe decides how the bytes read (UTF-16)
  if (coi.open("rb") != 0) {
    std::fprintf(stderr, "cannot read: %s\n", argv[1]);
    return 9;
  }
  char line[kLineBuffer];
  int length;
  while ((length = coi.readLine(line, sizeof line)) > 0) std::fwrite(line, 1, static_cast<size_t>(length), stdout);
  coi.close();
  // A download the client judged incomplete or damaged was said at the close; the lines
  // printed are not the whole text.
  return coi.hasData() && coi.data()->transferFailed ? 9 : 0;
}

void printEntry(Coi& entry) {
  std::printf("%s\t%" PRId64 "\t%" PRId64 "\t%d\n", entry.name(), entry.getSize(), entry.getTime(),
              entry.isFsDir() ? 1 : 0);
}

// A plain zip does not list as a folder: its entries are listed by the zip reader into the
// object, every entry taken.
int listZip(Coi& zip) {
  zipReader.current = &zip;
  int rc = readZipFile(zip.name(), nullptr, 0, nullptr);
  zipReader.current = nullptr;
  if (rc != 0) return rc;
  CoiTable* list = zip.data()->listTable();
  for (int i = 0; list && i < list->numberOfEntries(); ++i) printEntry(*list->getEntry(i, 1));
  return 0;
}

int runLs(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe ls NAME\n");
    return 1;
  }
  setUpEngine();
  Coi folder(argv[1]);
  if (!folder.isOfficeContainer(0, false) && isArchiveByExt(folder.name(), 1) && !folder.isFsDir()) {
    return listZip(folder);
  }
  int rc = folder.openDir();
  if (rc != 0) return rc;
  while (Coi* entry = folder.nextEntry()) {
    CoiAutoRelease release(entry, true);
    printEntry(*entry);
  }
  folder.closeDir();
  return 0;
}

const char* kindOf(Coi& coi) {
  if (coi.isOfficeEntry()) return "office-entry";
  if (coi.isHttp()) return "http";
  if (coi.isFtp()) return "ftp";
  if (coi.isOfficeContainer(0, false)) return "office-container";
  if (!coi.exists(true)) return "missing";
  return coi.isFsDir() ? "folder" : "file";
}

int runKind(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe kind NAME\n");
    return 1;
  }
  setUpEngine();
  Coi coi(argv[1]);
  const char* kind = kindOf(coi);
  bool binary = coi.isBinary();
  uint8_t utf16 = coi.utf16Kind();
  std::printf("%s\t%d\t%s\t%d\n", kind, binary ? 1 : 0,
              utf16 == kUtf16LittleEndian ? "le" : utf16 == kUtf16BigEndian ? "be" : "none",
              coi.isOfficeEntry());
  return 0;
}

const ProbeRegistrar catCommand({"cat", "NAME: the lines Coi::readLine yields for the name", runCat});
const ProbeRegistrar lsCommand({"ls", "NAME: entries of a folder, office document or zip: name, size, time, folder flag",
                          runLs});
const ProbeRegistrar kindCommand({"kind", "NAME: kind, binary flag, UTF-16 kind (none, le, be), office entry kind",
                            runKind});
}  // namespace
