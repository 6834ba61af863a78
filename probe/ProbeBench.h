// probe/ProbeBench.h - the in-process benchmarks of `kvprobe bench`.
#pragma once

// `kvprobe bench find ...` (argv[0] is "find"): the search pass and the filtered-view build.
int runBenchFind(int argc, char** argv);
