// The texture base: sampler settings, the anisotropy mode and limits (also through GL on both API
// levels), the master texture limit, the property sheets' view of textures and the matrix stacks.
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/MatrixStack.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
class TextureBaseTest : public TextureTest
{
protected:
    // The anisotropy limits, the mode and the master limit are static and would leak into the next
    // test, so they are put back here before the base fixture goes. Limits of -1 select the
    // defaults.
    void TearDown() override
    {
        Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
        Texture::SetAnisotropicFilteringMode(kAnisotropicEnable, true);
        Texture::SetMasterTextureLimit(0, false);
        TextureTest::TearDown();
    }
};

// A filter of 7 drops to the top value 2, and a wrap of -3 rises to 0. The anisotropy of 99 stays
// as stored, because limits on it apply when the effective value is worked out for the device.
TEST_F(TextureBaseTest, SettingsConsistencyClampsFilterAndWrapOnly)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -3;
    settings.m_Aniso = 99;
    settings.m_MipBias = -4.0f;
    settings.CheckConsistency();
    EXPECT_EQ(2, settings.m_FilterMode);
    EXPECT_EQ(0, settings.m_WrapMode);
    EXPECT_EQ(99, settings.m_Aniso);
    EXPECT_FLOAT_EQ(-4.0f, settings.m_MipBias);
}

TEST_F(TextureBaseTest, EffectiveAnisotropyByModeAndSettings)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    struct Case
    {
        int mode, filter, aniso, expected;
    };
    // Forcing raises 1 to the minimum of 9 and cuts 30 to the maximum of 16. An anisotropy of 0
    // opts out even when forced, and filter mode 0 gives 1 whatever the texture asks for.
    const Case cases[] = {{kAnisotropicForceEnable, 1, 1, 9}, {kAnisotropicForceEnable, 1, 30, 16},
                          {kAnisotropicDisable, 1, 8, 1},     {kAnisotropicEnable, 1, 8, 8},
                          {kAnisotropicEnable, 0, 8, 1},      {kAnisotropicForceEnable, 1, 0, 1}};
    for (const Case& c : cases)
    {
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_Aniso = c.aniso;
        // The settings were changed through a reference, which sends nothing by itself. This call
        // pushes them to the device, and must do so even for an unchanged mode, since the first
        // two cases share one.
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        ASSERT_FALSE(m_Device.params.empty());
        EXPECT_EQ(c.expected, m_Device.params.back().aniso) << c.mode << " " << c.filter << " " << c.aniso;
    }
}

TEST_F(TextureBaseTest, GlobalLimitsReapplyOnlyWhenTheyChange)
{
    NewTexture(4, 4, kTexFormatRGBA32, false);
    // In forced mode the minimum decides what this texture gets, so a change of the limits becomes
    // visible in the device parameters.
    Texture::SetAnisotropicFiltering(kAnisotropicForceEnable);
    m_Device.params.clear();
    // -1 stands for the defaults, which are already in force, so nothing is sent. Limits of 4 and
    // 8 then cause one call for the one texture, and going back to -1 restores 9 and 16.
    Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
    EXPECT_TRUE(m_Device.params.empty());
    Texture::SetGlobalAnisotropicFilteringLimits(4, 8);
    ASSERT_EQ(1u, m_Device.params.size());
    EXPECT_EQ(4, m_Device.params[0].aniso);
    Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
    int minAniso = 0, maxAniso = 0;
    Texture::GetGlobalAnisotropicFilteringLimits(minAniso, maxAniso);
    EXPECT_EQ(9, minAniso);
    EXPECT_EQ(16, maxAniso);
    EXPECT_EQ(9, m_Device.params.back().aniso);
}

TEST_F(TextureBaseTest, UserLimitMessagesKeepTheValues)
{
    LogCapture log;
    // Values outside 1 to 16 are reported but stored unchanged, so 0 and 17 come back from the
    // getter. The 5s it starts from show that both outputs are written.
    SetUserAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int minAniso = 5, maxAniso = 5;
    GetUserAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(0, minAniso);
    EXPECT_EQ(17, maxAniso);
}

TEST_F(TextureBaseTest, MasterLimitReloadsOnlyOnChangeAndSkipsTopLevels)
{
    Texture2D* texture = NewTexture(8, 8, kTexFormatRGBA32, true);
    texture->UploadTexture(false);
    m_Device.uploads.clear();
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(m_Device.uploads.empty());
    // A limit of 2 skips the 8 x 8 and 4 x 4 levels, so the upload starts at 2 x 2. The reload
    // also deletes the earlier device texture, once.
    Texture::SetMasterTextureLimit(2, true);
    ASSERT_EQ(1u, m_Device.uploads.size());
    EXPECT_EQ(2, m_Device.uploads[0].baseLevel);
    EXPECT_EQ(1u, m_Device.deleted.size());
}

TEST_F(TextureBaseTest, SamplerSetterOfTheCurrentValueDoesNotTouchTheDevice)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    m_Device.params.clear();
    texture->SetFilterMode(texture->GetFilterMode());
    texture->SetWrapMode(texture->GetWrapMode());
    EXPECT_TRUE(m_Device.params.empty());
    // Wrap mode 1 differs from the texture's starting value, so this call gets through where the
    // two above stopped early.
    texture->SetWrapMode(1);
    ASSERT_EQ(1u, m_Device.params.size());
    EXPECT_EQ(1, m_Device.params[0].wrap);
}

// The sheets reach a texture through function pointers, which have to agree with the texture's own
// getters on its id, its user list and its instance id.
TEST_F(TextureBaseTest, PropertySheetsSeeTheTextureThroughTheHooks)
{
    Texture2D* texture = NewTexture(16, 8, kTexFormatRGBA32, false);
    const ShaderLab::PropertySheetTextureHooks& hooks = ShaderLab::GetPropertySheetTextureHooks();
    ASSERT_NE(nullptr, hooks.getInfo);
    ShaderLab::TextureShaderInfo info = {};
    hooks.getInfo(*texture, info);
    EXPECT_EQ(int(texture->GetTextureID()), info.textureID);
    EXPECT_EQ(2, info.dimension);
    EXPECT_FLOAT_EQ(1.0f / 16, info.texelWidth);
    EXPECT_EQ(&texture->GetTexEnvUsers(), hooks.getUsers(*texture));
    EXPECT_EQ(texture, hooks.resolveTexture(texture->GetInstanceID()));

    ShaderLab::TexEnv env;
    // The texture keeps the address of this local and writes later changes into it, such as the
    // mip bias. ClearTexEnvUsers must therefore run before env goes out of scope, since the
    // texture belongs to the fixture and lives longer.
    texture->AddTexEnvUser(&env);
    EXPECT_EQ(texture, env.texture);
    texture->SetMipMapBias(1.5f);
    EXPECT_FLOAT_EQ(1.5f, env.mipBias);
    texture->ClearTexEnvUsers();
    EXPECT_EQ(nullptr, env.texture);
}

TEST(MatrixStackTest, FullAndEmptyStacks)
{
    MatrixStack stack;
    float m[16] = {};
    // A new stack already has depth 1, so 15 pushes fill its 16 places.
    for (int i = 1; i <= 15; ++i)
    {
        m[0] = float(i);
        stack.Push(m);
    }
    EXPECT_EQ(16, stack.GetDepth());
    {
        LogCapture log;
        m[0] = 99.0f;
        // A push onto a full stack must change nothing. Had the 99 been taken, the first pop below
        // would return it instead of 15.
        stack.Push(m);
        EXPECT_TRUE(log.Contains("Matrix stack full depth reached"));
    }
    // A pop brings back the matrix given to the matching push, so the tops run from 15 down to 1.
    // One more pop logs an error and leaves the depth at 1.
    for (int i = 15; i >= 1; --i)
    {
        stack.Pop();
        EXPECT_FLOAT_EQ(float(i), stack.GetTop().m_Data[0]);
    }
    LogCapture log;
    stack.Pop();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    EXPECT_EQ(1, stack.GetDepth());
}

TEST(MatrixStackTest, PopBeforeAnyPushSetsIdentityDeviceMatrices)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    float m[16] = {};
    // The values 2 to 17 contain neither 0 nor 1, so no element can pass the identity check by
    // having kept its old value. The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 2);
    device.SetWorldMatrix(m);
    LogCapture log;
    PopDeviceMatrices();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(i % 5 == 0 ? 1.0f : 0.0f, device.GetWorldMatrix()[i]);
    // The global pointer must be cleared before the local device is destroyed.
    SetGfxDevice(nullptr);
}

// On the real devices: the forced minimum reaches GL as GL_TEXTURE_MAX_ANISOTROPY_EXT.
class TextureAnisotropyGLTest : public GLESDeviceTest
{
protected:
    // The GL hook below is a lambda without captures, so its list of values and the table it
    // forwards to are kept in function-local statics.
    static std::vector<GLint>& Anisotropy()
    {
        static std::vector<GLint> s_Values;
        return s_Values;
    }
    static const GLDispatch*& Forward()
    {
        static const GLDispatch* s_Forward = nullptr;
        return s_Forward;
    }
};

TEST_P(TextureAnisotropyGLTest, ForcedModeSendsTheMinimum)
{
    EnsureTextureClassesRegistered();
    if (!gGraphicsCaps.hasAnisoFilter)
        GTEST_SKIP() << "no anisotropic filtering extension";
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    {
        GLCallRecorder recorder;
        // The forward table has to be set before the hook is installed, because the hook calls
        // through it. The list is cleared because it is static and would still hold the values of
        // the other API level's run.
        Forward() = &recorder.Forward();
        Anisotropy().clear();
        recorder.Table().TexParameteri = [](GLenum target, GLenum pname, GLint value)
        {
            if (pname == GL_TEXTURE_MAX_ANISOTROPY_EXT)
                Anisotropy().push_back(value);
            // Passing the call on keeps the real GL state in step with what the engine believes it
            // has set.
            Forward()->TexParameteri(target, pname, value);
        };
        Texture::SetAnisotropicFiltering(kAnisotropicForceEnable);
        ASSERT_FALSE(Anisotropy().empty());
        // The device's own maximum caps the forced minimum: with a maximum of 4 GL gets 4, with 16
        // it gets 9. Leaving forced mode sends the texture's own value of 1.
        EXPECT_EQ(std::min(9, gGraphicsCaps.maxAnisoLevel), Anisotropy().back());
        Texture::SetAnisotropicFiltering(kAnisotropicEnable);
        EXPECT_EQ(1, Anisotropy().back());
    }
    // The device texture made for the settings goes with its GL name.
    const int id = int(texture->GetTextureID());
    // This texture was never uploaded, yet it has a GL name, because sending its settings was
    // enough to create one. After DeleteTexture the map must answer 0 for the id.
    EXPECT_NE(0u, TextureIdMap::GetGlobal().QueryNativeTexture(id));
    m_Device->DeleteTexture(id);
    EXPECT_EQ(0u, TextureIdMap::GetGlobal().QueryNativeTexture(id));
    DeleteObject(texture);
}

INSTANTIATE_TEST_SUITE_P(Levels, TextureAnisotropyGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
