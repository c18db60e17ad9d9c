/*
 * Checks that a linked GL program is stored on disk and that a later creation loads it instead of
 * compiling, on both API levels. The base fixture gives a test its own caches folder, so the files
 * found there come from that test alone. Results are judged from two sides: the GL calls recorded
 * while a program is created, and the entries in the folder. The folder helpers go to the disk
 * directly, which lets a test damage, link or count files between two creations of the same
 * program text.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

namespace
{
// Every entry, temporary and hidden names included.
std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    // A folder that can't be opened gives the same empty list as an empty one, so tests that must
    // tell them apart also call DirectoryExists.
    if (dir == nullptr)
        return files;
    while (dirent* entry = readdir(dir))
    {
        // The name is appended without a separator, so the folder passed in has to end in a slash.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            files.push_back(folder + entry->d_name);
    }
    closedir(dir);
    return files;
}

// Gives -1 for a path that can't be examined, which no real size can equal.
long FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// A missing file reads as an empty string, so comparing with known content also proves the file is
// still there.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

class ProgramBinaryCacheTest : public GlslProgramTest
{
protected:
    void SetUp() override
    {
        GlslProgramTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure is checked
        // here before the capabilities are read. Skipping in SetUp keeps the test body from
        // running.
        if (!HasFatalFailure() && !gGraphicsCaps.hasBinaryShaders)
            GTEST_SKIP() << "the driver offers no program binaries at this level";
    }

    // The text is the same on every call within a level, so a second creation can find the first
    // one's file. One uniform per stage gives the link something to report.
    std::string ProgramBody() const
    {
        return Body("uniform highp vec4 _Offset;\n", "  gl_Position += _Offset;\n",
                    "uniform lowp vec4 _Tint;\n", std::string("  ") + FragColor() + " = _Tint;\n");
    }

    const char* BinaryEntry() const { return IsES3() ? "glProgramBinary" : "glProgramBinaryOES"; }

    // Creates the program, checks it works, and returns how often it compiled and loaded a binary.
    void CreateAndCount(int& compiles, int& binaryLoads)
    {
        // The recorder exists before the program is created, so the counts cover exactly this
        // creation. The program is declared later and therefore destroyed first.
        GLCallRecorder recorder;
        CreateGpuProgramOutput output;
        std::unique_ptr<GlslGpuProgramGLES> program(Create(ProgramBody(), output));
        ASSERT_NE(nullptr, program);
        EXPECT_TRUE(program->IsSupported());
        ASSERT_NE(nullptr, output.params);
        // Parameters, attribute location and channel mask have to come out the same whether the
        // program was compiled or loaded from its binary.
        EXPECT_NE(nullptr, output.params->FindParam(ShaderLab::FastPropertyName("_Tint").index));
        EXPECT_EQ(0, GetGLDispatch().GetAttribLocation(program->GetGLProgram(0), "_glesVertex"));
        EXPECT_EQ(1u << kVertexCompVertex, output.channelAssigns->GetTargetMask());
        compiles = recorder.Count("glCompileShader");
        binaryLoads = recorder.Count(BinaryEntry());
    }

    std::string OnlyCacheFile()
    {
        const std::vector<std::string> files = ListFiles(CacheFolder());
        // A function that returns a value can't use ASSERT, so a wrong count is reported here and
        // an empty folder yields an empty path.
        EXPECT_EQ(1u, files.size());
        return files.empty() ? std::string() : files[0];
    }
};

TEST_P(ProgramBinaryCacheTest, TheFolderLivesUnderTheCachesFolder)
{
    EXPECT_EQ(m_Caches.Path() + "/Library/Caches/VeltoShaderCache/", CacheFolder());
    EXPECT_TRUE(DirectoryExists(CacheFolder().c_str()));
}

TEST_P(ProgramBinaryCacheTest, ASecondCreationLoadsTheStoredBinary)
{
    int compiles = 0, loads = 0;
    CreateAndCount(compiles, loads);
    // One compile for the vertex stage and one for the fragment stage.
    EXPECT_EQ(2, compiles);
    EXPECT_EQ(0, loads);
    const std::string file = OnlyCacheFile();
    // The length of the bare file name: for "/a/bc" this would be 5 - 2 - 1 = 2.
    EXPECT_EQ(32u, file.size() - file.rfind('/') - 1);
    const std::string stored = ReadFile(file);
    ASSERT_GT(stored.size(), 4u);

    CreateAndCount(compiles, loads);
    EXPECT_EQ(0, compiles);
    EXPECT_EQ(1, loads);
    EXPECT_EQ(stored, ReadFile(file));
}

TEST_P(ProgramBinaryCacheTest, BadFilesAreCompiledAgainAndRewritten)
{
    int compiles = 0, loads = 0;
    CreateAndCount(compiles, loads);
    const std::string file = OnlyCacheFile();
    const std::string good = ReadFile(file);

    const struct
    {
        const char* what;
        std::string bytes;
        int expectedLoads; // a file shorter than its format word is no program at all
    } cases[] = {
        {"format word only", good.substr(0, 4), 1},
        {"truncated binary", good.substr(0, good.size() / 2), 1},
        {"shorter than the format word", good.substr(0, 2), 0},
        {"empty", std::string(), 0},
    };
    // Each case damages the file that the case before it made the cache rewrite, so one failed
    // rewrite also shows up in later cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.bytes);
        CreateAndCount(compiles, loads);
        EXPECT_EQ(2, compiles);
        // With at least the format word present the bytes reach the driver, which refuses them,
        // and the two compiles follow. Shorter files never get that far.
        EXPECT_EQ(c.expectedLoads, loads);
        EXPECT_EQ(long(good.size()), FileSize(file));
    }
    // The rewrite leaves no temporary file behind.
    EXPECT_EQ(1u, ListFiles(CacheFolder()).size());
}

TEST_P(ProgramBinaryCacheTest, EachFogVariantHasItsOwnFile)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(ProgramBody(), output));
    ASSERT_NE(nullptr, program);
    GpuProgramParameters params;
    VertexChannelBindings channels;
    ASSERT_EQ(kFogLinear, program->GetFogVariant(kFogLinear, params, channels));
    // One file for variant 0 and one for the linear fog variant.
    EXPECT_EQ(2u, ListFiles(CacheFolder()).size());
    program.reset();

    // The variant comes back from its binary with the attribute locations of variant 0.
    CreateGpuProgramOutput again;
    program.reset(Create(ProgramBody(), again));
    ASSERT_NE(nullptr, program);
    // Recording starts after variant 0 exists again, so zero compiles speaks for the fog variant
    // alone.
    GLCallRecorder recorder;
    GpuProgramParameters fogParams;
    ASSERT_EQ(kFogLinear, program->GetFogVariant(kFogLinear, fogParams, channels));
    EXPECT_EQ(0, recorder.Count("glCompileShader"));
    EXPECT_EQ(0, GetGLDispatch().GetAttribLocation(program->GetGLProgram(kFogLinear), "_glesVertex"));
    EXPECT_NE(-1, program->GetFogParamsLocation(kFogLinear));
}

TEST_P(ProgramBinaryCacheTest, ClearingEmptiesTheFolderWithoutFollowingLinks)
{
    int compiles = 0, loads = 0;
    CreateAndCount(compiles, loads);
    const std::string folder = CacheFolder();
    const std::string outside = m_Caches.Path() + "/outside";
    ASSERT_TRUE(CreateDirectory(outside.c_str()));
    WriteFile(outside + "/keep.txt", "keep");
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "linked").c_str()));
    ASSERT_EQ(0, symlink((outside + "/keep.txt").c_str(), (folder + "file-link").c_str()));
    ASSERT_TRUE(CreateDirectory((folder + "sub").c_str()));
    WriteFile(folder + "sub/x", "x");

    ClearShaderCache();
    EXPECT_TRUE(DirectoryExists(folder.c_str()));
    EXPECT_TRUE(ListFiles(folder).empty());
    EXPECT_EQ("keep", ReadFile(outside + "/keep.txt"));

    // The folder itself replaced by a link: the link goes, its target stays.
    ASSERT_TRUE(RemovePath(folder.substr(0, folder.size() - 1).c_str()));
    // The trailing slash is cut off because a path ending in one names the directory behind a
    // link, not the link itself.
    ASSERT_EQ(0, symlink(outside.c_str(), folder.substr(0, folder.size() - 1).c_str()));
    ClearShaderCache();
    struct stat info;
    // lstat doesn't follow links, so a link left in place would fail the directory check below;
    // stat would report its target and pass.
    ASSERT_EQ(0, lstat(folder.substr(0, folder.size() - 1).c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ("keep", ReadFile(outside + "/keep.txt"));
}

TEST_P(ProgramBinaryCacheTest, NoCacheForRefusedRenderersOrWithoutACachesFolder)
{
    ASSERT_TRUE(InitProgramBinaryCache());
    const core::string renderer = gGraphicsCaps.rendererString;
    gGraphicsCaps.rendererString = "PowerVR SGX GC1000";
    EXPECT_FALSE(InitProgramBinaryCache());
    gGraphicsCaps.rendererString = "Immersion.16";
    EXPECT_FALSE(InitProgramBinaryCache());
    gGraphicsCaps.rendererString = renderer;

    // Without a caches folder the cache would land at the root of the file system.
    SetApplicationFolders("", "", "");
    EXPECT_FALSE(InitProgramBinaryCache());
    EXPECT_EQ("", CacheFolder());
    EXPECT_FALSE(DirectoryExists("/VeltoShaderCache"));
    ClearShaderCache();
    EXPECT_FALSE(DirectoryExists("/VeltoShaderCache"));

    // Programs then compile every time and store nothing.
    gGraphicsCaps.hasBinaryShaders = InitProgramBinaryCache();
    int compiles = 0, loads = 0;
    CreateAndCount(compiles, loads);
    CreateAndCount(compiles, loads);
    // CreateAndCount assigns its counts instead of adding to them, so these are the second
    // creation's numbers: two compiles again, as nothing was stored.
    EXPECT_EQ(2, compiles);
    EXPECT_EQ(0, loads);
}

INSTANTIATE_TEST_SUITE_P(BothLevels, ProgramBinaryCacheTest, ::testing::Values(2, 3), APILevelName());
