// Scene occlusion data written by the occlusion writer into a level's SceneSettings record, built
// into a serialized file and loaded back through the persistent manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Host/occlusion/OcclusionRuntime.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/SceneSettings.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
// Runs each test against a level file built in its own temporary folder, with a persistent manager
// that lives for just that test.
class OcclusionFileTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        test_support::TempName folder("velto_occlusion_test_XXXXXX");
        // mkdtemp replaces the trailing X characters in the buffer itself, so the folder name is
        // valid to copy only after this call. On failure the ASSERT leaves SetUp before m_Root is
        // set.
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
        InitPersistentManager();
    }
    void TearDown() override
    {
        // The steps run in dependency order: the scene lets go of the occlusion data first, the
        // base class then clears up, and only afterwards do the persistent manager and the files
        // on disk go.
        SetSceneOcclusionSource(nullptr);
        CameraTest::TearDown();
        CleanupPersistentManager();
        RemovePath(m_Root.c_str());
    }

    // A level with a SceneSettings (local id 1) over two renderers (2, 3) and a portal (4).
    std::string BuildLevel(const char* objects, const char* gates)
    {
        // Turns the two short lists into occlusion bytes and embeds them in a text level. The
        // checks here are EXPECT and not ASSERT because a fatal assertion needs a function that
        // returns void.
        OcclusionDescription description;
        std::string error;
        EXPECT_TRUE(ParseOcclusionDescription(objects, gates, description, error)) << error;
        const std::string text = "SceneSettings 1 {\n"
                                 "    m_PVSData = " +
                                 FormatOcclusionRecordValue(WriteOcclusionBytes(description)) +
                                 "\n"
                                 "    m_PVSObjectsArray = [@2, @3]\n"
                                 "    m_PVSPortalsArray = [@4]\n"
                                 "}\n"
                                 "MeshRenderer 2 { }\n"
                                 "MeshRenderer 3 { }\n"
                                 "OcclusionPortal 4 { m_Open = false }\n";
        ContentBuilder builder;
        builder.AddText("level0", text, "level0.records");
        EXPECT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
        EXPECT_TRUE(builder.WriteFolder(m_Root.c_str()));
        return m_Root + "/level0";
    }

    // Finds an object by file and local ID and loads it. The result may be null, so callers check
    // it with ASSERT_NE before use.
    template <class T> T* Load(const std::string& path, int localID)
    {
        PersistentManager& manager = GetPersistentManager();
        const int id = manager.GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
        return DynamicObjectCast<T>(manager.LoadObject(id));
    }

    std::string m_Root;
};

TEST_F(OcclusionFileTest, WrittenDataLoadsAndMapsItsPortal)
{
    // Object 0 uses gate 0 and object 1 uses none. User indices count the objects first and the
    // portals after them, so gate user index 2 with two objects is portal entry 0, the record with
    // local ID 4.
    const std::string path = BuildLevel("0:0,1:-1", "2");
    OcclusionPortal* portal = Load<OcclusionPortal>(path, 4);
    ASSERT_NE(nullptr, portal);
    EXPECT_FALSE(portal->GetOpen());
    SceneSettings* settings = Load<SceneSettings>(path, 1);
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, settings->GetOcclusionData());
    EXPECT_EQ(2, settings->GetOcclusionData()->GetStaticObjectCount());
    EXPECT_TRUE(settings->HasUsableGates());
    ASSERT_EQ(2u, settings->GetPVSObjects().size());
    // Checks that the second reference, @3, was resolved to the same instance ID that the path and
    // local ID give, so the array keeps its order.
    EXPECT_EQ(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 3),
              settings->GetPVSObjects()[1].GetInstanceID());
    // Woken from the file, the manager publishes its data; the scene maps it at the next camera.
    const SceneOcclusionSource* source = GetSceneOcclusionSource();
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(settings->GetOcclusionData(), source->data);
    ASSERT_EQ(1, source->portalCount);
    EXPECT_EQ(portal->GetInstanceID(), source->portals[0]);
    GetRendererScene()->BeginCameraRender();
    EXPECT_EQ(2, GetRendererScene()->GetStaticCount());
    // No renderer of this build resolves: both static objects are placeholders.
    EXPECT_EQ(nullptr, GetRendererScene()->GetRendererNode(0).renderer);
    EXPECT_EQ(0, portal->GetPortalIndex());
    // Destroying the settings must also withdraw the published source, which points at the
    // occlusion data they own.
    DestroyObjectChecked(settings);
    EXPECT_EQ(nullptr, GetSceneOcclusionSource());
    // Loaded objects go before the persistent manager that gave them their ids: the portal and
    // the renderers the mapping loaded to look them up.
    DestroyObjectChecked(portal);
    for (int localID : {2, 3})
        DestroyObjectChecked(Object::IDToPointer(
            GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID)));
}

TEST_F(OcclusionFileTest, AGateOutsideThePortalListLoadsWithoutGates)
{
    // Gate user index 4 minus two objects selects entry 2 of a one-entry portal list.
    const std::string path = BuildLevel("0:0,1:-1", "4");
    // Declared before the load because the message is logged while the settings are being loaded.
    LogCapture log;
    SceneSettings* settings = Load<SceneSettings>(path, 1);
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(log.Contains("Occlusion data names a portal outside m_PVSPortalsArray")) << log.Text();
    EXPECT_FALSE(settings->HasUsableGates());
    ASSERT_NE(nullptr, GetSceneOcclusionSource());
    // The bad gate costs only the portals. The source is still published, with a portal count of
    // 0, so the static objects can still be culled.
    EXPECT_EQ(0, GetSceneOcclusionSource()->portalCount);
    DestroyObjectChecked(settings);
}

TEST(OcclusionWriterTest, DescriptionsAndTheirErrors)
{
    OcclusionDescription description;
    std::string error;
    // Two objects may share a gate, and -1 means none. With three objects, gate user index 3 is
    // the first portal.
    ASSERT_TRUE(ParseOcclusionDescription("0:0,1:-1,2:0", "3", description, error)) << error;
    EXPECT_EQ("static objects 3, gates 1\nobject 0 user 0 gate 0\nobject 1 user 1 gate -1\n"
              "object 2 user 2 gate 0\ngate 0 user 3\n",
              DescribeOcclusionBytes(WriteOcclusionBytes(description)));
    // In turn: a gate index past the one-entry gate list, a missing gate part, an object index
    // that is not a number, a trailing comma, and a gate below -1, the lowest value allowed.
    const char* const bad[][2] = {{"0:1", "3"}, {"0", ""}, {"x:0", "3"}, {"0:0", "3,"}, {"0:-2", ""}};
    for (const auto& c : bad)
        EXPECT_FALSE(ParseOcclusionDescription(c[0], c[1], description, error)) << c[0] << " " << c[1];
    std::vector<uint8_t> old = WriteOcclusionBytes(OcclusionDescription());
    // Changing this one byte is enough for the data to be reported as deprecated, with none of its
    // contents described.
    old[4] = 1;
    EXPECT_EQ("deprecated\n", DescribeOcclusionBytes(old));
    EXPECT_EQ("[1, 2]", FormatOcclusionRecordValue({1, 2}));
}
} // namespace
