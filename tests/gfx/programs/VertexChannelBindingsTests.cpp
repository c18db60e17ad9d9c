/*
 * Pins down the record that maps vertex component targets to shader channel sources: its two
 * masks, the lookup by target, the direct flag and equality. The tests change a record through
 * Bind and Unbind and read it back through the getters, without any graphics device. The last test
 * covers the parser that turns channel names into source numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/gfx/VertexChannelBindings.h"

TEST(VertexChannelBindings, NewRecordsAreEqualDirectAndEmpty)
{
    VertexChannelBindings a, b;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.IsDirect());
    EXPECT_EQ(0u, a.GetTargetMask());
    EXPECT_EQ(0u, a.GetSourceMask());
    // 255 means no source; 0 can't serve for that, as it is the vertex channel.
    for (int target = 0; target < kVertexCompCount; ++target)
        EXPECT_EQ(255, a.GetSourceForTarget(target));
}

TEST(VertexChannelBindings, NaturalPairsStayDirect)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelNormal, kVertexCompNormal);
    bindings.Bind(kShaderChannelColor, kVertexCompColor);
    EXPECT_TRUE(bindings.IsDirect());
    // Target 0 is the none target, so these natural pairs sit one bit higher on the target side:
    // sources 0, 1, 2 give mask 7 and targets 1, 2, 3 give mask 14.
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 3), bindings.GetTargetMask());
    EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 2), bindings.GetSourceMask());
    EXPECT_EQ(kShaderChannelNormal, bindings.GetSourceForTarget(kVertexCompNormal));
}

TEST(VertexChannelBindings, UnbindRecomputesDirectAndKeepsTheSourceBit)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    bindings.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    EXPECT_FALSE(bindings.IsDirect());

    bindings.Unbind(kVertexCompTexCoord);
    // The flag is worked out again from what is left, here only the natural vertex pair.
    EXPECT_TRUE(bindings.IsDirect());
    EXPECT_EQ(1u << kVertexCompVertex, bindings.GetTargetMask());
    // The source mask can therefore name channels that no target uses any more.
    EXPECT_NE(0u, bindings.GetSourceMask() & (1u << kShaderChannelTexCoord0));
    EXPECT_EQ(255, bindings.GetSourceForTarget(kVertexCompTexCoord));
}

TEST(VertexChannelBindings, TargetZeroRecordsOnlyTheSourceAndClearsDirect)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompNone);
    EXPECT_EQ(1u, bindings.GetSourceMask());
    EXPECT_EQ(0u, bindings.GetTargetMask());
    EXPECT_EQ(255, bindings.GetSourceForTarget(0));
    EXPECT_FALSE(bindings.IsDirect());

    // Direct is not part of equality; the source mask is.
    VertexChannelBindings other;
    EXPECT_FALSE(bindings.Equals(other));
    other.Bind(kShaderChannelVertex, kVertexCompNone);
    EXPECT_TRUE(bindings.Equals(other));
}

TEST(VertexChannelBindings, DirectStaysFalseOnceANonNaturalPairWasBound)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelTangent, kVertexCompAttrib0);
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_FALSE(bindings.IsDirect());
    // Even a full recompute finds the tangent pair still bound, so the later natural pair can't
    // bring the flag back.
    bindings.RecomputeDirect();
    EXPECT_FALSE(bindings.IsDirect());
}

TEST(VertexChannelBindings, OutOfRangeArgumentsChangeNothing)
{
    VertexChannelBindings bindings;
    // The count itself is the first invalid target.
    bindings.Bind(0, kVertexCompCount);
    bindings.Bind(0, -1);
    bindings.Bind(-1, kVertexCompVertex);
    bindings.Unbind(99);
    EXPECT_TRUE(bindings.Equals(VertexChannelBindings()));
    EXPECT_TRUE(bindings.IsDirect());
}

TEST(VertexChannelBindings, IsAPlainValue)
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord0 + 1);
    VertexChannelBindings copy;
    // A byte copy must carry the whole state, so the record may not own memory or point into
    // itself.
    std::memcpy(&copy, &bindings, sizeof(copy));
    EXPECT_TRUE(copy.Equals(bindings));
    EXPECT_TRUE(copy.IsDirect());
}

TEST(VertexChannelBindings, ParseVertexChannelName)
{
    // Case is ignored but the whole name has to match: a trailing space or extra bytes give -1.
    const struct
    {
        const char* name;
        int source;
    } cases[] = {
        {"VERTEX", 0},  {"normal", 1},     {"Color", 2}, {"TEXCOORD", 3}, {"texcoord1", 4},
        {"Tangent", 5}, {"TEXCOORD2", -1}, {"", -1},     {"VERTEX ", -1}, {"Vertex\xc3\xa9", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.source, ParseVertexChannelName(c.name)) << c.name;
    EXPECT_EQ(-1, ParseVertexChannelName(static_cast<const char*>(nullptr)));
    // All seven characters count. A comparison that stopped at the embedded zero would see COLOR
    // and return 2.
    EXPECT_EQ(-1, ParseVertexChannelName(core::string("COLOR\0X", 7)));
}
