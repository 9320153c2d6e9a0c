#pragma once
// Memory for large pixel buffers. Blocks of a few megabytes lie in memory aligned to the
// processor's large pages, which the kernel is asked to back with such pages, so that reads
// scattered over a frame need fewer address-translation walks; each starts a little over half
// a 4 KiB page into its first large page (LargeBlock.cpp says why). Smaller blocks come from
// the ordinary heap.
#include <cstddef>

void* AllocateBlock(size_t bytes);
// Frees a block from AllocateBlock; `bytes` is the size it was allocated with.
void FreeBlock(void* block, size_t bytes) noexcept;
