// search/src/PassWorkers.h - the threads that scan the lines of a search pass or a filter build,
// kept between passes. Internal to the search library.
#pragma once

#include <cstdint>

// The scan of a search pass or a filter build (search/src/SearchPass.cpp). Every worker runs
// workPassScan on it at once and returns when the scan has nothing left for it.
struct PassScan;
void workPassScan(PassScan& scan);

// Starts the scan on up to helpers workers (started on first use, kept afterwards) and returns
// at once; the caller takes part itself and then calls finishPassJob.
void startPassJob(PassScan& scan, int helpers);
// Waits until every worker of the running job has returned from it.
void finishPassJob();
