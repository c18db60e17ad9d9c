// procdemo --gles 2|3 --package FILE [--out DIR] [--cache DIR]: makes one procedural material per
// graph of the package, generates them on the substance worker, writes every output as
// "<material>_<output>.png" into DIR (default ".", made when missing) and prints each material's
// preset text.
// Outputs are cached in the cache folder (default "procdemo-cache"): a second run restores them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Host/app/AtomicFile.h"
#include "Host/gl/GLContext.h"
#include "Host/procedural/ProceduralPackage.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

// Declared by hand because main calls it among the class registration steps, before any material
// is created.
void RegisterTextureClasses();

namespace
{
const char kUsage[] = "usage: procdemo --gles 2|3 --package FILE [--out DIR] [--cache DIR]\n";

// A stable 16-byte state hash of the package bytes and the graph name (two FNV-1a lanes).
void HashState(const std::vector<char>& bytes, const std::string& prototype, uint8_t hash[16])
{
    // Both lanes use the FNV-1a multiplier. The second starts from the first one's seed with its
    // 32-bit halves swapped.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    auto mix = [&](uint8_t c)
    {
        a = (a ^ c) * 0x100000001b3ull;
        // The second lane also shifts each byte, wrapping at 256 (0xF0 becomes 0x4B), so the two
        // lanes differ in input as well as in seed.
        b = (b ^ uint8_t(c + 0x5b)) * 0x100000001b3ull;
    };
    for (char c : bytes)
        mix(uint8_t(c));
    // The zero byte marks where the package ends. Without it, bytes "ab" with name "c" would hash
    // the same as bytes "a" with name "bc".
    mix(0);
    for (char c : prototype)
        mix(uint8_t(c));
    memcpy(hash, &a, 8);
    memcpy(hash + 8, &b, 8);
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    // Zero means --gles was not given; the accepted range of 2 to 3 can never produce it.
    int level = 0;
    std::string packagePath, outFolder = ".", cacheFolder = "procdemo-cache";
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
    {
        const char* value = nullptr;
        // When --gles has a bad value this test fails, none of the three names below match either,
        // and the loop ends in args.Wrong().
        if (args.Is("--gles") && args.Int(2, 3, level))
            continue;
        if (!((args.Is("--package") || args.Is("--out") || args.Is("--cache")) && args.Path(value)))
            return args.Wrong();
        (args.Is("--package") ? packagePath : args.Is("--out") ? outFolder : cacheFolder) = value;
    }
    // If both are missing, --gles is the one reported.
    if (level == 0 || packagePath.empty())
        return args.Wrong(tool_usage::Missing(level == 0 ? "--gles" : "--package"));
    std::error_code made;
    // create_directories returns false for a folder that already exists, so its result is ignored.
    // The error code and the folder itself decide instead.
    std::filesystem::create_directories(outFolder, made);
    if (made || !std::filesystem::is_directory(outFolder))
    {
        std::fprintf(stderr, "procdemo: cannot make the folder %s%s%s\n", outFolder.c_str(), made ? ": " : "",
                     made ? made.message().c_str() : "");
        return 1;
    }
    std::string text;
    std::string reason;
    if (!ReadWholeFile(packagePath, &text, &reason))
    {
        std::fprintf(stderr, "procdemo: %s\n", reason.c_str());
        return 1;
    }
    const std::vector<char> bytes(text.begin(), text.end());
    procedural::Package package;
    std::string error;
    if (!procedural::ParsePackage(bytes.data(), bytes.size(), package, &error))
    {
        std::fprintf(stderr, "procdemo: %s: %s\n", packagePath.c_str(), error.c_str());
        return 1;
    }
    // No graphics device is made: the outputs stay with the textures (their readable copies are
    // what the PNGs show); the context only shows the demo runs where the engine does.
    GLContextSettings settings;
    settings.apiLevel = level;
    settings.width = 64;
    settings.height = 64;
    // The context is held until main returns, so it outlives the materials, the archive and the
    // substance system torn down at the end.
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    if (!context)
    {
        std::fprintf(stderr, "procdemo: no OpenGL ES %d context: %s\n", level,
                     GetLastGLContextError().c_str());
        return 1;
    }

    RecordMainThreadID();
    RegisterTextureClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    CreateSubstanceSystem();
    // The engine's file layer resolves relative paths against its own folders, not the shell's.
    if (!cacheFolder.empty() && cacheFolder[0] != '/')
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
            cacheFolder = std::string(cwd) + "/" + cacheFolder;
    }
    SetProceduralCacheRoot(cacheFolder);

    // One archive serves the materials of all graphs, so it is destroyed only after they have been
    // cleared.
    SubstanceArchive* archive = CreateSubstanceArchive(packagePath, bytes.data(), bytes.size());
    std::vector<ProceduralMaterialPtr> materials;
    int total = 0, restored = 0;
    for (const procedural::PackageGraph& graph : package.graphs)
    {
        ProceduralMaterial* material =
            ProceduralMaterial::CreateFromPackage(archive, graph.prototype, graph.prototype);
        // A graph that gives no material is skipped and adds nothing to the total.
        if (material == nullptr)
            continue;
        uint8_t hash[16];
        // The hash depends only on the package bytes and the graph name, so an unchanged package
        // gives the same hash on the next run. It is set before CountCachedOutputs looks at the
        // material.
        HashState(bytes, graph.prototype, hash);
        material->SetHash(hash);
        material->SetLoadingBehavior(4);
        material->SetReadable(true);
        total += int(material->GetTextures().size());
        restored += CountCachedOutputs(*material);
        materials.emplace_back(material);
    }
    // Rebuilds start only once every material has been made and set up. The single Update call
    // follows the last of them and comes before the loop that checks HasBeenGenerated.
    for (auto& material : materials)
        material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);

    int status = 0;
    for (auto& material : materials)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            // A missing texture or a failed write sets the exit status to 1, but the loop goes on,
            // so the other outputs are still written.
            if (!texture->HasBeenGenerated())
            {
                std::fprintf(stderr, "procdemo: %s was not generated\n", texture->GetName());
                status = 1;
                continue;
            }
            // Rows are tightly packed at four bytes a pixel: a texture 64 wide has 256-byte rows.
            // The const_cast is there because GetBakedData gives read-only bytes, and the image is
            // used here only as the source of the PNG.
            ImageRef image(texture->GetWidth(), texture->GetHeight(), texture->GetWidth() * 4,
                           kTexFormatRGBA32, const_cast<uint8_t*>(texture->GetBakedData().data()));
            const std::string path = outFolder + "/" + std::string(texture->GetName()) + ".png";
            if (!SaveImageAsPNG(image, path.c_str()))
            {
                std::fprintf(stderr, "procdemo: cannot write %s\n", path.c_str());
                status = 1;
            }
            else
                std::printf("wrote %s (%dx%d)\n", path.c_str(), texture->GetWidth(), texture->GetHeight());
        }
        // The preset goes through "%s" so that a percent sign in it is not taken as a format. It
        // prints even when some of the material's textures failed.
        std::printf("%s", material->GetPreset().c_str());
    }
    // The total counts textures of created materials only, and the line is left out when nothing
    // was restored.
    if (restored > 0)
        std::printf("restored %d of %d outputs from cache\n", restored, total);
    // Teardown runs in the reverse order of creation: materials, then their archive, then the
    // system.
    materials.clear();
    DestroySubstanceArchive(archive);
    DestroySubstanceSystem();
    return status;
}
