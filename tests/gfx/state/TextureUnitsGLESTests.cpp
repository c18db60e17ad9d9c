// Viewport, scissor, texture units, texture parameters, texture transforms and combiners on both
// API levels. Textures are made through the device's own calls.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/TexEnvGLES.h"
#include "Runtime/gfx/gles/TextureUnitsGLES.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "tests/gfx/state/StateTestSupport.h"

namespace
{
// Drives the GLES device through its texture, combiner, viewport and scissor setters and checks
// two sides of each call: the GL calls that a recorder and its log saw, and the values the device
// keeps in the mirror returned by State(). The tests run at API levels 2 and 3 and branch on
// IsES3() where the two differ. Textures go through the global id map, which links a device id to
// a GL name, and the fixture deletes the tracked ones after the test. A recorder is created after
// the set-up calls, so that exact comparisons of the log see just the calls under test. Several
// tests overwrite fields of gGraphicsCaps, which the fixture saves and restores.
typedef std::vector<std::string> Calls;
// Infinity as the mip bias tells SetTexture to leave the recorded bias alone;
// MipBiasIsRecordedOnES3Only shows a bias of -0.5 surviving a second call with it.
const float kKeepBias = std::numeric_limits<float>::infinity();

// Keeps the two things a test can leave behind, changed caps and textures, and undoes both before
// the base class tears down. A test that allocates an id itself has to add it to m_Textures to get
// the same clean-up.
class TextureUnitsTest : public GLESStateTest
{
protected:
    void SetUp() override
    {
        GLESStateTest::SetUp();
        // Copied after the base set-up, so the snapshot holds the caps as that step leaves them.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // The deletes go through the GL dispatch, so they come before the base TearDown. The name
        // has to be read before the map entry is erased, as the entry is the link from id to name.
        for (int id : m_Textures)
        {
            // Zero is not a texture name in GL, so an id that has no GL texture skips the delete.
            GLuint name = TextureIdMap::GetGlobal().QueryNativeTexture(id);
            if (name != 0)
                GetGLDispatch().DeleteTextures(1, &name);
            TextureIdMap::GetGlobal().Erase(id);
        }
        gGraphicsCaps = m_SavedCaps;
        GLESStateTest::TearDown();
    }

    // A texture id with a GL name, made the way texture parameters make one.
    int NewTexture(int dimension = kTexDim2D)
    {
        const int id = m_Device->AllocateTextureId();
        m_Textures.push_back(id);
        // These defaults are relied on later: wrap mode 0 reads back as GL_REPEAT, and bilinear
        // without mipmaps as GL_LINEAR.
        m_Device->SetTextureParams(id, dimension, kTexFilterBilinear, 0, 1, false);
        return id;
    }
    GLuint NameOf(int id) const { return TextureIdMap::GetGlobal().QueryNativeTexture(id); }
    // Asks GL itself for a parameter of a 2D texture, so a test can check the texture and not just
    // the calls made. It changes the active unit and the binding of unit 0 and then invalidates
    // the mirror, so checks on State() have to come before the first use of this helper.
    GLint TexParameter(int id, GLenum pname)
    {
        GLint value = 0;
        GLDispatch& gl = GetGLDispatch();
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, NameOf(id));
        gl.GetTexParameteriv(GL_TEXTURE_2D, pname, &value);
        m_Device->InvalidateState(); // the queries went round the mirror
        return value;
    }
    // Builds the text the log holds for one parameter call on the 2D target. The comparison is by
    // string, so the hex form and spacing must match what the log writes.
    std::string TexParam(GLenum pname, GLenum value) const
    {
        return "glTexParameteri(" + Hex(GL_TEXTURE_2D) + ", " + Hex(pname) + ", " + Hex(value) + ")";
    }

    // Full copy of the global caps, written back in TearDown.
    GraphicsCaps m_SavedCaps;
    // Ids to clean up in TearDown. An id may stay here after a test has deleted its texture.
    std::vector<int> m_Textures;
};

TEST_P(TextureUnitsTest, MissingTextureBindsNameZeroOnES2AndNothingOnES3)
{
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // The id is allocated but gets no parameters, so it has no GL name yet.
    const int missing = m_Device->AllocateTextureId();
    m_Device->SetTexture(kShaderFragment, 1, 1, missing, kTexDim2D, kKeepBias);
    if (IsES3())
    {
        EXPECT_TRUE(log.Calls().empty());
        // ES 3.0 drops the call before the mirror changes, so the count of units in use stays at
        // zero.
        EXPECT_EQ(0, State().textureUnitsInUse);
    }
    else
    {
        EXPECT_EQ((Calls{"glActiveTexture(" + Hex(GL_TEXTURE1) + ")",
                         "glBindTexture(" + Hex(GL_TEXTURE_2D) + ", 0)"}),
                  log.Calls());
        // The count is one past the highest unit set: unit 1 gives 2, although unit 0 was not
        // touched.
        EXPECT_EQ(2, State().textureUnitsInUse);
        EXPECT_EQ(0u, State().textures[1].glName);
    }
}

TEST_P(TextureUnitsTest, TheSameTextureOnTheSameUnitIsBoundOnce)
{
    // Both textures are made before the recorder starts; otherwise the binds that SetTextureParams
    // makes would appear in the exact lists below.
    const int a = NewTexture(), b = NewTexture(kTexDimCUBE);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetTexture(kShaderFragment, 2, 2, a, kTexDim2D, kKeepBias);
    m_Device->SetTexture(kShaderFragment, 3, 3, b, kTexDimCUBE, kKeepBias);
    // Repeats the first call while unit 3 is active. The texture is still on unit 2, so no third
    // bind may follow at either level.
    m_Device->SetTexture(kShaderFragment, 2, 2, a, kTexDim2D, kKeepBias);
    const std::string bindA = "glBindTexture(" + Hex(GL_TEXTURE_2D) + ", " + std::to_string(NameOf(a)) + ")";
    const std::string bindB =
        "glBindTexture(" + Hex(GL_TEXTURE_CUBE_MAP) + ", " + std::to_string(NameOf(b)) + ")";
    const std::string unit2 = "glActiveTexture(" + Hex(GL_TEXTURE2) + ")";
    const std::string unit3 = "glActiveTexture(" + Hex(GL_TEXTURE3) + ")";
    // ES 2.0 selects the unit before it looks at the record; ES 3.0 only when it binds.
    if (IsES3())
        EXPECT_EQ((Calls{unit2, bindA, unit3, bindB}), log.Calls());
    else
        EXPECT_EQ((Calls{unit2, bindA, unit3, bindB, unit2}), log.Calls());
    // Units 2 and 3 are set, so the count is 3 + 1 = 4.
    EXPECT_EQ(4, State().textureUnitsInUse);
    EXPECT_EQ(kTexDimCUBE, State().textures[3].dimension);
    EXPECT_EQ(0, State().textures[3].texGen);

    // Units outside the records are refused.
    LogCapture capture;
    // Cleared so that the empty check covers just the two refused calls.
    log.Clear();
    // The limit is the first index past the records and -1 lies just below them, so both ends of
    // the range are tried.
    m_Device->SetTexture(kShaderFragment, kMaxTextureUnitsGLES, 0, a, kTexDim2D, kKeepBias);
    m_Device->SetTexture(kShaderFragment, -1, 0, a, kTexDim2D, kKeepBias);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_TRUE(capture.Contains("texture unit 32 is out of range")) << capture.Text();
}

TEST_P(TextureUnitsTest, MipBiasIsRecordedOnES3Only)
{
    const int id = NewTexture();
    m_Device->SetTexture(kShaderFragment, 1, 1, id, kTexDim2D, -0.5f);
    // The same texture on the same unit with the keep value must not overwrite the -0.5 stored by
    // the call before.
    m_Device->SetTexture(kShaderFragment, 1, 1, id, kTexDim2D, kKeepBias);
    // On ES 2.0 the field reads 1000000 after both calls, so the -0.5 was not stored there.
    EXPECT_EQ(IsES3() ? -0.5f : 1000000.0f, State().textures[1].mipBias);
}

TEST_P(TextureUnitsTest, FilterAndWrapModesBecomeGLParameters)
{
    // One row: filter and mips go in, mag and min are the GL values expected. GL magnification has
    // no mipmap modes, so the mipmap choice shows in min alone.
    struct Case
    {
        int filter;
        bool mips;
        GLenum mag, min;
    };
    const Case cases[] = {
        {kTexFilterNearest, false, GL_NEAREST, GL_NEAREST},
        {kTexFilterNearest, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {kTexFilterBilinear, false, GL_LINEAR, GL_LINEAR},
        {kTexFilterBilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        // Trilinear without mipmaps is bilinear.
        {kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
        {kTexFilterTrilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
    };
    // With anisotropy on, a further glTexParameteri call could join the list, which is compared as
    // exactly four calls.
    gGraphicsCaps.hasAnisoFilter = false;
    const int id = NewTexture();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.filter << (c.mips ? " with mips" : ""));
        // A new recorder and log for each row, so every comparison starts from an empty list.
        GLCallRecorder recorder;
        StateCallLog log(recorder);
        // Wrap mode 1 is the clamped one and sets both S and T to GL_CLAMP_TO_EDGE. The comparison
        // also fixes the order: wrap S, wrap T, mag, min.
        m_Device->SetTextureParams(id, kTexDim2D, c.filter, 1, 1, c.mips);
        EXPECT_EQ((Calls{TexParam(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
                         TexParam(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
                         TexParam(GL_TEXTURE_MAG_FILTER, c.mag), TexParam(GL_TEXTURE_MIN_FILTER, c.min)}),
                  log.Matching("glTexParameteri("));
    }
    // The last table row left mipmap filtering and clamping on the texture. Setting other values
    // and reading them back from GL shows that the texture itself changed, with wrap mode 0 giving
    // GL_REPEAT.
    m_Device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, 0, 1, false);
    EXPECT_EQ(GL_LINEAR, TexParameter(id, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, TexParameter(id, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_REPEAT, TexParameter(id, GL_TEXTURE_WRAP_S));
}

TEST_P(TextureUnitsTest, AnisotropyIsLimitedToTheDeviceMaximum)
{
    // Both caps are set by the test, so the result does not depend on the GL it runs on.
    gGraphicsCaps.hasAnisoFilter = true;
    gGraphicsCaps.maxAnisoLevel = 4;
    // Made before the recorder, as its own parameters include an anisotropy level and would add an
    // entry to the log.
    const int id = NewTexture();
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // One level above the maximum, one inside the range and one below it: 16 is cut to 4, 2 passes
    // unchanged and 0 is raised to 1, the lowest value GL accepts for this parameter.
    for (int level : {16, 2, 0})
        m_Device->SetTextureParams(id, kTexDim2D, kTexFilterBilinear, 0, level, false);
    // The pattern stops before the value, so it matches any level. The temporary string lives
    // until the end of the full expression, so the pointer stays valid during the call.
    const std::vector<std::string> aniso = log.Matching(
        ("glTexParameteri(" + Hex(GL_TEXTURE_2D) + ", " + Hex(GL_TEXTURE_MAX_ANISOTROPY_EXT)).c_str());
    const std::string prefix =
        "glTexParameteri(" + Hex(GL_TEXTURE_2D) + ", " + Hex(GL_TEXTURE_MAX_ANISOTROPY_EXT);
    EXPECT_EQ((Calls{prefix + ", 0x0004)", prefix + ", 0x0002)", prefix + ", 0x0001)"}), aniso);
}

TEST_P(TextureUnitsTest, TextureParametersBindOnUnitZeroAndES2UnbindsAfterwards)
{
    // NewTexture is not used here because it would set the parameters, and so make the GL texture,
    // before the recorder exists.
    const int id = m_Device->AllocateTextureId();
    m_Textures.push_back(id);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetTextureParams(id, kTexDim2D, kTexFilterBilinear, 0, 1, false);
    ASSERT_NE(0u, NameOf(id)) << "the parameters make the GL texture";
    EXPECT_EQ(1, recorder.Count("glGenTextures"));
    const std::vector<std::string> binds = log.Matching("glBindTexture(");
    const std::string bind = "glBindTexture(" + Hex(GL_TEXTURE_2D) + ", " + std::to_string(NameOf(id)) + ")";
    // ES 2.0 puts name 0 back on the target after setting the parameters, while ES 3.0 leaves the
    // texture bound.
    if (IsES3())
        EXPECT_EQ((Calls{bind}), binds);
    else
        EXPECT_EQ((Calls{bind, "glBindTexture(" + Hex(GL_TEXTURE_2D) + ", 0)"}), binds);
    EXPECT_EQ(0, State().activeTextureUnit);

    // A second call finds the name and makes none.
    m_Device->SetTextureParams(id, kTexDim2D, kTexFilterBilinear, 0, 1, false);
    // The recorder still counts from before the first call, so 1 means that the second call added
    // none.
    EXPECT_EQ(1, recorder.Count("glGenTextures"));
}

// The mirror holds only bindings GL really has: a dimension without a target binds nothing and
// leaves the unit's record alone, so that the texture's next real bind is not skipped.
TEST_P(TextureUnitsTest, ADimensionWithoutATargetBindsNothingAndKeepsTheUnitRecord)
{
    const int held = NewTexture(), other = NewTexture();
    m_Device->SetTexture(kShaderFragment, 0, 0, held, kTexDim2D, kKeepBias);
    // Dimension 0 has no target at either level. The second value depends on the level: 3D
    // textures are missing from core ES 2.0 but present in ES 3.0, where 5 is tried instead.
    for (int dimension : {0, IsES3() ? 5 : int(kTexDim3D)})
    {
        SCOPED_TRACE(dimension);
        GLCallRecorder recorder;
        m_Device->SetTexture(kShaderFragment, 0, 0, other, dimension, kKeepBias);
        EXPECT_EQ(0, recorder.Count("glBindTexture"));
        // Name and dimension must both still describe the held texture; changing either would make
        // the record differ from GL.
        EXPECT_EQ(NameOf(held), State().textures[0].glName);
        EXPECT_EQ(kTexDim2D, State().textures[0].dimension);
    }
    GLint bound = 0;
    // Asks GL and not the mirror. The query reports the binding of the active unit, which is unit
    // 0 here.
    GetGLDispatch().GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(NameOf(held), GLuint(bound));

    GLCallRecorder recorder;
    // Had a refused call stored the name of this texture in the record, the bind would look like a
    // repeat and be skipped.
    m_Device->SetTexture(kShaderFragment, 0, 0, other, kTexDim2D, kKeepBias);
    EXPECT_EQ(1, recorder.Count("glBindTexture"));
}

// Texture parameters reach the texture they name even when it is already on unit 0 and another
// unit is the active one (ES 3.0 does not bind it again).
TEST_P(TextureUnitsTest, TextureParametersReachTheirTextureWhenAnotherUnitIsActive)
{
    const int id = NewTexture(), other = NewTexture();
    m_Device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, kKeepBias);
    m_Device->SetTexture(kShaderFragment, 2, 2, other, kTexDim2D, kKeepBias);
    // Makes sure that the case is really set up: unit 2 is active while the texture to change sits
    // on unit 0.
    ASSERT_EQ(2, State().activeTextureUnit);
    m_Device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, 1, 1, false);
    // Checked before TexParameter, which selects unit 0 itself and then invalidates the mirror.
    EXPECT_EQ(0, State().activeTextureUnit);
    EXPECT_EQ(GL_NEAREST, TexParameter(id, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParameter(id, GL_TEXTURE_WRAP_S));
    // If unit 2 had stayed active, the nearest filter and the clamp would have landed on this
    // texture. It must still have the defaults from NewTexture.
    EXPECT_EQ(GL_LINEAR, TexParameter(other, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_REPEAT, TexParameter(other, GL_TEXTURE_WRAP_S));
}

TEST_P(TextureUnitsTest, GLTexturesAreMadeOnceAndNamedByTheMap)
{
    const int id = m_Device->AllocateTextureId();
    m_Textures.push_back(id);
    // Allocating an id makes no GL texture, so there is no native pointer until a name exists.
    EXPECT_EQ(nullptr, m_Device->GetNativeTexturePointer(id));
    const GLuint name = GetOrCreateGLTexture(id);
    EXPECT_NE(0u, name);
    EXPECT_EQ(name, GetOrCreateGLTexture(id));
    // The native pointer is the GL name widened to pointer size, not an address, and must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<NativeTexturePtr>(static_cast<uintptr_t>(name)),
              m_Device->GetNativeTexturePointer(id));

    // An entry holding name 0 is given a real name.
    const int empty = m_Device->AllocateTextureId();
    m_Textures.push_back(empty);
    // An entry with name 0 is present in the map but has no texture. It reads as a null pointer,
    // and GetOrCreateGLTexture has to treat it like a missing entry.
    TextureIdMap::GetGlobal().Insert(empty, 0);
    EXPECT_EQ(nullptr, m_Device->GetNativeTexturePointer(empty));
    EXPECT_NE(0u, GetOrCreateGLTexture(empty));
    // Erase reports whether an entry was there, so the second call on the same id returns false.
    EXPECT_TRUE(TextureIdMap::GetGlobal().Erase(empty));
    EXPECT_FALSE(TextureIdMap::GetGlobal().Erase(empty));
}

TEST_P(TextureUnitsTest, DeletingATextureFreesItsNameEntryAndUnitRecords)
{
    const int id = NewTexture();
    const GLuint name = NameOf(id);
    ASSERT_NE(0u, name);
    // Puts the texture on a unit, so that deleting it has a record to clear.
    m_Device->SetTexture(kShaderFragment, 2, 2, id, kTexDim2D, kKeepBias);
    ASSERT_EQ(name, State().textures[2].glName);

    m_Device->DeleteTexture(id);
    GLDispatch& gl = GetGLDispatch();
    EXPECT_FALSE(gl.IsTexture(name));
    EXPECT_EQ(nullptr, TextureIdMap::GetGlobal().Find(id));
    // A record that kept the freed name could match a later texture given the same name, and its
    // bind would be skipped.
    EXPECT_NE(name, State().textures[2].glName);

    // GL may hand the freed name to the next texture: binding that one on the unit must reach GL.
    const int next = NewTexture();
    GLCallRecorder recorder;
    m_Device->SetTexture(kShaderFragment, 2, 2, next, kTexDim2D, kKeepBias);
    EXPECT_EQ(1, recorder.Count("glBindTexture"));

    // An id without a GL name (never made, or already deleted) costs nothing.
    GLCallRecorder none;
    m_Device->DeleteTexture(id);
    // The recorder covers AllocateTextureId as well, so the zero total also shows that handing out
    // an id makes no GL call.
    m_Device->DeleteTexture(m_Device->AllocateTextureId());
    EXPECT_EQ(0, none.Total());
}

TEST_P(TextureUnitsTest, TextureTransformFlagsAndTexGenMasks)
{
    // Identity except for 2 in element 15, which is enough to make a 2D lookup projected.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    m_Device->SetTextureTransform(1, kTexDim2D, 0, false, matrix);
    EXPECT_EQ(1, State().textures[1].projected);
    EXPECT_EQ(0, State().textures[1].identity);
    EXPECT_EQ(2.0f, State().textures[1].textureMatrix[15]);
    // With the identity flag set the matrix passed in is ignored and a real identity is stored, so
    // element 15 goes from 2 back to 1.
    m_Device->SetTextureTransform(1, kTexDim2D, 0, true, matrix);
    EXPECT_EQ(0, State().textures[1].projected);
    EXPECT_EQ(1, State().textures[1].identity);
    EXPECT_EQ(1.0f, State().textures[1].textureMatrix[15]);
    m_Device->SetTextureTransform(1, kTexDimCUBE, 0, false, matrix);
    EXPECT_EQ(0, State().textures[1].projected) << "only 2D lookups are projected";

    // Expected inputs for each texgen value: 2 and 3 read the position, 1, 4 and 5 read the
    // normal, and 0 reads neither.
    struct Case
    {
        int texGen;
        bool position, normal;
    };
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, false},
                          {3, true, false},  {4, false, true}, {5, false, true}};
    const int id = NewTexture();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texGen);
        m_Device->SetTextureTransform(2, kTexDim2D, c.texGen, true, matrix);
        // The masks hold one bit for each unit, so unit 2 is 1 << 2 = 4. They are already up to
        // date after the transform call, before a texture is bound.
        EXPECT_EQ(c.position, (State().texGenPositionMask & 4u) != 0);
        EXPECT_EQ(c.normal, (State().texGenNormalMask & 4u) != 0);
        // The unit counts only once a texture is bound on it.
        m_Device->SetTexture(kShaderFragment, 2, 2, id, kTexDim2D, kKeepBias);
        EXPECT_EQ(c.position, m_Device->TexGenUsesPosition(2));
        EXPECT_EQ(c.normal, m_Device->TexGenUsesNormal(2));
        EXPECT_EQ(c.position, m_Device->AnyTexGenUsesPosition());
        EXPECT_EQ(c.normal, m_Device->AnyTexGenUsesNormal());
    }
    // Unit 2 is the highest one bound, so 3 lies just past the units in use. A negative index
    // gives false too.
    EXPECT_FALSE(m_Device->TexGenUsesNormal(3));
    EXPECT_FALSE(m_Device->TexGenUsesNormal(-1));
    // A GLSL program makes its own coordinates.
    State().activeProgram = reinterpret_cast<GlslGpuProgramGLES*>(&State());
    // Unit 2 still has texgen 5 from the last row, which reads the normal. The active program
    // alone turns the answer to false.
    EXPECT_FALSE(m_Device->TexGenUsesNormal(2));
    EXPECT_FALSE(m_Device->AnyTexGenUsesNormal());
    // The pointer set above does not refer to a program object and is good for null tests only, so
    // it is removed before TearDown.
    State().activeProgram = nullptr;
}

TEST_P(TextureUnitsTest, CombinersNeedFreeVertexAttributes)
{
    // With 8 attributes, four stages are accepted and five are refused with a null result.
    gGraphicsCaps.maxAttributes = 8;
    ShaderLab::TextureStage stages[5];
    EXPECT_EQ(nullptr, m_Device->CreateTextureCombiners(5, stages, nullptr, false, false));
    TextureCombiners* combiners = m_Device->CreateTextureCombiners(4, stages, nullptr, false, false);
    ASSERT_NE(nullptr, combiners);
    EXPECT_EQ(4, combiners->count);
    // The combiners keep the caller's pointer and do not copy the stages, so the array has to
    // outlive them.
    EXPECT_EQ(stages, combiners->stages);
    m_Device->DeleteTextureCombiners(combiners);
    // Deleting takes the pointer by reference and sets it to null, so the caller is not left with
    // a dangling one.
    EXPECT_EQ(nullptr, combiners);
    EXPECT_EQ(nullptr, m_Device->CreateTextureCombiners(-1, stages, nullptr, false, false));
}

TEST_P(TextureUnitsTest, ApplyingCombinersFillsTheUnitsAndEndsOnUnitZero)
{
    gGraphicsCaps.maxAttributes = 16;
    const int first = NewTexture(), second = NewTexture();
    ShaderLab::TextureStage stages[2];
    // Each stage sets a different word and leaves the other at its default, so words swapped
    // between units or between colour and alpha would show.
    stages[0].colorCombiner = 0x01010203u;
    stages[1].alphaCombiner = 0x02050001u;
    TextureCombiners* combiners = m_Device->CreateTextureCombiners(2, stages, nullptr, false, false);
    ASSERT_NE(nullptr, combiners);

    TextureBinding bindings[2] = {};
    bindings[0].textureID = first;
    // The flags pack the dimension, the texgen value shifted into its own bits and the identity
    // bit. This binding's matrix is all zeros, which the identity bit keeps from being used.
    bindings[0].flags = kTexDim2D | (2 << TextureBinding::kTexGenShift) | TextureBinding::kIdentityMatrixBit;
    bindings[1].textureID = second;
    bindings[1].flags = kTexDim2D;
    for (int i = 0; i < 16; ++i)
        bindings[1].matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // The loop puts ones at 0, 5, 10 and 15, the diagonal; element 12 then makes it a translation,
    // which the check on unit 1 looks for.
    bindings[1].matrix[12] = 0.5f;
    const Vector4f colors[2] = {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 0.5f)};

    // Unit 5 had a normal-reading texgen from earlier drawing: it is no longer in use.
    m_Device->SetTextureTransform(5, kTexDim2D, 4, true, bindings[1].matrix);
    m_Device->ApplyTextureCombiners(combiners, bindings, colors);

    const DeviceStateGLES& s = State();
    EXPECT_EQ(2, s.textureUnitsInUse);
    EXPECT_EQ(NameOf(first), s.textures[0].glName);
    EXPECT_EQ(NameOf(second), s.textures[1].glName);
    EXPECT_EQ(0x01010203, s.textures[0].colorCombiner);
    // Not set by the test: this is the default alpha word of a TextureStage.
    EXPECT_EQ(0x01050004, s.textures[0].alphaCombiner);
    EXPECT_EQ(0x02050001, s.textures[1].alphaCombiner);
    EXPECT_EQ(0.5f, s.textures[1].constantColor[3]);
    EXPECT_EQ(1.0f, s.textures[0].constantColor[0]);
    EXPECT_EQ(2, s.textures[0].texGen);
    EXPECT_EQ(0.5f, s.textures[1].textureMatrix[12]);
    // Unit 5 would leave bit 32 set here if the masks of units beyond the two stages were not
    // cleared.
    EXPECT_EQ(0u, s.texGenNormalMask);
    // Unit 0 has texgen 2, which reads the position, so bit 0 alone is set.
    EXPECT_EQ(1u, s.texGenPositionMask);
    EXPECT_EQ(0, s.activeTextureUnit);
    EXPECT_EQ(nullptr, s.activeProgram);
    m_Device->DeleteTextureCombiners(combiners);
}

TEST_P(TextureUnitsTest, CombinerColoursResolveLiteralsAndBuiltinVectors)
{
    // Large enough for the 130 stages to pass the attribute check.
    gGraphicsCaps.maxAttributes = 200;
    const ShaderLab::FastPropertyName builtin("glstate_lightmodel_ambient");
    ASSERT_TRUE(builtin.IsBuiltinVector());
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Supplies the built-in vector that stages 1 and 2 refer to by its index.
    m_Device->SetAmbient(ambient);

    // More stages than fit in the stack buffers, so both take the temporary label.
    std::vector<ShaderLab::TextureStage> stages(130);
    // Red is i / 256, which a float holds exactly, so the results can be compared without a
    // tolerance. Index -1 marks a component as a literal and not a property.
    for (int i = 0; i < 130; ++i)
        stages[i].constantColor.components[0] = {static_cast<float>(i) / 256.0f, -1};
    // A colour property replaces the whole colour, including the literal red set in the loop.
    stages[1].constantColor.colorPropertyID = builtin.index;
    // A property on a single component leaves the others alone: alpha comes from the built-in
    // while red stays 2 / 256.
    stages[2].constantColor.components[3] = {0.0f, builtin.index};

    TextureCombiners* combiners = m_Device->CreateTextureCombiners(130, stages.data(), nullptr, false, false);
    ASSERT_NE(nullptr, combiners);
    // No property sheet is passed, as literals and built-in vectors resolve without one.
    m_Device->SetTextureCombiners(combiners, nullptr);
    const DeviceStateGLES& s = State();
    // There are more stages than units, so the expected count is the smaller of the device's image
    // units and the size of the records.
    const int units = std::min<int>(gGraphicsCaps.maxTexImageUnits, kMaxTextureUnitsGLES);
    EXPECT_EQ(units, s.textureUnitsInUse);
    EXPECT_EQ(0.0f, s.textures[0].constantColor[0]);
    EXPECT_EQ(0.2f, s.textures[1].constantColor[1]);
    EXPECT_EQ(0.4f, s.textures[1].constantColor[3]);
    EXPECT_EQ(2.0f / 256.0f, s.textures[2].constantColor[0]);
    // A single component takes the x of the vector it names, here 0.1, even when it fills the
    // alpha slot.
    EXPECT_EQ(0.1f, s.textures[2].constantColor[3]);
    EXPECT_EQ(static_cast<float>(units - 1) / 256.0f, s.textures[units - 1].constantColor[0]);
    m_Device->DeleteTextureCombiners(combiners);

    // Four pairs of value and property index, then the property for the whole colour; -1
    // throughout leaves just the literals.
    ShaderStateColor literal = {{{0.5f, -1}, {0.25f, -1}, {1.0f, -1}, {0.0f, -1}}, -1};
    const Vector4f resolved = ResolveCombinerColor(literal, nullptr);
    EXPECT_EQ(0.25f, resolved.y);
}

TEST_P(TextureUnitsTest, CombinersTakeTexturesMatricesAndColoursFromTheSheets)
{
    gGraphicsCaps.maxAttributes = 16;
    // Sets up the global sheet used below; the matching clean-up is the last statement of the
    // test.
    ShaderLab::InitializePropertySheets();
    ShaderLab::PropertySheet* material = new ShaderLab::PropertySheet();
    const ShaderLab::FastPropertyName mainTex("_MainTex"), detailTex("_DetailTex"), globalTex("_GlobalTex");
    const ShaderLab::FastPropertyName matrix("_MainTexMatrix"), tint("_Tint"), alpha("_Alpha");
    const int own = NewTexture(), global = NewTexture();
    material->SetTextureId(mainTex, own, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    // Elements 12 and 13 hold the translation, so a stage that used the identity instead would
    // read zero there.
    float translated[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
    material->SetArray(matrix, 16, translated);
    material->SetVector(tint, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    ShaderLab::GetGlobalProperties()->SetTextureId(globalTex, global, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    ShaderLab::GetGlobalProperties()->SetFloat(alpha, 0.75f);

    ShaderLab::TextureStage stages[3];
    stages[0].textureProperty = mainTex.index;
    stages[0].matrixProperty = matrix.index;
    stages[0].constantColor.colorPropertyID = tint.index;
    stages[1].textureProperty = globalTex.index;
    // Alpha comes from a float property that exists in the global sheet only, so the component has
    // to fall back there just as the texture does.
    stages[1].constantColor.components[3] = {0.0f, alpha.index};
    stages[2].textureProperty = detailTex.index; // in no sheet
    TextureCombiners* combiners = m_Device->CreateTextureCombiners(3, stages, material, false, false);
    ASSERT_NE(nullptr, combiners);
    m_Device->SetTextureCombiners(combiners, material);

    const DeviceStateGLES& s = State();
    EXPECT_EQ(NameOf(own), s.textures[0].glName);
    EXPECT_EQ(0, s.textures[0].identity) << "the stage's matrix property";
    EXPECT_EQ(0.5f, s.textures[0].textureMatrix[12]);
    EXPECT_EQ(0.25f, s.textures[0].textureMatrix[13]);
    EXPECT_EQ(0.3f, s.textures[0].constantColor[2]);
    EXPECT_EQ(NameOf(global), s.textures[1].glName) << "the global sheet stands in";
    // Stage 1 names no matrix property, so its unit is marked as identity.
    EXPECT_EQ(1, s.textures[1].identity);
    EXPECT_EQ(0.75f, s.textures[1].constantColor[3]);
    // No texture anywhere: the unit still gets its combiner words.
    EXPECT_EQ(3, s.textureUnitsInUse);
    // The record stores the word as signed and the stage as unsigned, hence the cast.
    EXPECT_EQ(int32_t(stages[2].colorCombiner), s.textures[2].colorCombiner);

    m_Device->DeleteTextureCombiners(combiners);
    // The sheet is given up through Release, not delete, and after the combiners made with it are
    // gone.
    material->Release();
    ShaderLab::CleanupPropertySheets();
}

TEST_P(TextureUnitsTest, ViewportAndScissorReachGLAtOnceOnlyWhenTheTargetsAreBound)
{
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetViewport(1, 2, 30, 40);
    m_Device->SetScissorRect(3, 4, 10, 20);
    m_Device->SetScissorRect(5, 6, 10, 20);
    // The second rectangle adds glScissor alone: the scissor test is already on, so it is not
    // enabled again.
    EXPECT_EQ((Calls{"glViewport(1, 2, 30, 40)", "glEnable(" + Hex(GL_SCISSOR_TEST) + ")",
                     "glScissor(3, 4, 10, 20)", "glScissor(5, 6, 10, 20)"}),
              log.Calls());
    int rect[4];
    m_Device->GetViewport(rect);
    // The rectangle is x, y, width, height, so index 2 is the width.
    EXPECT_EQ(30, rect[2]);
    m_Device->GetScissorRect(rect);
    EXPECT_EQ(5, rect[0]);
    EXPECT_TRUE(m_Device->IsScissorEnabled());

    if (!IsES3())
    {
        // Targets set but not bound yet: the rectangles wait for the binding.
        RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(m_Device->AllocateTextureId(), 16, 16,
                                                                       1, 0, kTexDim2D, kRTFormatRGBA32, 0);
        // On ES 2.0 this only stores the targets; the assert below makes sure that the deferred
        // case is the one being tested.
        m_Device->SetRenderTargets(1, &color, nullptr, 0, -1);
        ASSERT_FALSE(IsCurrentRenderTargetBoundGLES20());
        log.Clear();
        m_Device->SetViewport(0, 0, 16, 16);
        m_Device->SetScissorRect(1, 1, 8, 8);
        EXPECT_TRUE(log.Calls().empty());
        // The commit exists on the ES 2.0 device class alone, hence the cast, which is valid
        // because this branch runs at level 2. It binds the targets and then sends both waiting
        // rectangles once.
        static_cast<GfxDeviceGLES20*>(m_Device)->CommitRenderTargetsGLES20();
        EXPECT_EQ((Calls{"glViewport(0, 0, 16, 16)"}), log.Matching("glViewport("));
        EXPECT_EQ((Calls{"glScissor(1, 1, 8, 8)"}), log.Matching("glScissor("));
        // The back buffer becomes the target again before the surface is destroyed, so the device
        // is not left pointing at a destroyed one.
        RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
        m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
        m_Device->DestroyRenderSurface(color);
    }
}

TEST_P(TextureUnitsTest, DisableScissorBeforeAnyScissorStillReachesGL)
{
    // -1 means not known and equals neither on nor off, so the first disable cannot be skipped as
    // a repeat.
    ASSERT_EQ(-1, State().scissorEnabled);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->DisableScissor();
    // The mirror now says off, so this call must add nothing to the log.
    m_Device->DisableScissor();
    EXPECT_EQ((Calls{"glDisable(" + Hex(GL_SCISSOR_TEST) + ")"}), log.Calls());
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

TEST_P(TextureUnitsTest, DisableScissorAfterInvalidationReachesGLAgain)
{
    // Leaves the mirror at off. Without the invalidation that follows, the last DisableScissor
    // would be dropped as a repeat.
    m_Device->DisableScissor();
    m_Device->InvalidateState();
    ASSERT_EQ(-1, State().scissorEnabled);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->DisableScissor();
    EXPECT_EQ((Calls{"glDisable(" + Hex(GL_SCISSOR_TEST) + ")"}), log.Calls());
}

// Runs every test of the fixture once with 2 and once with 3, the value behind IsES3().
INSTANTIATE_TEST_SUITE_P(Levels, TextureUnitsTest, ::testing::Values(2, 3), APILevelName());
} // namespace
