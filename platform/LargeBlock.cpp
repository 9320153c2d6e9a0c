#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr size_t LargePage = size_t(2) << 20;

// Where a large block starts within its first 4 KiB page. A load whose address matches a still
// pending earlier store in its low 12 bits waits for that store, so a forward copy runs many
// times slower when its target lies a few bytes ahead of its source within a page. The buffers
// frames go to and come from start at a page (shared memory) or 16 bytes into one (the heap's
// large blocks, Qt's images among them); starting half a page and a cache line in keeps every
// such pair about 2 KiB apart in either direction, and rows of whole cache lines aligned.
constexpr size_t BlockOffset = 2048 + 64;

// Under AddressSanitizer every block stays on the heap, where the sanitizer guards it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MapLargeBlocks = false;
#else
constexpr bool MapLargeBlocks = true;
#endif

bool Large(size_t bytes) { return MapLargeBlocks && bytes >= LargePage; }

// Up to a whole number of large pages.
size_t Rounded(size_t n) { return (n + LargePage - 1) / LargePage * LargePage; }

// The mapping a large block lies in.
size_t Mapped(size_t bytes) { return Rounded(BlockOffset + bytes); }

}  // namespace

// Large blocks are mapped afresh rather than taken from the heap: the heap would hand back
// memory that already has ordinary pages, which the advice does not change.
void* AllocateBlock(size_t bytes) {
  if (!Large(bytes)) return ::operator new(bytes);
  if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
  const size_t size = Mapped(bytes);
  // Map a page more than needed and unmap what lies outside the aligned mapping.
  void* mapped =
      mmap(nullptr, size + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = Rounded(start);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + size, mappedEnd = start + size + LargePage;
  if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
  // Only advice: where the kernel keeps ordinary pages the block works as well.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned + BlockOffset);
}

void FreeBlock(void* block, size_t bytes) noexcept {
  if (!Large(bytes))
    ::operator delete(block);
  else
    munmap(static_cast<char*>(block) - BlockOffset, Mapped(bytes));
}
