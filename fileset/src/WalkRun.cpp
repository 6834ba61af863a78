// fileset/WalkRun.cpp - the office conversion's pieces shown to the sink of the walk that reads.
#include "fileset/WalkRun.h"

#include "vfs/Coi.h"

RawLineScope::RawLineScope(const WalkRun& run, Coi* file)
    : file_(file), sink_{run.sink.rawLine, run.sink.context}, previous_(file->rawLineSink()) {
  file_->setRawLineSink(sink_.line ? &sink_ : nullptr);
}

RawLineScope::~RawLineScope() { file_->setRawLineSink(previous_); }
