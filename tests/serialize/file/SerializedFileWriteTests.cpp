// Files made by the writer: the layout the reader checks, and objects that come back equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

using namespace sfile_test;

namespace
{
// Owns the objects a test creates or reads back. Whatever passes through Track is deleted in
// TearDown, also when an assertion ends the test early.
class SerializedFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureSerializeTestClassesRegistered(); }
    void TearDown() override
    {
        // Last tracked goes first, so a transform is deleted before the game object it was made
        // for, and a child before its parent.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(*it);
    }

    template <class T> T* Track(T* object)
    {
        // A failed read leaves null, which is not stored, so tests may call Track before they
        // check the pointer.
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

    template <class T> T* Make(int classID)
    {
        // The cast is unchecked: classID has to be the id of T.
        T* object = static_cast<T*>(Object::CreateByClassID(classID));
        object->Reset();
        return Track(object);
    }

    // Builds a game object with one transform and tracks both. The rotation has unit length (0.36
    // + 0.64 = 1), and it and the scale differ from identity, so a field lost in writing shows up
    // as a difference.
    Velto::GameObject* MakeGameObject(const char* name, Transform* parent, const Vector3f& position)
    {
        Velto::GameObject* gameObject = Make<Velto::GameObject>(kClassIDGameObject);
        gameObject->SetName(name);
        gameObject->SetSelfActiveInternal(true);
        Transform* transform = Make<Transform>(kClassIDTransform);
        transform->SetLocalValuesInternal(position, Quaternionf(0.0F, 0.6F, 0.0F, 0.8F),
                                          Vector3f(1.0F, 2.0F, 3.0F));
        gameObject->AddComponentQuiet(transform);
        if (parent != nullptr)
        {
            // Both directions of the link are set by hand, since father and child list are
            // separate fields and the test checks each after reading.
            transform->SetFatherInternal(parent);
            parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        }
        return gameObject;
    }

    // In order of creation or reading; TearDown depends on that order.
    std::vector<Object*> m_Objects;
};

// The id every object of the written file gets when read back.
int32_t ReadInstanceID(int32_t localID)
{
    // Local id 4 becomes 50008, for example. The results are far from the local ids, so a
    // reference that came back untranslated would not pass for a correct one.
    return 50000 + 2 * localID;
}
} // namespace

// Sends a small hierarchy and two assets through the writer and back, checking the header and
// object table first, then the two output paths against each other, then the objects field by
// field.
TEST_F(SerializedFileWriteTest, WrittenFileReadsBackToEqualObjects)
{
    Velto::GameObject* root = MakeGameObject("Root", nullptr, Vector3f(1.0F, 2.0F, 3.0F));
    Velto::GameObject* child = MakeGameObject("Child", root->GetTransform(), Vector3f(-4.0F, 0.5F, 0.0F));
    SerializeTestAsset* asset = Track(NewTestAsset());
    SerializeTestAsset* other = Track(NewTestAsset());
    SerializeTestAsset* elsewhere = Track(NewTestAsset());
    asset->number = -17;
    asset->value = 0.25F;
    asset->flag = true;
    asset->text = "a name that needs padding";
    // Large enough to cross both the file reader's and the memory reader's blocks.
    for (int i = 0; i < 30000; ++i)
        asset->values.push_back(float(i) * 0.5F);
    asset->weak = root;
    asset->strong = child->GetTransform();
    // Covers the three cases a reference can be in: an object in the same file, an object in
    // another file, and null.
    asset->strongList = {PPtr<Object>(other), PPtr<Object>(elsewhere), PPtr<Object>()};
    other->text = "other";
    // The two assets now refer to each other, so no reading order could have both targets loaded
    // beforehand. References have to survive as ids.
    other->strong = asset;

    // Added out of order: the table comes out sorted.
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(*asset, 40));
    ASSERT_TRUE(writer.AddObject(*child->GetTransform(), 4));
    ASSERT_TRUE(writer.AddObject(*root, 1));
    ASSERT_TRUE(writer.AddObject(*other, 41));
    ASSERT_TRUE(writer.AddObject(*root->GetTransform(), 2));
    ASSERT_TRUE(writer.AddObject(*child, 3));
    ExternalReference shared;
    shared.pathName = "sharedassets0.assets";
    shared.guid[0] = 0xDEADBEEF;
    shared.type = 2;
    // The returned index is the file id used in references. The first external gets 1, because 0
    // stands for the file itself.
    ASSERT_EQ(writer.AddExternalReference(shared), 1);
    // This object is never added to the writer. References to it are written as file 1, local id
    // 77, and the resolver below maps that same pair.
    ASSERT_TRUE(writer.MapExternalObject(elsewhere->GetInstanceID(), 1, 77));
    TempFile disk;
    TransferLogCapture log;
    ASSERT_TRUE(writer.WriteToFile(disk.Path()));
    // The external mapping covers the one object outside the file, so no reference has to be
    // dropped and nothing is logged.
    EXPECT_TRUE(log.messages().empty());

    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(disk.Path(), ResourceImageGroup(), 7168, 2, 0, 0));
    const SerializedFileHeader& header = file.GetHeader();
    EXPECT_EQ(header.version, 9u);
    EXPECT_EQ(header.endianness, 0);
    EXPECT_EQ(header.dataOffset % 16, 0u);
    EXPECT_EQ(int64_t(header.fileSize), GetFileLength(disk.Path()));
    EXPECT_EQ(file.GetEngineVersion(), "4.6.1f1");
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    const DynamicArray<ObjectTableEntry>& table = file.GetObjectTable();
    // Ascending local ids, although the objects were added as 40, 4, 1, 41, 2, 3. The position in
    // this array is also the index into classes, read and originals below.
    const int32_t ids[] = {1, 2, 3, 4, 40, 41};
    const int classes[] = {kClassIDGameObject, kClassIDTransform,          kClassIDGameObject,
                           kClassIDTransform,  kClassIDSerializeTestAsset, kClassIDSerializeTestAsset};
    ASSERT_EQ(table.Size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(table[i].localID, ids[i]);
        EXPECT_EQ(table[i].classID, classes[i]);
        // Starts count from the data offset, which is a multiple of 16, so a start that is a
        // multiple of 8 also puts the object on an 8-byte boundary in the file.
        EXPECT_EQ(table[i].byteStart % 8, 0);
    }
    ASSERT_EQ(file.GetExternalReferences().size(), 1u);
    EXPECT_EQ(file.GetExternalReferences()[0].pathName, "sharedassets0.assets");
    EXPECT_EQ(file.GetExternalReferences()[0].guid[0], 0xDEADBEEFu);
    EXPECT_EQ(file.GetExternalReferences()[0].type, 2);

    // The same bytes in memory.
    DynamicArray<uint8_t> memory;
    // The same writer is used a second time: writing must not use up or change the objects and
    // references it holds.
    ASSERT_TRUE(writer.WriteToMemory(memory));
    core::string onDisk;
    ASSERT_TRUE(ReadStringFromFile(onDisk, disk.Path()));
    ASSERT_EQ(onDisk.size(), memory.Size());
    EXPECT_EQ(std::memcmp(onDisk.data(), memory.Data(), memory.Size()), 0);

    // Installs itself as the resolver on construction and removes itself when the test body ends.
    // It has to be in place before the first ReadObject.
    TestFileResolver resolver;
    // Every id is mapped before anything is read, since the first object already refers to ones
    // that come later in the loop.
    for (int32_t id : ids)
        resolver.Map(0, id, ReadInstanceID(id));
    resolver.Map(1, 77, 777);
    Object* read[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        file.ReadObject(ids[i], ReadInstanceID(ids[i]), kReadObjectOnMainThread, true, read[i]);
        ASSERT_NE(read[i], nullptr);
        // Tracked inside the loop, so objects already read are released if a later read fails the
        // assertion.
        Track(read[i]);
    }
    EXPECT_TRUE(log.messages().empty());

    Velto::GameObject* readRoot = static_cast<Velto::GameObject*>(read[0]);
    EXPECT_STREQ(readRoot->GetName(), "Root");
    EXPECT_TRUE(readRoot->IsSelfActive());
    EXPECT_EQ(readRoot->GetLayer(), root->GetLayer());
    EXPECT_EQ(readRoot->GetTag(), root->GetTag());
    ASSERT_EQ(readRoot->GetComponentCount(), 1);
    EXPECT_EQ(readRoot->GetComponentClassIDAtIndex(0), kClassIDTransform);
    // Local id 2 is the root's transform, so the component must carry instance id 50004.
    EXPECT_EQ(readRoot->GetComponentContainerInternal()[0].component.GetInstanceID(), ReadInstanceID(2));
    Transform* readRootTransform = static_cast<Transform*>(read[1]);
    Transform* readChildTransform = static_cast<Transform*>(read[3]);
    EXPECT_EQ(readRootTransform->GetGameObjectRef().GetInstanceID(), ReadInstanceID(1));
    EXPECT_EQ(readRootTransform->GetLocalPosition(), root->GetTransform()->GetLocalPosition());
    EXPECT_EQ(readRootTransform->GetLocalScale(), root->GetTransform()->GetLocalScale());
    // Exact comparison is right here: the float is stored and loaded as the same bits, with no
    // arithmetic in between.
    EXPECT_EQ(readRootTransform->GetLocalRotation().y, 0.6F);
    ASSERT_EQ(readRootTransform->GetChildrenInternal().Size(), 1u);
    EXPECT_EQ(readRootTransform->GetChildrenInternal()[0].GetInstanceID(), ReadInstanceID(4));
    EXPECT_EQ(readChildTransform->GetFatherInternal().GetInstanceID(), ReadInstanceID(2));
    EXPECT_EQ(readChildTransform->GetLocalPosition(), child->GetTransform()->GetLocalPosition());
    EXPECT_STREQ(static_cast<Velto::GameObject*>(read[2])->GetName(), "Child");

    SerializeTestAsset* readAsset = static_cast<SerializeTestAsset*>(read[4]);
    EXPECT_EQ(readAsset->number, -17);
    EXPECT_EQ(readAsset->value, 0.25F);
    EXPECT_TRUE(readAsset->flag);
    EXPECT_EQ(readAsset->text, asset->text);
    EXPECT_EQ(readAsset->values, asset->values);
    EXPECT_EQ(readAsset->weak.GetInstanceID(), ReadInstanceID(1));
    EXPECT_EQ(readAsset->strong.GetInstanceID(), ReadInstanceID(4));
    ASSERT_EQ(readAsset->strongList.size(), 3u);
    EXPECT_EQ(readAsset->strongList[0].GetInstanceID(), ReadInstanceID(41));
    // The pair (1, 77) resolves to 777, which shows that the file id was kept and not only the
    // local id.
    EXPECT_EQ(readAsset->strongList[1].GetInstanceID(), 777);
    EXPECT_EQ(readAsset->strongList[2].GetInstanceID(), 0);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(read[5])->strong.GetInstanceID(), ReadInstanceID(40));

    Object* originals[6] = {root, root->GetTransform(), child, child->GetTransform(), asset, other};
    for (int i = 0; i < 6; ++i)
    {
        // The trees describe the layout of an object's fields, so this compares structure where
        // the checks above compared values.
        TypeTree written;
        TypeTree readBack;
        GenerateTypeTree(*originals[i], written);
        GenerateTypeTree(*read[i], readBack);
        EXPECT_TRUE(TypeTreesEqual(written, readBack)) << ids[i];
        // Two empty trees would also compare equal; this makes sure there was something to
        // compare.
        EXPECT_FALSE(written.m_Children.empty());
    }
}

// Reads an object whose data is spread over several memory blocks, so the reader has to join
// pieces across block borders.
TEST_F(SerializedFileWriteTest, MemoryImageOpensAndReads)
{
    SerializeTestAsset* asset = Track(NewTestAsset());
    asset->text = "in memory";
    // 60000 floats take 240000 bytes.
    for (int i = 0; i < 60000; ++i)
        asset->values.push_back(float(i));
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(*asset, 9));
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // Guards the premise of the test: if the block size grew too large for this data, the test
    // would fail here and not quietly stop crossing blocks.
    ASSERT_GT(bytes.Size(), 2 * kSerializedFileMemoryBlockSize);
    MemorySource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializedFile file;
    ASSERT_TRUE(source.Open(file));
    EXPECT_TRUE(file.IsReadFromMemory());
    Object* object = nullptr;
    file.ReadObject(9, 60002, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->values, asset->values);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->text, "in memory");
}

// The reader opens only files with its own engine version and build target; each is changed in
// turn while the other keeps the writer's default.
TEST_F(SerializedFileWriteTest, EngineVersionAndTargetAreTheReadersOnes)
{
    SerializeTestAsset* asset = Track(NewTestAsset());
    SerializedFileWriter writer;
    writer.SetEngineVersion("4.6.2f1");
    ASSERT_TRUE(writer.AddObject(*asset, 1));
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    MemorySource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializedFile file;
    TransferLogCapture log;
    EXPECT_FALSE(source.Open(file));
    // Exactly one message: the refusal is reported once.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Invalid serialized file version. File: \"memory.assets\". Expected version: "
              "4.6.1f1. Actual version: 4.6.2f1.");

    SerializedFileWriter otherTarget;
    otherTarget.SetTargetPlatform(13);
    ASSERT_TRUE(otherTarget.AddObject(*asset, 1));
    // The first image can be overwritten, because source was given its own copy of the bytes.
    ASSERT_TRUE(otherTarget.WriteToMemory(bytes));
    MemorySource otherSource(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializedFile refused;
    EXPECT_FALSE(otherSource.Open(refused));
    // The log still holds the version message from the first attempt, so only the last entry
    // belongs to this one.
    EXPECT_NE(log.messages().back().find("File's Build target is: 13"), std::string::npos);
}

// Checks that a refused call leaves the writer usable, and that a reference with no target in
// reach becomes null without failing the write.
TEST_F(SerializedFileWriteTest, RefusalsAndUnplacedReferences)
{
    SerializeTestAsset* asset = Track(NewTestAsset());
    SerializeTestAsset* loose = Track(NewTestAsset());
    asset->weak = loose;
    asset->strong = loose;
    SerializedFileWriter writer;
    TransferLogCapture log;
    // Local id 0 is refused, although the object itself is fine and is accepted under id 3 next.
    EXPECT_FALSE(writer.AddObject(*asset, 0));
    ASSERT_TRUE(writer.AddObject(*asset, 3));
    // An object can have only one local id in a file.
    EXPECT_FALSE(writer.AddObject(*asset, 4));
    // The id is already taken by the other asset. The refusal also leaves this object out of the
    // file, which the dangling references below rely on.
    EXPECT_FALSE(writer.AddObject(*loose, 3));
    EXPECT_FALSE(writer.MapExternalObject(loose->GetInstanceID(), 1, 5)); // no external yet
    // File id 0 means the file being written, so it cannot name an external.
    EXPECT_FALSE(writer.MapExternalObject(asset->GetInstanceID(), 0, 5));
    EXPECT_EQ(log.messages().size(), 5u);

    // A reference to an object nowhere in reach is written as null, and said once.
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // Two fields refer to the missing object, yet only one message joins the five refusals; it is
    // reported per object, not per reference.
    ASSERT_EQ(log.messages().size(), 6u);
    EXPECT_EQ(log.messages()[5],
              "The object with instance id " + std::to_string(loose->GetInstanceID()) +
                  " is referenced but is neither in the serialized file nor mapped to an external "
                  "file; the reference is written as null.");

    MemorySource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializedFile file;
    ASSERT_TRUE(source.Open(file));
    TestFileResolver resolver;
    resolver.Map(0, 3, 70002);
    Object* object = nullptr;
    file.ReadObject(3, 70002, kReadObjectOnMainThread, true, object);
    Track(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->weak.GetInstanceID(), 0);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->strong.GetInstanceID(), 0);
}

// A writer with no objects still produces a file that opens, and a failed write is reported both
// by the return value and in the log.
TEST_F(SerializedFileWriteTest, EmptyFileAndUnwritablePath)
{
    SerializedFileWriter writer;
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    MemorySource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    SerializedFile file;
    ASSERT_TRUE(source.Open(file));
    EXPECT_EQ(file.GetObjectTable().Size(), 0u);
    // With an empty table the highest id is 0, which is no valid local id for the writer.
    EXPECT_EQ(file.GetHighestLocalID(), 0);

    TransferLogCapture log;
    // The folder does not exist, so the output file cannot be created.
    EXPECT_FALSE(writer.WriteToFile("/nonexistent-folder/out.assets"));
    EXPECT_FALSE(log.messages().empty());
    // Only the last message is compared, which leaves room for lower-level file errors logged
    // before the writer's own.
    EXPECT_EQ(log.messages().back(), "Could not write the serialized file '/nonexistent-folder/out.assets'.");
}
