// base/CpuInfo.cpp - the processor's vendor, family, model, stepping and brand through CPUID.
#include "base/CpuInfo.h"
#include <cpuid.h>

#include <cstring>
#include <thread>


// Collects processor details through CPUID into a fixed-size byte record, and picks a thread count
// from the number of cores. The record is zeroed first, so fields whose leaf the processor does
// not offer stay 0.
int getCpuInfo(uint8_t* record, int size) {
  if (!record || size != kCpuInfoSize) return 9;
  std::memset(record, 0, kCpuInfoSize);
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  const unsigned int highest = eax;
  // CPUID returns the vendor text in the order EBX, EDX, ECX.
  std::memcpy(record + 0, &ebx, 4);
  std::memcpy(record + 4, &edx, 4);
  std::memcpy(record + 8, &ecx, 4);
  if (highest >= 1) {
    __cpuid(1, eax, ebx, ecx, edx);
    record[14] = static_cast<uint8_t>(eax & 0x0F);
    record[15] = static_cast<uint8_t>((eax >> 4) & 0x0F);
    record[16] = static_cast<uint8_t>((eax >> 8) & 0x0F);
  }
  __cpuid(0x80000000u, eax, ebx, ecx, edx);
  const unsigned int highestExtended = eax;
  for (unsigned int leaf = 0x80000001u; leaf <= 0x80000006u && leaf <= highestExtended; ++leaf) {
    __cpuid(leaf, eax, ebx, ecx, edx);
    if (leaf >= 0x80000002u && leaf <= 0x80000004u) {
      // Each brand leaf fills 16 bytes: 0x80000003 goes to offset 20 + 16 = 36.
      uint8_t* brand = record + 20 + 16 * (leaf - 0x80000002u);
      std::memcpy(brand + 0, &eax, 4);
      std::memcpy(brand + 4, &ebx, 4);
      std::memcpy(brand + 8, &ecx, 4);
      std::memcpy(brand + 12, &edx, 4);
    }
  }
  return 0;
}

int passThreads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores < 1) return 1;
  // Leaves one core free when there are more than two: 8 give 7, 2 give 2.
  return cores > 2 ? cores - 1 : cores;
}
