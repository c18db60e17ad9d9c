/*
 * Records what happens to objects while a manager reads them, and gives each test a manager and a
 * data folder of its own. The probes report through the shared event list or, for resource images,
 * through their own fields. Tests make probes in code, write them to a file, delete them and load
 * the file's copies by name and local id. A probe is created by class id, so its class must be
 * registered first; SetUp and NewProbe both see to that. TearDown removes loaded objects before
 * the manager, and the folder last.
 */
#include "tests/serialize/persistent/PersistentTestSupport.h"

#include <cstdlib>
#include <type_traits>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"
#include "tests/support/TempRoot.h"

namespace pm_test
{
void PersistentProbe::OnLoaded(int loadMode)
{
    AddEvent(name + ".Awake(" + std::to_string(loadMode) + ")");
}

void PersistentProbe::OnLoadedOnLoaderThread()
{
    AddEvent(name + ".LoaderThread");
    // The event is logged before the hook runs, so a hook that blocks the thread still leaves a
    // trace that this step was reached.
    if (OnLoaderThreadHook())
        OnLoaderThreadHook()(*this);
}

IMPLEMENT_OBJECT_SERIALIZE(PersistentProbe)

template <class TransferFunction> void ImageProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(offset, "offset");
    transfer.Transfer(size, "size");
    // Other transfers carry just the two numbers. The images are looked at on a binary read, after
    // offset and size have been filled in above.
    if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
    {
        BlockStreamReader& reader = transfer.GetCachedReader();
        const ResourceImageGroup& images = reader.GetResourceImageGroup();
        for (int kind = 0; kind < kResourceImageCount; ++kind)
            hadImage[kind] = images.resourceImages[kind] != nullptr;
        if (images.resourceImages[kStreamingResourceImage] != nullptr)
            streamedPath = images.resourceImages[kStreamingResourceImage]->GetPathName().c_str();
        if (images.resourceImages[kGPUResourceImage] != nullptr)
        {
            reader.SetActiveResourceImage(kGPUResourceImage);
            // With offset 4 and size 3 this copies bytes 4, 5 and 6 of the image. A null result
            // leaves imageBytes as it was.
            if (const uint8_t* bytes = reader.FetchResourceImageData(size_t(offset), size_t(size)))
                imageBytes.assign(bytes, bytes + size);
            reader.ClearActiveResourceImage();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ImageProbe)

void EnsurePersistentTestClassesRegistered()
{
    // The initializer of the static runs once per process, so repeated calls from SetUp and
    // NewProbe register nothing twice.
    static const bool s_Registered = []
    {
        sfile_test::EnsureSerializeTestClassesRegistered();
        Object::RegisterClassInfo(kClassIDPersistentProbe, kClassIDEditorExtension, "PersistentProbe",
                                  int(sizeof(PersistentProbe)), &ProduceObject<PersistentProbe>, false);
        Object::RegisterClassInfo(kClassIDImageProbe, kClassIDEditorExtension, "ImageProbe",
                                  int(sizeof(ImageProbe)), &ProduceObject<ImageProbe>, false);
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

PersistentProbe* NewProbe(const std::string& name, int32_t number)
{
    EnsurePersistentTestClassesRegistered();
    PersistentProbe* probe = static_cast<PersistentProbe*>(Object::CreateByClassID(kClassIDPersistentProbe));
    probe->name = name;
    probe->number = number;
    return probe;
}

void PersistentManagerTest::SetUp()
{
    EnsurePersistentTestClassesRegistered();
    Events().clear();
    PersistentProbe::OnLoaderThreadHook() = nullptr;
    test_support::TempName folder("velto_pm_test_XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_Folder = folder;
    m_PreviousBaseFolder = GetBaseFolder();
    // Tests load by bare names such as "scene.assets"; these resolve against this folder, where
    // WriteFile puts the files.
    SetBaseFolder(m_Folder.c_str());
    m_Manager = new PathNamePersistentManager();
    m_Manager->InitInstanceIDCounters();
}

void PersistentManagerTest::TearDown()
{
    PersistentProbe::OnLoaderThreadHook() = nullptr;
    // Everything read from a file has a positive id; nothing else in this binary does.
    DynamicArray<Object*> objects;
    Object::FindAllDerivedObjectPointers(kClassIDObject, objects, false);
    // The objects were gathered into an array first, so deleting them here does not disturb the
    // search.
    for (Object* object : objects)
    {
        if (object->GetInstanceID() > 0)
            DeleteObject(object);
    }
    delete m_Manager;
    m_Manager = nullptr;
    if (m_PreviousBaseFolder.empty())
        ClearBaseFolder();
    else
        SetBaseFolder(m_PreviousBaseFolder);
    RemovePath(m_Folder.c_str());
}

core::string PersistentManagerTest::DataPath(const std::string& name) const
{
    return core::string((m_Folder + "/" + name).c_str());
}

// A failed ASSERT leaves this helper but not the calling test, which runs on with the failure
// recorded.
void PersistentManagerTest::WriteFile(const std::string& name, const std::vector<FileObject>& objects,
                                      const std::vector<std::string>& externalFiles,
                                      const std::vector<ExternalObject>& externalObjects)
{
    SerializedFileWriter writer;
    for (const FileObject& entry : objects)
        ASSERT_TRUE(writer.AddObject(*entry.object, entry.localID));
    for (const std::string& external : externalFiles)
    {
        ExternalReference reference;
        reference.pathName = external.c_str();
        writer.AddExternalReference(reference);
    }
    for (const ExternalObject& external : externalObjects)
        ASSERT_TRUE(
            writer.MapExternalObject(external.object->GetInstanceID(), external.fileID, external.localID));
    ASSERT_TRUE(writer.WriteToFile(DataPath(name)));
}

std::vector<uint8_t> PersistentManagerTest::FileBytes(const std::string& name)
{
    core::string content;
    // EXPECT, because ASSERT returns without a value and does not compile in a function that
    // returns one.
    EXPECT_TRUE(ReadStringFromFile(content, DataPath(name)));
    return std::vector<uint8_t>(content.begin(), content.end());
}

void PersistentManagerTest::DeleteSources(std::vector<Object*> objects)
{
    for (Object* object : objects)
        DeleteObject(object);
}
} // namespace pm_test
