#pragma once
// Game-manager loading tests: stand-ins for the managers whose classes live above the serializer
// (their rows are placeholders that these attach to), a fixture with the persistent manager and a
// "mainData" written by the serialized-file writer from managers made in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

namespace mgrs_test
{
// Records how it was woken and keeps one serialized value, to tell a loaded manager from a new one.
// Not a registered class of its own: the stand-ins below derive from it.
class RecordingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    RecordingManager(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~RecordingManager() override {}
    void OnLoaded(int loadMode) override
    {
        Super::OnLoaded(loadMode);
        loadModes.push_back(loadMode);
        checksAtWake.push_back(checks);
    }
    void CheckConsistency() override
    {
        Super::CheckConsistency();
        ++checks;
    }
    void Reset() override
    {
        Super::Reset();
        ++resets;
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(marker, "m_Marker");
    }

    int32_t marker = 0;
    int resets = 0;
    std::vector<int> loadModes;
    int checks = 0;
    // The number of repairs each wake-up came after.
    std::vector<int> checksAtWake;

    // Null unless the object is one of the stand-ins.
    static RecordingManager* From(Object* object);
};

#define MGRS_TEST_MANAGER(Name)                                                                              \
    class Name : public RecordingManager                                                                     \
    {                                                                                                        \
        DECLARE_OBJECT_CLASS(Name, RecordingManager)                                                         \
        DECLARE_OBJECT_SERIALIZE()                                                                           \
    public:                                                                                                  \
        Name(int memLabel, int creationMode) : Super(memLabel, creationMode) {}                              \
        ~Name() override {}                                                                                  \
    };

MGRS_TEST_MANAGER(PlayerSettings)
MGRS_TEST_MANAGER(BuildSettings)
MGRS_TEST_MANAGER(QualitySettings)
MGRS_TEST_MANAGER(TimeManager)
MGRS_TEST_MANAGER(InputManager)
MGRS_TEST_MANAGER(MonoManager)
MGRS_TEST_MANAGER(ScriptMapper)
MGRS_TEST_MANAGER(Physics2DSettings)
MGRS_TEST_MANAGER(AudioManager)
MGRS_TEST_MANAGER(NetworkManager)
MGRS_TEST_MANAGER(MasterServerInterface)
#undef MGRS_TEST_MANAGER

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager made in code with the marker set; deleted at the end of the test when still alive.
    Object* NewManager(int classID, int32_t marker = 0);
    // A "mainData" holding one manager of each class (created, written, then deleted again, so
    // that only the file has them). Stand-ins are written with the marker 100 + class id. Each call
    // writes a new file.
    void WriteMainData(const std::vector<int>& classIDs);
    const core::string& MainDataPath() const { return m_Files.back()->Path(); }

    static std::vector<int> AllGlobalManagerClasses();
    static std::vector<int> Without(std::vector<int> classIDs, int classID);
    // Every live manager, in no order.
    static std::vector<Object*> LiveManagers();
    static void DeleteAllManagers();

    std::vector<std::unique_ptr<sfile_test::TempFile>> m_Files;
    bool m_OwnsPersistentManager = false;
};
} // namespace mgrs_test
