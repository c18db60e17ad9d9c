// Mesh collision data: pre-cooking from the usage flags, load completion by mode, sharing, the
// stale flag and release; and loading without a physics module, where nothing is cooked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/meshes/MeshCollisionData.h"
#include "tests/meshes/MeshTestSupport.h"

namespace
{
// A stand-in physics module that records its calls; handles are small tagged heap objects.
struct FakeCooking
{
    // The lambdas in Get() capture nothing, so what they record has to live in statics. The log is
    // one shared list: a test clears it midway when it wants to compare only the calls that
    // follow.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> s_Calls;
        return s_Calls;
    }
    // Read by the cook entry alone; making a stream, or a mesh from a stream, succeeds whatever
    // this says.
    static bool& Fails()
    {
        static bool s_Fails = false;
        return s_Fails;
    }
    // Make() adds one and Free() takes one off, so 0 at the end of a test means that as many
    // handles were freed as were made.
    static int& Live()
    {
        static int s_Live = 0;
        return s_Live;
    }
    // The handle is a heap string holding its own origin, so a test can tell from the pointer
    // which entry made it.
    static void* Make(const std::string& what)
    {
        Calls().push_back(what);
        ++Live();
        return new std::string(what);
    }
    static void Free(void* handle, const char* what)
    {
        // The text is read before the delete below. A freed stream of triangles logs "delete
        // stream triangles": the entry used, then what the handle was.
        Calls().push_back(std::string(what) + " " + *static_cast<std::string*>(handle));
        --Live();
        delete static_cast<std::string*>(handle);
    }
    static const MeshCollisionCooking* Get()
    {
        // Static, because SetMeshCollisionCooking is handed a pointer to this table and not a copy
        // of it.
        static const MeshCollisionCooking s_Cooking = {
            [](Mesh&, bool convex) { return Make(convex ? "stream convex" : "stream triangles"); },
            [](bool convex, void*) { return Make(convex ? "mesh convex" : "mesh triangles"); },
            [](void* stream) { Free(stream, "delete"); },
            [](Mesh&, bool convex) -> void*
            {
                if (Fails())
                {
                    // A failed cook is logged but makes no handle, so the live count does not
                    // move.
                    Calls().push_back("cook failed");
                    return nullptr;
                }
                return Make(convex ? "cooked convex" : "cooked triangles");
            },
            [](void* mesh) { Free(mesh, "release"); },
            [](void* mesh) { Free(mesh, "release"); },
        };
        return &s_Cooking;
    }
};

class MeshCollisionDataTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // The log and the failure switch are statics that outlive a test, so both are reset here
        // before the fake is installed.
        FakeCooking::Calls().clear();
        FakeCooking::Fails() = false;
        SetMeshCollisionCooking(FakeCooking::Get());
    }
    void TearDown() override
    {
        // This comes before the count because some tests end with shapes still held by their
        // meshes, and those must be freed by the time Live() is compared. The table is removed
        // last, since freeing goes through it.
        MeshTest::TearDown();
        EXPECT_EQ(0, FakeCooking::Live()) << "every handle freed";
        SetMeshCollisionCooking(nullptr);
    }
    // A loaded triangle mesh asking for both pre-cooks, its loading-thread step already run.
    Mesh* LoadPrecooked(int usageFlags)
    {
        MeshFileFixture fixture;
        fixture.SetPositions(QuadPositions());
        fixture.SetIndices({0, 1, 2, 0, 2, 3});
        // Flags of 6 make both streams, as the mode test checks; 4 makes the triangle stream
        // alone.
        fixture.usageFlags = usageFlags;
        Mesh* mesh = LoadFixture(fixture);
        mesh->OnLoadedOnLoaderThread();
        return mesh;
    }
};

TEST_F(MeshCollisionDataTest, PrecookedShapesByLoadMode)
{
    // Both modes contain bit 2, so both turn the streams into meshes. They differ in the flag:
    // mode 2 leaves the new shapes stale, mode 3 (2 + 1) does not.
    const struct
    {
        int mode;
        bool stale;
    } cases[] = {{2, true}, {3, false}};
    for (const auto& c : cases)
    {
        FakeCooking::Calls().clear();
        Mesh* mesh = LoadPrecooked(6);
        EXPECT_EQ((std::vector<std::string>{"stream triangles", "stream convex"}), FakeCooking::Calls());
        mesh->OnLoaded(c.mode);
        MeshCollisionData& data = mesh->GetCollisionData();
        // Fatal checks, because the lines below dereference both handles.
        ASSERT_NE(nullptr, data.PeekTriangleMesh());
        ASSERT_NE(nullptr, data.PeekConvexMesh());
        // "mesh triangles" is the text of a shape made from a stream; a fresh cook would read
        // "cooked triangles".
        EXPECT_EQ("mesh triangles", *static_cast<std::string*>(data.PeekTriangleMesh()));
        EXPECT_EQ("mesh convex", *static_cast<std::string*>(data.PeekConvexMesh()));
        EXPECT_EQ(c.stale, data.IsStale()) << "mode " << c.mode;
        EXPECT_FALSE(data.HoldsStreams());
        // Shared from now on: no second cook.
        EXPECT_EQ(data.PeekTriangleMesh(), data.GetTriangleMesh(*mesh));
    }
}

TEST_F(MeshCollisionDataTest, AModeWithoutBitTwoLeavesStreamsThatReleaseDeletes)
{
    Mesh* mesh = LoadPrecooked(4);
    mesh->OnLoaded(1);
    EXPECT_TRUE(mesh->GetCollisionData().HoldsStreams());
    // Fails() is off, so a cook would have returned a handle. Null shows that no cook is tried
    // while the stream is still held.
    EXPECT_EQ(nullptr, mesh->GetCollisionData().GetTriangleMesh(*mesh)) << "a stream is no kit mesh";
    FakeCooking::Calls().clear();
    mesh->ReleaseMainThreadResources();
    // The stream goes through the delete entry, not through a mesh release entry.
    EXPECT_EQ((std::vector<std::string>{"delete stream triangles"}), FakeCooking::Calls());
}

TEST_F(MeshCollisionDataTest, SharedCookThenEditsMarkStaleAndReleaseTwiceIsHarmless)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    MeshCollisionData& data = mesh->GetCollisionData();
    const std::vector<Vector3f> moved = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1),
                                         Vector3f(0, 1, 1)};
    // An edit before the first cook has nothing to outdate, so the flag stays false; the same kind
    // of edit after the cook, further down, sets it.
    mesh->SetVertices(moved.data(), 4);
    EXPECT_FALSE(data.IsStale()) << "no shapes yet";
    void* shared = data.GetConvexMesh(*mesh);
    ASSERT_NE(nullptr, shared);
    // The same pointer and a single "cooked convex" in the log show that the second request reuses
    // the first shape.
    EXPECT_EQ(shared, data.GetConvexMesh(*mesh));
    EXPECT_EQ((std::vector<std::string>{"cooked convex"}), FakeCooking::Calls());
    mesh->SetVertices(QuadPositions().data(), 4);
    EXPECT_TRUE(data.IsStale());
    mesh->ReleaseMainThreadResources();
    // The second release finds the pointers already cleared. Were they kept, the handle would be
    // freed twice.
    mesh->ReleaseMainThreadResources();
    EXPECT_EQ(nullptr, data.PeekConvexMesh());
    EXPECT_TRUE(data.IsStale()) << "release keeps the flag";
}

TEST_F(MeshCollisionDataTest, AFailedCookReturnsNullAndTriesAgain)
{
    FakeCooking::Fails() = true;
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    // The failure is not remembered: each request calls the cook entry again, hence two log lines
    // for two calls.
    EXPECT_EQ(nullptr, mesh->GetCollisionData().GetTriangleMesh(*mesh));
    EXPECT_EQ(nullptr, mesh->GetCollisionData().GetTriangleMesh(*mesh));
    EXPECT_EQ((std::vector<std::string>{"cook failed", "cook failed"}), FakeCooking::Calls());
}

// Without a physics module a mesh asking for pre-cooking loads, and nothing is cooked.
TEST_F(MeshCollisionDataTest, WithoutAPhysicsModuleNothingIsCooked)
{
    // This has to precede the load, because LoadPrecooked already runs the step that would make
    // the streams.
    SetMeshCollisionCooking(nullptr);
    Mesh* mesh = LoadPrecooked(6);
    mesh->OnLoaded(2);
    EXPECT_EQ(nullptr, mesh->GetCollisionData().PeekTriangleMesh());
    EXPECT_EQ(nullptr, mesh->GetCollisionData().GetConvexMesh(*mesh));
    EXPECT_EQ(6u, mesh->GetIndexCount()) << "the mesh itself loaded";
    EXPECT_TRUE(FakeCooking::Calls().empty());
}
} // namespace
