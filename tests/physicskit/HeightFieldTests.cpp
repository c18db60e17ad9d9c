// Height fields: descriptions are checked, rows run along x and columns along z (in the kit's
// samples and in the Bullet shape), block updates stay inside the field, reloads replace it.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <vector>

#include "Host/physicskit/PhysicsKit.h"

namespace
{
// Exercises height fields first through the kit's own accessors, then through rays cast at the
// Bullet geometry. A fresh SDK serves each test. The fixture's helpers build a grid whose heights
// encode their own row and column, so a swapped axis or a wrong index shows up as a wrong number.
// Grids are wrapped in a description that only borrows the samples, and the last test places a
// field in a scene through an actor. Fields are released before their SDK, and a field used by a
// shape only after its actor.
class HeightFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(nullptr, sdk);
    }
    // The kit refuses a second SDK while one exists, so the next test's SetUp depends on this
    // release.
    void TearDown() override { sdk->release(); }

    // rows x columns samples, height = 10 * row + column, material 3 in both triangles.
    static std::vector<uint32_t> Samples(uint32_t rows, uint32_t columns)
    {
        std::vector<uint32_t> samples;
        // Columns vary fastest: sample (r, c) sits at index r * columns + c. With 5 x 3, sample
        // (4, 2) is element 14 and holds height 42. The height takes the low 16 bits, so a larger
        // one would spill into the material bits.
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                samples.push_back((10 * r + c) | (3u << 16) | (1u << 23) | (3u << 24));
        return samples;
    }
    static NxHeightFieldDesc Desc(const std::vector<uint32_t>& samples, uint32_t rows, uint32_t columns)
    {
        NxHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        // Only the pointer is stored, so the vector must outlive each use of the description.
        // Callers therefore keep it in a named local rather than pass a temporary.
        desc.samples = samples.data();
        desc.convexEdgeThreshold = 4.0F;
        return desc;
    }
    // The height a downward ray meets over (x, z) of the field's Bullet shape, placed as the kit's grid.
    static float CastDown(const NxHeightField& field, float x, float z)
    {
        // No world is needed: rayTestSingle tests this one object directly.
        btCollisionObject object;
        object.setCollisionShape(field.getBulletShape());
        // Bullet centres a height field's shape on its own origin. The offset moves it back so
        // that sample (0, 0) lies at x = 0, z = 0; without it a 5 x 3 field would be out by 2
        // along x and 1 along z.
        const NxVec3 offset = field.getBulletOffset();
        object.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(offset.x, offset.y, offset.z)));
        const btVector3 from(x, 1000.0F, z), to(x, -1000.0F, z);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), &object,
                                        field.getBulletShape(), object.getWorldTransform(), result);
        // A miss gives -1, which no sample in these tests has as its height.
        return result.hasHit() ? result.m_hitPointWorld.y() : -1.0F;
    }
    NxPhysicsSDK* sdk = nullptr;
};
} // namespace

TEST_F(HeightFieldTest, DescriptionsAreChecked)
{
    const std::vector<uint32_t> samples = Samples(4, 4);
    struct Case
    {
        const char* what;
        void (*edit)(NxHeightFieldDesc&);
        bool valid;
    };
    // The edits capture nothing, so they convert to the plain function pointers of Case. The
    // "huge" case claims far more rows than the 16 samples present, so it has to be refused before
    // any sample is read.
    const Case cases[] = {
        {"complete", [](NxHeightFieldDesc&) {}, true},
        {"one row", [](NxHeightFieldDesc& d) { d.nbRows = 1; }, false},
        {"one column", [](NxHeightFieldDesc& d) { d.nbColumns = 1; }, false},
        {"huge", [](NxHeightFieldDesc& d) { d.nbRows = 100000; }, false},
        {"other format", [](NxHeightFieldDesc& d) { d.format = 2; }, false},
        {"short stride", [](NxHeightFieldDesc& d) { d.sampleStride = 2; }, false},
        {"no samples", [](NxHeightFieldDesc& d) { d.samples = nullptr; }, false},
        {"negative edge threshold", [](NxHeightFieldDesc& d) { d.convexEdgeThreshold = -1.0F; }, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new valid description, so a refusal can come only from its own
        // edit.
        NxHeightFieldDesc desc = Desc(samples, 4, 4);
        c.edit(desc);
        EXPECT_EQ(c.valid, desc.isValid()) << c.what;
        NxHeightField* field = sdk->createHeightField(desc);
        EXPECT_EQ(c.valid, field != nullptr) << c.what;
        if (field != nullptr)
            sdk->releaseHeightField(*field);
    }
    EXPECT_EQ(0U, sdk->getNbHeightFields());
}

TEST_F(HeightFieldTest, RowsRunAlongXAndColumnsAlongZ)
{
    const std::vector<uint32_t> samples = Samples(5, 3);
    NxHeightField* field = sdk->createHeightField(Desc(samples, 5, 3));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1U, sdk->getNbHeightFields());
    EXPECT_EQ(5U, field->getNbRows());
    EXPECT_EQ(3U, field->getNbColumns());
    EXPECT_FLOAT_EQ(4.0F, field->getConvexEdgeThreshold());
    EXPECT_FLOAT_EQ(42.0F, field->getHeight(4, 2));
    EXPECT_EQ(3u, (field->getSample(4, 2) >> 16) & 0x7Fu);
    // Rows run from 0 to 4, so row 5 is outside and reads as 0.
    EXPECT_EQ(0U, field->getSample(5, 0));
    // The Bullet shape agrees: x = row, z = column, heights unscaled.
    EXPECT_NEAR(31.0F, CastDown(*field, 3.0F, 1.0F), 1e-3F);
    EXPECT_NEAR(20.0F, CastDown(*field, 2.0F, 0.0F), 1e-3F);
    EXPECT_NEAR(1.0F, CastDown(*field, 0.0F, 1.0F), 1e-3F);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(0U, sdk->getNbHeightFields());
}

TEST_F(HeightFieldTest, BlockUpdatesStayInsideTheField)
{
    const std::vector<uint32_t> samples = Samples(4, 4);
    NxHeightField* field = sdk->createHeightField(Desc(samples, 4, 4));
    ASSERT_NE(nullptr, field);
    // Two rows of three columns from (1, 1), source rows 16 bytes apart (the last value unused).
    const uint32_t block[] = {100, 101, 102, 0, 110, 111, 112, 0};
    // The block covers rows 1 to 2 and columns 1 to 3, reaching the last column exactly. Cell (2,
    // 3) is the block's second row, third value: element 1 * 4 + 2 = 6, which is 112.
    EXPECT_TRUE(field->updateBlock(1, 1, 2, 3, block, 16));
    EXPECT_FLOAT_EQ(100.0F, field->getHeight(1, 1));
    EXPECT_FLOAT_EQ(112.0F, field->getHeight(2, 3));
    EXPECT_FLOAT_EQ(10.0F, field->getHeight(1, 0));
    // The old maximum was 33, so the update has to raise it.
    EXPECT_EQ(112, field->getMaxHeight());
    EXPECT_NEAR(111.0F, CastDown(*field, 2.0F, 2.0F), 1e-3F);

    // Past the last row or column, or a stride shorter than a row: nothing is written.
    EXPECT_FALSE(field->updateBlock(3, 0, 2, 1, block, 4));
    EXPECT_FALSE(field->updateBlock(0, 2, 1, 3, block, 12));
    // Three samples of 4 bytes need 12 bytes a row, more than the stride of 8.
    EXPECT_FALSE(field->updateBlock(0, 0, 2, 3, block, 8));
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass a check that simply compared the sum
    // with the 4 rows.
    EXPECT_FALSE(field->updateBlock(0xFFFFFFFFu, 0, 2, 1, block, 4));
    // Cells (3, 0) and (0, 2) lie inside the field but belong to refused blocks, so their old
    // heights show that a refusal does not write the part that fits.
    EXPECT_FLOAT_EQ(30.0F, field->getHeight(3, 0));
    EXPECT_FLOAT_EQ(2.0F, field->getHeight(0, 2));

    // A reload replaces the size and samples; an invalid one keeps the field as it was.
    const std::vector<uint32_t> bigger = Samples(6, 2);
    EXPECT_TRUE(field->loadFromDesc(Desc(bigger, 6, 2)));
    EXPECT_EQ(6U, field->getNbRows());
    EXPECT_FLOAT_EQ(51.0F, field->getHeight(5, 1));
    NxHeightFieldDesc broken = Desc(bigger, 6, 2);
    broken.samples = nullptr;
    EXPECT_FALSE(field->loadFromDesc(broken));
    EXPECT_EQ(6U, field->getNbRows());
    EXPECT_NEAR(40.0F, CastDown(*field, 4.0F, 0.0F), 1e-3F);
    sdk->releaseHeightField(*field);
}

TEST_F(HeightFieldTest, ShapesScaleAndPlaceTheFieldAndFollowItsUpdates)
{
    const std::vector<uint32_t> samples = Samples(5, 4);
    NxHeightField* field = sdk->createHeightField(Desc(samples, 5, 4));
    ASSERT_NE(nullptr, field);
    NxScene* scene = sdk->createScene(NxSceneDesc());
    ASSERT_NE(nullptr, scene);

    NxHeightFieldShapeDesc shapeDesc;
    shapeDesc.heightField = field;
    shapeDesc.heightScale = 0.5F;
    shapeDesc.rowScale = 2.0F;
    shapeDesc.columnScale = 3.0F;
    EXPECT_TRUE(shapeDesc.isValid());
    NxActorDesc actorDesc;
    actorDesc.globalPose.t = NxVec3(100.0F, 5.0F, 50.0F);
    // The description holds the address of shapeDesc, which must stay alive for both createActor
    // calls that use it.
    actorDesc.shapes.push_back(&shapeDesc);
    NxActor* actor = scene->createActor(actorDesc);
    ASSERT_NE(nullptr, actor);
    NxShape* shape = actor->getShapes()[0];
    EXPECT_EQ(NX_SHAPE_HEIGHTFIELD, shape->getType());
    EXPECT_FLOAT_EQ(100.0F, shape->getGlobalPose().t.x);
    // The count follows shapes made from the field, not descriptions that point to it.
    EXPECT_EQ(1U, field->getReferenceCount());

    // Sample (3, 2) = 32 lies at (100 + 3 * 2, 5 + 32 * 0.5, 50 + 2 * 3).
    auto castDown = [&](float x, float z)
    {
        NxRaycastHit hit;
        NxRay ray;
        ray.orig = NxVec3(x, 1000.0F, z);
        ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
        const NxShape* hitShape = scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 5000.0F);
        EXPECT_EQ(shape, hitShape);
        return hitShape != nullptr ? hit.worldImpact.y : -1.0F;
    };
    EXPECT_NEAR(21.0F, castDown(106.0F, 56.0F), 1e-3F);
    // Here the row is (104 - 100) / 2 = 2 and the column (53 - 50) / 3 = 1, so the height is 5 +
    // 21 * 0.5 = 15.5.
    EXPECT_NEAR(15.5F, castDown(104.0F, 53.0F), 1e-3F);

    // A block update moves the shape's ground with it.
    const uint32_t raised = 1000;
    ASSERT_TRUE(field->updateBlock(3, 2, 1, 1, &raised, 4));
    // 5 + 1000 * 0.5 = 505, still below the ray's start at 1000.
    EXPECT_NEAR(505.0F, castDown(106.0F, 56.0F), 1e-3F);

    // Neither a dynamic body nor a zero scale takes a height field; a used field stays.
    NxHeightFieldShapeDesc flat = shapeDesc;
    flat.heightScale = 0.0F;
    EXPECT_FALSE(flat.isValid());
    NxBodyDesc body;
    body.mass = 1.0F;
    // The copy shares the valid shape description, so the body is the only reason for the refusal.
    NxActorDesc dynamicDesc = actorDesc;
    dynamicDesc.body = &body;
    EXPECT_EQ(nullptr, scene->createActor(dynamicDesc));
    // While the actor's shape refers to the field this release has no effect. Once the actor is
    // gone the count falls to 0 and the same call removes it.
    sdk->releaseHeightField(*field);
    EXPECT_EQ(1U, sdk->getNbHeightFields());
    scene->releaseActor(*actor);
    EXPECT_EQ(0U, field->getReferenceCount());
    sdk->releaseHeightField(*field);
    EXPECT_EQ(0U, sdk->getNbHeightFields());
    sdk->releaseScene(*scene);
}
