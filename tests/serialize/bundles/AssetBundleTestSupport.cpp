/*
 * Builds a two-file sample bundle from text fixtures and gives tests the means to alter, write,
 * open and release bundles. The sample files and the bundle bytes are each built once per process
 * and handed out by const reference, so a test changes a copy. The same fixture text goes through
 * the content builder for the separate files and through the bundle builder for the whole bundle.
 * The fixture writes bundles into its own folder, and its teardown deals with them before the base
 * fixture shuts down.
 */
#include "tests/serialize/bundles/AssetBundleTestSupport.h"

#include <cstdlib>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Tools/bundlebuilder/BundleBuilder.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

namespace bundle_test
{
namespace
{
const char* const kSampleFileNames[] = {"CAB-sample-main", "CAB-sample-props"};

std::string FixtureText(const std::string& name)
{
    core::string text;
    const core::string path =
        (std::string(VELTO_BUNDLE_FIXTURES_DIR) + "/sample/" + name + kContentFileExtension).c_str();
    // A failed read is reported with its path but does not stop the helper, so the build goes on
    // with whatever the text holds.
    EXPECT_TRUE(ReadStringFromFile(text, path)) << path.c_str();
    return std::string(text.c_str(), text.size());
}
} // namespace

const std::vector<AssetBundleFileSource>& SampleFiles()
{
    // The lambda runs on the first call only, so a build error is reported in the test that
    // happens to ask first.
    static const std::vector<AssetBundleFileSource> s_Files = []
    {
        // Repeated here because a free function can be called from a test that does not use the
        // fixture.
        sfile_test::EnsureSerializeTestClassesRegistered();
        std::vector<AssetBundleFileSource> files;
        ContentBuilder builder;
        for (const char* name : kSampleFileNames)
            builder.AddText(name, FixtureText(name), name);
        EXPECT_TRUE(builder.Build());
        for (const std::string& error : builder.GetErrors())
            ADD_FAILURE() << error;
        for (const char* name : kSampleFileNames)
        {
            DynamicArray<uint8_t> bytes;
            EXPECT_TRUE(builder.WriteToMemory(name, bytes));
            AssetBundleFileSource file;
            file.name = name;
            file.bytes.assign(bytes.begin(), bytes.end());
            files.push_back(file);
        }
        return files;
    }();
    return s_Files;
}

const std::vector<uint8_t>& SampleBundle()
{
    static const std::vector<uint8_t> s_Bundle = []
    {
        sfile_test::EnsureSerializeTestClassesRegistered();
        std::vector<BundleContentText> texts;
        for (const char* name : kSampleFileNames)
            texts.push_back(BundleContentText{name, FixtureText(name), name});
        std::vector<uint8_t> bytes;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        EXPECT_TRUE(BuildAssetBundle(texts, bytes, errors, warnings));
        for (const std::string& error : errors)
            ADD_FAILURE() << error;
        return bytes;
    }();
    return s_Bundle;
}

std::vector<uint8_t> BundleOf(const std::vector<AssetBundleFileSource>& files)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteAssetBundleFile(files, bytes));
    return bytes;
}

std::vector<AssetBundleFileSource> RenamedSampleFiles(const std::vector<std::string>& names)
{
    // A copy, so the shared sample keeps its names.
    std::vector<AssetBundleFileSource> files = SampleFiles();
    // The shorter list ends the loop: with one name given, the second file stays
    // "CAB-sample-props", and surplus names are ignored.
    for (size_t i = 0; i < files.size() && i < names.size(); ++i)
        files[i].name = names[i].c_str();
    return files;
}

void PatchWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // The highest byte goes first: the shift runs 24, 16, 8, 0, so 0x01020304 is stored as 01 02
    // 03 04. The caller keeps offset + 3 inside the vector, since indexing is unchecked.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Each byte is widened before its shift, because a uint8_t promotes to signed int and 0xFF
    // shifted by 24 does not fit there.
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
           (uint32_t(bytes[offset + 2]) << 8) | uint32_t(bytes[offset + 3]);
}

void AssetBundleTest::SetUp()
{
    sfile_test::EnsureSerializeTestClassesRegistered();
    pm_test::PersistentManagerTest::SetUp();
}

void AssetBundleTest::TearDown()
{
    // Pending operations end first, so that none is still working on a bundle when it goes away.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SetAssetBundleCompatibilityHooks(nullptr);
    // Bundles first (they hold the memory the files are read from), then what came from files.
    DynamicArray<int> bundles;
    Object::FindAllDerivedObjects(kClassIDAssetBundle, &bundles, false);
    for (int instanceID : bundles)
    {
        // The list holds ids, so each is looked up afresh and an object that has gone in the
        // meantime is skipped.
        AssetBundle* bundle = static_cast<AssetBundle*>(Object::IDToPointer(instanceID));
        if (bundle == nullptr)
            continue;
        // A bundle with file entries or a memory stream is unloaded; one with neither is just
        // deleted as an object.
        if (bundle->GetFileEntries() != nullptr || bundle->GetMemoryStream() != nullptr)
            UnloadAssetBundle(bundle, true);
        else
            DeleteObject(bundle);
    }
    pm_test::PersistentManagerTest::TearDown();
}

core::string AssetBundleTest::WriteBundle(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const core::string path = (m_Folder + "/" + name).c_str();
    EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    return path;
}

AssetBundle* AssetBundleTest::OpenSample(const std::string& name)
{
    return CreateAssetBundleFromFile(WriteBundle(name, SampleBundle()));
}

bool AssetBundleTest::IsAnyFileOpen(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        if (m_Manager->IsFileOpen(name.c_str()))
            return true;
    }
    return false;
}
} // namespace bundle_test
