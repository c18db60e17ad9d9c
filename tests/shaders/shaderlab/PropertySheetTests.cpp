// Property sheets on a real device of each API level (the device keeps the built-in values that the
// sheets point into): derived "_ST" and "_TexelSize" vectors, texture binding and placement, arrays,
// the lookups for drawing, copies, interpolation and saved properties.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

using namespace ShaderLab;

namespace
{
// A stand-in texture asset: what the sheets read of it and its list of users.
struct FakeTexture
{
    // Read through the first hook. A test that changes the UV scale or mip bias here must do so
    // before it assigns the texture, as the tests below do, because the sheet works from the
    // values it was given at assignment.
    TextureShaderInfo info;
    TexEnvUsers users;

    // Builds a texture with UV scale 1 and mip bias 0. The reciprocals are float divisions, so 64
    // by 32 gives 1/64 and 1/32, which later show up as the texel size vector (1/64, 1/32, 64,
    // 32). Width and height must not be zero.
    FakeTexture(int id, int dimension, int width, int height)
        : info{id, dimension, 1.0f / width, 1.0f / height, 1.0f, 1.0f, 0.0f, width, height}
    {
    }
    // The result is only an identity to pass around. No Texture object lies behind it, so it may
    // go only to code that reaches the texture through the hooks, which cast it back with Fake.
    Texture* AsTexture() { return reinterpret_cast<Texture*>(this); }
};

FakeTexture* Fake(const Texture& texture)
{
    // The hooks receive const references as well as mutable ones, and the user list has to be
    // changed through the result, so the const is cast away here. The objects themselves are
    // declared non-const in the tests.
    return const_cast<FakeTexture*>(reinterpret_cast<const FakeTexture*>(&texture));
}

// Base for the ids that the third hook hands out. With the 900 set in SetUp, a request for a cube
// default returns 900 + kTexDimCUBE, which the binding test recognises.
int s_DefaultTextureID = 0;
// Points at a texture on the stack of the running test, so the test that sets it puts it back to
// null before it ends.
FakeTexture* s_SavedTexture = nullptr;

// The entries are positional: texture info, user list, default texture id for a dimension, and
// texture for a saved instance id. Only id 42 resolves, and only while s_SavedTexture is set;
// other ids give null. The table is registered by address, so it has static storage.
const PropertySheetTextureHooks kFakeHooks = {
    [](const Texture& texture, TextureShaderInfo& info) { info = Fake(texture)->info; },
    [](Texture& texture) { return &Fake(texture)->users; },
    [](int dimension) { return s_DefaultTextureID + dimension; },
    [](int instanceID) { return instanceID == 42 && s_SavedTexture ? s_SavedTexture->AsTexture() : nullptr; },
};

// Returns -9 in all four components when the sheet has no such vector. That value is not expected
// anywhere, so a missing vector fails a comparison instead of passing for a zero vector.
Vector4f VectorOf(const PropertySheet& sheet, const char* name)
{
    const float* v = sheet.FindVector(FastPropertyName(name));
    return v ? Vector4f(v[0], v[1], v[2], v[3]) : Vector4f(-9.0f, -9.0f, -9.0f, -9.0f);
}

// Compares with the small rounding tolerance of EXPECT_FLOAT_EQ, since the derived vectors are
// products and quotients of floats.
void ExpectVector(const Vector4f& expected, const Vector4f& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
    EXPECT_FLOAT_EQ(expected.w, actual.w);
}

// Gives each test a device, a fresh sheet and the global sheet, and takes them down in the
// opposite direction. Tests may replace m_Device or release m_Sheet themselves, provided they
// leave the members matching what still exists.
class PropertySheetTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        // The device comes first: the sheets keep pointers into its built-in values.
        GLESDeviceTest::SetUp();
        SetPropertySheetTextureHooks(&kFakeHooks);
        InitializePropertySheets();
        s_DefaultTextureID = 900;
        m_Sheet = new PropertySheet();
    }
    void TearDown() override
    {
        // Null when a test has already released the sheet. The release comes before the hooks are
        // removed and the device goes away, because a bound sheet is still registered with its
        // textures and may point into the device.
        if (m_Sheet)
            m_Sheet->Release();
        CleanupPropertySheets();
        SetPropertySheetTextureHooks(nullptr);
        // Undoes the provider installed by the saved-properties test, so that its linear colour
        // space does not leak into later tests.
        SetColorSpaceForDeviceProvider(nullptr);
        GLESDeviceTest::TearDown();
    }

    // Goes through m_Device on each call, so after a test has swapped the device this gives the
    // new device's values. A reference kept from before the swap would dangle.
    BuiltinShaderParamValues& Builtins() { return m_Device->GetBuiltinParamValues(); }

    PropertySheet* m_Sheet = nullptr;
    const FastPropertyName m_MainTex{"_MainTex"};
};

TEST_P(PropertySheetTest, TextureOnMainTexCreatesItsDerivedVectors)
{
    FakeTexture texture(31, kTexDim2D, 64, 32);
    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    // The first two components are placement scale times the texture's UV scale, the last two the
    // offset. A new environment has scale 1 and offset 0, hence (1, 1, 0, 0).
    ExpectVector(Vector4f(1, 1, 0, 0), VectorOf(*m_Sheet, "_MainTex_ST"));
    ExpectVector(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), VectorOf(*m_Sheet, "_MainTex_TexelSize"));
    const TexEnv* texEnv = m_Sheet->FindTexEnv(m_MainTex);
    ASSERT_NE(nullptr, texEnv);
    EXPECT_EQ(31, texEnv->textureID);
    EXPECT_EQ(31, texEnv->effectiveTextureID);
    EXPECT_EQ(kTexDim2D, texEnv->dimension);
    EXPECT_EQ(texture.AsTexture(), texEnv->texture);
    // Binding registers the environment in the texture's user list. Later changes to the texture's
    // UV scale or mip bias reach the sheet by that route.
    EXPECT_EQ(1u, texture.users.GetCount());
    EXPECT_EQ(m_Sheet, texEnv->ownerSheet);

    // A built-in texture's texel size is the device's vector; its "_ST" is the sheet's own.
    const FastPropertyName white("white");
    m_Sheet->SetTexture(white, texture.AsTexture());
    const PropertySheet::TexEnvEntry* entry = m_Sheet->FindTexEnvEntry(white);
    ASSERT_NE(nullptr, entry);
    // Compares addresses, not values: the entry has to write straight into the device's vector.
    // The missing "white_TexelSize" checked below shows that the sheet holds no second copy under
    // that name.
    EXPECT_EQ(&Builtins().GetWritableVectorParam(kShaderVecWhiteTexelSize).x, entry->texelSizeValue);
    ExpectVector(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), Builtins().GetVectorParam(kShaderVecWhiteTexelSize));
    EXPECT_EQ(nullptr, m_Sheet->FindVector(FastPropertyName("white_TexelSize")));
    ExpectVector(Vector4f(1, 1, 0, 0), VectorOf(*m_Sheet, "white_ST"));

    // A render target without a texture object.
    const FastPropertyName target("_CameraTarget");
    // The arguments after the id are width, height, their reciprocals and the UV scale. The scale
    // (0.5, 0.25) therefore appears in "_ST", and the sizes are regrouped as (1/128, 1/64, 128,
    // 64) in "_TexelSize".
    m_Sheet->SetTextureId(target, 77, 128, 64, 1.0f / 128, 1.0f / 64, 0.5f, 0.25f);
    ExpectVector(Vector4f(0.5f, 0.25f, 0, 0), VectorOf(*m_Sheet, "_CameraTarget_ST"));
    ExpectVector(Vector4f(1.0f / 128, 1.0f / 64, 128, 64), VectorOf(*m_Sheet, "_CameraTarget_TexelSize"));
    EXPECT_EQ(77, m_Sheet->FindTexEnv(target)->effectiveTextureID);
}

// A sheet outlives the device whose built-in vectors it writes (the global sheet does): while no
// device is there the values stay in the sheet, and the next device's vectors take them over.
TEST_P(PropertySheetTest, BuiltinDerivedVectorsMoveToTheNextDevice)
{
    FakeTexture small(31, kTexDim2D, 64, 32);
    FakeTexture large(32, kTexDim2D, 256, 128);
    const FastPropertyName white("white");
    m_Sheet->SetTexture(white, small.AsTexture());
    // A placement that is set before the device goes away and checked at the very end, to show
    // that it survives both the swap and the two later texture assignments.
    m_Sheet->SetTextureScale(white, 2.0f, 3.0f);

    // Deleted by hand while the sheet still points at its vector. The member is cleared as well,
    // so nothing in the fixture uses the dead device before a new one is stored.
    delete m_Device;
    m_Device = nullptr;
    ASSERT_EQ(nullptr, GetGfxDeviceUnchecked());
    const PropertySheet::TexEnvEntry* entry = m_Sheet->FindTexEnvEntry(white);
    ASSERT_NE(nullptr, entry);
    // The entry's pointer has to be readable with no device present and still give the last values
    // written, those of the small texture.
    ExpectVector(Vector4f(1.0f / 64, 1.0f / 32, 64, 32),
                 Vector4f(entry->texelSizeValue[0], entry->texelSizeValue[1], entry->texelSizeValue[2],
                          entry->texelSizeValue[3]));
    // Writes without a device land in the sheet.
    m_Sheet->SetTexture(white, large.AsTexture());
    // Storage used in place of the device's vector is not visible by name, so a lookup cannot
    // confuse it with a vector that belongs to the sheet.
    EXPECT_EQ(nullptr, m_Sheet->FindVector(FastPropertyName("white_TexelSize")));

    ASSERT_TRUE(InitializeGfxDevice());
    m_Device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked());
    // Looked up again after the new device exists. Its texelSizeValue must now be the address of
    // the new device's vector.
    entry = m_Sheet->FindTexEnvEntry(white);
    EXPECT_EQ(&Builtins().GetWritableVectorParam(kShaderVecWhiteTexelSize).x, entry->texelSizeValue);
    // These are the sizes of the large texture, which was assigned while there was no device.
    // Seeing them here proves that the stored values were carried over, not just the pointer.
    ExpectVector(Vector4f(1.0f / 256, 1.0f / 128, 256, 128),
                 Builtins().GetVectorParam(kShaderVecWhiteTexelSize));
    // One more assignment shows that the connection is live: the write arrives in the new device's
    // vector.
    m_Sheet->SetTexture(white, small.AsTexture());
    ExpectVector(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), Builtins().GetVectorParam(kShaderVecWhiteTexelSize));
    ExpectVector(Vector4f(2, 3, 0, 0), VectorOf(*m_Sheet, "white_ST"));
    EXPECT_EQ(nullptr, m_Sheet->FindVector(FastPropertyName("white_TexelSize")));
}

TEST_P(PropertySheetTest, DimensionMismatchIsReportedTwiceAndTheTextureStays)
{
    FakeTexture cube(40, kTexDimCUBE, 16, 16);
    // The environment is created ahead of the assignment so that it has a declared dimension to
    // clash with when the cube map arrives.
    m_Sheet->GetOrCreateTexEnv(m_MainTex)->texEnv->declaredDimension = kTexDim2D;
    {
        LogCapture log;
        m_Sheet->SetTexture(m_MainTex, cube.AsTexture());
        const std::string text = log.Text();
        // The unnamed message has a colon straight after "property", the named one has the quoted
        // name there. So this search cannot match inside the named message, and the two positions
        // can be compared for order.
        const size_t plain =
            text.find("Error assigning cubemap texture to 2D texture property: Dimensions must match");
        const size_t named = text.find(
            "Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match");
        ASSERT_NE(std::string::npos, plain) << text;
        ASSERT_NE(std::string::npos, named) << text;
        EXPECT_LT(plain, named);
    }
    // The mismatch is only reported. The assignment still goes through, with texture and id taken
    // from the cube map.
    EXPECT_EQ(cube.AsTexture(), m_Sheet->FindTexEnv(m_MainTex)->texture);
    EXPECT_EQ(40, m_Sheet->FindTexEnv(m_MainTex)->textureID);

    // An environment created by the assignment itself has no declared dimension to violate. Both
    // ways of assigning, with and without a placement, are covered by one capture.
    const FastPropertyName any("_Any");
    LogCapture log;
    m_Sheet->SetTexture(any, cube.AsTexture());
    m_Sheet->SetTextureWithPlacement(any, cube.AsTexture(), 2, 2, 0, 0);
    EXPECT_EQ("", log.Text()) << "a property declared any takes every dimension";
}

TEST_P(PropertySheetTest, NullTextureFallsBackToItsDefaultTexture)
{
    FakeTexture texture(31, kTexDim2D, 8, 8);
    FakeTexture fallback(60, kTexDim2D, 4, 4);
    const FastPropertyName fallbackName("_FallbackTex");
    // Puts a texture with id 60 in the global sheet, where the second case has to find it through
    // the default name.
    GetGlobalProperties()->SetTexture(fallbackName, fallback.AsTexture());
    // The built-in environment gets a recognisable id, so 55 can only have come from the device
    // and not from either sheet.
    Builtins().GetWritableTexEnvParam(kShaderTexEnvWhite).effectiveTextureID = 55;

    // Four kinds of default: none, a name in the global sheet, a built-in name, and a name that
    // nothing resolves. The first and the last both end with an effective id of 0.
    struct
    {
        int defaultTexture;
        int effective;
    } cases[] = {
        {-1, 0},
        {fallbackName.index, 60},
        {FastPropertyName("white").index, 55},
        {FastPropertyName("_NotInTheGlobalSheet").index, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.defaultTexture);
        // Rebinds on each turn, so each case starts from a bound texture with one user, and the
        // count of 0 at the end is the work of that turn's null assignment.
        m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
        TexEnv* texEnv = m_Sheet->FindTexEnv(m_MainTex);
        texEnv->defaultTexture = c.defaultTexture;
        m_Sheet->SetTexture(m_MainTex, nullptr);
        // textureID reports what was assigned, here nothing, while effectiveTextureID carries the
        // default. With the global fallback the pair is 0 and 60.
        EXPECT_EQ(0, texEnv->textureID);
        EXPECT_EQ(c.effective, texEnv->effectiveTextureID);
        ExpectVector(Vector4f(1, 1, 1, 1), VectorOf(*m_Sheet, "_MainTex_TexelSize"));
        EXPECT_EQ(nullptr, texEnv->texture);
        EXPECT_EQ(0u, texture.users.GetCount()) << "an unbound environment leaves its old texture's users";
    }
}

TEST_P(PropertySheetTest, PlacementUpdatesTheMatrixAndTheSTVector)
{
    FakeTexture texture(31, kTexDim2D, 8, 8);
    // Set before the assignment, which is when the sheet reads the texture's info. The values
    // differ so that swapped axes would show.
    texture.info.uvScaleX = 0.5f;
    texture.info.uvScaleY = 0.25f;
    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    TexEnv* texEnv = m_Sheet->FindTexEnv(m_MainTex);
    ExpectVector(Vector4f(0.5f, 0.25f, 0, 0), VectorOf(*m_Sheet, "_MainTex_ST"));

    // The placement is stored as exactly 1, not as 1.0000005, so the environment keeps its
    // identity flag and needs no matrix.
    m_Sheet->SetTextureScale(m_MainTex, 1.0000005f, 1.0f);
    EXPECT_EQ(1, texEnv->identityMatrix) << "a scale within 1e-6 of 1 counts as 1";
    EXPECT_EQ(1.0f, texEnv->placement[0]);

    m_Sheet->SetTextureScale(m_MainTex, 2.0f, 3.0f);
    m_Sheet->SetTextureOffset(m_MainTex, 0.125f, 0.5f);
    EXPECT_EQ(0, texEnv->identityMatrix);
    // Elements 0 and 5 hold the scale, 12 and 13 the offset. The matrix has the bare placement, 2
    // and 3, without the texture's UV scale; only "_ST" has the two multiplied.
    EXPECT_EQ(2.0f, texEnv->matrix.m_Data[0]);
    EXPECT_EQ(3.0f, texEnv->matrix.m_Data[5]);
    EXPECT_EQ(0.125f, texEnv->matrix.m_Data[12]);
    EXPECT_EQ(0.5f, texEnv->matrix.m_Data[13]);
    // 2 * 0.5 = 1 and 3 * 0.25 = 0.75. The offset is passed on without being scaled.
    ExpectVector(Vector4f(1.0f, 0.75f, 0.125f, 0.5f), VectorOf(*m_Sheet, "_MainTex_ST"));

    // Component 1 is the y scale. The new 4 * 0.25 gives 1, and the x scale and both offsets stay
    // as they were.
    m_Sheet->SetTexturePlacementComponent(m_MainTex, 1, 4.0f);
    EXPECT_EQ(4.0f, texEnv->matrix.m_Data[5]);
    ExpectVector(Vector4f(1.0f, 1.0f, 0.125f, 0.5f), VectorOf(*m_Sheet, "_MainTex_ST"));

    // The texture's UV scale changes: every user refreshes its "_ST".
    texture.users.SetUVScale(1.0f, 1.0f);
    // The placement (2, 4) is now multiplied by a UV scale of 1. No call on the sheet was made;
    // the refresh came through the user list.
    ExpectVector(Vector4f(2.0f, 4.0f, 0.125f, 0.5f), VectorOf(*m_Sheet, "_MainTex_ST"));
    texture.users.SetMipBias(-0.5f);
    EXPECT_EQ(-0.5f, texEnv->mipBias);
}

TEST_P(PropertySheetTest, ArraysKeepTheirPlaceUnlessTheyGrow)
{
    const FastPropertyName a("_A"), b("_B");
    const float first[4] = {1, 2, 3, 4};
    const float second[2] = {5, 6};
    const float grown[6] = {7, 8, 9, 10, 11, 12};
    // Arrays lie one after another in a single float store: _A takes floats 0 to 3 and _B floats 4
    // and 5, which makes 6.
    m_Sheet->SetArray(a, 4, first);
    m_Sheet->SetArray(b, 2, second);
    EXPECT_EQ(6u, m_Sheet->GetArrayStorage().Size());

    m_Sheet->SetArray(a, 2, second);
    int count = 0;
    EXPECT_EQ(m_Sheet->GetArrayStorage().Data(), m_Sheet->GetArray(a, &count))
        << "fewer floats keep the place";
    EXPECT_EQ(2, count);
    EXPECT_EQ(6u, m_Sheet->GetArrayStorage().Size());

    // Six floats do not fit in the old place without running into _B, so _A moves to offset 6 and
    // the store grows to 6 + 6 = 12. The old floats are left behind as a gap.
    m_Sheet->SetArray(a, 6, grown);
    EXPECT_EQ(m_Sheet->GetArrayStorage().Data() + 6, m_Sheet->GetArray(a, &count))
        << "more floats move to the end";
    EXPECT_EQ(6, count);
    EXPECT_EQ(12u, m_Sheet->GetArrayStorage().Size());
    // _B still reads its first value, so moving _A has not disturbed its neighbour.
    EXPECT_EQ(5.0f, m_Sheet->GetArray(b)[0]);
}

TEST_P(PropertySheetTest, LookupsFallBackFromSheetToGlobalToBuiltins)
{
    PropertySheet* global = GetGlobalProperties();
    const FastPropertyName own("_Own"), shared("_Shared"), missing("_Missing"), color("_Tint");
    m_Sheet->SetFloat(own, 1.5f);
    // The same name in both sheets with different values, to show that the sheet's own 1.5 hides
    // the global 9.
    global->SetFloat(own, 9.0f);
    global->SetFloat(shared, 2.5f);
    Builtins().SetVectorParam(kShaderVecTime, Vector4f(7, 8, 9, 10));
    const FastPropertyName time("_Time");

    int source = -1;
    EXPECT_EQ(1.5f, GetFloatValue(m_Sheet, own, &source));
    EXPECT_EQ(kPropertySourceSheet, source);
    EXPECT_EQ(2.5f, GetFloatValue(m_Sheet, shared, &source));
    EXPECT_EQ(kPropertySourceGlobal, source);
    // A float lookup that lands on a built-in vector takes the first component, 7 out of (7, 8, 9,
    // 10).
    EXPECT_EQ(7.0f, GetFloatValue(m_Sheet, time, &source));
    EXPECT_EQ(kPropertySourceBuiltin, source);
    EXPECT_EQ(0.0f, GetFloatValue(m_Sheet, missing, &source));
    EXPECT_EQ(kPropertySourceDefault, source);
    // A name without an index is told apart from a name that was not found: the value is 0 in both
    // cases, the source differs.
    EXPECT_EQ(0.0f, GetFloatValue(m_Sheet, FastPropertyName(), &source));
    EXPECT_EQ(kPropertySourceNoName, source);

    global->SetVectorValues(color, 1, 0, 1, 1);
    ExpectVector(Vector4f(1, 0, 1, 1), GetVectorValue(m_Sheet, color, &source));
    EXPECT_EQ(kPropertySourceGlobal, source);
    ExpectVector(Vector4f(), GetVectorValue(m_Sheet, missing, &source));
    EXPECT_EQ(kPropertySourceDefault, source);

    int count = 0;
    // With 16 floats wanted and nothing stored, the result is an identity matrix, and count
    // reports the full 16 rather than 0.
    const float* identity = GetArrayValue(m_Sheet, missing, 16, count, &source);
    EXPECT_EQ(kPropertySourceDefault, source);
    EXPECT_EQ(16, count);
    EXPECT_EQ(1.0f, identity[0]);
    EXPECT_EQ(1.0f, identity[15]);
    EXPECT_EQ(0.0f, identity[1]);
    const float three[3] = {4, 5, 6};
    // The array shares its name with a float set earlier. It has three values so that requests
    // below, between and above the stored length take different routes: 2 gives two, 16 gives the
    // identity, 20 gives all three.
    m_Sheet->SetArray(own, 3, three);
    GetArrayValue(m_Sheet, own, 16, count, &source);
    EXPECT_EQ(kPropertySourceDefault, source) << "a short array does not stand for a matrix";
    EXPECT_EQ(4.0f, GetArrayValue(m_Sheet, own, 2, count, &source)[0]);
    EXPECT_EQ(kPropertySourceSheet, source);
    EXPECT_EQ(2, count);
    GetArrayValue(m_Sheet, own, 20, count, &source);
    EXPECT_EQ(kPropertySourceSheet, source) << "more than a matrix wanted: what is stored";
    EXPECT_EQ(3, count);
    GetArrayValue(m_Sheet, FastPropertyName("glstate_matrix_projection"), 16, count, &source);
    EXPECT_EQ(kPropertySourceBuiltin, source);

    const FastPropertyName buffer("_Buffer");
    global->SetComputeBuffer(buffer, 5);
    m_Sheet->SetComputeBuffer(buffer, 0);
    EXPECT_EQ(5u, GetBufferValue(m_Sheet, buffer, &source)) << "a zero handle does not hide the global one";
    EXPECT_EQ(kPropertySourceGlobal, source);
    // For a name without a buffer the sheet returns a pointer to a zero handle, not a null
    // pointer, so the result can be dereferenced.
    EXPECT_EQ(0u, *m_Sheet->GetComputeBuffer(missing));

    EXPECT_TRUE(m_Sheet->HasProperty(own));
    // The mark is kept apart from the values. _Tint has its value in the global sheet only, and
    // HasProperty asks about this sheet alone.
    m_Sheet->AddColorProperty(color);
    EXPECT_TRUE(m_Sheet->IsColorProperty(color));
    EXPECT_FALSE(m_Sheet->HasProperty(color)) << "a colour mark is no value";
}

TEST_P(PropertySheetTest, TextureLookupsTryTheDefaultTextureAndTheEmptyEnvironments)
{
    FakeTexture texture(31, kTexDim2D, 8, 8);
    FakeTexture globalTexture(32, kTexDim2D, 8, 8);
    const FastPropertyName globalDefault("_GlobalDefault");
    GetGlobalProperties()->SetTexture(globalDefault, globalTexture.AsTexture());

    int source = -1;
    // Nothing is bound under the name, so the shared default environment for the requested
    // dimension is returned. Callers get an environment and not null even in this case.
    TexEnv* found = GetTexEnvValue(m_Sheet, m_MainTex, kTexDimAny, &source);
    EXPECT_EQ(kPropertySourceDefault, source);
    EXPECT_EQ(&GetDefaultTexEnv(kTexDimAny), found);
    EXPECT_EQ(kTexDim3D, GetTexEnvValue(m_Sheet, m_MainTex, kTexDim3D)->declaredDimension);

    // The environment now exists but is unbound. The lookup follows its default name into the
    // global sheet and returns the environment found there, so the source is global although the
    // sheet has an entry.
    m_Sheet->SetTexture(m_MainTex, nullptr);
    m_Sheet->FindTexEnv(m_MainTex)->defaultTexture = globalDefault.index;
    EXPECT_EQ(GetGlobalProperties()->FindTexEnv(globalDefault),
              GetTexEnvValue(m_Sheet, m_MainTex, kTexDim2D, &source));
    EXPECT_EQ(kPropertySourceGlobal, source);

    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    EXPECT_EQ(m_Sheet->FindTexEnv(m_MainTex), GetTexEnvValue(m_Sheet, m_MainTex, kTexDim2D, &source));
    EXPECT_EQ(kPropertySourceSheet, source);
    // The bound texture is 2D, so for a cube request the lookup goes past it. Returning it would
    // bind a texture of the wrong kind to the sampler.
    GetTexEnvValue(m_Sheet, m_MainTex, kTexDimCUBE, &source);
    EXPECT_EQ(kPropertySourceDefault, source) << "a 2D texture does not serve a cube map";

    int dimension = 0, texGen = 0;
    GetTextureInfoValue(m_Sheet, m_MainTex, dimension, texGen);
    EXPECT_EQ(kTexDim2D, dimension);
    EXPECT_EQ(0, texGen);
    GetTextureInfoValue(m_Sheet, FastPropertyName("_Nothing"), dimension, texGen);
    // -1 for both outputs marks a name without an environment, as distinct from the 0 that a found
    // environment gives for its texture generation mode.
    EXPECT_EQ(-1, dimension);
    EXPECT_EQ(-1, texGen);
}

TEST_P(PropertySheetTest, PrepareBindingFillsTheDeviceRecord)
{
    const FastPropertyName matrixName("_TexMatrix");
    TexEnv* texEnv = m_Sheet->GetOrCreateTexEnv(m_MainTex)->texEnv;
    texEnv->declaredDimension = kTexDimCUBE;
    TextureBinding binding;
    // The arguments are the texture unit, the index of a matrix property with -1 for none, the
    // sheet in which that property is looked up, and the record to fill.
    texEnv->PrepareBinding(3, -1, m_Sheet, binding);
    EXPECT_EQ(900 + kTexDimCUBE, binding.textureID) << "the default texture of the declared dimension";
    EXPECT_EQ(900 + kTexDimCUBE, texEnv->effectiveTextureID) << "and it is kept";
    EXPECT_EQ(3, binding.unitValue);
    EXPECT_EQ(kTexDim2D, binding.GetDimension()) << "no bound dimension binds as 2D";
    EXPECT_TRUE(binding.IsIdentityMatrix());

    FakeTexture texture(31, kTexDim2D, 8, 8);
    texture.info.uvScaleX = 0.5f;
    texture.info.mipBias = 1.5f;
    // Lifts the cube restriction left from the first half, so the 2D texture can be bound without
    // a mismatch report. Its id then replaces the default id that was kept.
    texEnv->declaredDimension = kTexDimAny;
    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    texEnv->SetTexGenMode(2);
    texEnv->PrepareBinding(0, -1, m_Sheet, binding);
    EXPECT_EQ(31, binding.textureID);
    EXPECT_EQ(2, binding.GetTexGenMode());
    EXPECT_EQ(1.5f, binding.mipBias);
    EXPECT_FALSE(binding.IsIdentityMatrix()) << "a UV scale is a matrix";
    EXPECT_EQ(0.5f, binding.matrix[0]);
    EXPECT_EQ(1.0f, binding.matrix[5]);

    // Scales x and y by 2 and moves x by 0.25, with the translation in elements 12 to 14.
    float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    m_Sheet->SetArray(matrixName, 16, matrix);
    texEnv->PrepareBinding(0, matrixName.index, m_Sheet, binding);
    // The UV scale (0.5, 1) is applied on top of the matrix property, translation included: 2 *
    // 0.5 = 1, 0.25 * 0.5 = 0.125 and 2 * 1 = 2.
    EXPECT_EQ(1.0f, binding.matrix[0]);
    EXPECT_EQ(0.125f, binding.matrix[12]);
    EXPECT_EQ(2.0f, binding.matrix[5]);
}

TEST_P(PropertySheetTest, CopiesOwnTheirTexturesAndDerivedVectors)
{
    FakeTexture texture(31, kTexDim2D, 8, 8);
    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    m_Sheet->SetTextureOffset(m_MainTex, 0.5f, 0.25f);
    m_Sheet->SetFloat(FastPropertyName("_Gloss"), 0.75f);
    // Merely a non-null address to serve as owner; no material is behind it, so nothing may use it
    // as one. The copy has to start without an owner.
    m_Sheet->SetOwner(reinterpret_cast<Velto::Material*>(this));

    PropertySheet* copy = new PropertySheet(*m_Sheet);
    EXPECT_EQ(nullptr, copy->GetOwner());
    EXPECT_EQ(2u, texture.users.GetCount());
    const PropertySheet::TexEnvEntry* entry = copy->FindTexEnvEntry(m_MainTex);
    ASSERT_NE(nullptr, entry);
    EXPECT_NE(m_Sheet->FindTexEnv(m_MainTex), entry->texEnv);
    EXPECT_EQ(copy, entry->texEnv->ownerSheet);
    // The derived vector's pointer has to lead into the copy's own storage. If it were copied from
    // the source, it would dangle once the source is released below.
    EXPECT_EQ(copy->FindVector(FastPropertyName("_MainTex_ST")), entry->stValue);
    EXPECT_EQ(entry->stValue, entry->texEnv->stValue);
    ExpectVector(Vector4f(1, 1, 0.5f, 0.25f), VectorOf(*copy, "_MainTex_ST"));

    // The copy outlives its source: the texture's refresh reaches the copy's own vector.
    m_Sheet->Release();
    m_Sheet = nullptr;
    EXPECT_EQ(1u, texture.users.GetCount());
    // Placement scale 1 times the new UV scale 2 gives 2, and the offset (0.5, 0.25) is unchanged.
    // The released sheet must have left the user list, or this refresh would write into freed
    // memory.
    texture.users.SetUVScale(2.0f, 2.0f);
    ExpectVector(Vector4f(2, 2, 0.5f, 0.25f), VectorOf(*copy, "_MainTex_ST"));
    copy->Release();
    EXPECT_EQ(0u, texture.users.GetCount());
}

TEST_P(PropertySheetTest, InterpolationTakesZeroForWhatBLacks)
{
    PropertySheet* a = new PropertySheet();
    PropertySheet* b = new PropertySheet();
    const FastPropertyName both("_Both"), onlyA("_OnlyA"), vector("_Vec");
    a->SetFloat(both, 2.0f);
    b->SetFloat(both, 4.0f);
    a->SetFloat(onlyA, 8.0f);
    a->SetVectorValues(vector, 1, 2, 3, 4);
    // With t = 0.25 the shared float is 2 + (4 - 2) * 0.25 = 2.5. What b lacks counts as 0, so
    // _OnlyA becomes 8 * 0.75 = 6 and the vector is scaled by 0.75.
    PropertySheet::LerpProperties(*m_Sheet, *a, *b, 0.25f);
    EXPECT_FLOAT_EQ(2.5f, m_Sheet->GetFloats().at(both));
    EXPECT_FLOAT_EQ(6.0f, m_Sheet->GetFloats().at(onlyA));
    ExpectVector(Vector4f(0.75f, 1.5f, 2.25f, 3.0f), VectorOf(*m_Sheet, "_Vec"));
    a->Release();
    b->Release();
}

TEST_P(PropertySheetTest, ProgramLookupsAreTheSheetsWhileInitialised)
{
    const FastPropertyName gloss("_Gloss");
    m_Sheet->SetFloat(gloss, 0.5f);
    float value = 0.0f;
    const void* location = nullptr;
    // The lookup returns the source and fills two outputs. The location must be the address of the
    // float inside the sheet, not of a temporary copy.
    EXPECT_EQ(kPropertySourceSheet,
              GetGpuProgramValueLookups().getFloat(m_Sheet, gloss.index, value, location));
    EXPECT_EQ(0.5f, value);
    EXPECT_EQ(&m_Sheet->GetFloats().at(gloss), location);

    FakeTexture texture(31, kTexDim2D, 8, 8);
    m_Sheet->SetTexture(m_MainTex, texture.AsTexture());
    TextureBinding binding;
    EXPECT_EQ(kPropertySourceSheet, GetGpuProgramValueLookups().getTexture(
                                        m_Sheet, m_MainTex.index, kTexDim2D, 4, -1, binding, location));
    EXPECT_EQ(31, binding.textureID);
    EXPECT_EQ(4, binding.unitValue);

    // The sheet still holds its value, but the lookups no longer consult it, so the default source
    // is reported and the global sheet is gone.
    CleanupPropertySheets();
    EXPECT_EQ(kPropertySourceDefault,
              GetGpuProgramValueLookups().getFloat(m_Sheet, gloss.index, value, location));
    EXPECT_EQ(nullptr, GetGlobalProperties());
    // Restores the state that TearDown expects, since it releases the sheet and cleans up once
    // more.
    InitializePropertySheets();
}

TEST_P(PropertySheetTest, SavedPropertiesFlowIntoTheRuntimeSheet)
{
    FakeTexture texture(31, kTexDim2D, 8, 8);
    s_SavedTexture = &texture;
    const FastPropertyName gloss("_Gloss"), tint("_Tint");
    m_Sheet->SetFloat(gloss, 0.5f);
    m_Sheet->SetVectorValues(tint, 1, 1, 1, 1);
    m_Sheet->AddColorProperty(tint);
    // Creates the texture environment by its placement alone, with no texture bound, so the saved
    // form has a scale to pick up.
    m_Sheet->SetTextureScale(m_MainTex, 2.0f, 2.0f);

    VeltoPropertySheet saved;
    // True means that something was added. The same call below finds all the names already saved
    // and returns false.
    EXPECT_TRUE(saved.AddNewProperties(*m_Sheet));
    EXPECT_EQ(1u, saved.m_Floats.size());
    EXPECT_EQ(1u, saved.m_Colors.size()) << "the derived texture vectors are not saved";
    ASSERT_EQ(1u, saved.m_TexEnvs.size());
    EXPECT_EQ(Vector2f(2.0f, 2.0f), saved.m_TexEnvs[m_MainTex].scale);
    EXPECT_FALSE(saved.AddNewProperties(*m_Sheet));

    // The saved values are now made different from the runtime ones, so each check after the
    // assignment shows which side the value came from.
    saved.m_Floats[gloss] = 0.25f;
    saved.m_Colors[tint] = Vector4f(0.5f, 0.02f, 1.0f, 0.5f);
    saved.m_TexEnvs[m_MainTex].offset = Vector2f(0.5f, 0.0f);
    // The one id that the instance hook resolves, here to the local texture.
    saved.m_TexEnvs[m_MainTex].textureInstanceID = 42;
    // The runtime sheet does not define this name, and assigning must not add it.
    saved.m_Floats[FastPropertyName("_NotInTheShader")] = 3.0f;
    SetColorSpaceForDeviceProvider([]() { return int(kLinearColorSpace); });
    saved.AssignDefinedProperties(*m_Sheet);
    EXPECT_EQ(0.25f, m_Sheet->GetFloats().at(gloss));
    EXPECT_FALSE(m_Sheet->HasProperty(FastPropertyName("_NotInTheShader")));
    const Vector4f linear = VectorOf(*m_Sheet, "_Tint");
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), linear.x);
    // The sRGB curve has a straight part near black: 0.02 lies on it and is divided by 12.92,
    // while 0.5 goes through the power part. One channel for each, and 1 maps to itself.
    EXPECT_FLOAT_EQ(0.02f / 12.92f, linear.y);
    EXPECT_FLOAT_EQ(1.0f, linear.z);
    EXPECT_FLOAT_EQ(0.5f, linear.w) << "alpha stays";
    EXPECT_EQ(texture.AsTexture(), m_Sheet->FindTexEnv(m_MainTex)->texture);
    // The scale 2 and the offset (0.5, 0) come from the saved entry, multiplied by the texture's
    // UV scale of 1.
    ExpectVector(Vector4f(2, 2, 0.5f, 0), VectorOf(*m_Sheet, "_MainTex_ST"));

    VeltoPropertySheet other;
    other.m_Floats[gloss] = 9.0f;
    other.m_Floats[FastPropertyName("_Extra")] = 1.0f;
    // Only adds names that are absent: _Gloss keeps 0.25 against the other's 9, and _Extra comes
    // in.
    saved.MergeMissing(other);
    EXPECT_EQ(0.25f, saved.m_Floats[gloss]);
    EXPECT_EQ(1.0f, saved.m_Floats[FastPropertyName("_Extra")]);
    s_SavedTexture = nullptr;
}

TEST_P(PropertySheetTest, ParsedTexturePropertyGivesTheEnvironmentItsDefaults)
{
    ParserProperty property;
    property.name = "_BumpMap";
    property.type = kParserPropTexture;
    property.defaultTextureName = "bump";
    property.textureMatrixName = "_BumpMatrix";
    property.textureDimension = kTexDim2D;
    property.texGenMode = 3;
    TexEnv texEnv;
    texEnv.InitFromProperty(property);
    EXPECT_EQ(FastPropertyName("bump").index, texEnv.defaultTexture);
    EXPECT_EQ(FastPropertyName("_BumpMatrix").index, texEnv.matrixProperty);
    // Naming a matrix property clears the identity flag, although no matrix value has been
    // supplied yet, because the matrix is known only when the texture is bound.
    EXPECT_EQ(0, texEnv.identityMatrix);
    EXPECT_EQ(kTexDim2D, texEnv.declaredDimension);
    EXPECT_EQ(kTexDim2D, texEnv.dimension);
    EXPECT_EQ(3, texEnv.texGenMode);

    property.textureMatrixName = "";
    property.defaultTextureName = "";
    // Initialises the same environment a second time, so what the first call left in the matrix
    // and default fields has to be replaced, not kept.
    texEnv.InitFromProperty(property);
    EXPECT_EQ(-1, texEnv.matrixProperty);
    EXPECT_EQ(1, texEnv.identityMatrix);
    EXPECT_EQ(-1, texEnv.defaultTexture);
}

// Runs each test twice, once for API level 2 and once for level 3.
INSTANTIATE_TEST_SUITE_P(Levels, PropertySheetTest, ::testing::Values(2, 3), APILevelName());
} // namespace
