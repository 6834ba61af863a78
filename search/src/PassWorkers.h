// search/src/PassWorkers.h - the threads that scan the lines of a search pass or a filter build,
// kept between passes. Internal to the search library.
#pragma once

#include <cstdint>

// A job the pool runs: work(context) on every worker at once; each worker returns when the job
// has nothing left for it.
struct PassWorkerJob {
  void (*work)(void* context) = nullptr;
  void* context = nullptr;
};

// Starts the job on up to helpers workers (started on first use, kept afterwards) and returns at
// once; the caller takes part itself and then calls finishPassJob.
void startPassJob(const PassWorkerJob& job, int helpers);
// Waits until every worker of the running job has returned from it.
void finishPassJob();
