// Cameras as the tools write them, loaded through the persistent manager: the load repairs of near,
// far and rendering path run before the camera wakes, and a record that still names
// "orthographic" by its old name "is ortho graphic" fills it.
#include <cstdlib>
#include <string>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
// Each camera on a game object of its own; the file keeps the values as given (the builder
// repairs nothing).
const char* const kCameraRecords = R"(
GameObject 1 {
    m_Component = [{ first = 4, second = @2 }, { first = 20, second = @3 }]
    m_Name = "Near Zero"
    m_IsActive = true
}
Transform 2 {
    m_GameObject = @1
    m_Father = null
}
Camera 3 {
    m_GameObject = @1
    m_Enabled = 1
    "near clip plane" = 0
    "far clip plane" = 0.005
    m_RenderingPath = 7
}
GameObject 4 {
    m_Component = [{ first = 4, second = @5 }, { first = 20, second = @6 }]
    m_Name = "Old Orthographic"
    m_IsActive = true
}
Transform 5 {
    m_GameObject = @4
    m_Father = null
}
Camera 6 {
    m_GameObject = @4
    m_Enabled = 1
    "is ortho graphic" = true
    "near clip plane" = 0
    "far clip plane" = 0.005
    m_RenderingPath = -3
}
)";

class CameraFileLoadTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        test_support::TempName folder("velto_camera_load_XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        m_PreviousBaseFolder = GetBaseFolder();
        SetBaseFolder(m_Folder);
        m_Manager = new PathNamePersistentManager();
        m_Manager->InitInstanceIDCounters();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        delete m_Manager;
        if (m_PreviousBaseFolder.empty())
            ClearBaseFolder();
        else
            SetBaseFolder(m_PreviousBaseFolder);
        RemovePath(m_Folder.c_str());
    }

    Camera* LoadCamera(int32_t gameObjectLocalID)
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(
            m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("cameras", gameObjectLocalID)));
        if (gameObject == nullptr)
            return nullptr;
        m_GameObjects.push_back(gameObject);
        return static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    }

    PathNamePersistentManager* m_Manager = nullptr;
    core::string m_Folder;
    core::string m_PreviousBaseFolder;
};

TEST_F(CameraFileLoadTest, AToolsWrittenCameraIsRepairedWhenLoadedAndItsOldFieldNameFillsOrthographic)
{
    {
        ContentBuilder builder;
        builder.AddText("cameras", kCameraRecords, "cameras.records");
        ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors()[0]);
        Camera* written = DynamicObjectCast<Camera>(builder.FindObject("cameras", 3));
        ASSERT_NE(nullptr, written);
        EXPECT_FLOAT_EQ(0.0F, written->GetNear());
        EXPECT_EQ(7, written->GetRenderingPath());
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }

    Camera* nearZero = LoadCamera(1);
    ASSERT_NE(nullptr, nearZero);
    EXPECT_FALSE(nearZero->GetOrthographic());
    EXPECT_FLOAT_EQ(0.01F, nearZero->GetNear());
    EXPECT_FLOAT_EQ(0.02F, nearZero->GetFar());
    EXPECT_EQ(2, nearZero->GetRenderingPath());
    EXPECT_TRUE(nearZero->IsValidForRendering());

    // The old name filled the field, and the repair took the orthographic branch (near may be 0).
    Camera* oldOrthographic = LoadCamera(4);
    ASSERT_NE(nullptr, oldOrthographic);
    EXPECT_TRUE(oldOrthographic->GetOrthographic());
    EXPECT_FLOAT_EQ(0.0F, oldOrthographic->GetNear());
    EXPECT_FLOAT_EQ(0.01F, oldOrthographic->GetFar());
    EXPECT_EQ(-1, oldOrthographic->GetRenderingPath());
}
// The scene's render settings and a camera's skybox as the tools write them: the consistency check
// clamps density and halo strength, and a disabled skybox leaves the camera the settings' sky.
const char* const kSkyRecords = R"(
RenderSettings 1 {
    m_Fog = true
    m_FogMode = 2
    m_FogDensity = 1.5
    m_HaloStrength = 2
    m_AmbientLight = { r = 0.4, g = 0.3, b = 0.2, a = 1 }
    m_SkyboxMaterial = @10
}
GameObject 2 {
    m_Component = [{ first = 4, second = @3 }, { first = 20, second = @4 }, { first = 45, second = @5 }]
    m_Name = "Sky Camera"
    m_IsActive = true
}
Transform 3 {
    m_GameObject = @2
    m_Father = null
}
Camera 4 {
    m_GameObject = @2
    m_Enabled = 1
}
Skybox 5 {
    m_GameObject = @2
    m_Enabled = 0
    m_CustomSkybox = @11
}
Material 10 { m_Name = "Scene Sky" }
Material 11 { m_Name = "Camera Sky" }
)";

TEST_F(CameraFileLoadTest, RenderSettingsAndSkyboxLoadWithTheirRepairsAndFallback)
{
    {
        ContentBuilder builder;
        builder.AddText("sky", kSkyRecords, "sky.records");
        ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors()[0]);
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }
    RenderSettings* settings = DynamicObjectCast<RenderSettings>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("sky", 1)));
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(2, settings->GetFogMode());
    EXPECT_EQ(1.0F, settings->GetFogDensity());
    EXPECT_EQ(1.0F, settings->GetHaloStrength());
    EXPECT_FLOAT_EQ(0.3F, settings->GetAmbientLight().g);
    ASSERT_NE(nullptr, settings->GetSkyboxMaterial());
    EXPECT_STREQ("Scene Sky", settings->GetSkyboxMaterial()->GetName());
    EXPECT_EQ(nullptr, settings->GetSpotCookie()) << "no Soft.psd among the built-in resources here";

    Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("sky", 2)));
    ASSERT_NE(nullptr, gameObject);
    m_GameObjects.push_back(gameObject);
    Camera* camera = static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    Skybox* skybox = static_cast<Skybox*>(gameObject->FindComponentOfExactClass(Skybox::GetClassIDStatic()));
    ASSERT_NE(nullptr, skybox);
    ASSERT_NE(nullptr, skybox->GetMaterial());
    EXPECT_STREQ("Camera Sky", skybox->GetMaterial()->GetName());
    // Not in slot 18 (loaded outside a scene load): the camera finds no scene sky either way.
    EXPECT_EQ(GetRenderSettings() != nullptr ? GetRenderSettings()->GetSkyboxMaterial() : nullptr,
              GetSkyboxMaterial(*camera));
    skybox->SetEnabled(true);
    EXPECT_EQ(skybox->GetMaterial(), GetSkyboxMaterial(*camera));
    // The materials the references loaded go with the test, before the manager that gave their ids.
    DestroyObjectChecked(settings->GetSkyboxMaterial());
    DestroyObjectChecked(skybox->GetMaterial());
    DestroyObjectChecked(settings);
}
} // namespace
