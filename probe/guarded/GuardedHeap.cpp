// probe/guarded/GuardedHeap.cpp - the allocator of kvprobe_guarded: every malloc, calloc,
// realloc and free of the program (operator new and delete go through them) takes pages of its
// own, so that a wrong access faults at the instruction that makes it.
//
// The pages of one allocation: a read-only head page (a mark and the size asked for), the
// block's pages with the block at their very end (16-byte aligned), and a page no access may
// touch. A write past the block's end meets that page; a freed block's pages are given back
// (decommitted), so that any later access faults, and its address range is kept reserved for
// the next kQuarantine frees, so that no new block takes it meanwhile. A second free of a block
// is reported and ends the program. Memory the C library allocated itself (a duplicated text)
// has no head page and goes back to the C library.
//
// The linker turns every call of malloc, calloc, realloc and free into the __wrap_ ones here;
// __real_ ones are the C library's.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
void* __real_malloc(size_t);
void* __real_realloc(void*, size_t);
void __real_free(void*);
}

namespace {
constexpr size_t kPage = 4096;
constexpr uint64_t kMark = 0x50414547444c5547ull;  // "GULDGEAP"
// Freed ranges kept reserved: enough to catch a late access across several loads, few enough
// to stay well inside the process's count of mappings.
constexpr size_t kQuarantine = 4096;

struct Head {
  uint64_t mark;
  size_t size;  // bytes asked for
  size_t pages; // pages of the block
};

// Freed blocks wait here, their pages inaccessible, before they go back to the system.
struct Quarantine {
  void* blocks[kQuarantine];
  size_t next = 0;
  SRWLOCK lock = SRWLOCK_INIT;
} quarantine;

[[noreturn]] void fail(const char* what, const void* p) {
  char text[160];
  std::snprintf(text, sizeof text, "guarded heap: %s %p\n", what, p);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) {
  }
}

size_t roundedSize(size_t n) { return (n + 15) & ~size_t{15}; }

void* guardedAlloc(size_t n) {
  if (n > (size_t{1} << 40)) return nullptr;
  size_t rounded = roundedSize(n ? n : 1);
  size_t pages = (rounded + kPage - 1) / kPage;
  char* base = static_cast<char*>(VirtualAlloc(nullptr, (pages + 2) * kPage, MEM_RESERVE, PAGE_NOACCESS));
  if (!base) return nullptr;
  if (!VirtualAlloc(base, (pages + 1) * kPage, MEM_COMMIT, PAGE_READWRITE)) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  Head* head = reinterpret_cast<Head*>(base);
  head->mark = kMark;
  head->size = n;
  head->pages = pages;
  DWORD old = 0;
  VirtualProtect(base, kPage, PAGE_READONLY, &old);
  return base + kPage + pages * kPage - rounded;  // committed pages are zero
}

// The head of a block of ours, or none for memory of the C library.
const Head* headOf(const void* p) {
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(p, &info, sizeof info) || info.State == MEM_FREE || !info.AllocationBase) return nullptr;
  MEMORY_BASIC_INFORMATION first;
  if (!VirtualQuery(info.AllocationBase, &first, sizeof first) || first.State != MEM_COMMIT ||
      first.Protect != PAGE_READONLY || first.RegionSize != kPage)
    return nullptr;
  const Head* head = static_cast<const Head*>(info.AllocationBase);
  if (head->mark != kMark) return nullptr;
  const char* end = reinterpret_cast<const char*>(head) + kPage + head->pages * kPage;
  if (static_cast<const char*>(p) != end - roundedSize(head->size ? head->size : 1)) fail("free of an inner pointer", p);
  if (info.State != MEM_COMMIT) fail("second free of", p);
  return head;
}

void guardedFree(void* p) {
  if (!p) return;
  const Head* head = headOf(p);
  if (!head) {
    __real_free(p);
    return;
  }
  char* base = reinterpret_cast<char*>(const_cast<Head*>(head));
  if (!VirtualFree(base + kPage, head->pages * kPage, MEM_DECOMMIT)) fail("cannot give back", p);
  AcquireSRWLockExclusive(&quarantine.lock);
  void* oldest = quarantine.blocks[quarantine.next];
  quarantine.blocks[quarantine.next] = base;
  quarantine.next = (quarantine.next + 1) % kQuarantine;
  ReleaseSRWLockExclusive(&quarantine.lock);
  if (oldest) VirtualFree(oldest, 0, MEM_RELEASE);
}
}  // namespace

extern "C" {
void* __wrap_malloc(size_t n) { return guardedAlloc(n); }

void* __wrap_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return guardedAlloc(count * size);
}

void* __wrap_realloc(void* p, size_t n) {
  if (!p) return guardedAlloc(n);
  const Head* head = headOf(p);
  if (!head) return __real_realloc(p, n);
  if (n == 0) {
    guardedFree(p);
    return nullptr;
  }
  void* fresh = guardedAlloc(n);
  if (!fresh) return nullptr;
  std::memcpy(fresh, p, head->size < n ? head->size : n);
  guardedFree(p);
  return fresh;
}

void __wrap_free(void* p) { guardedFree(p); }
}
