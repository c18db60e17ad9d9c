/*
 * Checks how VertexData places channels in streams, keeps contents through a resize, converts
 * channel formats and is filled when a mesh is read. Layouts come from a channel mask, a vertex
 * count, a stream layout and a format table; the expected strides and offsets follow from those
 * four. Conversion tests write raw bytes into one object, copy the normals into a second with
 * float channels and read them back through an iterator.
 */
#include <cstring>

#include "tests/meshes/MeshTestSupport.h"

namespace
{
// Rebiases the exponent from 127 to 15 and keeps the top 10 mantissa bits. For -2 the sign is
// 0x8000 and the exponent 128 - 127 + 15 = 16, which gives 0xC000. Zero returns early because its
// exponent field of 0 would rebias to -112.
uint16_t FloatToHalfExact(float value)
{
    // Values used here are exact in half precision: 1, 0.5, -2, 0.
    if (value == 0.0F)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    return uint16_t(sign | uint32_t(exponent << 10) | ((bits >> 13) & 0x3FFu));
}
} // namespace

TEST(VertexData, LayoutsOfTheStreamAndFormatTables)
{
    VertexData skinned;
    skinned.ComputeLayout(kVertexChannelAllMask, 3, SkinnedStreamLayout, DefaultChannelsLayout);
    // Position 12, normal 12 and tangent 16 bytes make 40.
    EXPECT_EQ(skinned.GetStream(0).stride, 40);
    EXPECT_EQ(skinned.GetStream(0).offset, 0u);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelTangent).offset, 24);
    EXPECT_EQ(skinned.GetStream(1).stride, 20);
    // Three vertices of 40 bytes end at 120, and the next stream starts at the aligned offset 128.
    EXPECT_EQ(skinned.GetStream(1).offset, 128u);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelColor).offset, 0);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelTexCoord0).offset, 4);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelTexCoord1).offset, 12);
    EXPECT_EQ(skinned.GetChannel(kShaderChannelTexCoord1).stream, 1);
    // 128 + 3 x 20 = 188; the end of the last stream is not padded. The vertex size, 40 + 20,
    // leaves out the gap between streams.
    EXPECT_EQ(skinned.GetDataSize(), 188u);
    EXPECT_EQ(skinned.GetVertexSize(), 60u);

    VertexData positions;
    positions.ComputeLayout(kVertexChannelPositionMask, 10, DefaultStreamLayout, DefaultChannelsLayout);
    EXPECT_EQ(positions.GetStream(0).stride, 12);
    EXPECT_EQ(positions.GetStream(0).offset, 0u);
    EXPECT_EQ(positions.GetDataSize(), 120u);
    // ComputeLayout only works out the layout; no buffer exists until Resize.
    EXPECT_EQ(positions.GetDataPtr(), nullptr);

    VertexData half;
    half.ComputeLayout(kVertexChannelPositionMask | kVertexChannelNormalMask, 2, DefaultStreamLayout,
                       HalfChannelsLayout);
    EXPECT_EQ(half.GetStream(0).stride, 20); // 12 + half x 4
    EXPECT_TRUE(half.LayoutMatches(DefaultStreamLayout, HalfChannelsLayout));
    EXPECT_FALSE(half.LayoutMatches(DefaultStreamLayout, DefaultChannelsLayout));
    VertexData colored;
    colored.ComputeLayout(kVertexChannelPositionMask | kVertexChannelColorMask, 2, DefaultStreamLayout,
                          DefaultChannelsLayout);
    // The formats agree here and only the streams differ: the skinned layout puts colour in stream
    // 1.
    EXPECT_FALSE(colored.LayoutMatches(SkinnedStreamLayout, DefaultChannelsLayout));
}

TEST(VertexData, ResizeKeepsContentsInPlaceOrAcrossStreams)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(4, kVertexChannelPositionMask | kVertexChannelColorMask, SkinnedStreamLayout,
                            DefaultChannelsLayout));
    for (uint32_t v = 0; v < 4; ++v)
    {
        // Iterators are made afresh for each access, so none is held across the Resize below.
        data.MakeVector3Iterator(kShaderChannelVertex)[v] = Vector3f(float(v), 1, 2);
        data.MakeColorIterator()[v] = 0x11223344u + v;
    }
    // Stream 1 moves when stream 0 grows; its contents come along.
    ASSERT_TRUE(data.Resize(8, data.GetChannelMask(), SkinnedStreamLayout, DefaultChannelsLayout));
    // Eight positions of 12 bytes fill stream 0 up to 96.
    EXPECT_EQ(data.GetStream(1).offset, 96u);
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(data.MakeVector3Iterator(kShaderChannelVertex)[v].x, float(v));
        EXPECT_EQ(data.MakeColorIterator()[v], 0x11223344u + v);
    }
}

TEST(VertexData, ConversionsIntoFloatAndTheUnsupportedPair)
{
    ChannelsLayout halfNormals = DefaultChannelsLayout;
    halfNormals.channels[kShaderChannelNormal] = {kChannelFormatFloat16, 4};
    ChannelsLayout byteNormals = DefaultChannelsLayout;
    byteNormals.channels[kShaderChannelNormal] = {kChannelFormatByte, 4};
    const uint32_t channels = kVertexChannelPositionMask | kVertexChannelNormalMask;

    VertexData half;
    ASSERT_TRUE(half.Resize(1, channels, DefaultStreamLayout, halfNormals));
    const uint16_t halves[4] = {FloatToHalfExact(1.0F), FloatToHalfExact(-2.0F), FloatToHalfExact(0.5F),
                                FloatToHalfExact(1.0F)};
    // Four halves are 8 bytes. The fourth has no place in the three-component float normal and is
    // dropped by the copy.
    std::memcpy(half.GetChannelPointer(kShaderChannelNormal), halves, 8);
    VertexData fromHalf;
    ASSERT_TRUE(fromHalf.Resize(1, channels, DefaultStreamLayout, DefaultChannelsLayout));
    VertexData::CopyChannels(1, kVertexChannelNormalMask, half, fromHalf);
    const Vector3f n = fromHalf.MakeVector3Iterator(kShaderChannelNormal)[0];
    EXPECT_EQ(n.x, 1.0F);
    EXPECT_EQ(n.y, -2.0F);
    EXPECT_EQ(n.z, 0.5F);

    VertexData bytes;
    ASSERT_TRUE(bytes.Resize(1, channels, DefaultStreamLayout, byteNormals));
    // Byte normals span -1 to 1, so 255 reads as 1 and 0 as -1.
    const uint8_t raw[4] = {255, 0, 255, 0};
    std::memcpy(bytes.GetChannelPointer(kShaderChannelNormal), raw, 4);
    VertexData fromBytes;
    ASSERT_TRUE(fromBytes.Resize(1, channels, DefaultStreamLayout, DefaultChannelsLayout));
    VertexData::CopyChannels(1, kVertexChannelNormalMask, bytes, fromBytes);
    EXPECT_EQ(fromBytes.MakeVector3Iterator(kShaderChannelNormal)[0].x, 1.0F);
    EXPECT_EQ(fromBytes.MakeVector3Iterator(kShaderChannelNormal)[0].y, -1.0F);

    LogCapture log;
    // The reverse direction, float to half, is not converted; the copy logs an error instead.
    VertexData::CopyChannels(1, kVertexChannelNormalMask, fromBytes, half);
    EXPECT_TRUE(log.Contains("Unsupported conversion of vertex formats"));
}

TEST(VertexData, HalfToFloatCoversEveryClass)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0F);
    EXPECT_EQ(HalfToFloat(0xC000), -2.0F);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0F, -24)); // smallest subnormal
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    // Negative zero compares equal to zero, so only the sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
}

TEST(VertexData, ReadWithoutStreamsLaysOutFloatChannelsInOneStream)
{
    EnsureMeshClassesRegistered();
    MeshFileFixture fixture;
    fixture.SetPositions({Vector3f(1, 2, 3), Vector3f(4, 5, 6)});
    // With no stream or channel records in the bytes, the reader has to build the layout itself:
    // positions alone give a stride of 12.
    fixture.streams.clear();
    fixture.vertexChannels.clear();
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    DynamicArray<uint8_t> bytes = WriteBytes(fixture);
    // Capturing starts before the read, so the empty log below covers the whole load.
    LogCapture log;
    ReadBytes(*mesh, bytes);
    EXPECT_EQ(mesh->GetVertexCount(), 2u);
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).stride, 12);
    EXPECT_EQ(mesh->GetVertexData().MakeVector3Iterator(kShaderChannelVertex)[1].z, 6.0F);
    EXPECT_EQ(log.Text(), "");
    DeleteObject(mesh);
}
