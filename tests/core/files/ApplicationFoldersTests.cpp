/*
 * Checks the paths derived from the three strings given to SetApplicationFolders: the bundle, the
 * documents folder and the caches folder. The data folders are plain text built from the bundle
 * path, while the other two are created when asked for and come back empty if that fails. The
 * settings are global, so TearDown blanks them.
 */
#include <gtest/gtest.h>

#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "tests/core/files/TempFolder.h"

namespace
{
class ApplicationFoldersTest : public ::testing::Test
{
protected:
    void TearDown() override { SetApplicationFolders("", "", ""); }

    TempFolder folder;
};

TEST_F(ApplicationFoldersTest, DataFoldersComeFromTheBundle)
{
    SetApplicationFolders("/app/Player.app", "", "");
    EXPECT_EQ(GetDataFolder(), "/app/Player.app/Data");
    EXPECT_EQ(GetStreamingAssetsFolder(), "/app/Player.app/Data/Raw");
    // A trailing slash on the bundle must not give a double slash.
    SetApplicationFolders("/app/Player.app/", "", "");
    EXPECT_EQ(GetDataFolder(), "/app/Player.app/Data");
}

TEST_F(ApplicationFoldersTest, WritableFoldersAreCreatedWhenMissing)
{
    // Not even "home" exists yet, so the parents have to be created too.
    const core::string documents = folder / "home/Documents";
    const core::string caches = folder / "home/Library/Caches";
    SetApplicationFolders("", documents, caches);
    EXPECT_EQ(GetPersistentDataFolder(), documents);
    EXPECT_TRUE(DirectoryExists(documents));
    EXPECT_EQ(GetTemporaryCacheFolder(), caches);
    EXPECT_TRUE(DirectoryExists(caches));
    // Already there: the same answer.
    EXPECT_EQ(GetPersistentDataFolder(), documents);
}

TEST_F(ApplicationFoldersTest, UnsetOrUncreatableFoldersAreEmpty)
{
    EXPECT_TRUE(GetPersistentDataFolder().empty());
    EXPECT_TRUE(GetTemporaryCacheFolder().empty());

    folder.WriteFile("blocker", 1);
    // A plain file is in the way: one path runs through it, the other names it.
    SetApplicationFolders("", folder / "blocker/Documents", folder / "blocker");
    EXPECT_TRUE(GetPersistentDataFolder().empty());
    EXPECT_TRUE(GetTemporaryCacheFolder().empty());
}
} // namespace
