// ctest-labels: asan
#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t Mega = size_t(1) << 20;

// Blocks either side of the large-page size are whole and writable and stay apart from each
// other; the large ones start on a large-page boundary (where they are mapped).
TEST(LargeBlock, BlocksOfEverySizeAreWholeAndApart) {
  const size_t sizes[] = {64, 2 * Mega - 4, 2 * Mega, 2 * Mega + 4, 9 * Mega + 123};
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
#if !defined(__SANITIZE_ADDRESS__)
    if (sizes[i] >= 2 * Mega) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * Mega), 0u);
    }
#endif
  }
  for (size_t i = 0; i < std::size(sizes); ++i) FreeBlock(blocks[i], sizes[i]);
}

}  // namespace
