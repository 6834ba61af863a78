// vfs/Coi.h - the virtual file object: a local file or folder, a part of an office document or
// an http/ftp URL, with its cached status, its kind, its content probe, reading and listing.
#pragma once

#include <cstdint>
#include <io.h>

struct CoiData;
struct ListNode;
struct RawLineSink;
class StringMap;

// Constant texts of names.
constexpr char kPathSeparator = '\\';
constexpr const char* kOfficeSeparator = "\\\\";  // between an office document and its part

// Bits of Coi::known(): which cached values are valid.
namespace coiknown {
constexpr uint32_t kSize = 0x1;
constexpr uint32_t kTimes = 0x2;
constexpr uint32_t kReadable = 0x4;
constexpr uint32_t kWritable = 0x8;
constexpr uint32_t kDirFlag = 0x10;
constexpr uint32_t kHidden = 0x20;
constexpr uint32_t kLink = 0x40;
constexpr uint32_t kBinary = 0x80;
constexpr uint32_t kArchive = 0x200;
constexpr uint32_t kModeBits = 0x400;
}  // namespace coiknown

// utf16Kind values.
constexpr uint8_t kUtf16LittleEndian = 0xFE;
constexpr uint8_t kUtf16BigEndian = 0xEF;

// The record of one folder-search step (the C run time's 64-bit search).
using FsFindRecord = struct __finddata64_t;

// What the network side learned of a download's content type or first bytes.
struct CoiContentKinds {
  uint8_t text = 0;           // readable as text
  uint8_t binaryContent = 0;  // binary content
  uint8_t html = 0;
  uint8_t jpeg = 0;
  uint8_t png = 0;
  uint8_t image = 0;
};

// "-coi": traces of the name operations (beside the debug option).
extern bool coiTrace;

// The name is an http, https or ftp URL: a Coi of it reads from the network.
bool isNetName(const char* name);

// One heap object per name, reference counted: the file cache, a listing and a caller may hold
// the same object. Nothing is fetched until asked; the status is fetched at most once.
// Exceptions never leave these operations; a failure is reported where it is found.
class Coi {
public:
  static constexpr int kReadBufferSize = 20630;  // read-ahead window of readLine, with room
  static constexpr int kWindowSize = 20530;      // the window proper
  static constexpr int kRefillBelow = 10165;     // refill when fewer bytes wait
  static constexpr int64_t kIoPiece = 10000000;  // bytes per run-time read or write

  // No name reports "int. #21161820" and leaves the object empty. A leading ".\" is removed; an
  // http, https or ftp URL naming a bare host gets a trailing "/".
  explicit Coi(const char* name, const char* root = nullptr);
  // Refused while referenced ("url has %d refs open, cannot dtr: %s"): nothing is released.
  ~Coi();
  Coi(const Coi&) = delete;
  Coi& operator=(const Coi&) = delete;

  // A new unreferenced object with the same names, status and flags, without a state block.
  Coi* copy() const;
  int incRef() { return ++refCount_; }
  // A count below 0 warns "ref.cnt underflow (%d): %s" and stays.
  int decRef();
  int refCount() const { return refCount_; }
  CoiData* data();  // made on first use
  bool hasData() const { return data_ != nullptr; }
  bool isCached() const { return cached_ != 0; }

  // Names.
  const char* name() const { return name_ ? name_ : ""; }
  const char* origName() const;  // the name before a redirect, else the name
  const char* root(bool raw = false) const { return root_ ? root_ : raw ? nullptr : ""; }
  const char* refName(bool raw = false) const { return refName_ ? refName_ : raw ? nullptr : ""; }
  const char* infoText() const { return infoText_ ? infoText_ : ""; }
  int setRefName(const char* text);   // 0, or 9 when the copy fails
  int setInfoText(const char* text);  // 0, or 9 when the copy fails
  // Replaces the name as given; the old one is kept as origName once when a state block exists.
  int setName(const char* name, const char* root = nullptr);
  const char* fileName() const;     // after the last '\', else after the last ':', else all
  const char* rootrelname() const;  // relative to the root, one leading '\' skipped
  // Cuts the name at its last office separator and forgets the status.
  void cutToContainer();
  bool isNameLossy() const { return nameLossy_ != 0; }
  bool wasRedirected() const;

  // Status; each getter fetches it first when it was not fetched yet.
  int readStat();  // 0 fetched, 9 failed; later calls answer the stored 1 or 9
  int statStatus() const { return statStatus_; }
  uint32_t known() const { return known_; }
  int64_t getSize();  // -1 when unknown and the fetch failed
  int64_t getTime();  // mtime (ctime with useCtime); -1 when unknown and the fetch failed
  bool hasSize() const { return (known_ & coiknown::kSize) != 0; }
  bool hasTimes() const { return (known_ & coiknown::kTimes) != 0; }
  bool isFsDir();
  bool isHidden() const { return hidden_ != 0; }
  bool isLink() const { return link_ != 0; }
  bool isDirLink();
  bool isWritableFile();
  // An office entry or a network name exists without looking; a folder only with dirAllowed,
  // which then sets isFolder (when given) to 1.
  bool exists(bool dirAllowed, int* isFolder = nullptr);
  uint32_t openElapsedMs();  // 0 when never opened
  void setSize(int64_t size);
  void setTimes(int64_t mtime, int64_t ctime);
  void setDirFlag(bool isDir);
  void setBinary(bool binary);
  void setFromFindData(const FsFindRecord& record);
  // Writes the modification time to the file: 0; 9 cannot open, 10 no file time, 11 refused.
  int setFileTime(int64_t mtime);
  int remove();          // 0, or the run time's failure
  int closeAndRemove();
  uint32_t modeBits();   // fetches the status; 0 when that failed
  int setModeBits(uint32_t bits);  // applyModeToReadOnly's result; kept when 0
  uint32_t crc() const { return crc_; }
  void setCrc(uint32_t crc) { crc_ = crc; }
  bool isNoContainer() const { return noContainer_ != 0; }
  void setNoContainer(bool flag) { noContainer_ = flag; }
  void setNameLossy(bool flag) { nameLossy_ = flag; }
  bool isUtf8Name() const { return utf8Name_ != 0; }
  void setUtf8Name(bool flag) { utf8Name_ = flag; }
  CoiContentKinds& contentKinds() { return contentKinds_; }

  // Kinds by the name.
  // 0 no office entry; 1 document, separator and part; 2 nothing or a folder after the separator.
  int isOfficeEntry() const;
  // May be opened as an office container: force or an archive level, not noContainer, not an
  // entry, not a network name, and an office extension.
  bool isOfficeContainer(int traceNumber, bool force) const;
  bool isDirOrContainer(int traceNumber);  // worked out once, then cached
  bool isDirectory(bool officeAsFile);
  // Archive entries and archive folders are never served here.
  int isZipEntry() const { return 0; }
  bool isZipContainer() const { return false; }
  bool isArchive() const { return false; }
  void setArchive() {}

  // Content probe, worked out once: binary, UTF-16 kind, snapfile header. With keepHandle the
  // probe of a local file keeps the handle it read through (a shared reading handle), for the
  // one reader that takes it; an open of the object and its end close one nobody took.
  bool isBinaryFile(bool keepHandle = false);
  // The handle the probe kept (the taker closes it), or none.
  void* takeProbeHandle();
  void dropProbeHandle();
  bool isBinary() { return isBinaryFile(); }
  uint8_t utf16Kind() const { return utf16Kind_; }
  bool isSnapfile() const { return isSnapfile_ != 0; }

  // Reading and writing.
  // "rb", "r" (binary, textMode), "r+b", "wb", "w", "a". 0, or 9 reported (a failing local open
  // reports nothing).
  int open(const char* mode);
  // Bytes delivered, UTF-16 reduced to one byte per code unit; 0 at the end or after an error.
  int64_t read(void* buffer, int64_t count);
  int64_t readRaw(void* buffer, int64_t count);
  // One line through the read-ahead window, at most size - 10 bytes, CR dropped, NUL and 0x1A
  // as '.'; the stored length (line feed included), 0 at the end. With textMode a line holding
  // NUL gives 0. A call after the end was reported is the internal error "int. #65".
  int readLine(char* buffer, int size);
  int seek(int64_t position, int origin);  // SEEK_SET only: 0, or 9 reported
  int64_t write(const void* bytes, int64_t count);  // bytes written; 9 when it cannot be written
  int64_t writeLine(const char* text);
  void close();
  int copyTimesFrom(Coi& other);  // 0, or 5 when the other's time is 0 or less
  int applyKeepTime();            // 0; 5 not written; 10 no handle; 11, 12 times; 13 refused
  bool isOpen() const;
  const char* lastErrorText() const { return ""; }
  // Frees the old content and takes the new buffer (malloc'ed, owned from now on) with its size
  // and time; the result of FileCache::resize (9 for an object the cache does not hold).
  int setContent(char* buffer, int64_t size, int64_t time);
  int releaseContent();  // 0
  bool hasContent() const;
  int rename(const char* newName);  // 0, or 9 when the system refuses

  // Listing.
  int openDir();          // 0, or 9 / the listing's failure
  Coi* nextEntry();       // a new entry with one reference, or none at the end
  Coi* nextAnyEntry();    // the raw next entry by kind
  void closeDir();
  int openFsDir();
  Coi* nextFsEntry();
  void closeFsDir();
  bool isDirOpen() const;

  // Office documents.
  int openZipDir();           // lists the document's parts into the state block's dirList
  Coi* nextZipEntry();
  void closeZipDir();
  int openOfficeEntry(const char* traceTag);  // puts the part's text into the content
  // Where the conversion of an office part shows pieces of its text while it runs (none:
  // nowhere); set by the one who reads the object for the length of the read, not copied.
  void setRawLineSink(const RawLineSink* sink) { rawLines_ = sink; }
  const RawLineSink* rawLineSink() const { return rawLines_; }

  // The network side.
  bool isFtp() const;
  bool isHttp(const char* text = nullptr) const;
  bool isNet() const { return isNetName(name()); }
  bool isVirtual(bool container) const;
  bool isFtpDir();
  bool isHttpDir() const { return false; }
  int openHttpFile(const char* mode);
  int64_t readHttp(void* buffer, int64_t count);
  void closeHttp();
  int openFtpFile(const char* mode);
  int64_t readFtp(void* buffer, int64_t count);
  void closeFtp();
  // The header map of an http response (made on demand; none when memory runs out) and one
  // stored value (none without a map or the entry).
  StringMap* headers();
  const char* getHeader(const char* name) const;
  // Sets the binary flag and the content kinds from a content type: 0; 5 for an unknown type.
  int classifyMime(const char* contentType);
  int classifyMimeFromHeaders();
  // Forgets the status learned so far (known-bits and size), as after a redirect.
  void forgetStatus();
  int openVirtualDir();  // 0, 1 already read, 9, or the listing's result
  int openFtpDir();
  Coi* nextFtpEntry();
  void closeFtpDir();
  // Reads the whole content into memory (network names, office entries, others with force):
  // 0; 1 too large; 2, 3 binary skipped by mode 1 or 2; 9 reported.
  int preload(const char* tag, bool quiet, int mode, bool force);
  // preload with mode 1 (binary content is skipped).
  int preloadSkipBinary(const char* tag);
  // preload with mode 1 when skipBinaryOnly, else mode 2.
  int preloadTextOnly(const char* tag, bool skipBinaryOnly);
  // A forced preload; then the content and its size (owned by the object): 0 or preload's code.
  int loadContent(char** content, int64_t* size);
  // The headers of the URL through a HEAD request: 0; 9 after "cannot get headers: %s".
  int fetchHeaders();
  // The listing entry of that exact name (one reference, the caller's), opening the listing
  // when it is not open; none when the listing fails, the name does not begin with this
  // object's name ("cannot get element, name mismatch: %s / %s") or no entry has it.
  Coi* findListEntry(const char* entryName);
  // The whole content in one buffer of at most the web limit (at least 1,000,000 bytes):
  // 0; 5 not opened or too large ("file too large: %s (%dm)\n"); 9 out of memory.
  int preloadWeb();
  int64_t memSize() const;  // the footprint the file cache charges

private:
  friend class FileCache;

  // Opens the local stream of the name; none when it cannot be opened.
  bool openLocal(const char* mode);
  // Probe step on the bytes at the start of the content.
  void probeBytes(const unsigned char* bytes, int count);
  // The probe of a local file through a handle it keeps.
  bool probeKeepingHandle();

  char* name_ = nullptr;      // path or URL
  char* root_ = nullptr;      // root folder of the walk that made the object
  char* refName_ = nullptr;   // target name of a command, or the referring page
  char* infoText_ = nullptr;  // free display text
  uint8_t statStatus_ = 0;    // 0 not fetched, 1 fetched, 9 failed
  uint32_t known_ = 0;        // coiknown bits
  int64_t size_ = 0;          // bytes
  int64_t mtime_ = 0;         // modification time, seconds
  int64_t ctime_ = 0;         // creation time, seconds
  uint8_t readable_ = 0;
  uint8_t writable_ = 0;
  uint8_t isDir_ = 0;         // folder, or a container that lists like one
  uint8_t noContainer_ = 0;   // never opened as an office container
  uint8_t hidden_ = 0;        // hidden or system attribute
  uint8_t link_ = 0;          // reparse point
  uint8_t binary_ = 0;        // result of the binary probe
  uint8_t archive_ = 0;       // archive by content; never set
  uint8_t utf16Kind_ = 0;     // 0, kUtf16LittleEndian or kUtf16BigEndian
  uint8_t isSnapfile_ = 0;    // content begins with a snapfile or cluster header
  uint8_t keepTimePending_ = 0; // copied times wait for the close after a write
  uint8_t nameLossy_ = 0;     // the wide name did not convert exactly
  uint8_t utf8Name_ = 0;      // the name is UTF-8
  uint32_t modeBits_ = 0;     // mode of the last status, 0x80000000 marks it valid
  uint32_t crc_ = 0;          // CRC-32 of an office part
  CoiContentKinds contentKinds_;  // set by the network side
  int32_t refCount_ = 0;      // references held
  CoiData* data_ = nullptr;   // state block, made on first use
  uint8_t cached_ = 0;        // held by the file cache
  int64_t cacheCharge_ = 0;   // bytes the file cache charges for this object
  const RawLineSink* rawLines_ = nullptr; // receiver of the office conversion's pieces, not owned
  ListNode* cacheNode_ = nullptr; // the file cache's order node of this object
};

// Two http or https URLs with the same scheme and host (a leading "www." aside) up to the first
// '/' behind the host, at the same offset; *commonLength then gets the length up to that slash.
bool isSameSite(const char* a, const char* b, int* commonLength);
// Two http or https URLs of the same domain (the host's last two labels, "www." aside);
// *pathOffset then gets the offset behind the first slash of a. Each at most 280 characters.
bool isSameDomain(const char* a, const char* b, int* pathOffset);

// Scope holder: at the end of the scope drops one reference when dropRef is set, then deletes
// the object when no reference is left. A holder of no object does nothing.
class CoiAutoRelease {
public:
  CoiAutoRelease(Coi* coi, bool dropRef) : coi_(coi), dropRef_(dropRef) {}
  ~CoiAutoRelease();
  CoiAutoRelease(const CoiAutoRelease&) = delete;
  CoiAutoRelease& operator=(const CoiAutoRelease&) = delete;

private:
  Coi* coi_;      // held object, or none
  bool dropRef_;  // drop one reference first
};

// Closes the folder's listing when it is open; for the end of a walk's scope.
void closeDirIfOpen(Coi* folder);

// Scope guard over closeDirIfOpen.
class CoiDirGuard {
public:
  explicit CoiDirGuard(Coi* folder) : folder_(folder) {}
  ~CoiDirGuard() { closeDirIfOpen(folder_); }
  CoiDirGuard(const CoiDirGuard&) = delete;
  CoiDirGuard& operator=(const CoiDirGuard&) = delete;

private:
  Coi* folder_;  // the listed folder, or none
};
