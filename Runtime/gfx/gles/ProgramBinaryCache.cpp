#include "Runtime/gfx/gles/ProgramBinaryCache.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"

namespace
{
const char* const kShaderCacheFolderName = "/VeltoShaderCache/";

// Null until the cache is initialised; replaced when it is initialised again.
core::string* gShaderCacheFolder = nullptr;

// A binary larger than this is not a binary we wrote.
const long kMaxBinaryFileSize = 64 * 1024 * 1024;

// The capability set-up asks through this seam; installing it here keeps the capability code free
// of the cache.
struct RegisterProgramBinaryCache
{
    RegisterProgramBinaryCache() { SetProgramBinaryCacheInitializer(InitProgramBinaryCache); }
} s_RegisterProgramBinaryCache;

core::string FolderWithoutSlash(const core::string& folder)
{
    core::string result = folder;
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

void SetShaderCacheFolder(const core::string& folder)
{
    delete gShaderCacheFolder;
    gShaderCacheFolder = folder.empty() ? nullptr : new core::string(folder);
}
} // namespace

bool InitProgramBinaryCache()
{
    if (gGraphicsCaps.rendererString.find("Immersion") != core::string::npos ||
        gGraphicsCaps.rendererString.find("GC1000") != core::string::npos)
        return false;
    if (gGlesExtFuncs == nullptr || gGlesExtFuncs->GetProgramBinary == nullptr ||
        gGlesExtFuncs->ProgramBinary == nullptr)
        return false;
    GLint formats = 0;
    GetGLDispatch().GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats < 1)
        return false;

    // Without a caches folder the cache would land at the file-system root: then there is none.
    const core::string caches = GetTemporaryCacheFolder();
    if (caches.empty())
    {
        SetShaderCacheFolder(core::string());
        return false;
    }
    // Absolute, so that the C library's file calls and the folder helpers agree on the place.
    const core::string folder = FolderWithoutSlash(MakeAbsolutePath(caches)) + kShaderCacheFolderName;
    SetShaderCacheFolder(folder);
    if (!DirectoryExists(folder))
        CreateDirectory(FolderWithoutSlash(folder));
    // Programs of writers killed before their rename.
    SweepAtomicWriteLeftovers(FolderWithoutSlash(folder).c_str());
    return true;
}

core::string GetShaderCacheFolder()
{
    return gShaderCacheFolder != nullptr ? *gShaderCacheFolder : core::string();
}

core::string GetProgramBinaryFileName(const core::string& key)
{
    const uint64_t low = MurmurHash64A(key.data(), key.size(), 0x5eedc0de12345678ull);
    const uint64_t high = MurmurHash64A(key.data(), key.size(), 0x0badf00d87654321ull);
    char name[33];
    std::snprintf(name, sizeof(name), "%016llx%016llx", (unsigned long long)high, (unsigned long long)low);
    return core::string(name);
}

bool ReadProgramBinaryFile(const core::string& fileName, ProgramBinaryData& data)
{
    if (gShaderCacheFolder == nullptr)
        return false;
    const core::string path = *gShaderCacheFolder + fileName;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        // Shorter than the format word: not a stored program.
        if (size >= long(sizeof(uint32_t)) && size <= kMaxBinaryFileSize &&
            std::fseek(file, 0, SEEK_SET) == 0)
        {
            const size_t binaryLength = size_t(size) - sizeof(uint32_t);
            if (std::fread(&data.format, sizeof(uint32_t), 1, file) == 1 &&
                data.binary.ResizeFill(uint32_t(binaryLength), 0))
                ok = binaryLength == 0 ||
                     std::fread(data.binary.Data(), 1, binaryLength, file) == binaryLength;
        }
    }
    std::fclose(file);
    if (!ok)
        data.binary.FreeAndReset();
    return ok;
}

bool LoadProgramBinary(GLuint program, const ProgramBinaryData& data)
{
    if (gGlesExtFuncs == nullptr || gGlesExtFuncs->ProgramBinary == nullptr)
        return false;
    gGlesExtFuncs->ProgramBinary(program, GLenum(data.format), data.binary.Data(),
                                 GLsizei(data.binary.Size()));
    GLint linked = GL_FALSE;
    GetGLDispatch().GetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

void StoreProgramBinary(GLuint program, const core::string& fileName)
{
    if (gShaderCacheFolder == nullptr || gGlesExtFuncs == nullptr ||
        gGlesExtFuncs->GetProgramBinary == nullptr)
        return;
    GLDispatch& gl = GetGLDispatch();
    GLint length = 0;
    gl.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    const size_t blockSize = size_t(length) + sizeof(uint32_t);
    uint8_t* block = static_cast<uint8_t*>(MallocWithLabel(blockSize, 16, kMemShader, 0, __FILE__, __LINE__));
    if (block == nullptr)
        return;
    GLsizei written = 0;
    GLenum format = 0;
    gGlesExtFuncs->GetProgramBinary(program, length, &written, &format, block + sizeof(uint32_t));
    if (written > 0 && written <= length)
    {
        const uint32_t formatWord = format;
        std::memcpy(block, &formatWord, sizeof(formatWord));
        // A crash mid-write never leaves a half file to load.
        const core::string path = *gShaderCacheFolder + fileName;
        std::string error;
        WriteFileAtomically(path.c_str(), block, size_t(written) + sizeof(uint32_t), &error);
    }
    FreeWithLabel(block, kMemShader);
}

void ClearShaderCache()
{
    if (gShaderCacheFolder == nullptr)
        return;
    // Without the trailing slash a link in place of the folder is removed itself, not followed.
    const core::string folder = FolderWithoutSlash(*gShaderCacheFolder);
    if (folder.empty() || folder == "/")
        return;
    RemovePath(folder);
    CreateDirectory(folder);
}
