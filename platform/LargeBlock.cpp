#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <new>

namespace {

constexpr size_t LargePage = size_t(2) << 20;

bool Large(size_t bytes) { return bytes >= LargePage; }

}  // namespace

void* AllocateBlock(size_t bytes) {
  if (!Large(bytes)) return ::operator new(bytes);
  const size_t rounded = (bytes + LargePage - 1) / LargePage * LargePage;
  void* block = ::operator new(rounded, std::align_val_t(LargePage));
  // Only advice: where the kernel keeps ordinary pages the block works as well.
  madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void FreeBlock(void* block, size_t bytes) noexcept {
  if (!Large(bytes)) ::operator delete(block);
  else ::operator delete(block, std::align_val_t(LargePage));
}
