/*
 * Checks the mapping between shader property names and integer ids in both directions. A name on
 * the built-in vector, matrix or texture list gets an id made of a tag in the top two bits and its
 * position in that list, while another name takes the next number of a running counter. An alias
 * shares the id of its canonical name, so reading an id back can give a different string from the
 * one that went in. The registry is shared by the whole process, so ordinary ids are compared with
 * each other and not with fixed numbers.
 */
#include "Runtime/gfx/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using ShaderLab::FastPropertyName;

namespace
{
// Has a side effect: constructing the property interns a name not seen before and so uses up the
// next ordinary id. The order of calls to this helper therefore decides the numbers the tests see.
int IdOf(const char* name)
{
    return FastPropertyName(name).index;
}

// One name to look up, with the tagged id it must get and the canonical spelling that id reads
// back as. The two spellings differ when the name is an alias.
struct BuiltinCase
{
    const char* name;
    uint32_t id;
    const char* readsBack;
};

TEST(FastPropertyNameTest, BuiltinNamesGetTaggedIdsAndReadBackCanonically)
{
    // The tags are 0x40000000 for vectors, 0x80000000 for matrices and 0xC0000000 for textures;
    // the remaining bits are the list position. The light vectors lie in blocks of eight, so
    // position 2 is 8 + 2 = 0x0A, spot direction 3 is 16 + 3 = 0x13 and attenuation 1 is 24 + 1 =
    // 0x19.
    const BuiltinCase cases[] = {
        {"velto_LightColor0", 0x40000000u, "velto_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "velto_LightColor0"},
        {"glstate_light3_diffuse", 0x40000003u, "velto_LightColor3"},
        {"glstate_light2_position", 0x4000000Au, "velto_LightPosition2"},
        {"glstate_light3_spotDirection", 0x40000013u, "velto_SpotDirection3"},
        {"glstate_light1_attenuation", 0x40000019u, "velto_LightAtten1"},
        {"glstate_lightmodel_ambient", 0x40000020u, "glstate_lightmodel_ambient"},
        {"_LightPositionRange", 0x40000027u, "_LightPositionRange"},
        {"velto_FogStart", 0x40000049u, "velto_FogStart"},
        {"velto_FogColor", 0x4000004Cu, "velto_FogColor"},
        {"white_TexelSize", 0x40000055u, "white_TexelSize"},
        {"velto_RandomRotation16_TexelSize", 0x40000064u, "velto_RandomRotation16_TexelSize"},
        {"_glesFrontMaterial.shininess", 0x40000072u, "_glesFrontMaterial.shininess"},
        {"_glesFogParams", 0x40000075u, "_glesFogParams"},
        {"velto_MatrixV", 0x80000000u, "velto_MatrixV"},
        {"_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"velto_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"velto_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"velto_World2Shadow3", 0x80000008u, "_World2Shadow3"},
        {"_LightMatrix0", 0x8000000Eu, "_LightMatrix0"},
        {"white", 0xC0000000u, "white"},
        {"grey", 0xC0000004u, "grey"},
        {"velto_RandomRotation16", 0xC000000Du, "velto_RandomRotation16"},
    };
    for (const BuiltinCase& c : cases)
    {
        FastPropertyName name(c.name);
        // Matrix and texture ids have the top bit set and are negative as int, so they are
        // compared as unsigned.
        EXPECT_EQ(c.id, uint32_t(name.index)) << c.name;
        EXPECT_TRUE(name.IsBuiltin()) << c.name;
        EXPECT_STREQ(c.readsBack, name.GetName()) << c.name;
    }
    EXPECT_TRUE(FastPropertyName("_Time").IsBuiltinVector());
    EXPECT_TRUE(FastPropertyName("_Projector").IsBuiltinMatrix());
    EXPECT_TRUE(FastPropertyName("bump").IsBuiltinTexEnv());
    // BuiltinIndex takes the tag off again, leaving a value that can be compared with the index
    // enum.
    EXPECT_EQ(ShaderLab::kShaderVecFogDensity, FastPropertyName("velto_FogDensity").BuiltinIndex());
}

TEST(FastPropertyNameTest, OrdinaryNamesCountUpAndKeepTheirIds)
{
    int first = IdOf("_FastPropertyNameTest_First");
    int second = IdOf("_FastPropertyNameTest_Second");
    EXPECT_GE(first, 0);
    // Holds because both names are new to the registry when first used and nothing is interned
    // between the two calls. Using either name elsewhere in this binary could break it.
    EXPECT_EQ(first + 1, second);
    EXPECT_EQ(first, IdOf("_FastPropertyNameTest_First"));
    EXPECT_STREQ("_FastPropertyNameTest_Second", FastPropertyName("_FastPropertyNameTest_Second").GetName());
    EXPECT_FALSE(FastPropertyName("_FastPropertyNameTest_First").IsBuiltin());

    // Names differ by case and by byte: each is its own property.
    EXPECT_NE(IdOf("_fastpropertynametest_first"), first);

    // Per-draw and scalar names are bound by programs only; as properties they are ordinary.
    FastPropertyName mvp("glstate_matrix_mvp");
    FastPropertyName scale("velto_Scale");
    EXPECT_FALSE(mvp.IsBuiltin());
    EXPECT_FALSE(scale.IsBuiltin());
    EXPECT_STREQ("glstate_matrix_mvp", mvp.GetName());
}

TEST(FastPropertyNameTest, UnknownIdsReadAsNonInit)
{
    FastPropertyName none;
    EXPECT_EQ(-1, none.index);
    EXPECT_FALSE(none.IsValid());
    // As unsigned, -1 is 0xFFFFFFFF, whose top two bits equal the texture tag, so a check of the
    // tag alone would take an unset property for a built-in.
    EXPECT_FALSE(none.IsBuiltin());
    EXPECT_STREQ("<noninit>", none.GetName());

    FastPropertyName neverIssued;
    // The largest id with neither tag bit set: it falls in the ordinary range, but the counter has
    // not come near it.
    neverIssued.index = 0x3FFFFFFF;
    EXPECT_STREQ("<noninit>", neverIssued.GetName());
    // A tag whose index lies beyond its list.
    neverIssued.index = int(0x40000000u | 500u);
    EXPECT_STREQ("<noninit>", neverIssued.GetName());
    // The last texture is at position 13, so 14 is the first position past the end.
    neverIssued.index = int(0xC0000000u | 14u);
    EXPECT_STREQ("<noninit>", neverIssued.GetName());
}

TEST(FastPropertyNameTest, BuiltinListLookups)
{
    // The lookups report success by their return value and write the bare list position, without a
    // tag, here. World2Shadow2, for example, gives 5 + 2 = 7.
    int index = -1;
    EXPECT_TRUE(ShaderLab::GetBuiltinVectorParamIndex("glstate_light1_diffuse", index));
    EXPECT_EQ(1, index);
    EXPECT_TRUE(ShaderLab::GetBuiltinVectorParamIndex("_MainTex_TexelSize", index) == false);
    EXPECT_TRUE(ShaderLab::GetBuiltinMatrixParamIndex("velto_World2Shadow2", index));
    EXPECT_EQ(7, index);
    EXPECT_TRUE(ShaderLab::GetBuiltinTexEnvParamIndex("_DitherMaskLOD", index));
    EXPECT_EQ(12, index);
    // Matching is exact: the list holds "white", and a capital letter is enough to miss it.
    EXPECT_FALSE(ShaderLab::GetBuiltinTexEnvParamIndex("White", index));
    EXPECT_TRUE(ShaderLab::GetBuiltinPerDrawMatrixParamIndex("glstate_matrix_texture7", index));
    EXPECT_EQ(13, index);
    EXPECT_TRUE(ShaderLab::GetBuiltinScalarParamIndex("velto_Scale", index));
    EXPECT_EQ(0, index);
    EXPECT_FALSE(ShaderLab::GetBuiltinVectorParamIndex(nullptr, index));

    EXPECT_STREQ("_glesFogParams", ShaderLab::GetBuiltinVectorParamName(117));
    // 117 is the last vector, so 118 and -1 test the two sides of the valid range. Both give null
    // instead of a string.
    EXPECT_EQ(nullptr, ShaderLab::GetBuiltinVectorParamName(118));
    EXPECT_EQ(nullptr, ShaderLab::GetBuiltinVectorParamName(-1));
    EXPECT_STREQ("_LightMatrix0", ShaderLab::GetBuiltinMatrixParamName(14));
    EXPECT_STREQ("velto_RandomRotation16", ShaderLab::GetBuiltinTexEnvParamName(13));
    EXPECT_STREQ("_glesNormalMatrix", ShaderLab::GetBuiltinPerDrawMatrixParamName(14));

    // Every canonical name finds its own position: the lists and the index enums agree.
    for (int i = 0; i < ShaderLab::kShaderVecCount; ++i)
    {
        // The round trip also catches a name entered twice in a list, because at least one of its
        // two positions would come back as the other.
        ASSERT_TRUE(ShaderLab::GetBuiltinVectorParamIndex(ShaderLab::GetBuiltinVectorParamName(i), index));
        EXPECT_EQ(i, index);
    }
    for (int i = 0; i < ShaderLab::kShaderMatCount; ++i)
    {
        ASSERT_TRUE(ShaderLab::GetBuiltinMatrixParamIndex(ShaderLab::GetBuiltinMatrixParamName(i), index));
        EXPECT_EQ(i, index);
    }
    for (int i = 0; i < ShaderLab::kShaderInstanceMatCount; ++i)
    {
        ASSERT_TRUE(ShaderLab::GetBuiltinPerDrawMatrixParamIndex(
            ShaderLab::GetBuiltinPerDrawMatrixParamName(i), index));
        EXPECT_EQ(i, index);
    }
    // The loops would still pass if two entries of a list changed places, since each name would
    // find its new position. Tying a few enum constants to their names catches that.
    EXPECT_STREQ("velto_LightColor0",
                 ShaderLab::GetBuiltinVectorParamName(ShaderLab::kShaderVecLight0Diffuse));
    EXPECT_STREQ("_LightColor0", ShaderLab::GetBuiltinVectorParamName(ShaderLab::kShaderVecLightColor0));
    EXPECT_STREQ("velto_ColorSpaceGrey",
                 ShaderLab::GetBuiltinVectorParamName(ShaderLab::kShaderVecColorSpaceGrey));
    EXPECT_STREQ("_glesFFColor", ShaderLab::GetBuiltinVectorParamName(ShaderLab::kShaderVecFFColor));
}

TEST(FastPropertyNameTest, NameHashIsLow28BitsOfCrc32)
{
    // The CRC-32 check value of "123456789" is 0xCBF43926.
    EXPECT_EQ(0x0BF43926u, ShaderLab::GetPropertyNameHash("123456789"));
    EXPECT_EQ(0u, ShaderLab::GetPropertyNameHash(""));

    // The name has to be interned before the search, because a hash can be resolved only to a name
    // the registry knows.
    int id = IdOf("_FastPropertyNameTest_Hashed");
    EXPECT_EQ(id, ShaderLab::FindPropertyIdByNameHash(
                      ShaderLab::GetPropertyNameHash("_FastPropertyNameTest_Hashed")));
    // Built-ins are found under their tagged id (an alias and its canonical name share it).
    FastPropertyName alias("glstate_light0_diffuse");
    EXPECT_EQ(alias.index,
              ShaderLab::FindPropertyIdByNameHash(ShaderLab::GetPropertyNameHash("glstate_light0_diffuse")));
    // Computing a hash does not intern the name, so this one stays unknown. Constructing a
    // property from it in another test would break the check.
    EXPECT_EQ(-1, ShaderLab::FindPropertyIdByNameHash(
                      ShaderLab::GetPropertyNameHash("_FastPropertyNameTest_Never")));
}

// Clean-up drops every interned name, so it runs in a child process where it cannot disturb ids
// that other tests of this binary hold.
TEST(FastPropertyNameDeathTest, CleanupFreesTheRegistryButNeverReissuesIds)
{
    // A failed expectation inside the child would not reach the parent, so the results are
    // gathered in ok and passed on as the exit code. The counter carries on after clean-up: if the
    // name had id 40 before, it gets 41 when interned again, and a stale 40 reads as unset instead
    // of naming some other property.
    EXPECT_EXIT(
        {
            int before = IdOf("_FastPropertyNameTest_BeforeCleanup");
            ShaderLab::CleanupFastPropertyNames();
            bool ok = ShaderLab::FindPropertyIdByNameHash(
                          ShaderLab::GetPropertyNameHash("_FastPropertyNameTest_BeforeCleanup")) == -1;
            FastPropertyName stale;
            stale.index = before;
            ok = ok && std::strcmp(stale.GetName(), "<noninit>") == 0;
            int after = IdOf("_FastPropertyNameTest_BeforeCleanup");
            ok = ok && after == before + 1;
            ok = ok && IdOf("glstate_light0_diffuse") == 0x40000000;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A stand-in transfer: enough of the transfer calls to run the Transfer routine both ways.
struct StringFieldTransfer
{
    // Direction of the copy: false stores the caller's string in value, true hands value to the
    // caller.
    bool reading = false;
    core::string value;
    core::string fieldName;

    bool IsReading() const { return reading; }
    bool IsWriting() const { return !reading; }
    void Align() {}
    void Transfer(core::string& data, const char* name, int = 0)
    {
        // Kept so that a test can check the key under which the string is stored.
        fieldName = name;
        if (reading)
            data = value;
        else
            value = data;
    }
};

TEST(FastPropertyNameTest, TransferWritesTheNameAndReadingInternsIt)
{
    EXPECT_STREQ("FastPropertyName", FastPropertyName::GetTypeString());

    StringFieldTransfer writer;
    FastPropertyName alias("velto_World2Shadow1");
    // Writing goes through the id, so the canonical name is stored and not the alias the property
    // was made from.
    alias.Transfer(writer);
    EXPECT_EQ("name", writer.fieldName);
    EXPECT_EQ("_World2Shadow1", writer.value);

    StringFieldTransfer reader;
    reader.reading = true;
    reader.value = "_FastPropertyNameTest_Read";
    FastPropertyName read;
    read.Transfer(reader);
    // The name is already interned by the read, so IdOf returns the existing id and the two must
    // match.
    EXPECT_EQ(IdOf("_FastPropertyNameTest_Read"), read.index);
}
} // namespace
