// The allocators, the self-relative offset pointer and the two twins of the float4 layer.
#include "tests/animator/AnimatorTestSupport.h"

#include <sys/mman.h>

#include <cmath>
#include <random>

#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/memory/Allocators.h"
#include "Runtime/core/memory/MemoryLabels.h"

using namespace tarvel;

namespace
{
TEST(InPlaceAllocatorTest, BumpsInsideTheBlockAndFailsWithoutMovingTheCursor)
{
    alignas(16) uint8_t storage[96];
    // The odd start shows that alignment applies to the address and not to the offset in the
    // block. The 4 + 64 bytes used stay within the 96 of storage.
    uint8_t* start = storage + 4; // ≡ 4 (mod 16)
    memory::InPlaceAllocator allocator(start, 64);

    // The first multiple of 16 after the start is 12 bytes on, so the 16 bytes end at 12 + 16 =
    // 28.
    EXPECT_EQ(start + 12, allocator.Allocate(16, 16));
    EXPECT_EQ(start + 28, allocator.GetCursor());
    EXPECT_EQ(nullptr, allocator.Allocate(40, 4)); // 68 > 64
    EXPECT_EQ(start + 28, allocator.GetCursor());
    // The failed request above left the cursor at 28, so exactly 64 - 28 = 36 bytes still fit.
    EXPECT_EQ(start + 28, allocator.Allocate(36, 4));
    EXPECT_EQ(start + 64, allocator.GetCursor());
    EXPECT_EQ(nullptr, allocator.Allocate(1, 1));

    // Releasing a single allocation gives nothing back; the cursor stays at the end of the block.
    allocator.Deallocate(start + 12);
    EXPECT_EQ(start + 64, allocator.GetCursor());
    // A size near the address space's end must not wrap around into a "fit".
    memory::InPlaceAllocator other(start, 64);
    // Added to the cursor, this size wraps to 9 bytes below it, which a plain test of cursor +
    // size against the end would accept.
    EXPECT_EQ(nullptr, other.Allocate(~size_t(0) - 8, 4));
}

TEST(TarvelAllocatorTest, AlignedLabelledMemoryAndNullRelease)
{
    memory::TarvelAllocator allocator(kMemAnimation);
    void* block = allocator.Allocate(100, 64);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, uintptr_t(block) % 64);
    allocator.Deallocate(block);
    allocator.Deallocate(nullptr);
}

TEST(ChainedAllocatorTest, ReservedBlockHoldsTheBlobAndNewBlocksKeepAnyAlignment)
{
    ChainedAllocator allocator(4096);
    // The reserve matches the 40 bytes asked for next, so that request can use up the reserved
    // block.
    allocator.Reserve(40);
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(40, 4));
    ASSERT_NE(nullptr, first);
    // The next request does not fit the reserved block: a new block, still aligned as asked.
    for (size_t alignment : {16u, 32u, 64u, 256u})
    {
        // 5000 bytes exceed the block size of 4096 as well, so a request larger than a normal
        // block has to work too.
        void* next = allocator.Allocate(5000, alignment);
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(0u, uintptr_t(next) % alignment) << alignment;
        // Reading the last byte checks both that the whole size is usable and that the memory
        // arrives zeroed.
        EXPECT_EQ(0, static_cast<uint8_t*>(next)[4999]);
    }
    memory::Allocator& generic = allocator;
    generic.Deallocate(first); // records live until the release
    allocator.Release();
    EXPECT_TRUE(allocator.IsEmpty());
}

// The distance is stored as target minus the pointer's own address, so it has to be signed and
// wider than 32 bits. One pointer at each end of a 3 GiB mapping, aimed at the other end, covers
// both signs.
TEST(OffsetPtrTest, LinksRecordsMoreThanTwoGigabytesApartBothWays)
{
    const size_t span = size_t(3) << 30;
    // MAP_NORESERVE asks for address space without setting swap aside for it, and only the pages
    // at the two ends are ever touched.
    void* region =
        mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED)
        GTEST_SKIP() << "no 3 GiB of address space";
    uint8_t* low = static_cast<uint8_t*>(region);
    uint8_t* high = low + span - 64;

    // The pointers are constructed inside the mapping because their own address is part of the
    // value; in a local variable they would measure from the stack.
    auto* forward = new (low) OffsetPtr<uint32_t>();
    auto* backward = new (high) OffsetPtr<uint32_t>();
    uint32_t* farTarget = reinterpret_cast<uint32_t*>(high + 16);
    uint32_t* nearTarget = reinterpret_cast<uint32_t*>(low + 16);
    *farTarget = 0xABCD1234u;
    *nearTarget = 0x55AA55AAu;
    forward->Set(farTarget);
    backward->Set(nearTarget);

    // The forward offset is 3221225472 - 64 + 16 = 3221225424, past the 2147483648 that a signed
    // 32-bit value cannot reach.
    EXPECT_GT(forward->GetOffset(), int64_t(1) << 31);
    EXPECT_LT(backward->GetOffset(), -(int64_t(1) << 31));
    EXPECT_EQ(farTarget, forward->Get());
    EXPECT_EQ(0xABCD1234u, **forward);
    EXPECT_EQ(0x55AA55AAu, **backward);
    // The bytes are one little-endian signed 64-bit offset.
    int64_t raw = 0;
    std::memcpy(&raw, low, 8);
    EXPECT_EQ(int64_t(span - 64 + 16), raw);
    munmap(region, span);
}

// Since the records link to each other by relative offsets, a whole block can be moved with
// memcpy. The test builds a constant and its values in one block, copies it, wipes the source and
// reads everything through the copy.
TEST(OffsetPtrTest, BlockCopiedToAnotherAlignedAddressReadsTheSameValues)
{
    alignas(16) uint8_t original[1024] = {};
    alignas(16) uint8_t copy[1024 + 16] = {};
    memory::InPlaceAllocator allocator(original, sizeof(original));
    // Indices count per type: the second quaternion is entry 3 of the list but has index 1 among
    // the quaternions.
    const uint32_t types[] = {kFloatType, kQuaternionType, kBoolType, kQuaternionType};
    ValueArrayConstant* constant = BuildValueConstantFromTypes(types, 4, allocator);
    ValueArray* values = NewValueArray(*constant, allocator);
    ASSERT_NE(nullptr, values);
    values->m_FloatValues[0] = 2.5F;
    values->m_QuaternionValues[1] = math::make4(0.5F, 0.5F, 0.5F, 0.5F);
    values->m_BoolValues[0] = true;
    // Positions inside the block survive the copy, so these two distances are enough to find both
    // records again.
    const size_t constantAt = reinterpret_cast<uint8_t*>(constant) - original;
    const size_t valuesAt = reinterpret_cast<uint8_t*>(values) - original;

    // The copy starts 16 bytes in, a different address that still keeps the 16-byte alignment the
    // quaternions need; hence the 16 spare bytes in the array.
    std::memcpy(copy + 16, original, sizeof(original));
    // Any link that still led back to the source would now read 0xCD bytes and fail the checks
    // below.
    std::memset(original, 0xCD, sizeof(original));
    const auto& movedConstant = *reinterpret_cast<const ValueArrayConstant*>(copy + 16 + constantAt);
    const auto& moved = *reinterpret_cast<const ValueArray*>(copy + 16 + valuesAt);
    ASSERT_EQ(4u, movedConstant.m_Count);
    EXPECT_EQ(uint32_t(kQuaternionType), movedConstant.m_ValueArray[3].m_Type);
    EXPECT_EQ(1u, movedConstant.m_ValueArray[3].m_Index);
    EXPECT_EQ(2.5F, moved.m_FloatValues[0]);
    EXPECT_TRUE(moved.m_BoolValues[0]);
    EXPECT_EQ(0.5F, moved.m_QuaternionValues[1].z);
    // This quaternion was never written, so w = 1 comes from the default that NewValueArray put
    // there.
    EXPECT_EQ(1.0F, moved.m_QuaternionValues[0].w);
    EXPECT_EQ(0u, uintptr_t(moved.m_QuaternionValues.Get()) % 16);
}

#if defined(__SSE2__)
TEST(Float4TwinsTest, SSE2AndScalarAgree)
{
    // A fixed seed gives the same generator sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0F, 2.0F);
    auto draw = [&] { return math::make4(value(random), value(random), value(random), value(random)); };
    auto same = [](const math::float4& a, const math::float4& b, float tolerance)
    {
        // With a tolerance of 0 the lanes have to compare equal. A NaN in either operand fails,
        // because every comparison with NaN is false.
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
    };
    for (int i = 0; i < 1000; ++i)
    {
        const math::float4 a = draw(), b = draw(), c = draw();
        // Lane arithmetic, the dot product and the quaternion product round alike: bit for bit.
        EXPECT_TRUE(same(math::sse2::add(a, b), math::scalar::add(a, b), 0.0F));
        EXPECT_TRUE(same(math::sse2::madd(a, b, c), math::scalar::madd(a, b, c), 0.0F));
        EXPECT_TRUE(same(math::sse2::qmul(a, b), math::scalar::qmul(a, b), 0.0F));
        EXPECT_TRUE(same(math::sse2::qconj(a), math::scalar::qconj(a), 0.0F));
        EXPECT_TRUE(same(math::sse2::neg(a), math::scalar::neg(a), 0.0F));
        EXPECT_EQ(math::sse2::dot(a, b), math::scalar::dot(a, b));
        // The reciprocal square root starts from a different estimate.
        EXPECT_TRUE(same(math::sse2::normalize(a), math::scalar::normalize(a), math::kTwinTolerance));
        const float d = math::scalar::dot(a, a);
        // The tolerance scales with the result and so is relative: for d = 4 the root is 0.5 and
        // half of kTwinTolerance is allowed.
        EXPECT_NEAR(math::scalar::rsqrt(d), math::sse2::rsqrt(d),
                    math::kTwinTolerance * math::scalar::rsqrt(d));
    }
}
#endif
} // namespace
