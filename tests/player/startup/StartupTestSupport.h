#pragma once
// Start-up tests: a bundle folder under the temp folder whose Data folder holds a "mainData" (every
// global manager and the first scene's game objects) and level files, written by the
// serialized-file writer from objects made in code; and a fixture that puts the process back as a
// fresh player has it after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"

class Object;

namespace startup_test
{
struct SceneLayout
{
    // Game objects "<prefix>0" ... each with a transform; with chained set, object i + 1 is a child
    // of object i.
    std::string prefix;
    int count = 0;
    bool chained = false;
    // A LightmapSettings object beside the game objects.
    bool withLightmapSettings = false;
};

struct DataLayout
{
    // Build-settings scene paths; level i + 1 of the build is the file "level<i>".
    std::vector<std::string> levels = {"Assets/Main.lvl", "Assets/Second.lvl"};
    std::string contentVersion = "4.6.1f1";
    SceneLayout mainScene{"Main", 3, true};
    // Level files to write, by build index (1 is "level0"); each with its scene.
    std::vector<std::pair<int, SceneLayout>> levelFiles = {{1, SceneLayout{"Level", 2, false}}};
    bool writeMainData = true;
};

// A temporary bundle folder, removed with everything below it.
class BundleFolder
{
public:
    BundleFolder();
    ~BundleFolder();
    BundleFolder(const BundleFolder&) = delete;
    BundleFolder& operator=(const BundleFolder&) = delete;

    const core::string& BundlePath() const { return m_Bundle; }
    core::string DataPath() const;
    // False (with a test failure) when a file could not be written.
    bool Write(const DataLayout& layout);
    // One scene file under the Data folder.
    bool WriteSceneFile(const std::string& name, const SceneLayout& scene);

private:
    core::string m_Bundle;
};

// Live game objects whose name starts with the prefix, by name.
std::vector<std::string> GameObjectNames(const std::string& prefix);
Object* FindGameObject(const std::string& name);

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Both start-up halves and the first scene; false at the first that fails.
    bool StartPlayer();
    // Steps the player loop until no level load is pending (at most `frames` frames).
    void RunFramesUntilLoaded(int frames = 200);

    BundleFolder m_Bundle;
    DataLayout m_Layout;
};
} // namespace startup_test
