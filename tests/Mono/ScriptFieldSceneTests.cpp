// A scene built by the content builder with a script behaviour whose fields the content sets:
// the file reads back with those values, and Awake sees them. The builder's scripting starter runs
// only for content with script behaviours, after the MonoManager record is filled.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Local ids of one file to the instance ids the test gave its objects.
class SceneResolver : public PersistentReferenceResolver
{
public:
    // Installs itself as the global resolver for as long as it lives. The destructor puts the
    // previous one back, so nested resolvers must end in reverse order.
    SceneResolver() : m_Previous(&GetPersistentReferenceResolver()) { SetPersistentReferenceResolver(this); }
    ~SceneResolver() override { SetPersistentReferenceResolver(m_Previous); }
    // Searches the local ids by value. An instance id that is not among them gives file 0 and path
    // 0, the null reference; objects in externalIDs are not searched.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        for (const auto& entry : ids)
        {
            if (entry.second == instanceID)
                pathID = entry.first;
        }
    }
    // File 0 is the file itself and file 1 its first external. Unknown ids give 0, and the count()
    // check comes first because operator[] would insert an entry. With ids = {4: X}, the pair (0,
    // 4) gives X and (0, 9) gives 0.
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        if (fileID == 1)
            return externalIDs.count(pathID) ? externalIDs[pathID] : 0;
        return fileID == 0 && ids.count(pathID) ? ids[pathID] : 0;
    }
    std::map<int32_t, int32_t> ids;
    // Objects of the file's first external file.
    std::map<int32_t, int32_t> externalIDs;

private:
    // Borrowed, not owned: it must outlive this resolver.
    PersistentReferenceResolver* m_Previous;
};

const char* const kScene = "MonoScript 1 {\n"
                           "    m_Name = \"Spawner\"\n"
                           "    m_ClassName = \"Spawner\"\n"
                           "    m_Namespace = \"FieldScripts\"\n"
                           "    m_AssemblyName = \"FieldScripts.dll\"\n"
                           "}\n"
                           "GameObject 2 {\n"
                           "    m_Component = [{ first = 4, second = @3 }, { first = 114, second = @4 }]\n"
                           "    m_Name = \"Spawner\"\n"
                           "    m_IsActive = false\n"
                           "}\n"
                           "Transform 3 { m_GameObject = @2, m_Father = null }\n"
                           "MonoBehaviour 4 {\n"
                           "    m_GameObject = @2\n"
                           "    m_Enabled = 1\n"
                           "    m_Script = @1\n"
                           "    count = 5\n"
                           "    speed = 2.5\n"
                           "    label = \"wave\"\n"
                           "    waves = [1, 2, 3]\n"
                           "    partner = @4\n"
                           "}\n";

// Mono copies the raw field into value, so T must have the size of the managed field: int32_t for
// an int, a pointer for a string, an array or an object. The name must exist in the class.
template <class T> T FieldValue(MonoObject* object, const char* name)
{
    T value{};
    mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), &value);
    return value;
}
} // namespace

TEST(ScriptFieldScene, ContentBuilderSceneLoadsWithTheFieldValuesAndAwakeSeesThem)
{
    mono_test::GetLoadedMonoManager();
    // Declared outside the block so that the written file outlives the builder. Everything after
    // it works from these bytes and not from the builder's objects.
    DynamicArray<uint8_t> bytes;
    {
        ContentBuilder builder;
        builder.AddText("level", kScene, "level.records");
        ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
        ASSERT_TRUE(builder.WriteToMemory("level", bytes));
    }
    const core::string path = core::string(mono_test::GetTestDataFolder()) + "/scriptfieldscene";
    ASSERT_TRUE(WriteBytesToFile(bytes.Data(), bytes.Size(), path));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(path, ResourceImageGroup(), 4096, 4, 0, 0));
    SceneResolver resolver;
    std::map<int32_t, Object*> objects;
    // All objects are created and registered before the first one is read. A reference can then be
    // resolved even when its target is read later, as with game object 2, which lists components 3
    // and 4.
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        Object* object = Object::CreateByClassID(entry.classID);
        ASSERT_NE(object, nullptr);
        objects[entry.localID] = object;
        resolver.ids[entry.localID] = object->GetInstanceID();
    }
    // In local-id order, as the loader reads them: the script first, woken before its users.
    for (const auto& entry : objects)
    {
        Object* object = entry.second;
        // Reads into the object created above, under the instance id that the resolver already
        // hands out for it.
        file.ReadObject(entry.first, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        if (object->GetClassID() == kClassIDMonoScript)
            object->OnLoaded(kLoadModeFromFile);
    }
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(objects[4]);
    Velto::GameObject* gameObject = static_cast<Velto::GameObject*>(objects[2]);
    // The managed instance is there after reading alone, while the game object is still inactive.
    MonoObject* instance = behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(FieldValue<int32_t>(instance, "count"), 5);
    EXPECT_FLOAT_EQ(FieldValue<float>(instance, "speed"), 2.5F);
    EXPECT_EQ(ScriptingStringToStdString(FieldValue<MonoString*>(instance, "label")), "wave");
    MonoArray* waves = FieldValue<MonoArray*>(instance, "waves");
    ASSERT_NE(waves, nullptr);
    ASSERT_EQ(mono_array_length(waves), 3u);
    // Index 2 is the last of [1, 2, 3], so the order of the elements is checked along with the
    // length.
    EXPECT_EQ(mono_array_get(waves, int32_t, 2), 3);
    // partner = @4 in the scene is the behaviour's own record, so the managed field must hold this
    // very instance.
    EXPECT_EQ(FieldValue<MonoObject*>(instance, "partner"), instance);

    // Read again for the same script: the instance and its handle stay, only the fields are read.
    const uint32_t handle = behaviour->GetGCHandle();
    // The file holds 5. Overwriting the field with 9 first makes the 5 found after the second read
    // proof that the value was read again and not just left in place.
    int32_t changed = 9;
    mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "count"),
                         &changed);
    Object* again = behaviour;
    file.ReadObject(4, behaviour->GetInstanceID(), kReadObjectOnMainThread, false, again);
    EXPECT_EQ(behaviour->GetInstance(), instance);
    // An equal handle shows that the managed object was kept and not replaced by a new one.
    EXPECT_EQ(behaviour->GetGCHandle(), handle);
    EXPECT_EQ(FieldValue<int32_t>(instance, "count"), 5);

    // Woken by activation, as a scene load wakes its game objects.
    gameObject->Activate();
    // The script's Awake copies its fields into countInAwake and labelInAwake, so these show what
    // was set at the time Awake ran.
    EXPECT_EQ(FieldValue<int32_t>(instance, "countInAwake"), 5);
    EXPECT_EQ(ScriptingStringToStdString(FieldValue<MonoString*>(instance, "labelInAwake")), "wave");

    // This takes the game object with its components. The script asset is no component, so it is
    // destroyed on its own.
    DestroyGameObjectHierarchy(*gameObject);
    DestroyObjectByInstanceID(objects[1]->GetInstanceID());
    RemovePath(path);
}

namespace
{
// Local id 6 is free in the scene above. The record is three lines long, so putting it in front
// moves each line of the scene down by three. FieldScripts.dll, at index 2, is the assembly that
// the scene's script names.
const char* const kManagerRecord =
    "MonoManager 6 {\n"
    "    m_AssemblyNames = [\"VeltoEngine.dll\", \"VeltoEditor.dll\", \"FieldScripts.dll\"]\n"
    "}\n";

// Notes from one run of the starter. The names are copied, so a test can check them after the
// build without going back to the manager.
struct StarterCall
{
    int classID = 0;
    std::vector<core::string> assemblyNames;
    // Whether the script behaviour's record was filled yet when the starter ran.
    int scriptFieldCount = -1;
};

// Builds `text` as the file "level" with a starter that notes its calls and answers `succeed`.
// The runtime of the test process is loaded already: the starter only puts its manager back into
// the slot that the content's MonoManager took.
class StarterBuild
{
public:
    // Builds at once, so a test only looks at the results. The starter has to be set before
    // Build(), and it captures this to record into calls; the object therefore has to stay where
    // it is, and with its unique_ptr member and its own destructor it can be neither copied nor
    // moved.
    StarterBuild(const std::string& text, bool succeed) : m_Builder(new ContentBuilder())
    {
        m_Builder->AddText("level", text, "level.records");
        m_Builder->SetScriptingStarter(
            [this, succeed](Object& manager, std::string& error)
            {
                StarterCall call;
                call.classID = manager.GetClassID();
                // The cast relies on the builder passing a MonoManager. The class id noted just
                // above lets a test check that.
                call.assemblyNames = static_cast<MonoManager&>(manager).GetAssemblyNames();
                calls.push_back(call);
                mono_test::GetLoadedMonoManager();
                // The builder puts this text at the end of its own message, where the failure test
                // looks for it.
                if (!succeed)
                    error = "no assemblies here";
                return succeed;
            });
        built = m_Builder->Build();
    }
    // The builder is reset by hand because members are otherwise destroyed after the destructor
    // body. The test process's manager must go back into its slot once the content's objects are
    // gone, not before.
    ~StarterBuild()
    {
        m_Builder.reset();
        mono_test::GetLoadedMonoManager();
    }
    Object* Find(int32_t localID) const { return m_Builder->FindObject("level", localID); }
    const std::vector<std::string>& Errors() const { return m_Builder->GetErrors(); }

    // One entry for each run, so the size tells how often the starter ran.
    std::vector<StarterCall> calls;
    bool built = false;

private:
    std::unique_ptr<ContentBuilder> m_Builder;
};
} // namespace

TEST(ScriptFieldScene, TheScriptingStarterRunsOnceWithTheFilledManagerRecordForScriptBehaviours)
{
    mono_test::GetLoadedMonoManager();
    // The manager record comes first in the text and the starter answers true.
    StarterBuild build(std::string(kManagerRecord) + kScene, true);
    ASSERT_TRUE(build.built) << (build.Errors().empty() ? "" : build.Errors().front());
    ASSERT_EQ(build.calls.size(), 1u);
    EXPECT_EQ(build.calls[0].classID, kClassIDMonoManager);
    // An ASSERT, since the next line reads index 2.
    ASSERT_EQ(build.calls[0].assemblyNames.size(), 3u);
    EXPECT_EQ(build.calls[0].assemblyNames[2], "FieldScripts.dll");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(build.Find(4));
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    // The builder makes the managed instance itself and fills its fields; nothing was written or
    // read back here.
    EXPECT_EQ(FieldValue<int32_t>(behaviour->GetInstance(), "count"), 5);
}

TEST(ScriptFieldScene, ContentWithoutScriptBehavioursNeverRunsTheStarter)
{
    mono_test::GetLoadedMonoManager();
    // The starter would answer false, so a build that succeeds shows by itself that it was not
    // asked. The manager record alone is no reason to start scripting.
    StarterBuild build(std::string(kManagerRecord) +
                           "GameObject 2 { m_Component = [{ first = 4, second = @3 }], m_Name = \"Plain\" }\n"
                           "Transform 3 { m_GameObject = @2, m_Father = null }\n",
                       false);
    EXPECT_TRUE(build.built) << (build.Errors().empty() ? "" : build.Errors().front());
    EXPECT_TRUE(build.calls.empty());
}

TEST(ScriptFieldScene, AFailedStarterStopsTheBuildWithOneMessageAndFillsNoScriptBehaviour)
{
    mono_test::GetLoadedMonoManager();
    StarterBuild build(std::string(kManagerRecord) + kScene, false);
    EXPECT_FALSE(build.built);
    // One call means that a failed starter is not tried again for the behaviour that needed it.
    EXPECT_EQ(build.calls.size(), 1u);
    ASSERT_EQ(build.Errors().size(), 1u);
    EXPECT_EQ(build.Errors()[0],
              "level.records:1: record MonoManager 6: the script assemblies could not be loaded, "
              "so no script behaviour can be built: no assemblies here");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(build.Find(4));
    // The native behaviour is still found after the failed build, but it has no managed instance.
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
}

TEST(ScriptFieldScene, ScriptBehavioursWithoutAManagerRecordAreBadContent)
{
    mono_test::GetLoadedMonoManager();
    StarterBuild build(kScene, true);
    EXPECT_FALSE(build.built);
    EXPECT_TRUE(build.calls.empty());
    ASSERT_EQ(build.Errors().size(), 1u);
    EXPECT_EQ(build.Errors()[0],
              "level.records:13: record MonoBehaviour 4: the content has script behaviours but "
              "no MonoManager record that names the script assemblies");
}

TEST(ScriptFieldScene, FieldsOfAScriptWhoseClassIsMissingAreOneMessage)
{
    mono_test::GetLoadedMonoManager();
    std::string text = kScene;
    const std::string className = "m_ClassName = \"Spawner\"";
    text.replace(text.find(className), className.size(), "m_ClassName = \"NoSuchSpawner\"");
    ContentBuilder builder;
    builder.AddText("level", text, "level.records");
    EXPECT_FALSE(builder.Build());
    // Five fields without a place in the layout are gathered into one message. The native fields
    // m_GameObject, m_Enabled and m_Script are not in that list.
    ASSERT_EQ(builder.GetErrors().size(), 1u);
    EXPECT_EQ(builder.GetErrors()[0],
              "level.records:13: record MonoBehaviour 4: the fields count, speed, label, "
              "waves, partner are not in its layout: what its native part names (its "
              "script) adds no fields; the script's class may be missing from the loaded "
              "assemblies");
    // The engine's own word on the behaviour (its script is missing) is left to this message.
    EXPECT_TRUE(builder.GetWarnings().empty()) << builder.GetWarnings().front();
}

namespace
{
// A behaviour that refers to one written after it, and one that refers to a behaviour of another
// file; "other" is the plain scene.
std::string LinkedScene(const char* external)
{
    return std::string("external \"") + external + "\"\n" +
           "MonoScript 1 {\n"
           "    m_Name = \"Spawner\"\n"
           "    m_ClassName = \"Spawner\"\n"
           "    m_Namespace = \"FieldScripts\"\n"
           "    m_AssemblyName = \"FieldScripts.dll\"\n"
           "}\n"
           "GameObject 2 {\n"
           "    m_Component = [{ first = 4, second = @3 }, { first = 114, second = @4 }, { first = 114, "
           "second = @6 }]\n"
           "    m_Name = \"Spawner\"\n"
           "    m_IsActive = false\n"
           "}\n"
           "Transform 3 { m_GameObject = @2, m_Father = null }\n"
           "MonoBehaviour 4 { m_GameObject = @2, m_Script = @1, count = 1, partner = @6 }\n"
           "MonoBehaviour 6 {\n"
           "    m_GameObject = @2\n"
           "    m_Script = @1\n"
           "    count = 2\n"
           "    partner = @1:4\n"
           "}\n";
}
} // namespace

TEST(ScriptFieldScene, ReferencesToLaterBehavioursAndToOtherFilesAreKeptInTheBuiltFile)
{
    mono_test::GetLoadedMonoManager();
    DynamicArray<uint8_t> bytes;
    {
        ContentBuilder builder;
        // "level" is added before the file it refers to, so the reference has to be resolved
        // across files no matter which was added first.
        builder.AddText("level", LinkedScene("other"), "level.records");
        builder.AddText("other", kScene, "other.records");
        ASSERT_TRUE(builder.Build()) << (builder.GetErrors().empty() ? "" : builder.GetErrors().front());
        MonoObject* first = static_cast<MonoBehaviour*>(builder.FindObject("level", 4))->GetInstance();
        MonoObject* second = static_cast<MonoBehaviour*>(builder.FindObject("level", 6))->GetInstance();
        MonoObject* other = static_cast<MonoBehaviour*>(builder.FindObject("other", 4))->GetInstance();
        ASSERT_NE(second, nullptr);
        ASSERT_NE(other, nullptr);
        // In the builder both kinds of reference are live objects: the forward one inside "level"
        // and the one into "other".
        EXPECT_EQ(FieldValue<MonoObject*>(first, "partner"), second);
        EXPECT_EQ(FieldValue<MonoObject*>(second, "partner"), other);
        // Only "level" is written. Its link to the other file has to survive as an entry in the
        // external table, checked below.
        ASSERT_TRUE(builder.WriteToMemory("level", bytes));
    }
    const core::string path = core::string(mono_test::GetTestDataFolder()) + "/linkedscene";
    ASSERT_TRUE(WriteBytesToFile(bytes.Data(), bytes.Size(), path));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(path, ResourceImageGroup(), 4096, 4, 0, 0));
    ASSERT_EQ(file.GetExternalReferences().size(), 1u);
    EXPECT_EQ(file.GetExternalReferences()[0].pathName, "other");

    SceneResolver resolver;
    std::map<int32_t, Object*> objects;
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        Object* object = Object::CreateByClassID(entry.classID);
        ASSERT_NE(object, nullptr);
        objects[entry.localID] = object;
        resolver.ids[entry.localID] = object->GetInstanceID();
    }
    // Read in an order where each reference finds its behaviour's instance: the second one first,
    // with the other file's local id 4 mapped to itself.
    resolver.externalIDs[4] = objects[6]->GetInstanceID();
    // Behaviour 6 is read before 4, because partner of 4 needs the instance of 6. In ascending
    // order that instance would not be there yet. The script still comes first, since both
    // behaviours take their fields from its class.
    for (int32_t localID : {1, 2, 3, 6, 4})
    {
        Object* object = objects[localID];
        file.ReadObject(localID, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        if (object->GetClassID() == kClassIDMonoScript)
            object->OnLoaded(kLoadModeFromFile);
    }
    MonoObject* first = static_cast<MonoBehaviour*>(objects[4])->GetInstance();
    MonoObject* second = static_cast<MonoBehaviour*>(objects[6])->GetInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FieldValue<MonoObject*>(first, "partner"), second);
    // The reference @1:4 goes through externalIDs[4], which was set to behaviour 6 itself. Finding
    // its own instance here shows that the file index 1 was kept; read as a local reference, it
    // would have given behaviour 4.
    EXPECT_EQ(FieldValue<MonoObject*>(second, "partner"), second);

    // Both behaviours sit on game object 2, so this one call covers them.
    DestroyGameObjectHierarchy(*static_cast<Velto::GameObject*>(objects[2]));
    DestroyObjectByInstanceID(objects[1]->GetInstanceID());
    RemovePath(path);
}

TEST(ScriptFieldScene, AScriptFieldReferenceIntoAFileOutsideTheBuildStopsTheBuild)
{
    mono_test::GetLoadedMonoManager();
    ContentBuilder builder;
    // The built-in resources: the one file outside the build an external may name.
    builder.AddText("level", LinkedScene("Library/velto default resources"), "level.records");
    EXPECT_FALSE(builder.Build());
    ASSERT_EQ(builder.GetErrors().size(), 1u);
    EXPECT_EQ(builder.GetErrors()[0],
              "level.records:19: record MonoBehaviour 6: field partner: the reference @1:4 would be "
              "written as null: \"Library/velto default resources\" is not part of this build, so no "
              "object of it exists to be held");
}

// Slips where a game object and its components disagree, each of which the player would repair with
// errors or run without its behaviour: one message each, naming the file, the line and the record.
TEST(ScriptFieldScene, GameObjectsAndComponentsThatDisagreeAreBadContent)
{
    mono_test::GetLoadedMonoManager();
    // A second game object that is complete by itself, with ids 5 and 6 that the scene does not
    // use. It does not list behaviour 4, which is what the cases that point the behaviour at game
    // object 5 need.
    const std::string other = "GameObject 5 { m_Component = [{ first = 4, second = @6 }] }\n"
                              "Transform 6 { m_GameObject = @5 }\n";
    struct Case
    {
        const char* what;
        // The first occurrence of from is replaced by to; an empty to deletes it. from must occur
        // in the scene as it stands.
        std::string from, to; // one edit of the scene
        std::string extra;    // records added after it
        const char* message;
    };
    const Case cases[] = {
        {"a behaviour without its game object", "    m_GameObject = @2\n    m_Enabled", "    m_Enabled", "",
         "level.records:13: record MonoBehaviour 4: no field m_GameObject: a component names the game object "
         "it is on (GameObject 2 lists it)"},
        {"a transform without its game object", "Transform 3 { m_GameObject = @2, ", "Transform 3 { ", "",
         "level.records:12: record Transform 3: no field m_GameObject"},
        {"a null game object", "    m_GameObject = @2\n    m_Enabled",
         "    m_GameObject = null\n    m_Enabled", "",
         "level.records:14: record MonoBehaviour 4: field m_GameObject: null"},
        {"a game object without its list",
         "    m_Component = [{ first = 4, second = @3 }, { first = 114, second "
         "= @4 }]\n",
         "", "", "level.records:7: record GameObject 2: no field m_Component"},
        {"a behaviour that names another game object", "    m_GameObject = @2\n    m_Enabled",
         "    m_GameObject = @5\n    m_Enabled", other,
         "level.records:14: record MonoBehaviour 4: field m_GameObject: GameObject 5 does not list this "
         "component in its m_Component; GameObject 2 lists it"},
        {"a component two game objects list", "m_Enabled = 1", "m_Enabled = 1",
         "GameObject 5 { m_Component = [{ first = 4, second = @6 }, { "
         "first = 114, second = @4 }] }\nTransform 6 { m_GameObject = @5 }\n",
         "level.records:13: record MonoBehaviour 4: listed by more than one game object (GameObject 2, "
         "GameObject 5)"},
        {"a list without a transform", "{ first = 4, second = @3 }, ", "", "",
         "level.records:8: record GameObject 2: field m_Component: lists no Transform"},
        {"a transform not first", "[{ first = 4, second = @3 }, { first = 114, second = @4 }]",
         "[{ first = 114, second = @4 }, { first = 4, second = @3 }]", "",
         "level.records:8: record GameObject 2: field m_Component[0]: MonoBehaviour 4 is no Transform"},
        {"a second transform", "{ first = 114, second = @4 }]",
         "{ first = 114, second = @4 }, { first = 4, second = @7 }]", "Transform 7 { m_GameObject = @2 }\n",
         "level.records:8: record GameObject 2: field m_Component[2]: Transform 7 is a second Transform"},
        {"a component listed twice", "{ first = 114, second = @4 }]",
         "{ first = 114, second = @4 }, { first = 114, second = @4 }]", "",
         "level.records:8: record GameObject 2: field m_Component[2]: lists 4 again"},
        {"a behaviour without its script", "    m_Script = @1\n", "", "",
         "level.records:13: record MonoBehaviour 4: no field m_Script: a behaviour names its script, or it "
         "never runs"},
        {"a behaviour with a null script", "    m_Script = @1\n", "    m_Script = null\n", "",
         "level.records:16: record MonoBehaviour 4: field m_Script: null"},
        // A reference given as its two fields is the same reference.
        {"a game object null in its two fields", "    m_GameObject = @2\n    m_Enabled",
         "    m_GameObject = {}\n    m_Enabled", "",
         "level.records:14: record MonoBehaviour 4: field m_GameObject: null"},
        {"another game object in its two fields", "    m_GameObject = @2\n    m_Enabled",
         "    m_GameObject = { m_FileID = 0, m_PathID = 5 }\n    m_Enabled", other,
         "level.records:14: record MonoBehaviour 4: field m_GameObject: GameObject 5 does not list this "
         "component in its m_Component; GameObject 2 lists it"},
        {"a script null in its two fields", "    m_Script = @1\n", "    m_Script = { m_PathID = 0 }\n", "",
         "level.records:16: record MonoBehaviour 4: field m_Script: null"},
        {"a listed component in its two fields", "second = @4 }]", "second = { m_PathID = 4 } }]",
         "GameObject 5 { m_Component = [{ first = 4, second = @6 }, { first = 114, second = @4 }] }\n"
         "Transform 6 { m_GameObject = @5 }\n",
         "level.records:13: record MonoBehaviour 4: listed by more than one game object (GameObject 2, "
         "GameObject 5)"},
        {"a listed component of the wrong class in its two fields", "first = 114, second = @4",
         "first = 20, second = { m_FileID = 0, m_PathID = 4 }", "",
         "level.records:8: record GameObject 2: field m_Component[1].first: 20 is the class id of Camera"},
    };
    // Each case starts from a fresh copy of the scene and a new builder, so neither edits nor
    // errors carry over to the next.
    for (const Case& c : cases)
    {
        std::string text = kScene;
        const size_t at = text.find(c.from);
        // Stops the test when a change to the scene has made a pattern disappear; otherwise
        // replace() would be given an invalid position.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        // Appended at the end, so the line numbers of the scene's own records stay as they are.
        text += c.extra;
        ContentBuilder builder;
        builder.AddText("level", text, "level.records");
        EXPECT_FALSE(builder.Build()) << c.what;
        std::string all;
        for (const std::string& error : builder.GetErrors())
            all += error + "\n";
        // A substring search over all messages, because one slip may be reported more than once
        // and some expected texts are only the start of a message.
        EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ":\n" << all;
        // rfind with position 0 can match only at the start of the string, so this checks that
        // each message begins with the file name.
        for (const std::string& error : builder.GetErrors())
            EXPECT_EQ(error.rfind("level.records:", 0), 0u) << c.what << ": " << error;
    }
    // The scene as it is, and a skin-like behaviour that stands alone, build.
    ContentBuilder fine;
    // Behaviour 7 has no m_GameObject either, but no game object lists it. That is the difference
    // from the first case above, where GameObject 2 lists the behaviour and the missing field is
    // an error.
    fine.AddText("level", std::string(kScene) + "MonoBehaviour 7 { m_Script = @1 }\n", "level.records");
    EXPECT_TRUE(fine.Build()) << (fine.GetErrors().empty() ? "" : fine.GetErrors().front());
}
