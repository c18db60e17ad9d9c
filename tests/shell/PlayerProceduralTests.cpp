// Procedural materials through the Player's own start-up: the class start-up of the package
// class runs the procedural-texture system and its named worker, and the player loop's frame
// step puts what the worker generated on the graphics device. The cache of a cached material lands in the
// sandbox's Library/Caches.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "Host/app/Sandbox.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

namespace
{
using player_child::Check;

const char kPackage[] = "VPKG 1\n"
                        "graph Tile\n"
                        "input 1 color 3 0 1 0.2 0.4 0.6 1\n"
                        "output 2 diffuse 0 0 8 8 solid 1\n"
                        "end\n";

bool WorkerThreadListed()
{
    bool found = false;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            found = found || name == "VeltoSubstanceT";
        }
        closedir(tasks);
    }
    return found;
}

void CheckProceduralFrames()
{
    Check(GetSubstanceSystem() != nullptr, "the package class's start-up made the procedural-texture system");
    if (GetSubstanceSystem() == nullptr)
        return;
    Check(WorkerThreadListed(), "the worker thread is listed as \"VeltoSubstanceT\"");
    // The loading thread's services reach the system: a level load opens a batch and waits for it.
    IPreloadServices& services = GetPreloadServices();
    const int batch = GetSubstanceSystem()->GetLoadBatch();
    services.IncrementSubstanceLoadGeneration();
    Check(services.HasSubstanceSystem() && GetSubstanceSystem()->GetLoadBatch() == batch + 1 &&
              services.IsCurrentSubstanceLoadComplete(),
          "the player's preload services drive the procedural load batches");
    LoadProgress progress;
    services.WaitForCurrentSubstanceLoad(progress);

    SubstanceArchive* archive = CreateSubstanceArchive("tile", kPackage, sizeof(kPackage) - 1);
    Check(archive != nullptr, "a package object can be made");
    if (archive == nullptr)
        return;
    ProceduralMaterialPtr material(ProceduralMaterial::CreateFromPackage(archive, "Tile", "tile"));
    Check(material != nullptr, "the package has the graph");
    if (material == nullptr)
        return;
    material->SetLoadingBehavior(4);
    material->SetReadable(true);
    const uint8_t hash[16] = {0x42};
    material->SetHash(hash);
    material->AwakeFromLoad();
    ProceduralTexture* diffuse = material->GetTextures()[0];
    // Only the frames upload: nothing here calls the system's update itself.
    for (int frame = 0; frame < 5000 && diffuse->GetState() != kProceduralTextureGenerated; ++frame)
    {
        PlayerLoop();
        Thread::Sleep(0.001);
    }
    Check(diffuse->GetState() == kProceduralTextureGenerated,
          "the player loop uploaded the generated output");
    Check(diffuse->GetBakedData().size() == 8 * 8 * 4 && diffuse->GetBakedData()[0] == 51 &&
              diffuse->GetBakedData()[1] == 102 && diffuse->GetBakedData()[2] == 153,
          "the readable copy holds the input's colour");
    // The pixels went to the player's graphics device, not to a CPU buffer.
    Check((diffuse->GetDeviceFlags() & kProceduralTextureOnDevice) != 0 && diffuse->GetPixelData().empty() &&
              Texture::FindTextureByID(diffuse->GetTextureID()) == diffuse &&
              TextureIdMap::GetGlobal().QueryNativeTexture(int(diffuse->GetTextureID())) != 0,
          "the output is a texture on the device");
    const std::string file =
        GetSandboxCachesFolder() + "/ProceduralCache/42000000000000000000000000000000/2.cache";
    struct stat info;
    Check(stat(file.c_str(), &info) == 0 && info.st_size == 16 + 8 * 8 * 4,
          "the output cache file is complete in the sandbox's Library/Caches");
    // A renderer's instance of the material is procedural too, with outputs of its own.
    ProceduralMaterialPtr instance(dynamic_cast<ProceduralMaterial*>(
        Velto::Material::GetInstantiatedMaterial(material.get(), archive, true)));
    Check(instance != nullptr, "the start-up installed the procedural instance factory");
    if (instance != nullptr)
    {
        instance->RebuildTexturesImmediately();
        Check(instance->GetTextures().size() == 1 && instance->GetTextures()[0] != diffuse &&
                  instance->GetTextures()[0]->GetState() == kProceduralTextureGenerated,
              "the instance generated outputs of its own");
    }
    instance.reset();
    material.reset();
    DestroySubstanceArchive(archive);
}

TEST(PlayerProceduralTest, TheStartUpRunsTheWorkerAndTheFramesUploadItsOutputs)
{
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({}, &CheckProceduralFrames)),
                ::testing::ExitedWithCode(0), "");
}
} // namespace
