// fileset/WalkSink.cpp - the installed walk sink; the office converter's raw pieces follow it.
#include "fileset/WalkSink.h"

#include "vfs/OfficeText.h"

namespace {

const WalkSink kEmptySink{};
const WalkSink* installedSink = nullptr;

int forwardRawLine(void* context, const char* text, int length) {
  const WalkSink* sink = static_cast<const WalkSink*>(context);
  return sink->rawLine(sink->context, text, length);
}

}  // namespace

const WalkSink* installWalkSink(const WalkSink* sink) {
  const WalkSink* previous = installedSink;
  installedSink = sink;
  // The converter sits below the walk and sees the raw pieces through a sink of its own.
  if (sink && sink->rawLine) {
    officeRawLineSink = {forwardRawLine, const_cast<WalkSink*>(sink)};
  } else {
    officeRawLineSink = {};
  }
  return previous;
}

const WalkSink& walkSink() { return installedSink ? *installedSink : kEmptySink; }
