// Material property blocks: appending, replacing with the shape check, look-ups and colours.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "tests/core/log/LogCapture.h"

using ShaderLab::FastPropertyName;

namespace
{
// Exercises a block that stores named property records over one flat array of values. The fixture
// makes a block for every test and drops its reference afterwards, so a test never deletes m_Block
// itself. Tests add or replace records, then check them through the look-ups or through the raw
// record and value arrays. The last test stays off the fixture because it counts references
// itself.
class MaterialPropertyBlockTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Block = new MaterialPropertyBlock(); }
    void TearDown() override
    {
        m_Block->Release();
        // The provider is global, so the linear one set by a test would otherwise carry over to
        // the tests after it.
        SetColorSpaceForDeviceProvider(nullptr);
    }
    MaterialPropertyBlock* m_Block = nullptr;
};

TEST_F(MaterialPropertyBlockTest, ReplaceOrAddChecksTheStoredShape)
{
    const FastPropertyName name("_BlockFloat");
    m_Block->AddFloat(name, 2.0f);
    LogCapture log;
    m_Block->ReplaceOrAddVector(name, Vector4f(1, 2, 3, 4));
    EXPECT_TRUE(log.Contains("The material property is different from already stored property."))
        << log.Text();
    ASSERT_NE(nullptr, m_Block->GetFloat(name));
    EXPECT_FLOAT_EQ(2.0f, *m_Block->GetFloat(name));
    EXPECT_EQ(1u, m_Block->GetProperties().Size());

    // A texture has the float's shape, so the record turns into a texture record.
    m_Block->ReplaceOrAddTexture(name, 2, 77);
    EXPECT_EQ(77, m_Block->GetTexture(name));
    EXPECT_EQ(1u, m_Block->GetProperties().Size());

    const FastPropertyName parts("_BlockParts");
    // Creates four values with only index 2 set; the second call finds the record and changes
    // index 0 alone, giving 1, 0, 0.5, 0.
    m_Block->ReplaceOrAddComponent(parts, 0.5f, 4, 2);
    const float* value = m_Block->GetVector(parts);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(0.0f, value[0]);
    EXPECT_EQ(0.5f, value[2]);
    m_Block->ReplaceOrAddComponent(parts, 1.0f, 4, 0);
    value = m_Block->GetVector(parts);
    EXPECT_EQ(1.0f, value[0]);
    EXPECT_EQ(0.0f, value[1]);
    EXPECT_EQ(0.5f, value[2]);
    EXPECT_EQ(0.0f, value[3]);
    // A component outside the count would write past the record: ignored.
    m_Block->ReplaceOrAddComponent(parts, 9.0f, 4, 4);
    // One value for _BlockFloat plus four for _BlockParts.
    EXPECT_EQ(5u, m_Block->GetValues().Size());
}

TEST_F(MaterialPropertyBlockTest, LookUpsTakeTheFirstRecordAndCompareOnlyTheShape)
{
    const FastPropertyName color("_Color"), tex("_MainTex"), plain("_Plain");
    m_Block->AddColor(color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    m_Block->AddColor(color, ColorRGBAf(0.9f, 0.9f, 0.9f, 0.9f));
    m_Block->AddTexture(tex, 2, 1234);
    m_Block->AddFloat(plain, 1.0f);
    ColorRGBAf out;
    ASSERT_TRUE(m_Block->GetColor(color, out));
    EXPECT_FLOAT_EQ(0.2f, out.g);
    EXPECT_EQ(0, m_Block->GetTexture(plain));
    int bits = 0;
    // The texture id sits in the float slot as raw bits, so it is copied bytewise, not converted.
    std::memcpy(&bits, m_Block->GetFloat(tex), sizeof(bits));
    EXPECT_EQ(1234, bits);
    EXPECT_FALSE(m_Block->GetColor(plain, out));

    m_Block->Clear();
    EXPECT_EQ(nullptr, m_Block->GetFloat(plain));
    m_Block->AddFloat(plain, 3.0f);
    // Offset 0 shows that Clear emptied the values along with the records.
    EXPECT_EQ(0, m_Block->GetProperties()[0].offset);
}

TEST_F(MaterialPropertyBlockTest, LinearSpaceColoursAreStoredLinear)
{
    SetColorSpaceForDeviceProvider([]() { return int(kLinearColorSpace); });
    const FastPropertyName color("_Color");
    m_Block->AddColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const float* stored = m_Block->GetVector(color);
    EXPECT_NEAR(0.214f, stored[0], 0.001f);
    EXPECT_FLOAT_EQ(0.5f, stored[3]);
    ColorRGBAf out;
    ASSERT_TRUE(m_Block->GetColor(color, out));
    EXPECT_NEAR(0.5f, out.r, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, out.a);

    const FastPropertyName tint("_Tint");
    // Set by component, even index 3 is converted, while AddColor leaves alpha alone.
    m_Block->ReplaceOrAddColorComponent(tint, 0.5f, 4, 3);
    EXPECT_NEAR(0.214f, m_Block->GetVector(tint)[3], 0.001f);
}

TEST(MaterialPropertyBlockLife, ReferencesShareOneBlock)
{
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    block->AddRef();
    // The creator holds the first reference, so two Release calls are needed after one AddRef.
    EXPECT_EQ(2, block->GetRefCount());
    block->Release();
    EXPECT_EQ(1, block->GetRefCount());
    block->Release();
}
} // namespace
