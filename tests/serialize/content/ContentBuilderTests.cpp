// Data folders built from content fixtures: the objects read back through the serialized-file
// reader with the values of their records (and their defaults where a record is silent), and bad
// content stops the build with the file, record and field named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"
#include "tests/support/TempRoot.h"

using namespace sfile_test;

namespace
{
// Gives each test its own temporary folder with a content folder to fill and a Data folder to
// build into. The usual path is WriteContent, Build, Open, then Read with a local id. Open
// replaces what Read and InstanceIDOf look at, so they answer for the file opened last.
class ContentBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records name their class, so the test classes have to be registered before the first
        // build.
        EnsureSerializeTestClassesRegistered();
        test_support::TempName folder("velto_content_test_XXXXXX");
        // mkdtemp overwrites the X's in the buffer, so folder holds the real path only after this
        // call.
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
        m_Content = m_Root + "/content";
        m_Data = m_Root + "/Data";
        // Only the content folder is made here. The Data folder is left out on purpose of the
        // checks that a failed build does not create it.
        ASSERT_TRUE(CreateDirectory(m_Content));
    }

    void TearDown() override
    {
        // Objects go first, newest to oldest, then the files they were read from, and the folder
        // last, when no reader is left on a file in it.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(*it);
        m_Files.clear();
        RemovePath(m_Root);
    }

    // The name is given without the content extension, which is added here. Writing a name again
    // replaces its records, which the tests with many cases rely on. The ASSERT leaves only this
    // helper when it fails; the calling test goes on.
    void WriteContent(const char* fileName, const std::string& text)
    {
        const core::string path = m_Content + "/" + fileName + kContentFileExtension;
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path));
    }

    bool Build()
    {
        // Both lists are emptied first, so the counts a test checks belong to this build alone.
        m_Errors.clear();
        m_Warnings.clear();
        return BuildContentFolder(m_Content, m_Data, m_Errors, m_Warnings);
    }

    // Opens a built file and reads every object of it, references mapped among them.
    SerializedFile& Open(const char* fileName)
    {
        // The files are held by pointer, so a reference returned earlier stays valid when the
        // vector grows. They live until TearDown.
        m_Files.emplace_back(new SerializedFile());
        SerializedFile& file = *m_Files.back();
        // EXPECT and not ASSERT, here and below: ASSERT needs a function that returns void.
        EXPECT_TRUE(file.InitializeRead(m_Data + "/" + fileName, ResourceImageGroup(), 4096, 4, 0, 0));
        m_Read.clear();
        // Two passes. All objects are created and mapped before one of them is read, because
        // records refer to each other both ways: in kScene, Transform 2 lists 4 as its child and 4
        // names 2 as its father.
        for (const ObjectTableEntry& entry : file.GetObjectTable())
        {
            Object* object = Object::CreateByClassID(entry.classID);
            EXPECT_NE(nullptr, object);
            if (object == nullptr)
                continue;
            // From here on TearDown deletes the object, even if reading it fails.
            m_Objects.push_back(object);
            m_Read[entry.localID] = object;
            // File id 0 means the file itself, as in a plain @4. The ids from 1 up are its
            // externals in the order they are named.
            m_Resolver.Map(0, entry.localID, object->GetInstanceID());
        }
        for (const auto& read : m_Read)
        {
            Object* object = read.second;
            file.ReadObject(read.first, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        }
        return file;
    }

    // The object read from the record with this local id, or null when the last opened file has no
    // such record or its object is not a T.
    template <class T> T* Read(int32_t localID)
    {
        const auto found = m_Read.find(localID);
        return found != m_Read.end() ? DynamicObjectCast<T>(found->second) : nullptr;
    }

    // Gives 0 for a local id that was not read, which is also the instance ID of a null reference.
    // The count comes first because indexing the map with an unknown id would insert a null
    // object.
    int32_t InstanceIDOf(int32_t localID)
    {
        return m_Read.count(localID) ? m_Read[localID]->GetInstanceID() : 0;
    }

    // All messages, one to a line, for the output of a failed check and for searches that do not
    // care about the order.
    std::string AllErrors() const
    {
        std::string text;
        for (const std::string& error : m_Errors)
            text += error + "\n";
        return text;
    }

    core::string m_Root;
    core::string m_Content;
    core::string m_Data;
    // Messages of the last build, in the order the builder gave them. Several tests compare that
    // order.
    std::vector<std::string> m_Errors;
    std::vector<std::string> m_Warnings;
    std::vector<std::unique_ptr<SerializedFile>> m_Files;
    // Local id to object for the file opened last. It does not own the objects; m_Objects is the
    // list they are deleted from.
    std::map<int32_t, Object*> m_Read;
    // The objects of every file opened in the test, in order of creation.
    std::vector<Object*> m_Objects;
    // Turns a file id and local id into an instance ID while references are read. Entries for
    // external files must be added by the test before it calls Open.
    TestFileResolver m_Resolver;
};

// A root with one child, used as a scene without faults. In a component pair, first is the class
// id (4 is Transform) and second the reference. The text mixes the accepted forms on purpose:
// fields parted by commas or by line ends, a hexadecimal number, and a reference written both as
// @2 and as a group of m_FileID and m_PathID. The rotation 0.6, 0.8 has length 1, since 0.36 +
// 0.64 = 1.
const char* const kScene = "GameObject 1 {\n"
                           "    m_Component = [{ first = 4, second = @2 }]\n"
                           "    m_Name = \"Root\"\n"
                           "    m_IsActive = true\n"
                           "}\n"
                           "Transform 2 { m_GameObject = @1, m_Children = [@4], m_Father = null }\n"
                           "GameObject 3 {\n"
                           "    m_Component = [{ first = 4, second = @4 }]\n"
                           "    m_Name = \"Child\"\n"
                           "    m_Layer = 5\n"
                           "    m_Tag = 0xFFFF\n"
                           "    m_IsActive = false\n"
                           "}\n"
                           "Transform 4 {\n"
                           "    m_GameObject = @3\n"
                           "    m_LocalPosition = { y = -2.5 }\n"
                           "    m_LocalRotation = { x = 0, y = 0.6, z = 0, w = 0.8 }\n"
                           "    m_Father = { m_FileID = 0, m_PathID = 2 }\n"
                           "}\n";

// Builds the scene to disk and reads it back through SerializedFile, so the check covers the
// written bytes and not just the objects the builder held in memory.
TEST_F(ContentBuilderTest, SceneReadsBackWithItsHierarchyAndDefaults)
{
    WriteContent("level0", kScene);
    ASSERT_TRUE(Build()) << AllErrors();
    EXPECT_TRUE(m_Warnings.empty());

    SerializedFile& file = Open("level0");
    EXPECT_EQ("4.6.1f1", file.GetEngineVersion());
    ASSERT_EQ(4u, file.GetObjectTable().Size());
    // The table is in order of local id, so index 3 is the record with local id 4.
    EXPECT_EQ(1, file.GetObjectTable()[0].localID);
    EXPECT_EQ(kClassIDTransform, file.GetObjectTable()[3].classID);

    Velto::GameObject* root = Read<Velto::GameObject>(1);
    Velto::GameObject* child = Read<Velto::GameObject>(3);
    Transform* rootTransform = Read<Transform>(2);
    Transform* childTransform = Read<Transform>(4);
    // Also fails when a record came back as another class, since Read casts. The lines below use
    // all four pointers without a check of their own.
    ASSERT_TRUE(root && child && rootTransform && childTransform);

    EXPECT_STREQ("Root", root->GetName());
    EXPECT_TRUE(root->IsSelfActive());
    ASSERT_EQ(1, root->GetComponentCount());
    EXPECT_EQ(kClassIDTransform, root->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(rootTransform, root->GetComponentAtIndex(0));
    EXPECT_STREQ("Child", child->GetName());
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_EQ(5u, child->GetLayer());
    // 0xFFFF is 65535, the highest tag that fits; 70000 is refused in the bad content test.
    EXPECT_EQ(0xFFFF, child->GetTag());

    EXPECT_EQ(root, rootTransform->GetGameObject());
    // A null reference reads back as instance ID 0.
    EXPECT_EQ(0, rootTransform->GetFatherInternal().GetInstanceID());
    ASSERT_EQ(1u, rootTransform->GetChildrenInternal().Size());
    // Compared by instance ID, because the local ids of the file are mapped to new ones when it is
    // opened.
    EXPECT_EQ(InstanceIDOf(4), rootTransform->GetChildrenInternal()[0].GetInstanceID());
    EXPECT_EQ(InstanceIDOf(2), childTransform->GetFatherInternal().GetInstanceID());

    // Given values, and the defaults of the fields the record leaves out.
    EXPECT_EQ(Vector3f(0.0F, -2.5F, 0.0F), childTransform->GetLocalPosition());
    EXPECT_FLOAT_EQ(0.6F, childTransform->GetLocalRotation().y);
    EXPECT_FLOAT_EQ(0.8F, childTransform->GetLocalRotation().w);
    // The scale is in neither Transform record, so it must come from the class's default of one
    // and not from zeroed memory.
    EXPECT_EQ(Vector3f::one, childTransform->GetLocalScale());
    EXPECT_EQ(Vector3f::zero, rootTransform->GetLocalPosition());
    // The root gives no rotation at all and gets the identity, with w = 1.
    EXPECT_FLOAT_EQ(1.0F, rootTransform->GetLocalRotation().w);
}

// One record sets every kind of field the test class has and another sets only its text, so given
// values and defaults are both seen.
TEST_F(ContentBuilderTest, EveryFieldKindReadsBackAndExternalReferencesKeepTheirFile)
{
    // The build needs this file: an external has to be part of the same build, and local ids 5 and
    // 6 must have records of the right class.
    WriteContent("shared", "SerializeTestAsset 5 {}\n"
                           "SerializeTestAsset 6 {}\n");
    WriteContent("assets", "external \"shared\"\n"
                           "SerializeTestAsset 3 {\n"
                           "    number = -2147483648\n"
                           "    value = 2.5\n"
                           "    flag = true\n"
                           "    text = \"a \\\"quoted\\\" name\\n\"\n"
                           "    values = [1, -2.5, 3e2]\n"
                           "    weak = @1\n"
                           "    strong = null\n"
                           "    strongList = [@1:5, @3, @1:6, @1:5]\n"
                           "}\n"
                           "SerializeTestAsset 1 { text = \"only the text\" }\n");
    ASSERT_TRUE(Build()) << AllErrors();

    // File id 1 is the first external, "shared". It is never opened here, so two made-up instance
    // IDs stand for its objects; only the mapping is checked. This must come before Open, which
    // reads the references.
    m_Resolver.Map(1, 5, 9002);
    m_Resolver.Map(1, 6, 9004);
    SerializedFile& file = Open("assets");
    ASSERT_EQ(1u, file.GetExternalReferences().size());
    // The external keeps the name the content gave it, without the content extension.
    EXPECT_EQ("shared", file.GetExternalReferences()[0].pathName);
    ASSERT_EQ(2u, file.GetObjectTable().Size());
    EXPECT_EQ(1, file.GetObjectTable()[0].localID); // sorted by local id

    SerializeTestAsset* asset = Read<SerializeTestAsset>(3);
    ASSERT_NE(nullptr, asset);
    // The lowest value of a 32-bit integer, so a reader that parses the digits first and negates
    // afterwards would overflow.
    EXPECT_EQ(INT32_MIN, asset->number);
    EXPECT_FLOAT_EQ(2.5F, asset->value);
    EXPECT_TRUE(asset->flag);
    // The escapes of the content text are resolved: \" to a quote and \n to a line end.
    EXPECT_EQ("a \"quoted\" name\n", asset->text);
    // 3e2 is read as 300, and the whole number 1 is accepted for a float.
    EXPECT_EQ((std::vector<float>{1.0F, -2.5F, 300.0F}), asset->values);
    // Refers to a record that stands later in the text, so the order of records does not matter to
    // references.
    EXPECT_EQ(InstanceIDOf(1), asset->weak.GetInstanceID());
    EXPECT_EQ(0, asset->strong.GetInstanceID());
    // The list keeps its order and its repeated entry: @1:5 comes first and last, giving 9002
    // twice, and @3 is the asset itself.
    ASSERT_EQ(4u, asset->strongList.size());
    EXPECT_EQ(9002, asset->strongList[0].GetInstanceID());
    EXPECT_EQ(InstanceIDOf(3), asset->strongList[1].GetInstanceID());
    EXPECT_EQ(9004, asset->strongList[2].GetInstanceID());
    EXPECT_EQ(9002, asset->strongList[3].GetInstanceID());

    // Only text is given; the other fields have to hold their defaults.
    SerializeTestAsset* sparse = Read<SerializeTestAsset>(1);
    ASSERT_NE(nullptr, sparse);
    EXPECT_EQ("only the text", sparse->text);
    EXPECT_EQ(0, sparse->number);
    EXPECT_FALSE(sparse->flag);
    EXPECT_TRUE(sparse->values.empty());
}

// Uses ContentBuilder directly, without folders: text goes in with AddText, Build makes the
// objects, and WriteToMemory gives the bytes of one file.
TEST_F(ContentBuilderTest, BuiltFilesMatchTheWriterOfTheObjectsInMemory)
{
    ContentBuilder builder;
    builder.AddText("level0", kScene, "scene.records");
    ASSERT_TRUE(builder.Build());
    DynamicArray<uint8_t> first(kMemSerialization);
    ASSERT_TRUE(builder.WriteToMemory("level0", first));
    Transform* transform = DynamicObjectCast<Transform>(builder.FindObject("level0", 4));
    ASSERT_NE(nullptr, transform);
    EXPECT_FLOAT_EQ(-2.5F, transform->GetLocalPosition().y);
    // An unknown local id gives null, and an unknown file name makes WriteToMemory return false.
    // The failed write is handed the filled array, which is compared below, so it must leave the
    // bytes in it as they are.
    EXPECT_EQ(nullptr, builder.FindObject("level0", 5));
    EXPECT_FALSE(builder.WriteToMemory("level1", first));

    // The same records always give the same bytes.
    ContentBuilder again;
    again.AddText("level0", kScene, "scene.records");
    ASSERT_TRUE(again.Build());
    DynamicArray<uint8_t> second(kMemSerialization);
    ASSERT_TRUE(again.WriteToMemory("level0", second));
    // The sizes must agree before memcmp, which reads first.Size() bytes from both arrays.
    ASSERT_EQ(first.Size(), second.Size());
    EXPECT_EQ(0, std::memcmp(first.Data(), second.Data(), first.Size()));
}

// Runs one small fault at a time through a whole build. Each must give exactly one message, which
// names the place and leaves no Data folder behind.
TEST_F(ContentBuilderTest, BadContentNamesFileRecordAndFieldAndWritesNothing)
{
    struct Case
    {
        const char* records;
        // Part of the expected message. Where it starts with the file name, the line number is
        // checked too.
        const char* message;
    };
    // A good game object that lists Transform 2, so the cases about Transform 2 are whole except
    // for their own fault.
    const char* const kPrefix = "GameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n";
    const Case cases[] = {
        {"Trnsform 2 {}",
         "level0.records:2: record Trnsform 2: no class is registered under the name Trnsform"},
        {"Behaviour 2 {}", "level0.records:2: record Behaviour 2: the class Behaviour is abstract"},
        {"Transform 2 { m_GameObject = @1\n m_Pos = { x = 1 } }",
         "level0.records:3: record Transform 2: field m_Pos: Transform has no such field (its fields: "
         "m_GameObject, m_LocalRotation, m_LocalPosition, m_LocalScale, m_Children, m_Father)"},
        {"Transform 2 { m_GameObject = @1, m_LocalScale = { w = 1 } }",
         "field m_LocalScale.w: Vector3f has no such field (its fields: x, y, z)"},
        {"Transform 2 { m_GameObject = @1, m_LocalPosition = { x = \"1\" } }",
         "record Transform 2: field m_LocalPosition.x: expected a number (float), found a string"},
        {"Transform 2 { m_GameObject = @1, m_LocalPosition = [1, 2, 3] }",
         "field m_LocalPosition: expected a group of fields (Vector3f), found a list"},
        {"Transform 2 { m_GameObject = @1, m_LocalPosition = { x = 1e39 } }",
         "field m_LocalPosition.x: 1e39 is out of range for float"},
        {"Transform 2 { m_GameObject = @1, m_LocalPosition = { x = 1.2.3 } }",
         "field m_LocalPosition.x: '1.2.3' is not a number"},
        {"Transform 2 { m_GameObject = @1, m_Father = @9 }",
         "field m_Father: this file has no record with local id 9"},
        {"Transform 2 { m_GameObject = @1, m_Father = @1 }",
         "field m_Father: GameObject 1 of this file is no Transform"},
        {"Transform 2 { m_GameObject = @1, m_Father = @2:4 }",
         "field m_Father: file id 2 names no file: 0 is this file and it names 0"},
        {"Transform 2 { m_GameObject = @1, m_Father = @0 }", "field m_Father: local id 0 names no object"},
        {"Transform 2 { m_GameObject = @1, m_Father = 2 }",
         "field m_Father: expected a reference (@localID, @fileID:localID or null), found a number"},
        {"Transform 2 { m_GameObject = @1, m_Father = { m_PathID = 2, m_Other = 1 } }",
         "field m_Father.m_Other: PPtr<Transform> has no such field (its fields: m_FileID, m_PathID)"},
        {"Transform 2 { m_GameObject = @1, m_Children = @3 }",
         "field m_Children: expected a list, found a reference"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4 }], m_Name = 12 }",
         "level0.records:3: record GameObject 3: field m_Name: expected a string, found a number"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4 }], m_IsActive = 1 }",
         "field m_IsActive: expected true or false, found a number"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4 }], m_Tag = 70000 }",
         "field m_Tag: 70000 is out of range for UInt16 (0 to 65535)"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4 }], m_Tag = -1 }",
         "field m_Tag: -1 is out of range for UInt16"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4 }], m_Layer = 1.5 }",
         "field m_Layer: expected a whole number (unsigned int), found 1.5"},
        {"Transform 2 { m_GameObject = @1 }\nGameObject 3 { m_Component = [{ first = 4 }] }",
         "record GameObject 3: field m_Component[0].second: missing: the items of a list give every field"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = 4, second = @4, third = 1 }] }",
         "field m_Component[0].third: pair has no such field (its fields: first, second)"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 {\n m_Component "
         "= [\n "
         "{ first = 1, second = @4 }] }",
         "level0.records:5: record GameObject 3: field m_Component[0].first: 1 is the class id of "
         "GameObject; its component, Transform 4, has the class id 4"},
        {"Transform 2 { m_GameObject = @1 } Transform 4 { m_GameObject = @3 }\nGameObject 3 { m_Component = "
         "[{ first = "
         "0x7FFF, second = @4 }] }",
         "field m_Component[0].first: no class has the id 32767; its component, Transform 4, has the class "
         "id 4"},
        {"Transform 2 { m_GameObject = @1, m_Father = @1:5 }",
         "field m_Father: \"shared\" (file 1) has no record with local id 5"},
        {"Transform 2 { m_GameObject = @1, m_Father = @1:1 }",
         "field m_Father: SerializeTestAsset 1 of \"shared\" (file 1) is no Transform"},
    };
    for (const Case& test : cases)
    {
        // Clears what an earlier case could have left, or the check for a missing Data folder
        // would prove nothing about this case.
        RemovePath(m_Data);
        // Only cases that use file id 1 get an external line. The case with @2:4 thus has no
        // externals, as its message "it names 0" expects. The extra line moves the records down by
        // one, so cases with an external give no line number.
        const bool external = std::string(test.records).find("@1:") != std::string::npos;
        WriteContent("level0", std::string(external ? "external \"shared\"\n" : "") + kPrefix + test.records);
        // Written for each case, but level0 can refer to it only when it names it as an external.
        WriteContent("shared", "SerializeTestAsset 1 {}\n");
        EXPECT_FALSE(Build()) << test.records;
        EXPECT_FALSE(DirectoryExists(m_Data)) << test.records;
        // Exactly one: a fault must not bring further messages after it.
        ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
        EXPECT_NE(std::string::npos, m_Errors[0].find(test.message)) << m_Errors[0];
        // Each message starts with the full path of the content file, followed by a colon and the
        // line.
        EXPECT_EQ(0u, m_Errors[0].find(std::string(m_Content.c_str()) + "/level0.records:")) << m_Errors[0];
    }
}

// Errors are collected over all records and files, so an author can mend them in one go. A bad
// field does not hide the next one in its record, nor a bad record the next record, nor a bad file
// the next file.
TEST_F(ContentBuilderTest, EveryBadRecordIsReportedInOneBuild)
{
    // Four faults in this file: an external name that leaves the folder, a wrong value and an
    // unknown field in Transform 1, and an unknown class.
    WriteContent("level0", "external \"../outside\"\n"
                           "Transform 1 { m_LocalPosition = { x = true }, m_Nothing = 1 }\n"
                           "Camera2 2 {}\n");
    WriteContent(
        "level1",
        "GameObject 1 { m_Component = [{ first = 4, second = @3 }] } Transform 3 { m_GameObject = @1 }\n"
        "GameObject 2 { m_Name = \"unterminated }\n");
    EXPECT_FALSE(Build());
    // EXPECT, so that a wrong count still lets the searches below show which message is absent.
    // They run over the joined text and do not fix the order.
    EXPECT_EQ(5u, m_Errors.size()) << AllErrors();
    const std::string all = AllErrors();
    EXPECT_NE(std::string::npos,
              all.find("level0.records:1: the external file \"../outside\" is no relative name"));
    EXPECT_NE(std::string::npos, all.find("record Transform 1: field m_Nothing"));
    EXPECT_NE(std::string::npos,
              all.find("record Transform 1: field m_LocalPosition.x: expected a number (float)"));
    EXPECT_NE(std::string::npos, all.find("record Camera2 2: no class"));
    EXPECT_NE(std::string::npos, all.find("level1.records:2: a string is not closed"));
    EXPECT_FALSE(DirectoryExists(m_Data));
}

// A global manager without a record is a warning, not an error: the build succeeds and the file is
// written.
TEST_F(ContentBuilderTest, MainDataWithoutAGlobalManagerBuildsWithAWarning)
{
    WriteContent("mainData", "TagManager 3 {}\nDelayedCallManager 9 {}\n");
    ASSERT_TRUE(Build()) << AllErrors();
    const std::string expected =
        std::string(m_Content.c_str()) +
        "/mainData.records: no record of the global manager InputManager; the player "
        "will make one with its defaults";
    // Other managers may be warned about as well, so the loop looks for one exact message among
    // them and checks that the two managers with records are not named.
    bool warned = false;
    for (const std::string& warning : m_Warnings)
    {
        warned = warned || warning == expected;
        EXPECT_EQ(std::string::npos, warning.find("TagManager")) << warning;
        EXPECT_EQ(std::string::npos, warning.find("DelayedCallManager")) << warning;
    }
    EXPECT_TRUE(warned);
    EXPECT_TRUE(FileExists(m_Data + "/mainData"));
}

// A listed component is on the game object that lists it, not on a game object of another file.
TEST_F(ContentBuilderTest, AListedComponentOnAnotherFilesGameObjectIsBadContent)
{
    // This file is in order by itself, so the one error must come from level0.
    WriteContent("shared", "GameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
                           "Transform 2 { m_GameObject = @1 }\n");
    // GameObject 1 of level0 lists Transform 2, but that Transform names GameObject 1 of file 1,
    // "shared". Both have local id 1, so a check that compared local ids alone would miss it.
    WriteContent("level0", "external \"shared\"\n"
                           "GameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
                           "Transform 2 { m_GameObject = @1:1 }\n");
    EXPECT_FALSE(Build());
    ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
    EXPECT_NE(std::string::npos,
              m_Errors[0].find("level0.records:3: record Transform 2: field m_GameObject: names an object of "
                               "another file; GameObject 1 lists this component"))
        << m_Errors[0];
}

// An external file must be a file of the same build or the built-in resources: a misspelt one
// would leave every object the file refers to in it null on screen.
TEST_F(ContentBuilderTest, AnExternalThatIsNeitherBuiltNorTheBuiltInResourcesIsBadContent)
{
    WriteContent("images.assets", "SerializeTestAsset 5 {}\n");
    // The second external has file id 2, so @2:5 is record 5 of images.assets. The first is not a
    // file of this build and is accepted as the built-in resources.
    WriteContent("level0", "external \"Library/velto default resources\"\n"
                           "external \"images.assets\"\n"
                           "SerializeTestAsset 1 { strong = @2:5 }\n");
    // The correct spelling must build first; after that, a failure below can only come from the
    // changed name.
    ASSERT_TRUE(Build()) << AllErrors();

    // An added ending, a letter left out, another case, the built-in name without its last letter,
    // and the built-in name without its folder. Names of built files must match in case, unlike
    // the built-in name in the next test.
    const char* const misspelt[] = {"images.assets.nosuch", "image.assets", "Images.assets",
                                    "Library/velto default resource", "velto default resources"};
    for (const char* name : misspelt)
    {
        RemovePath(m_Data);
        WriteContent("level0",
                     std::string("external \"Library/velto default resources\"\n# the sheets\nexternal \"") +
                         name + "\"\nSerializeTestAsset 1 { strong = @2:5 }\n");
        EXPECT_FALSE(Build()) << name;
        EXPECT_FALSE(DirectoryExists(m_Data)) << name;
        // The reference @2:5 goes through the refused external but gives no second message.
        ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
        EXPECT_EQ(
            std::string(m_Content.c_str()) + "/level0.records:3: the external file \"" + name +
                "\" is neither a file of this build nor the built-in resources (\"Library/velto default "
                "resources\"); the player would draw the scene without its objects",
            m_Errors[0]);
    }
}

// The player finds the built-in resources whatever the case of the name; the builder takes them so.
TEST_F(ContentBuilderTest, TheBuiltInResourcesAreNamedInAnyCase)
{
    // Case may differ in any part of the name, the folder included.
    const char* const names[] = {"Library/velto default resources", "Library/Velto default resources",
                                 "library/VELTO DEFAULT RESOURCES", "LIBRARY/velto Default Resources"};
    for (const char* name : names)
    {
        RemovePath(m_Data);
        // The content folder has no file of this name, so the build can pass only if the name is
        // taken for the built-in resources.
        WriteContent("level0",
                     std::string("external \"") + name + "\"\nSerializeTestAsset 1 { strong = @1:5 }\n");
        EXPECT_TRUE(Build()) << name << ": " << AllErrors();
    }
    // Another name with the built-in resources' letters is still refused.
    RemovePath(m_Data);
    // Ignoring case does not make the match loose: the last letter is missing here.
    WriteContent("level0", "external \"Library/Velto default resource\"\nSerializeTestAsset 1 {}\n");
    EXPECT_FALSE(Build());
    ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
    EXPECT_NE(std::string::npos, m_Errors[0].find("/level0.records:1: the external file"));
}

// A null child is dropped by the player ("Transform child can't be loaded"), and a hierarchy that
// joins two scene files loads one of them out of turn: both are refused with the file and line,
// one message for each field that says so; hierarchies through assets files stay allowed.
TEST_F(ContentBuilderTest, ANullChildOrAHierarchyAcrossSceneFilesIsBadContent)
{
    const std::string null10 = std::string("GameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
                                           "GameObject 3 { m_Component = [{ first = 4, second = @4 }] }\n"
                                           "Transform 4 { m_GameObject = @3, m_Father = @2 }\n"
                                           "Transform 2 { m_GameObject = @1, m_Father = null\n"
                                           " m_Children = [@4, null, null, null, null, null, null, null, "
                                           "null, null, null] }\n");
    WriteContent("level0", null10);
    EXPECT_FALSE(Build());
    // Ten nulls take the index up to 10, which checks the order as well: sorted as text,
    // m_Children[10] would come before m_Children[2].
    ASSERT_EQ(10u, m_Errors.size()) << AllErrors();
    for (size_t i = 0; i < m_Errors.size(); ++i)
        EXPECT_EQ(std::string(m_Content.c_str()) +
                      "/level0.records:5: record Transform 2: field m_Children[" + std::to_string(i + 1) +
                      "]: null is no child; the player would drop it (\"Transform child can't be loaded\")",
                  m_Errors[i]);

    // The file the player loads first names a father in a level, which lists it: both sides agree.
    const auto child = [](const char* other, const std::string& father)
    {
        return std::string("external \"") + other +
               "\"\nGameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
               "Transform 2 { m_GameObject = @1\n m_Father = " +
               father + " }\n";
    };
    const auto father = [](const char* other, const std::string& children)
    {
        return std::string("external \"") + other +
               "\"\nGameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
               "Transform 2 { m_GameObject = @1\n m_Father = null\n m_Children = [" +
               children + "] }\n";
    };
    const std::string content = m_Content.c_str();
    const std::string crossing =
        " is in another scene file; a hierarchy stays in its scene (or among assets files)";
    // Two files that refer to each other, one as child and one as father, and the full messages
    // expected in order. An empty list means that the build must succeed.
    struct Case
    {
        const char* childFile;
        const char* fatherFile;
        std::vector<std::string> errors;
    };
    // The field that points into another scene file is the one refused, and mainData counts as a
    // scene file like the levels. Two scene files give two messages, one from each side. With one
    // assets file, only its own field is refused: level0 may name a father in shared.assets, but
    // shared.assets may not list a child in level0. Two assets files give none.
    const Case cases[] = {
        {"mainData",
         "level0",
         {content + "/mainData.records:4: record Transform 2: field m_Father: Transform 2 of \"level0\"" +
              crossing,
          content +
              "/level0.records:5: record Transform 2: field m_Children[0]: Transform 2 of \"mainData\"" +
              crossing}},
        {"level12",
         "level3",
         {content + "/level12.records:4: record Transform 2: field m_Father: Transform 2 of \"level3\"" +
              crossing,
          content + "/level3.records:5: record Transform 2: field m_Children[0]: Transform 2 of \"level12\"" +
              crossing}},
        {"level0",
         "shared.assets",
         {content +
          "/shared.assets.records:5: record Transform 2: field m_Children[0]: Transform 2 of \"level0\"" +
          crossing}},
        {"shared.assets",
         "mainData",
         {content +
          "/shared.assets.records:4: record Transform 2: field m_Father: Transform 2 of \"mainData\"" +
          crossing}},
        {"a.assets", "b.assets", {}},
    };
    for (const Case& c : cases)
    {
        RemovePath(m_Data);
        // The content folder is emptied too. The cases use different file names, and files left
        // from the case before would be built along with these.
        RemovePath(m_Content);
        ASSERT_TRUE(CreateDirectory(m_Content));
        // Each file has the other as its only external, so @1:2 means Transform 2 of the other
        // file in both.
        WriteContent(c.childFile, child(c.fatherFile, "@1:2"));
        WriteContent(c.fatherFile, father(c.childFile, "@1:2"));
        EXPECT_EQ(c.errors.empty(), Build()) << c.childFile << " -> " << c.fatherFile << ": " << AllErrors();
        // The whole list is compared, so an extra message fails as much as an absent one.
        EXPECT_EQ(c.errors, m_Errors) << c.childFile << " -> " << c.fatherFile;
    }
}

// Transforms and their fathers must agree, as the player's consistency check expects; each slip is
// one message with the file, the line and the record.
TEST_F(ContentBuilderTest, TransformHierarchiesThatDisagreeOrLoopAreBadContent)
{
    // Game objects 1, 3, 5, 7 with Transforms 2 (the root), 4 and 6 (its children) and 8 (6's child).
    const auto scene = [](const std::string& father4, const std::string& father6, const std::string& father8,
                          const std::string& children2, const std::string& children6)
    {
        // Each record part is on a fixed line, which the expected messages use: game objects on 1
        // to 4, the children of Transform 2 on 6, the father of 4 on 8, the father of 6 on 10, its
        // children on 11, and the father of 8 on 13.
        std::string text;
        // Each odd id is a game object whose Transform has the next even id: 1 and 2, up to 7 and
        // 8.
        for (int i = 1; i <= 7; i += 2)
            text += "GameObject " + std::to_string(i) + " { m_Component = [{ first = 4, second = @" +
                    std::to_string(i + 1) + " }] }\n";
        text += "Transform 2 { m_GameObject = @1\n m_Children = [" + children2 + "] }\n";
        text += "Transform 4 { m_GameObject = @3\n m_Father = " + father4 + " }\n";
        text += "Transform 6 { m_GameObject = @5\n m_Father = " + father6 + "\n m_Children = [" + children6 +
                "] }\n";
        text += "Transform 8 { m_GameObject = @7\n m_Father = " + father8 + " }\n";
        return text;
    };
    // The hierarchy in order must build, which shows that the errors of the cases come from what
    // each one changes.
    WriteContent("level0", scene("@2", "@2", "@6", "@4, @6", "@8"));
    ASSERT_TRUE(Build()) << AllErrors();

    struct Case
    {
        // Names the case in the output of a failed check.
        const char* what;
        std::string records;
        std::vector<std::string> messages;
    };
    // Transforms 4 and 8 have no m_Children in this layout, so one that is named as father also
    // gives "does not list this Transform". In the loop of three, 4 names 8, 8 names 6 and 6 names
    // 4; only 6 lists its child, 8, so two such messages come before the loop. Loops are reported
    // after the disagreements, even on an earlier line: 8 after 10. A Transform that names or
    // lists itself gets that one message alone.
    const Case cases[] = {
        {"its own father",
         scene("@4", "@2", "@6", "@6", "@8"),
         {"level0.records:8: record Transform 4: field m_Father: names this Transform itself; a hierarchy "
          "has a "
          "root"}},
        {"two Transforms each other's father",
         scene("@2", "@8", "@6", "@4", "@8"),
         {"level0.records:10: record Transform 6: field m_Father: Transform 8 does not list this Transform "
          "in its "
          "m_Children",
          "level0.records:10: record Transform 6: field m_Father: the fathers go round in a loop (Transform "
          "6 -> "
          "Transform 8 -> Transform 6); a hierarchy has a root"}},
        {"a loop of three",
         scene("@8", "@4", "@6", "@4", "@8"),
         {"level0.records:6: record Transform 2: field m_Children[0]: Transform 4 names another father",
          "level0.records:8: record Transform 4: field m_Father: Transform 8 does not list this Transform",
          "level0.records:10: record Transform 6: field m_Father: Transform 4 does not list this Transform",
          "level0.records:8: record Transform 4: field m_Father: the fathers go round in a loop (Transform 4 "
          "-> "
          "Transform 8 -> Transform 6 -> Transform 4); a hierarchy has a root"}},
        {"a child listed by a father it does not name",
         scene("@2", "@2", "@6", "@4, @6, @8", "@8"),
         {"level0.records:6: record Transform 2: field m_Children[2]: Transform 8 names another father; a "
          "father "
          "lists only the children whose m_Father it is"}},
        {"a child listed by a father while it names none",
         scene("null", "@2", "@6", "@4, @6", "@8"),
         {"level0.records:6: record Transform 2: field m_Children[0]: Transform 4 names no father"}},
        {"a child not listed by its father",
         scene("@2", "@2", "@6", "@6", "@8"),
         {"level0.records:8: record Transform 4: field m_Father: Transform 2 does not list this Transform in "
          "its m_Children"}},
        {"a child listed twice",
         scene("@2", "@2", "@6", "@4, @6, @4", "@8"),
         {"level0.records:6: record Transform 2: field m_Children[2]: lists Transform 4 again; a father "
          "lists each "
          "child once"}},
        {"a Transform its own child",
         scene("@2", "@2", "@6", "@4, @6", "@8, @6"),
         {"level0.records:11: record Transform 6: field m_Children[1]: lists itself as its child"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        RemovePath(m_Data);
        WriteContent("level0", test.records);
        EXPECT_FALSE(Build());
        EXPECT_FALSE(DirectoryExists(m_Data));
        // ASSERT, because the loop below reads m_Errors at each expected index. It also ends the
        // test, so later cases do not run after a wrong count.
        ASSERT_EQ(test.messages.size(), m_Errors.size()) << AllErrors();
        // Compared by position: the order of the messages is part of the check.
        for (size_t i = 0; i < test.messages.size(); ++i)
            EXPECT_NE(std::string::npos, m_Errors[i].find(test.messages[i])) << m_Errors[i];
        for (const std::string& error : m_Errors)
            EXPECT_EQ(0u, error.find(std::string(m_Content.c_str()) + "/level0.records:")) << error;
    }
}

// A hierarchy is checked through the files of the build: a loop of fathers in three files, each
// listed by its father, and a father in another file that does not list its child.
TEST_F(ContentBuilderTest, AHierarchyThatLoopsOrDisagreesAcrossFilesIsBadContent)
{
    // Each file's Transform names the next file's as its father and lists the one before.
    const auto file =
        [](const char* other1, const char* other2, const std::string& father, const std::string& children)
    {
        return std::string("external \"") + other1 + "\"\nexternal \"" + other2 +
               "\"\nGameObject 1 { m_Component = [{ first = 4, second = @2 }] }\n"
               "Transform 2 { m_GameObject = @1\n m_Father = " +
               father + "\n m_Children = [" + children + "] }\n";
    };
    // The fathers run from a.assets to b.assets, to c.assets and back to a.assets. Each father
    // lists its child, so the two sides agree everywhere and only a walk over the files can find
    // the fault.
    WriteContent("c.assets", file("a.assets", "b.assets", "@1:2", "@2:2"));
    WriteContent("a.assets", file("c.assets", "b.assets", "@2:2", "@1:2"));
    WriteContent("b.assets", file("c.assets", "a.assets", "@1:2", "@2:2"));
    EXPECT_FALSE(Build());
    EXPECT_FALSE(DirectoryExists(m_Data));
    // One message for the loop, not one from each of the three files.
    ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
    // Told from a.assets, although c.assets was written first. A Transform of the reporting file
    // is named without its file, and the others with theirs.
    EXPECT_EQ(
        std::string(m_Content.c_str()) +
            "/a.assets.records:5: record Transform 2: field m_Father: the fathers go round in a loop "
            "(Transform 2 -> Transform 2 of \"b.assets\" -> Transform 2 of \"c.assets\" -> Transform 2); a "
            "hierarchy has a root",
        m_Errors[0]);

    // The loop opened: c.assets' Transform is the root; a.assets names it, but it lists none.
    RemovePath(m_Data);
    // c.assets is now a root without children. b.assets still names a.assets, which lists it, so
    // that pair agrees; a.assets names c.assets, which does not list it, and that is the single
    // fault.
    WriteContent("c.assets", file("a.assets", "b.assets", "null", ""));
    WriteContent("b.assets", file("c.assets", "a.assets", "@2:2", ""));
    WriteContent("a.assets", file("c.assets", "b.assets", "@1:2", "@2:2"));
    EXPECT_FALSE(Build());
    ASSERT_EQ(1u, m_Errors.size()) << AllErrors();
    EXPECT_EQ(
        std::string(m_Content.c_str()) +
            "/a.assets.records:5: record Transform 2: field m_Father: Transform 2 of \"c.assets\" does not "
            "list this Transform in its m_Children",
        m_Errors[0]);
}

// A long chain and a long loop: each Transform is walked once, and the loop is named once.
TEST_F(ContentBuilderTest, AHierarchyOfThousandsIsCheckedAndALoopOfThousandsNamedOnce)
{
    // Long enough that walking from each Transform up to the root would take about 12.5 million
    // steps, and that a check calling itself once per father would go thousands of calls deep.
    const int count = 5000;
    const auto chain = [&](bool loop)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            const int gameObject = 2 * i + 1, transform = 2 * i + 2;
            // Here 0 stands for no father or no child and is written as null or as an empty list.
            // The first Transform is 2 and the last 2 * 5000 = 10000. The loop is closed by giving
            // 2 the father 10000 and 10000 the child 2, so both sides agree and the loop is the
            // only fault.
            const int father = i == 0 ? (loop ? 2 * count : 0) : transform - 2;
            const int child = i + 1 < count ? transform + 2 : (loop ? 2 : 0);
            text += "GameObject " + std::to_string(gameObject) + " { m_Component = [{ first = 4, second = @" +
                    std::to_string(transform) + " }] }\n";
            text += "Transform " + std::to_string(transform) + " { m_GameObject = @" +
                    std::to_string(gameObject) +
                    ", m_Father = " + (father != 0 ? "@" + std::to_string(father) : std::string("null")) +
                    ", m_Children = [" + (child != 0 ? "@" + std::to_string(child) : std::string()) + "] }\n";
        }
        return text;
    };
    WriteContent("level0", chain(false));
    // The open chain must pass, so depth alone is no error.
    ASSERT_TRUE(Build()) << AllErrors();
    RemovePath(m_Data);
    WriteContent("level0", chain(true));
    EXPECT_FALSE(Build());
    // The message names a loop of thousands, so the output of a failed check is cut short.
    ASSERT_EQ(1u, m_Errors.size()) << AllErrors().substr(0, 2000);
    // The walk goes from child to father, hence from 2 to 10000 and then down by twos. Only the
    // start of the message is compared.
    EXPECT_EQ(0u,
              m_Errors[0].find(std::string(m_Content.c_str()) +
                               "/level0.records:2: record Transform 2: field m_Father: the fathers go round "
                               "in a loop (Transform 2 -> Transform 10000 -> Transform 9998"))
        << m_Errors[0].substr(0, 300);
}

TEST_F(ContentBuilderTest, EmptyOrMissingContent)
{
    // A file with nothing but a comment is no error: it builds to a readable file with an empty
    // object table.
    WriteContent("sharedassets0.assets", "# nothing yet\n");
    ASSERT_TRUE(Build()) << AllErrors();
    SerializedFile& file = Open("sharedassets0.assets");
    EXPECT_EQ(0u, file.GetObjectTable().Size());

    // The builder is called directly here to pass another folder, so the list is emptied by hand
    // as Build would do.
    m_Errors.clear();
    // A folder that does not exist is reported through the same list of errors, as one message,
    // and the call returns false.
    EXPECT_FALSE(BuildContentFolder(m_Root + "/no such folder", m_Data, m_Errors, m_Warnings));
    ASSERT_EQ(1u, m_Errors.size());
    EXPECT_NE(std::string::npos, m_Errors[0].find("the content folder can not be read"));
}
} // namespace
