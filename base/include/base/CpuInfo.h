// base/CpuInfo.h - the processor's identification through CPUID, and the threads a pass uses.
#pragma once

#include <cstdint>

constexpr int kCpuInfoSize = 82;  // size of the record getCpuInfo fills

// The processor's vendor (bytes 0..11), stepping (14), model (15), family (16) and brand text
// (20..67) into an 82-byte record, every other byte 0: 0; 9 when size is not 82 (the record is
// then untouched).
int getCpuInfo(uint8_t* record, int size);

// The threads a pass over all of the text (a load's fills, a search) keeps busy at once: one
// fewer than the cores, from three cores on, so that one is left to the rest of the system
// (the wine server, the window thread, the kernel's work for the pass). With every core busy, a
// machine whose cores are shared with others spent twice the time of all threads and more on
// the same work: on 8 cores of that kind, a 200-file folder loaded in 674-746 ms with one core
// free, 1,047-1,136 ms without; a search pass over 400 MB took 9.6-10.0 ms (median of 20) on
// 7 threads, 12.6-15.1 ms on 8. At least 1.
int passThreads();
