#include "tests/host/mssetup/allocation_limit.h"

#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, so delete knows what it gives back.
constexpr size_t kHeader = alignof(std::max_align_t);

size_t g_held = 0;
size_t g_base = 0;
size_t g_peak = 0;
size_t g_limit = 0;
bool g_watching = false;
bool g_failAll = false;

// Null when the heap is to look exhausted, or is.
void* TryAllocate(size_t size) noexcept {
  if (g_failAll || (g_watching && g_limit != 0 && g_held + size > g_base + g_limit)) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<size_t*>(block) = size;
  g_held += size;
  if (g_watching && g_held > g_peak) g_peak = g_held;
  return static_cast<char*>(block) + kHeader;
}

void* Allocate(size_t size) {
  void* memory = TryAllocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  g_held -= *static_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void StartAllocationWatch(size_t limit) {
  g_base = g_held;
  g_peak = g_held;
  g_limit = limit;
  g_watching = true;
}

void StopAllocationWatch() { g_watching = false; }

void FailAllAllocations(bool fail) { g_failAll = fail; }

size_t PeakAllocatedBytes() { return g_peak - g_base; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
