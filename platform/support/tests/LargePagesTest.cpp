// Large-page blocks: zero-filled to their last byte, large ones on 2 MB
// boundaries, every size released by its address alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "LargePages.h"

TEST(LargePagesTest, BlocksAreZeroFilledAlignedAndReleased)
{
	const size_t kLargePage = size_t(2) << 20;
	const size_t sizes[] = {1, 100, kLargePage - 1, kLargePage, 5 * kLargePage + 3};
	for (size_t size : sizes) {
		SCOPED_TRACE(size);
		unsigned char* memory = static_cast<unsigned char*>(AllocateLargePages(size));
		ASSERT_NE(nullptr, memory);
		const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
		EXPECT_EQ(0u, address % alignof(std::max_align_t));
		if (size >= kLargePage)
			EXPECT_EQ(0u, address % kLargePage);
		EXPECT_EQ(0, memory[0]);
		EXPECT_EQ(0, memory[size / 2]);
		EXPECT_EQ(0, memory[size - 1]);
		memset(memory, 0xA5, size);
		FreeLargePages(memory);
	}
	FreeLargePages(nullptr);
}

TEST(LargePagesTest, ImpossibleSizeGivesNull)
{
	EXPECT_EQ(nullptr, AllocateLargePages(SIZE_MAX - 16));
}
