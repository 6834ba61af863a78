// base/ConsoleStatus.h - the one-line console status of long operations, the pager, the pause
// after errors and chunked file reads and writes.
#pragma once

#include "base/FormatAttr.h"

#include <cstdint>
#include <cstdio>

class StringPipe;
class ZMTMD5;

class ConsoleStatus {
public:
  ConsoleStatus();

  void setColumns(int columns);
  void reserveInfo(int length);
  void fitInfo();
  void setWidths();
  // Flags: 1 empties the percent text, 2 keeps the info when none is given, 4 no redraw,
  // 0x10 delays the next draw by 500 ms, 0x20 (show only) no immediate draw.
  void setStatus(const char* action, const char* name, const char* info, int flags);
  void setStatusParts(const char* action, const char* name, int64_t total, int64_t done,
                      const char* unit);
  void setProgress(int64_t total, int64_t done, const char* unit, bool longForm);
  void clearPercent() { percent_[0] = '\0'; }
  void redrawIfDue();
  void show(const char* action, const char* name, const char* info, int flags);
  void redraw();
  void finish(int flags);
  void printLine(const char* format, ...) KV_PRINTF(2, 3);
  void setInfo(const char* format, ...) KV_PRINTF(2, 3);
  void clear();
  void erase();
  void draw();

  // State readers, for tests and the viewer.
  const char* action() const { return action_; }
  const char* percent() const { return percent_; }
  const char* name() const { return name_; }
  const char* info() const { return info_; }
  const char* line() const { return line_; }       // the last composed line
  int width() const { return width_; }
  int nameWidth() const { return nameWidth_; }
  int infoLength() const { return infoLength_; }
  int drawCount() const { return drawCount_; }

private:
  static constexpr int kText = 190;
  int width_;
  int nameWidth_;
  int infoLength_;
  int64_t lastDraw_;
  bool infoAlways_;
  int extraWidth_;
  int drawCount_;
  char action_[kText];
  char name_[kText];
  char info_[kText];
  char percent_[16];
  char message_[390];
  int printedLength_;
  char line_[390];
};

extern ConsoleStatus consoleStatus;

void initConsole();
int getOutputColumns();
// Chunked transfers of at most 10,000,000 bytes per call that stop on a stop request; the
// digest, when given, is fed with every byte moved. Return the bytes moved.
int64_t freadProgress(void* buffer, int64_t count, FILE* file, int64_t total, int64_t offset,
                      ZMTMD5* digest);
int64_t fwriteProgress(const void* buffer, int64_t count, FILE* file, int64_t total,
                       int64_t offset, ZMTMD5* digest);
int64_t freadAll(void* buffer, int64_t count, FILE* file);
int64_t fwriteAll(const void* buffer, int64_t count, FILE* file);
void afterErrorPause();
void morePrompt();
void printPaged(const char* format, ...) KV_PRINTF(1, 2);
void printPagedToPipe(StringPipe* pipe, const char* format, ...) KV_PRINTF(2, 3);
void collectHelpExamples(const char* formatText, const char* renderedText);

// The help example collector (active only while a help search selects it).
struct HelpExampleCollector {
  bool active = false;             // the help search selected the collector
  const char* searchPattern = "";  // pattern of the help search
  int exampleColumn = -1;          // column of the "#" of the last "#zmt" line
  char examples[1000] = {};        // the gathered example text
  bool done = false;               // a hit line ended the collection
};
extern HelpExampleCollector helpExamples;
void collectHelpExample(const char* formatLine, const char* renderedLine);
