// ctest-labels: asan
#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t Mega = size_t(1) << 20;

// Blocks either side of the large-page size are whole and writable and stay apart from each
// other.
TEST(LargeBlock, BlocksOfEverySizeAreWholeAndApart) {
  const size_t sizes[] = {64, 2 * Mega - 4, 2 * Mega, 2 * Mega + 4, 4 * Mega - 4, 9 * Mega + 123};
  std::vector<unsigned char*> blocks;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    auto* block = static_cast<unsigned char*>(AllocateBlock(sizes[i]));
    ASSERT_NE(block, nullptr);
    std::memset(block, int(i + 1), sizes[i]);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const unsigned char* block = blocks[i];
    EXPECT_EQ(block[0], i + 1);
    EXPECT_EQ(block[sizes[i] - 1], i + 1) << sizes[i];
  }
  for (size_t i = 0; i < std::size(sizes); ++i) FreeBlock(blocks[i], sizes[i]);
}

// Circular distance of two addresses within a 4 KiB page.
size_t PageDistance(uintptr_t a, uintptr_t b) {
  const size_t d = (a - b) % 4096;
  return d < 2048 ? d : 4096 - d;
}

// Large blocks start in the first 4 KiB of a large page, and within a page far from where
// page-aligned buffers and the heap's large blocks start, so that rows copied between them
// never run slow.
TEST(LargeBlock, LargeBlocksStartFarWithinAPageFromOtherBuffers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "large blocks come from the heap under AddressSanitizer";
#endif
  const std::vector<unsigned char> heap(4 * Mega);
  for (const size_t size : {2 * Mega, 4 * Mega - 4, 9 * Mega + 123}) {
    void* block = AllocateBlock(size);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    EXPECT_LT(at % (2 * Mega), 4096u);
    EXPECT_GE(PageDistance(at, 0), 1024u);
    EXPECT_GE(PageDistance(at, reinterpret_cast<uintptr_t>(heap.data())), 1024u);
    FreeBlock(block, size);
  }
}

}  // namespace
