// base/TempFile.h - temporary files of the engine, the temporary folder override and the run
// options about them.
#pragma once

// Run options, zero at start.
struct RunOptions {
  bool keepTemp = false;  // "-keeptmp": temporary files stay
  bool showTemp = false;  // "-showtmp": temporary file names are shown
};
extern RunOptions runOptions;

// The "-tmpdir" folder (kept by reference), or none.
void setTempDir(const char* folder);
bool hasTempDir();

// A temporary file "zz-tmp-zmt-%03u%s" (number, suffix) in the override folder, else TEMP,
// else TMP. The number is the id, or the process id for 0, and the next one while a file of the
// name exists: the file is created exclusively, so two owners never share one.
class TempFile {
public:
  TempFile(const char* suffix, bool keep, unsigned id);
  // Deletes the file when this object created it, unless kept ("-keeptmp" or the keep flag).
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // The file name, creating the empty file on first use. None after
  // "cannot create temporary file: no TEMP or TMP environment variable found.\n" or
  // "cannot create temporary file.\n"; a later call tries again.
  const char* name();

private:
  bool removeOnDestruction_;  // delete the file at the end
  unsigned id_;               // first number, 0 = the process id
  char suffix_[90];           // appended after the number
  char* name_ = nullptr;      // made on first use, owned
};

// True when the file can be created; it is created exclusively and removed again. An existing
// file is never touched: false.
bool canCreateFile(const char* path);
