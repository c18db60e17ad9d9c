// The services the Player's start-up installs behind the engine's seams, seen on a scene the content
// builder makes: the quality levels reach the textures and the level-of-detail manager, an additive
// level's lightmaps join the scene's, the loading thread's textures go up to the device, and a level
// load flushes the text meshes, frees the unused temporary render textures and brings the loaded
// renderers into the scene; the immediate-mode GUI has the built-in font. Each is a hook whose built-in
// answer does nothing: a start-up that left any of them so fails here.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"
#include "tests/support/ChildRun.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/core/memory/ExternalAllocations.h"

#if defined(VELTO_SEAM_SCRIPTS_DLL)
namespace
{
using player_child::Check;
using test_support::ChildRun;

const char kModeWarning[] =
    "The loaded level has a different lightmaps mode than the current one. Current: Dual "
    "Lightmaps. Loaded: Single Lightmaps. Will use: Dual Lightmaps.";

class PlayerSeamsRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("seams-run");
        // The scene's files: the lightmap's pixels beside the built-in resources' fonts.
        const std::string files = m_Folder + "/files";
        const std::string player = VELTO_PLAYER_PATH;
        const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + files + "' && cp -R '" + fonts + "/.' '" + files + "/'").c_str()));
        std::vector<char> pixels(512 * 512 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = char(i % 4 == 3 ? 255 : (i / 4) % 251);
        std::ofstream(files + "/lightmap.raw", std::ios::binary)
            .write(pixels.data(), std::streamsize(pixels.size()));
        std::vector<char> detail(349524, char(100));
        std::ofstream(files + "/detail.raw", std::ios::binary)
            .write(detail.data(), std::streamsize(detail.size()));
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/SeamsScene", VELTO_ENGINE_DLL, {VELTO_SEAM_SCRIPTS_DLL},
                    files);
    }
};

// The built Player: the script reads the textures' settings of the selected level and the merged
// lightmaps of the additive level.
TEST_F(PlayerSeamsRun, AQualityLevelReachesTheTexturesAndAnAdditiveLevelsLightmapsAreMerged)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "20"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_NE(out.find("seam: texture limit 0 anisotropic 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("seam: level 1 texture limit 2 anisotropic 2\n"), std::string::npos) << out;
    // Two of the scene's, then the level's; the scene's mode stays, and the loaded renderer moved
    // past the scene's two.
    EXPECT_NE(out.find("seam: lightmaps 3 mode 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("seam: cube lightmap 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("seam: lightmap texture True\n"), std::string::npos) << out;
    // The level's terrain heard the same move.
    EXPECT_EQ(1u, test_support::CountOf(out, "seam: terrain shifted 2\n")) << out;
    EXPECT_EQ(1u, test_support::CountOf(out, kModeWarning)) << out;
    EXPECT_LT(out.find(kModeWarning), out.find("seam: lightmaps 3")) << out;
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;
    // The probe's quality level changed the texture limit: the unreadable textures of the scene
    // files, whose pixels no file gives back, kept their device copies.
    EXPECT_EQ(std::string::npos, out.find("Trying to reload asset")) << out;
}

// The unreadable textures (one in the assets file, one in the first scene, one in each loaded
// level): how many there are and how many are on the device.
void CountSceneFileTextures(int& count, int& uploaded)
{
    count = uploaded = 0;
    DynamicArray<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDTexture2D, &ids, true);
    for (int id : ids)
    {
        Texture2D* texture = DynamicObjectCast<Texture2D>(Object::IDToPointer(id));
        if (texture == nullptr || std::string(texture->GetName()).rfind("Detail", 0) != 0)
            continue;
        ++count;
        uploaded += texture->IsUploaded() && !texture->IsReadable() ? 1 : 0;
    }
}

// The scene's one renderer; null when there is none or more.
Renderer* TheOnlyRenderer()
{
    DynamicArray<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDRenderer, &ids, true);
    return ids.Size() == 1 ? DynamicObjectCast<Renderer>(Object::IDToPointer(ids[0])) : nullptr;
}

// What the script cannot read, in the Player's own start-up inside a child of the test.
void CheckSeams()
{
    // The start-up gave the immediate-mode GUI its font.
    Font* guiFont = GetGUIDefaultFont();
    Check(guiFont != nullptr && std::string(guiFont->GetName()) == "Arial.ttf",
          "the GUI's font is the built-in one");

    // The probe's additive load, to its end.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    Check(GetPendingUploadCount() == 0, "the loading thread's textures were uploaded");
    LightmapSettings* lightmaps = GetLightmapSettings();
    Check(lightmaps != nullptr && lightmaps->GetLightmaps().size() == 3, "the scene holds three lightmaps");
    Check(lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode,
          "the scene keeps its mode");

    // Each further additive load appends again, its renderer past everything before it.
    core::string levelPath, assetPath;
    int levelIndex = -1;
    Check(PlayerGetLevelFiles("", 1, levelPath, assetPath, levelIndex), "the lit level is in the build");
    for (int load = 0; load < 2; ++load)
    {
        PreloadLevelOperation* additive =
            LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevelAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        Check(additive->IsDone(), "the lit level loaded again");
        additive->Release();
    }
    Check(lightmaps != nullptr && lightmaps->GetLightmaps().size() == 5, "the scene holds five lightmaps");
    std::vector<int> indices;
    DynamicArray<int> renderers(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDRenderer, &renderers, true);
    for (int id : renderers)
        if (Renderer* renderer = DynamicObjectCast<Renderer>(Object::IDToPointer(id)))
            indices.push_back(renderer->GetLightmapIndex());
    std::sort(indices.begin(), indices.end());
    Check(indices == std::vector<int>({2, 3, 4}), "each loaded renderer uses its own level's lightmap");

    // The probe selected "Low": its level of detail reached the manager.
    LODGroupManager* lods = GetLODGroupManager();
    Check(lods != nullptr && lods->GetLODBias() == 0.4F, "the level's LOD bias reached the manager");
    Check(lods != nullptr && lods->GetMaximumLODLevel() == 1, "the level's maximum LOD reached the manager");
    Check(Texture::GetMasterTextureLimit() == 2 && Texture::GetAnisotropicFiltering() == 2,
          "the level's texture settings reached the textures");
    QualitySettings& quality = GetQualitySettings();
    int detailCount = 0, detailUploaded = 0;
    CountSceneFileTextures(detailCount, detailUploaded);
    Check(detailCount == 5 && detailUploaded == 5, "the unreadable textures are on the device");
    const size_t deviceBytes = GetRegisteredExternalMemory();
    quality.SelectLevel(0, false);
    CountSceneFileTextures(detailCount, detailUploaded);
    Check(detailUploaded == 5,
          "a new texture limit leaves the scene files' unreadable textures on the device");
    // The assets file's texture was read again: its two top levels (256 and 128 square) are back.
    Check(GetRegisteredExternalMemory() >= deviceBytes + (256 * 256 + 128 * 128) * 4,
          "the assets file's texture went up again at the new limit");
    for (int level = 0; level < 10; ++level)
        quality.SelectLevel(level % 2, level % 4 < 2);
    Texture::SetMasterTextureLimit(12, true);
    Texture::SetMasterTextureLimit(-1, true);
    CountSceneFileTextures(detailCount, detailUploaded);
    Check(detailUploaded == 5, "the textures stay through many limits, one past the mip count, one negative");
    quality.SelectLevel(0, false);
    Check(lods != nullptr && lods->GetLODBias() == 0.7F && lods->GetMaximumLODLevel() == 0,
          "the first level's level of detail reached the manager");
    Check(Texture::GetMasterTextureLimit() == 0 && Texture::GetAnisotropicFiltering() == 1,
          "the first level's texture settings reached the textures");
    quality.SetLodBias(1.5F);
    Check(lods != nullptr && lods->GetLODBias() == 1.5F, "a script's LOD bias reached the manager");

    // A free temporary and a cached text mesh, then a level that replaces the scene.
    TempBufferPool& pool = GetTempBufferPool();
    RenderTexture* temporary = pool.GetTempBuffer(64, 64, 0, 0, 0, 0, 1);
    Check(temporary != nullptr, "a temporary render texture");
    if (temporary != nullptr)
        pool.ReleaseTempBuffer(temporary);
    Check(pool.GetFreeCount() == 1, "the temporary waits in the pool");
    Font* font = GetBuiltinFont();
    Check(font != nullptr && GetTextMesh(UTF16String("seam"), font, 0, 0, 0.0F, 4.0F, 1.0F, true, true,
                                         ColorRGBAByte(255, 255, 255, 255)) != nullptr,
          "a cached text mesh");
    Check(GetTextMeshCacheSize() > 0, "the text mesh is cached");

    PreloadLevelOperation* operation = LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevel, false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    Check(operation->IsDone(), "the lit level loaded");
    operation->Release();

    Check(GetTextMeshCacheSize() == 0, "the level load flushed the text meshes");
    Check(pool.GetFreeCount() == 0, "the level load freed the unused temporary render textures");
    Check(GetPendingUploadCount() == 0, "the level's textures were uploaded");
    Renderer* renderer = TheOnlyRenderer();
    Check(renderer != nullptr, "the lit level's cube, alone");
    Check(renderer != nullptr && !renderer->IsUpdateQueued() && renderer->IsInScene(),
          "the loaded renderer is in the scene before the next frame");
    // A replacing level brings its own lightmap settings.
    lightmaps = GetLightmapSettings();
    Check(lightmaps != nullptr && lightmaps->GetLightmaps().size() == 1, "the lit level's one lightmap");
    Check(renderer != nullptr && renderer->GetLightmapIndex() == 0, "a replacing level's indices stay");

    // A scene without lightmap settings takes an additive level's as its own, and merges the next.
    if (lightmaps != nullptr)
        DestroyObjectByInstanceID(lightmaps->GetInstanceID());
    Check(GetLightmapSettings() == nullptr, "the scene has no lightmap settings");
    for (int load = 0; load < 2; ++load)
    {
        PreloadLevelOperation* additive =
            LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevelAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        additive->Release();
        lightmaps = GetLightmapSettings();
        Check(lightmaps != nullptr && int(lightmaps->GetLightmaps().size()) == load + 1,
              "the additive level's lightmaps are the scene's");
    }
    indices.clear();
    renderers.Clear();
    Object::FindAllDerivedObjects(kClassIDRenderer, &renderers, true);
    for (int id : renderers)
        if (Renderer* loaded = DynamicObjectCast<Renderer>(Object::IDToPointer(id)))
            indices.push_back(loaded->GetLightmapIndex());
    std::sort(indices.begin(), indices.end());
    Check(indices == std::vector<int>({0, 0, 1}),
          "the first level's renderer keeps its index, the next moves");

    // At the limit of 254 nothing more is appended, and the level's renderer uses no lightmap.
    if (lightmaps != nullptr)
    {
        std::vector<LightmapData> full(kMaxLightmaps);
        lightmaps->SetLightmaps(full.data(), int(full.size()));
        PreloadLevelOperation* additive =
            LoadLevelAsync(levelPath, assetPath, levelIndex, kLoadLevelAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        additive->Release();
        Check(lightmaps->GetLightmaps().size() == size_t(kMaxLightmaps), "the lightmaps stay at the limit");
        int unlit = 0;
        renderers.Clear();
        Object::FindAllDerivedObjects(kClassIDRenderer, &renderers, true);
        for (int id : renderers)
            if (Renderer* loaded = DynamicObjectCast<Renderer>(Object::IDToPointer(id)))
                unlit += loaded->IsLightmapped() ? 0 : 1;
        Check(unlit == 1, "the level's renderer past the limit uses no lightmap");
    }
}

TEST_F(PlayerSeamsRun, TheStartUpFillsTheLevelOfDetailUploadAndLevelLoadHooks)
{
    const std::string bundle = m_Player.substr(0, m_Player.rfind('/'));
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({"-batchmode"}, &CheckSeams, bundle)),
                ::testing::ExitedWithCode(0), "");
}
} // namespace
#endif
