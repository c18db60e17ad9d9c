// The AssetBundle object on the sample bundle: name lookups (ASCII case only), equal keys in file
// order, type filtering with the game-object-to-component rule, preload slices (bad ones skipped),
// the main asset, asynchronous loads and the serialized form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/serialize/bundles/AssetBundleTestSupport.h"
#include "tests/serialize/clone/ConsoleCapture.h"

using namespace bundle_test;
using clone_test::ConsoleCapture;

namespace
{
// Opens the sample bundle for each test and asks it for assets by name, by type and
// asynchronously. A name leads to a range of container entries, each with an asset and a slice of
// the preload table; loading an entry brings in the objects of its slice too. The tests see that
// side effect through IsLoaded, which asks whether an object of a given file is in memory, so they
// often check the state both before and after a load. The last test writes the bundle object out,
// reads it into a second one and checks its type description.
class AssetBundleObjectTest : public AssetBundleTest
{
protected:
    void SetUp() override
    {
        AssetBundleTest::SetUp();
        m_Bundle = OpenSample();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Bundle
        // without a null check.
        ASSERT_NE(nullptr, m_Bundle);
    }

    bool IsLoaded(const char* file, int32_t localID)
    {
        // Turns file and local ID into an instance ID and looks that up among the objects in
        // memory. Asking does not load the object, otherwise the checks for false would spoil
        // themselves.
        return Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID(file, localID)) != nullptr;
    }

    std::vector<std::string> Names(const DynamicArray<Object*>& objects)
    {
        // Gives entries such as "GameObject:Crate", so a game object and its component of the same
        // name stay distinguishable.
        std::vector<std::string> names;
        for (Object* object : objects)
            names.push_back(std::string(object->GetClassName()) + ":" + object->GetName());
        return names;
    }

    AssetBundle* m_Bundle = nullptr;
};

TEST_F(AssetBundleObjectTest, NamesMatchAfterLoweringAsciiLettersOnly)
{
    EXPECT_TRUE(m_Bundle->Contains("assets/hero.prefab"));
    EXPECT_TRUE(m_Bundle->Contains("Assets/HERO.Prefab"));
    EXPECT_FALSE(m_Bundle->Contains("assets/hero"));
    EXPECT_FALSE(m_Bundle->Contains(""));
    // "été": the ASCII 't' may differ in case, the accented letters may not.
    EXPECT_TRUE(m_Bundle->Contains("ASSETS/\xC3\xA9T\xC3\xA9"));
    // In UTF-8 the small letter is C3 A9 and the capital C3 89. Lowering leaves bytes outside
    // ASCII alone, so the two remain different keys.
    EXPECT_FALSE(m_Bundle->Contains("assets/\xC3\x89t\xC3\x89"));

    const AssetBundle::AssetRange pair = m_Bundle->FindAssets("ASSETS/PAIR");
    ASSERT_EQ(2, std::distance(pair.first, pair.second));
    // Index 6 comes before 4, so entries with equal keys keep their order in the file and are not
    // sorted by value. LoadAsset depends on this order.
    EXPECT_EQ(6, pair.first->second.preloadIndex);
    EXPECT_EQ(4, std::next(pair.first)->second.preloadIndex);
    EXPECT_EQ(nullptr, m_Bundle->LoadAsset("assets/none", ClassIDAssetFilter(kClassIDObject)));
}

TEST_F(AssetBundleObjectTest, LoadAssetYieldsTheFirstEntryOfTheTypeAndLoadsItsSlice)
{
    // Equal keys in file order: the notes first, the crate second.
    Object* any = m_Bundle->LoadAsset("assets/pair", ClassIDAssetFilter(kClassIDObject));
    ASSERT_NE(nullptr, any);
    EXPECT_STREQ("notes", any->GetName());
    // The notes entry does not fit the filter, so the search goes on to the second entry of the
    // same key.
    Object* gameObject = m_Bundle->LoadAsset("assets/pair", ClassIDAssetFilter(kClassIDGameObject));
    ASSERT_NE(nullptr, gameObject);
    EXPECT_STREQ("Crate", gameObject->GetName());
    // Nobody asked for this object; it came with the crate's preload slice.
    EXPECT_TRUE(IsLoaded("CAB-sample-props", 2));

    // A component type yields the game object asset's component.
    EXPECT_FALSE(IsLoaded("CAB-sample-main", 5));
    Object* transform = m_Bundle->LoadAsset("assets/hero.prefab", ClassIDAssetFilter(kClassIDTransform));
    ASSERT_NE(nullptr, transform);
    EXPECT_EQ(kClassIDTransform, transform->GetClassID());
    EXPECT_STREQ("Hero", static_cast<Transform*>(transform)->GetGameObject()->GetName());
    // The hero's slice brought the sword along.
    EXPECT_TRUE(IsLoaded("CAB-sample-main", 4));
    EXPECT_TRUE(IsLoaded("CAB-sample-main", 5));
    // The key exists, but neither the game object nor its components have this type, so the answer
    // is null as for a missing name.
    EXPECT_EQ(nullptr, m_Bundle->LoadAsset("assets/hero.prefab", ClassIDAssetFilter(kClassIDPreloadData)));
}

TEST_F(AssetBundleObjectTest, LoadAllYieldsAssetsAndComponentsInKeyOrder)
{
    DynamicArray<Object*> gameObjects;
    m_Bundle->LoadAllAssets(ClassIDAssetFilter(kClassIDGameObject), gameObjects);
    // Crate appears twice because two keys, its own and "assets/pair", lead to it; results are not
    // made unique.
    EXPECT_EQ((std::vector<std::string>{"GameObject:Crate", "GameObject:Hero", "GameObject:Crate"}),
              Names(gameObjects));

    // A type both a game object and its component satisfy gives both.
    DynamicArray<Object*> everything;
    {
        ConsoleCapture console; // the broken entry's slice is reported
        m_Bundle->LoadAllAssets(ClassIDAssetFilter(kClassIDObject), everything);
    }
    // Follows the keys: broken, crate.prefab, hero.prefab, pair with its two entries, and the
    // accented name last. Each game object comes directly before its component.
    EXPECT_EQ((std::vector<std::string>{"PreloadData:notes", "GameObject:Crate", "Transform:Crate",
                                        "GameObject:Hero", "Transform:Hero", "PreloadData:notes",
                                        "GameObject:Crate", "Transform:Crate", "PreloadData:notes"}),
              Names(everything));
}

TEST_F(AssetBundleObjectTest, SlicesOutsideThePreloadTableAreSkippedWithAnError)
{
    ConsoleCapture console;
    // The bad slice costs only the objects it would have brought along. 5 + 100 = 105 exceeds the
    // 7 entries, yet the asset itself is still returned.
    Object* notes = m_Bundle->LoadAsset("assets/broken", ClassIDAssetFilter(kClassIDPreloadData));
    ASSERT_NE(nullptr, notes);
    EXPECT_TRUE(console.Contains("the preload slice 5+100 of an asset lies outside its table of 7 entries"));
    EXPECT_FALSE(IsLoaded("CAB-sample-main", 3));

    // Negative and wrapping slices too.
    for (const std::pair<int32_t, int32_t>& slice :
         {std::make_pair(-1, 2), std::make_pair(2, -1), std::make_pair(0x7FFFFFFF, 0x7FFFFFFF)})
    {
        AssetBundleAssetInfo info;
        info.preloadIndex = slice.first;
        info.preloadSize = slice.second;
        ConsoleCapture sliceConsole;
        // Checking only the end would let all three through: -1 + 2 and 2 - 1 both give 1, and
        // twice 0x7FFFFFFF wraps to -2 in 32 bits. Start and size therefore need checks of their
        // own.
        m_Bundle->LoadPreloadSlice(info);
        EXPECT_TRUE(sliceConsole.Contains("lies outside its table")) << slice.first << "+" << slice.second;
    }
}

TEST_F(AssetBundleObjectTest, TheMainAssetComesWithItsSlice)
{
    Object* main = m_Bundle->GetMainAsset();
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("Hero", main->GetName());
    EXPECT_TRUE(IsLoaded("CAB-sample-main", 5));

    AssetBundle* empty = static_cast<AssetBundle*>(Object::CreateByClassID(kClassIDAssetBundle));
    EXPECT_EQ(nullptr, empty->GetMainAsset());
    // A bundle with nothing to load still returns an operation, already done and not null, and the
    // caller has to release it.
    PreloadLevelOperation* operation = empty->LoadAssetAsync("");
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    DeleteObject(empty);
}

TEST_F(AssetBundleObjectTest, AsynchronousLoadsQueueOnlyWhatIsNotInMemory)
{
    PreloadLevelOperation* missing = m_Bundle->LoadAssetAsync("assets/none");
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FLOAT_EQ(1.0F, missing->GetProgress());
    missing->Release();

    PreloadLevelOperation* crate = m_Bundle->LoadAssetAsync("Assets/Crate.prefab");
    EXPECT_EQ(kPreloadAssetBundle, crate->GetMode());
    // The crate's slice has two objects, local IDs 1 and 2 of the props file, which are checked
    // once the wait is over.
    EXPECT_EQ(2u, crate->GetPreloadIDs().Size());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(crate->IsDone());
    crate->Release();
    EXPECT_TRUE(IsLoaded("CAB-sample-props", 1));
    EXPECT_TRUE(IsLoaded("CAB-sample-props", 2));

    // Loaded now: a finished operation, nothing queued.
    PreloadLevelOperation* again = m_Bundle->LoadAssetAsync("assets/crate.prefab");
    EXPECT_TRUE(again->IsDone());
    // Both objects are in memory by now, so no work is left for the queue.
    EXPECT_EQ(0, GetPreloadManager().GetQueuedCount());
    again->Release();
}

TEST_F(AssetBundleObjectTest, TheSerializedFormReadsBackAndDescribesItself)
{
    EXPECT_TRUE(m_Bundle->IgnoredByGarbageWalk());
    EXPECT_EQ(4, m_Bundle->GetHideFlags());

    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(*m_Bundle, buffer, 0);
    AssetBundle* copy = static_cast<AssetBundle*>(Object::CreateByClassID(kClassIDAssetBundle));
    ReadObjectFromBuffer(*copy, buffer, 0);
    EXPECT_STREQ("sample", copy->GetName());
    ASSERT_EQ(m_Bundle->m_PreloadTable.Size(), copy->m_PreloadTable.Size());
    // Fatal, because the loop below advances both containers together and checks only the copy's
    // end.
    ASSERT_EQ(m_Bundle->m_Container.size(), copy->m_Container.size());
    auto original = m_Bundle->m_Container.begin();
    for (auto it = copy->m_Container.begin(); it != copy->m_Container.end(); ++it, ++original)
    {
        EXPECT_EQ(original->first, it->first);
        EXPECT_EQ(original->second.preloadIndex, it->second.preloadIndex);
        // References are compared by instance ID, which works without loading the assets they
        // point to.
        EXPECT_EQ(original->second.asset.GetInstanceID(), it->second.asset.GetInstanceID());
    }
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), copy->m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(1u, copy->m_RuntimeCompatibility);
    DeleteObject(copy);

    TypeTree tree;
    GenerateTypeTree(*m_Bundle, tree);
    EXPECT_EQ(3, tree.m_Version);
    std::string text;
    // A std::function and not auto, since the lambda has to call itself by name to walk the
    // children.
    std::function<void(const TypeTreeNode&)> describe = [&](const TypeTreeNode& node)
    {
        text += std::string(node.m_Type.c_str()) + " " + node.m_Name.c_str() + "\n";
        for (const TypeTreeNode& child : node.m_Children)
            describe(child);
    };
    describe(tree);
    // Each text is searched for anywhere in the description, so the test fixes types and names but
    // neither their order nor their nesting.
    for (const char* line :
         {"AssetBundle Base", "vector m_PreloadTable", "PPtr<Object> data", "map m_Container", "pair data",
          "string first", "AssetInfo second", "int preloadIndex", "AssetInfo m_MainAsset",
          "vector m_ScriptCompatibility", "AssetBundleScriptInfo data", "string assemblyName",
          "vector m_ClassCompatibility", "unsigned int second", "unsigned int m_RuntimeCompatibility"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
}
} // namespace
