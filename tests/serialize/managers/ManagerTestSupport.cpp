#include "tests/serialize/managers/ManagerTestSupport.h"

#include <algorithm>

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace mgrs_test
{
#define MGRS_TEST_MANAGER_SERIALIZE(Name)                                                                    \
    template <class TransferFunction> void Name::Transfer(TransferFunction& transfer)                        \
    {                                                                                                        \
        Super::Transfer(transfer);                                                                           \
    }                                                                                                        \
    IMPLEMENT_OBJECT_SERIALIZE(Name)

MGRS_TEST_MANAGER_SERIALIZE(PlayerSettings)
MGRS_TEST_MANAGER_SERIALIZE(BuildSettings)
MGRS_TEST_MANAGER_SERIALIZE(QualitySettings)
MGRS_TEST_MANAGER_SERIALIZE(TimeManager)
MGRS_TEST_MANAGER_SERIALIZE(InputManager)
MGRS_TEST_MANAGER_SERIALIZE(MonoManager)
MGRS_TEST_MANAGER_SERIALIZE(ScriptMapper)
MGRS_TEST_MANAGER_SERIALIZE(Physics2DSettings)
MGRS_TEST_MANAGER_SERIALIZE(AudioManager)
MGRS_TEST_MANAGER_SERIALIZE(NetworkManager)
MGRS_TEST_MANAGER_SERIALIZE(MasterServerInterface)
#undef MGRS_TEST_MANAGER_SERIALIZE

namespace
{
// Before any test registers the class table, as start-up attaches the classes of the libraries
// above the object model.
const bool s_StandInsAttached = []
{
    AttachBuiltClass(kClassIDPlayerSettings, &DescribeBuiltClass<PlayerSettings>);
    AttachBuiltClass(kClassIDBuildSettings, &DescribeBuiltClass<BuildSettings>);
    AttachBuiltClass(kClassIDQualitySettings, &DescribeBuiltClass<QualitySettings>);
    AttachBuiltClass(kClassIDTimeManager, &DescribeBuiltClass<TimeManager>);
    AttachBuiltClass(kClassIDInputManager, &DescribeBuiltClass<InputManager>);
    AttachBuiltClass(kClassIDMonoManager, &DescribeBuiltClass<MonoManager>);
    AttachBuiltClass(kClassIDScriptMapper, &DescribeBuiltClass<ScriptMapper>);
    AttachBuiltClass(kClassIDPhysics2DSettings, &DescribeBuiltClass<Physics2DSettings>);
    AttachBuiltClass(kClassIDAudioManager, &DescribeBuiltClass<AudioManager>);
    AttachBuiltClass(kClassIDNetworkManager, &DescribeBuiltClass<NetworkManager>);
    AttachBuiltClass(kClassIDMasterServerInterface, &DescribeBuiltClass<MasterServerInterface>);
    return true;
}();

// The function-local static makes the lambda run once per process, however many tests call this
// from SetUp.
void EnsureManagerClassesRegistered()
{
    static const bool s_Registered = []
    {
        // Another suite in the same process may have registered the callbacks already. A class
        // info found for GameObject is taken as the sign of that, and the callbacks are then not
        // registered a second time.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        GetManagerTable().InitializeClassIDs();
        return true;
    }();
    (void)s_Registered;
}
} // namespace

// The class id is compared before the cast because static_cast checks nothing at run time. Just
// these four ids pass: an InputManager gives null although it derives from RecordingManager, so
// NewManager leaves its marker at 0.
RecordingManager* RecordingManager::From(Object* object)
{
    if (object == nullptr)
        return nullptr;
    const int classID = object->GetClassID();
    const bool standIn = classID == kClassIDPlayerSettings || classID == kClassIDBuildSettings ||
                         classID == kClassIDQualitySettings || classID == kClassIDTimeManager;
    return standIn ? static_cast<RecordingManager*>(object) : nullptr;
}

void ManagerTest::SetUp()
{
    ASSERT_TRUE(s_StandInsAttached);
    EnsureManagerClassesRegistered();
    // Managers another suite left alive would count as duplicates here.
    DeleteAllManagers();
    // A manager that already exists is used as it is. The flag records that this fixture made one,
    // and TearDown destroys the global instance only in that case.
    if (GetPersistentManagerPtr() == nullptr)
    {
        InitPersistentManager();
        m_OwnsPersistentManager = true;
    }
}

void ManagerTest::TearDown()
{
    DeleteAllManagers();
    // Clearing each slot after the deletions keeps a pointer to this test's managers from reaching
    // the next test.
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetGameManagerByIndex(slot, nullptr);
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (const std::unique_ptr<sfile_test::TempFile>& file : m_Files)
    {
        // A persistent manager that outlives the test would keep ids for these temporary paths, so
        // they are dropped here. One owned by the fixture is destroyed below and needs no such
        // step. The paths are read from m_Files, which is why that is cleared last.
        if (persistent != nullptr && !m_OwnsPersistentManager)
            persistent->ForgetFileObjects(file->Path());
    }
    if (m_OwnsPersistentManager)
        CleanupPersistentManager();
    m_OwnsPersistentManager = false;
    m_Files.clear();
}

Object* ManagerTest::NewManager(int classID, int32_t marker)
{
    Object* manager = Object::CreateByClassID(classID);
    EXPECT_NE(nullptr, manager);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    if (RecordingManager* recording = RecordingManager::From(manager))
        recording->marker = marker;
    return manager;
}

void ManagerTest::WriteMainData(const std::vector<int>& classIDs)
{
    // The new file is pushed before anything is written, since MainDataPath refers to the last
    // element of m_Files.
    m_Files.push_back(std::make_unique<sfile_test::TempFile>());
    std::vector<Object*> managers;
    SerializedFileWriter writer;
    int32_t localID = 1;
    for (int classID : classIDs)
    {
        // The marker tells the file's copy apart from one made in code.
        Object* manager = NewManager(classID, 100 + classID);
        ASSERT_NE(nullptr, manager);
        managers.push_back(manager);
        // Local ids follow the order of classIDs from 1, so the third class in the list is written
        // as local id 3.
        ASSERT_TRUE(writer.AddObject(*manager, localID++));
    }
    ASSERT_TRUE(writer.WriteToFile(MainDataPath()));
    for (Object* manager : managers)
        DeleteObject(manager);
}

std::vector<int> ManagerTest::AllGlobalManagerClasses()
{
    std::vector<int> classIDs;
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        classIDs.push_back(GetManagerTable().classIDs[slot]);
    return classIDs;
}

std::vector<int> ManagerTest::Without(std::vector<int> classIDs, int classID)
{
    // The list is taken by value, so the caller's copy keeps its entries. Every occurrence of
    // classID is removed, and a list without it comes back unchanged.
    classIDs.erase(std::remove(classIDs.begin(), classIDs.end(), classID), classIDs.end());
    return classIDs;
}

std::vector<Object*> ManagerTest::LiveManagers()
{
    DynamicArray<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameManager, found, true);
    return std::vector<Object*>(found.begin(), found.end());
}

void ManagerTest::DeleteAllManagers()
{
    // LiveManagers returns a vector of its own, so deleting objects does not disturb the sequence
    // being walked.
    for (Object* manager : LiveManagers())
        DeleteObject(manager);
}
} // namespace mgrs_test
