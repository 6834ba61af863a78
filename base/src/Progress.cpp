// base/Progress.cpp - interval timers, scan counts, file copy progress, throughput and the
// console stop test.
#include "base/Progress.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <windows.h>

#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"

void IntervalTimer::setInterval(int intervalMs) {
  intervalMs_ = intervalMs;
  nextDue_ = 0;
  hits_ = 0;
}

bool IntervalTimer::isDue(int64_t now) {
  if (nextDue_ != 0 && now < nextDue_) return false;
  nextDue_ = now + intervalMs_;
  ++hits_;
  return true;
}

ScanStat scanStat;

void ScanStat::reset() {
  files_ = 0;
  skipped_ = 0;
  lastTick_ = 0;
  fileStep_ = 1;
  filesAtReport_ = 0;
  skipStep_ = 1;
  skippedAtReport_ = 0;
  reportTick_ = 0;
  countdown_ = 10;
  std::memset(extensions_, ' ', 15);
  extensions_[15] = '\0';
  slot_ = 2;
}

bool ScanStat::countUp(int* count, int atReport, int* step, int64_t now) {
  ++*count;
  if (*count >= atReport + *step) {
    ++*step;
    markReported();
    return true;
  }
  return isReportDue(now);
}

bool ScanStat::countFile(int64_t now) { return countUp(&files_, filesAtReport_, &fileStep_, now); }

bool ScanStat::countSkipped(const char* name, int64_t now) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (dot) {
    size_t length = std::strlen(dot);
    const char* extension = length > 4 ? dot + length - 4 : dot;
    size_t extensionLength = std::strlen(extension);
    bool known = false;
    for (int i = 0; i < 3 && !known; ++i)
      known = std::strncmp(extensions_ + 5 * i, extension, extensionLength) == 0;
    if (!known) {
      slot_ = (slot_ + 1) % 3;
      char* target = extensions_ + 5 * slot_;
      std::memset(target, ' ', 5);
      std::memcpy(target, extension, extensionLength);
    }
  }
  return countUp(&skipped_, skippedAtReport_, &skipStep_, now);
}

bool ScanStat::isReportDue(int64_t now) {
  if (countdown_-- >= 1) return false;
  countdown_ = 10;
  lastTick_ = now;
  if (now - reportTick_ > 1000) {
    markReported();
    return true;
  }
  return false;
}

void ScanStat::markReported() {
  reportTick_ = lastTick_;
  filesAtReport_ = files_;
  skippedAtReport_ = skipped_;
  countdown_ = 10;
}

void resetScanStat() {
  scanStat.reset();
  currentToolOptions.snapLines = 0;
}

bool isScanReportDue() { return scanStat.isReportDue(); }

TransferInfo::~TransferInfo() { std::free(name_); }

int TransferInfo::start(const char* name, const int* visibleWidth, int64_t total, int64_t now) {
  std::free(name_);
  name_ = nullptr;
  nameLength_ = 0;
  if (name) {
    name_ = dupBytes(name, static_cast<int>(std::strlen(name)));
    if (!name_) return printError("out of memory: finfo\n") + 9;
    nameLength_ = static_cast<int>(std::strlen(name_));
  }
  visibleWidth_ = visibleWidth;
  total_ = total;
  startTick_ = now;
  nextReport_ = now + 1000;
  return 0;
}

bool TransferInfo::secondPassed(int64_t now) {
  if (now < nextReport_) return false;
  nextReport_ = now + 1000;
  return true;
}

int64_t TransferInfo::percentDone(int64_t done) const {
  if (total_ <= 0) return 100;
  return done * 100 / total_;
}

int TransferInfo::visibleWidth() const {
  int width = visibleWidth_ ? *visibleWidth_ : nameLength_;
  return width < 0 ? 0 : width;
}

const char* TransferInfo::namePrefix() const { return nameLength_ > visibleWidth() ? "..." : ""; }

const char* TransferInfo::nameTail() const {
  if (!name_) return "";
  int width = visibleWidth();
  return nameLength_ > width ? name_ + (nameLength_ - width) : name_;
}

void clearStatusLine(int width) {
  if (width > 0) std::printf("%*s", width, "");
  std::printf("\r");
  std::fflush(stdout);
}

int64_t elapsedMsec() { return getTickMs() - engine.runStartTick; }

int64_t bytesPerMsec() {
  int64_t elapsed = elapsedMsec();
  if (elapsed <= 0) elapsed = 1;
  return static_cast<int64_t>(getBytesDone()) / elapsed;
}

int64_t mbytesPerSec() { return bytesPerMsec() / 1000; }

namespace {
// The console is asked again for keys only this long after it had none: under wine every
// question is a round trip through its server, and a load asks for each file it walks (two
// for each of 200 files, beside the file's own open and close), which the load's threads then
// wait on. A key is seen at most that much later.
constexpr ULONGLONG kQuietConsoleMs = 10;
}  // namespace

int pollConsoleKey(int kind) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return -1;
  static std::atomic<ULONGLONG> consoleQuietUntil{0};
  const ULONGLONG now = GetTickCount64();
  if (now < consoleQuietUntil.load(std::memory_order_relaxed)) return -1;
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) {
    consoleQuietUntil.store(now + kQuietConsoleMs, std::memory_order_relaxed);
    return -1;
  }
  INPUT_RECORD record;
  DWORD read = 0;
  if (!ReadConsoleInputA(input, &record, 1, &read) || read != 1) return -1;
  if (record.EventType != KEY_EVENT) return -1;
  bool pressed = record.Event.KeyEvent.bKeyDown != 0;
  if ((kind == 1 && !pressed) || (kind == 2 && pressed)) return -1;
  return static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
}

namespace {
constexpr int kEscape = 27;
constexpr int kEnter = 13;
}  // namespace

bool userInterrupted(bool quiet, bool wait) {
  if (engine.stopRequest.load()) return true;
  int key = platformSeams.consoleKey(1);
  if (key == kEscape && !engine.noEscKey) {
    if (!quiet && !engine.stopShown) {
      engine.stopShown = true;
      consoleStatus.clear();
      printMessage("[stopped by user]%20s\n", "");
    }
    if (wait) {
      // Key repeat keeps sending Escape while it is held; the stop waits for the release.
      while (platformSeams.consoleKey(0) == kEscape) sleepMs(200);
    }
    engine.stopRequest.store(1);
    return true;
  }
  if (key == kEnter) {
    if (!quiet) {
      char clock[32];
      struct tm local;
      if (localTime64(getTimeNow(), &local) && std::strftime(clock, sizeof clock, "%H:%M:%S", &local))
        printMessage("--- %s ---   \n", clock);
      else
        printMessage("---\n");
    }
    engine.enterPressed = true;
  }
  return false;
}
