#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr size_t LargePage = size_t(2) << 20;

// Under AddressSanitizer every block stays on the heap, where the sanitizer guards it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MapLargeBlocks = false;
#else
constexpr bool MapLargeBlocks = true;
#endif

bool Large(size_t bytes) { return MapLargeBlocks && bytes >= LargePage; }

// Up to a whole number of large pages.
size_t Rounded(size_t n) { return (n + LargePage - 1) / LargePage * LargePage; }

}  // namespace

// Large blocks are mapped afresh rather than taken from the heap: the heap would hand back
// memory that already has ordinary pages, which the advice does not change.
void* AllocateBlock(size_t bytes) {
  if (!Large(bytes)) return ::operator new(bytes);
  const size_t size = Rounded(bytes);
  if (size < bytes || size + LargePage < size) throw std::bad_alloc();
  // Map a page more than needed and unmap what lies outside the aligned block.
  void* mapped = mmap(nullptr, size + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                      -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = Rounded(start);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + size, mappedEnd = start + size + LargePage;
  if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: where the kernel keeps ordinary pages the block works as well.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void FreeBlock(void* block, size_t bytes) noexcept {
  if (!Large(bytes)) ::operator delete(block);
  else munmap(block, Rounded(bytes));
}
