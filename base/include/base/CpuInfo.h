// base/CpuInfo.h - the processor's identification through CPUID.
#pragma once

#include <cstdint>

constexpr int kCpuInfoSize = 82;  // size of the record getCpuInfo fills

// The processor's vendor (bytes 0..11), stepping (14), model (15), family (16) and brand text
// (20..67) into an 82-byte record, every other byte 0: 0; 9 when size is not 82 (the record is
// then untouched).
int getCpuInfo(uint8_t* record, int size);
