#pragma once
// Persistent-manager tests: a serializable asset that logs its load calls and holds references,
// an asset that reads the resource images beside its file, stand-ins with the ids of the engine
// classes the awake order is about, and a fixture with its own manager and a data folder of files
// written by the serialized-file writer.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace pm_test
{
// Ids that no engine class and no other serialize test uses.
enum PersistentTestClassIDs
{
    kClassIDPersistentProbe = 203,
    kClassIDImageProbe = 204,
};

inline std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

// The loading thread records events while the main thread integrates: one lock for every writer.
// Tests read Events() once the loads they started are done.
inline void AddEvent(const std::string& event)
{
    static std::mutex s_Mutex;
    std::lock_guard<std::mutex> lock(s_Mutex);
    Events().push_back(event);
}

// Logs "name.Call" for its load calls.
class PersistentProbe : public EditorExtension
{
    DECLARE_OBJECT_CLASS(PersistentProbe, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    PersistentProbe(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~PersistentProbe() override {}

    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;
    void CheckConsistency() override { AddEvent(name + ".Check"); }

    std::string name;
    int32_t number = 0;
    PPtr<Object> first;
    PPtr<Object> second;

    // Runs on the loading thread from OnLoadedOnLoaderThread, while the object's entry is open.
    static std::function<void(PersistentProbe&)>& OnLoaderThreadHook()
    {
        static std::function<void(PersistentProbe&)> s_Hook;
        return s_Hook;
    }
};

template <class TransferFunction> void PersistentProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(name, "name");
    transfer.Transfer(number, "number");
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

// Records which resource images its reader had and takes [offset, offset + size) of the "resG"
// image when there is one.
class ImageProbe : public EditorExtension
{
    DECLARE_OBJECT_CLASS(ImageProbe, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    ImageProbe(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~ImageProbe() override {}

    int32_t offset = 0;
    int32_t size = 0;
    bool hadImage[3] = {false, false, false};
    std::string streamedPath;
    std::vector<uint8_t> imageBytes;
};

// Stand-ins with the engine classes' ids (their rows are placeholders): the awake order reads only
// the ids. Each logs "Class(mode)" when woken and "Class.Check" when repaired.
#define PM_AWAKE_STAND_IN(Name)                                                                              \
    class Name : public EditorExtension                                                                      \
    {                                                                                                        \
        DECLARE_OBJECT_CLASS(Name, EditorExtension)                                                          \
    public:                                                                                                  \
        Name(int memLabel, int creationMode) : Super(memLabel, creationMode) {}                              \
        ~Name() override {}                                                                                  \
        void OnLoaded(int loadMode) override                                                                 \
        {                                                                                                    \
            AddEvent(label + "(" + std::to_string(loadMode) + ")");                                          \
            if (onAwake)                                                                                     \
                onAwake();                                                                                   \
        }                                                                                                    \
        void CheckConsistency() override { AddEvent(label + ".Check"); }                                     \
        std::string label = #Name;                                                                           \
        std::function<void()> onAwake;                                                                       \
    };
PM_AWAKE_STAND_IN(TimeManager)
PM_AWAKE_STAND_IN(Texture2D)
PM_AWAKE_STAND_IN(Transform)
PM_AWAKE_STAND_IN(MonoBehaviour)
#undef PM_AWAKE_STAND_IN

template <class T> T* NewStandIn(const std::string& label = std::string())
{
    T* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignNewInstanceID(object);
    if (!label.empty())
        object->label = label;
    return object;
}

void EnsurePersistentTestClassesRegistered();

// A PersistentProbe made in code (run-time id), for writing into files.
PersistentProbe* NewProbe(const std::string& name, int32_t number = 0);

struct FileObject
{
    Object* object;
    int32_t localID;
};

class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the objects into `name` inside the data folder; external files by their names.
    // References to objects of `external` (object, file number, local id) go to those files.
    struct ExternalObject
    {
        Object* object;
        int fileID;
        int32_t localID;
    };
    void WriteFile(const std::string& name, const std::vector<FileObject>& objects,
                   const std::vector<std::string>& externalFiles = {},
                   const std::vector<ExternalObject>& externalObjects = {});
    std::vector<uint8_t> FileBytes(const std::string& name);
    core::string DataPath(const std::string& name) const;
    // Deletes objects made in code for writing.
    void DeleteSources(std::vector<Object*> objects);

    PersistentManager& Manager() { return *m_Manager; }
    int IDOf(const std::string& file, int32_t localID)
    {
        return m_Manager->GetInstanceIDFromPathAndLocalID(file.c_str(), localID);
    }
    template <class T> T* Load(const std::string& file, int32_t localID)
    {
        return DynamicObjectCast<T>(m_Manager->LoadObject(IDOf(file, localID)));
    }

    PathNamePersistentManager* m_Manager = nullptr;
    std::string m_Folder;
    core::string m_PreviousBaseFolder;
};
} // namespace pm_test
