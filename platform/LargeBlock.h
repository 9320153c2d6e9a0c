#pragma once
// Memory for large pixel buffers. Blocks of a few megabytes are aligned to the processor's large
// pages and the kernel is asked to back them with such pages, so that reads scattered over a
// frame need fewer address-translation walks; smaller blocks come from the ordinary heap.
#include <cstddef>

void* AllocateBlock(size_t bytes);
// Frees a block from AllocateBlock; `bytes` is the size it was allocated with.
void FreeBlock(void* block, size_t bytes) noexcept;
