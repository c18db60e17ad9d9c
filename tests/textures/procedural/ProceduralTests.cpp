// Procedural materials end to end over the kit stand-in: the bounded package reader, linking,
// generation on the worker, presets, the script-facing settings and the output cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Host/procedural/ProceduralKit.h"
#include "Host/procedural/ProceduralPackage.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/core/log/LogCapture.h"
#include "tests/textures/TextureTestSupport.h"
#define VELTO_DEFINE_THREAD_START_REFUSER
#include "tests/support/RefusedThreadStarts.h"
#include "tests/support/TempRoot.h"

namespace
{
// Runs procedural materials from package text to generated pixels and cache files. The parser,
// resource-record and folder-name tests stand alone; the others use a fixture with its own cache
// folder, a substance system and one package of two graphs. A test usually makes a material,
// changes inputs or flags, and calls Generate, which waits for the rebuild and then takes one
// main-thread step. What the kit did is read from its shared record of runs, links, hints and
// pushes, so tests reset that record or compare against an earlier count. Settings that steer
// linking or caching have to be in place before the first Generate.
const char kTwoGraphs[] = "VPKG 1\n"
                          "graph Bricks\n"
                          "input 1 color 3 0 1 0 0 1 1\n"
                          "input 2 $randomseed 4 0 1000 3\n"
                          "input 3 tint 3 0 1 1 1 0 1\n"
                          "output 10 diffuse 0 0 4 4 solid 1\n"
                          "output 11 height 0 0 8 8 noise 2\n"
                          "output 12 blend 0 0 4 2 gradient 1 3\n"
                          "end\n"
                          "graph Pulse\n"
                          "input 20 $time 0 0 100000 0\n"
                          "output 21 glow 0 0 2 2 pulse 20\n"
                          "end\n";

std::string TempFolder()
{
    test_support::TempName pattern("velto-procedural-XXXXXX");
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp";
}

// Gives -1 when the path cannot be examined, so a missing file differs from an empty one. stat
// follows links, so a link that loops gives -1 as well.
off_t FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

class ProceduralTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        // The kit's record outlives a single test, so it is cleared here to keep counts from one
        // test out of the next.
        ResetSubstanceKitRecord();
        m_CacheRoot = TempFolder();
        SetProceduralCacheRoot(m_CacheRoot);
        CreateSubstanceSystem();
        m_Archive.reset(CreateSubstanceArchive("two_graphs", kTwoGraphs, sizeof(kTwoGraphs) - 1));
        ASSERT_NE(nullptr, m_Archive);
    }
    void TearDown() override
    {
        m_Materials.clear();
        m_Archive.reset();
        DestroySubstanceSystem();
        SetProceduralCacheRoot("");
        std::string command = "rm -rf '" + m_CacheRoot + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    // The name ends in the number of materials made so far, such as Bricks0 and Bricks1, which
    // keeps object and texture names apart within a test. A failed creation returns null and is
    // not stored. Behaviour 1, the default, writes no cache files.
    ProceduralMaterial* Make(const std::string& prototype, int behaviour = 1)
    {
        ProceduralMaterial* material = ProceduralMaterial::CreateFromPackage(
            m_Archive.get(), prototype, prototype + std::to_string(m_Materials.size()));
        if (material == nullptr)
            return nullptr;
        material->SetLoadingBehavior(behaviour);
        m_Materials.emplace_back(material);
        return material;
    }
    // The first call waits until the worker has finished the rebuild. The update after it is the
    // main thread's step, and tests look at textures and counters once both are done.
    void Generate(ProceduralMaterial* material)
    {
        material->RebuildTexturesImmediately();
        GetSubstanceSystem()->Update(0);
    }

    std::string m_CacheRoot;
    SubstanceArchivePtr m_Archive;
    // Owns the materials until TearDown, which empties the list while the package and the system
    // still exist.
    std::vector<ProceduralMaterialPtr> m_Materials;
};

TEST(ProceduralPackageTest, ReadsGraphsInputsAndOutputs)
{
    procedural::Package package;
    std::string error;
    ASSERT_TRUE(procedural::ParsePackage(kTwoGraphs, sizeof(kTwoGraphs) - 1, package, &error)) << error;
    ASSERT_EQ(2u, package.graphs.size());
    EXPECT_EQ("Bricks", package.graphs[0].prototype);
    ASSERT_EQ(3u, package.graphs[0].inputs.size());
    EXPECT_EQ(7u - 7u + 1u, package.graphs[0].inputs[0].uid);
    // The line reads uid 1, name, type 3, range 0 to 1, then four components 0 0 1 1. The third is
    // the blue channel, so the value is 1.
    EXPECT_FLOAT_EQ(1.0f, package.graphs[0].inputs[0].value[2]);
    EXPECT_EQ(procedural::kFunctionNoise, package.graphs[0].outputs[1].function);
    // What the writer makes reads back the same.
    std::string written = procedural::WritePackage(package);
    procedural::Package again;
    ASSERT_TRUE(procedural::ParsePackage(written.data(), written.size(), again));
    // The two written texts are compared with each other and not with the source literal, whose
    // number formatting the writer need not repeat.
    EXPECT_EQ(written, procedural::WritePackage(again));
}

TEST(ProceduralPackageTest, RefusesMalformedAndOversizedInput)
{
    const std::string longLine = "VPKG 1\ngraph G\ninput 1 " + std::string(600, 'a') + " 0 0 1 0\nend\n";
    std::string manyGraphs = "VPKG 1\n";
    for (int i = 0; i < 40; ++i)
        manyGraphs += "graph G" + std::to_string(i) + "\nend\n";
    // Each text breaks one rule, named beside it where it is not plain. The case with a zero byte
    // gives its length explicitly, because building the string from the literal alone would stop
    // at that byte and hide it from the parser.
    const std::string cases[] = {
        "",
        "VPKG 2\ngraph G\nend\n",
        "graph G\nend\n",
        "VPKG 1\n",
        "VPKG 1\ngraph G\noutput 1 o 0 0 4 4 solid 2\n",                        // no end
        "VPKG 1\ninput 1 x 0 0 1 0\n",                                          // outside a graph
        "VPKG 1\ngraph G\ninput -1 x 0 0 1 0\nend\n",                           // negative uid
        "VPKG 1\ngraph G\ninput 99999999999 x 0 0 1 0\nend\n",                  // uid past 32 bits
        "VPKG 1\ngraph G\ninput 1 x 3 0 1 0\nend\n",                            // too few components
        "VPKG 1\ngraph G\ninput 1 x 0 0 1 nan\nend\n",                          // not finite
        "VPKG 1\ngraph G\ninput 1 x 6 0 1\nend\n",                              // unknown type
        "VPKG 1\ngraph G\noutput 1 o 0 0 4096 4 solid 2\nend\n",                // too large
        "VPKG 1\ngraph G\noutput 1 o 0 0 0 4 solid 2\nend\n",                   // empty
        "VPKG 1\ngraph G\noutput 1 o 0 0 4 4 exec 2\nend\n",                    // unknown function
        "VPKG 1\ngraph G\noutput 1 o 0 0 4 4 gradient 2\nend\n",                // missing argument
        "VPKG 1\ngraph G\noutput 1 o 0 0 4 4 shuffle 1 1 0 1 1 1 2 1 9\nend\n", // bad channel
        "VPKG 1\ngraph G\ninput 1 x 0 0 1 0 1 2 3 4 5 6 7 8 9 10 11 12 13\nend\n",
        std::string("VPKG 1\ngraph G\0\nend\n", 19),
        longLine,
        manyGraphs,
    };
    for (const std::string& text : cases)
    {
        // A fresh package per case keeps whatever a refused parse left behind out of the next one.
        procedural::Package package;
        EXPECT_FALSE(procedural::ParsePackage(text.data(), text.size(), package)) << text.substr(0, 80);
    }
    std::vector<char> huge(procedural::kMaxPackageBytes + 1, '\n');
    procedural::Package package;
    EXPECT_FALSE(procedural::ParsePackage(huge.data(), huge.size(), package));
}

TEST_F(ProceduralTest, WorkerThreadCarriesItsName)
{
    bool found = false;
    DIR* tasks = opendir("/proc/self/task");
    ASSERT_NE(nullptr, tasks);
    while (dirent* entry = readdir(tasks))
    {
        // Linux lists each thread of the process as a folder whose comm file holds its name. An
        // entry that has no such file leaves the string empty and cannot match.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        // The kernel keeps at most 15 characters of a thread name, and this one uses all 15. A
        // longer name would not come back in full.
        found = found || name == "VeltoSubstanceT";
    }
    closedir(tasks);
    EXPECT_TRUE(found);
}

TEST(SubstanceResourceTest, ProcessorSlotsFollowTheUsage)
{
    // Slots below firstUnused must hold 9 and the remaining ones 1, whatever the number of slots
    // in use.
    struct Case
    {
        int usage, processors, firstUnused;
    };
    // Usage 1 takes one processor and usage 2 takes half of them, but at least one: 8 gives 4, 4
    // gives 2, and 1 still gives 1. Usages 0 and 3 leave all 32 slots in use and ignore the
    // processor count.
    const Case cases[] = {{1, 4, 1}, {2, 4, 2}, {2, 1, 1}, {0, 4, 32}, {3, 4, 32}, {2, 8, 4}};
    for (const Case& c : cases)
    {
        // Left uninitialized on purpose of the checks below: the zeros expected in the first and
        // last byte have to be written by the call. The slots lie at bytes 4 to 35 and the memory
        // budget at byte 68.
        uint8_t record[88];
        SubstanceSystem::FillResourceRecord(record, c.usage, c.processors, 0x4000000u);
        for (int slot = 0; slot < 32; ++slot)
            EXPECT_EQ(slot < c.firstUnused ? 9 : 1, record[4 + slot])
                << c.usage << " " << c.processors << " " << slot;
        uint32_t budget = 0;
        memcpy(&budget, record + 68, 4);
        EXPECT_EQ(0x4000000u, budget);
        EXPECT_EQ(0, record[0]);
        EXPECT_EQ(0, record[87]);
    }
}

TEST_F(ProceduralTest, GenerationOnTheWorkerSendsTheResourceRecordAndFillsTheTextures)
{
    ProceduralMaterial* material = Make("Bricks");
    ASSERT_NE(nullptr, material);
    // Output textures are named after the material, an underscore and the output, here
    // Bricks0_diffuse.
    ProceduralTexture* diffuse = material->GetGeneratedTexture(std::string(material->GetName()) + "_diffuse");
    ASSERT_NE(nullptr, diffuse);
    // Until generated: the 1×1 opaque blue placeholder.
    EXPECT_EQ(kProceduralTexturePlaceholder, diffuse->GetState());
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), diffuse->GetPixelData());
    EXPECT_FALSE(diffuse->HasBeenGenerated());

    Generate(material);
    EXPECT_FALSE(material->IsBroken());
    ASSERT_EQ(kProceduralTextureGenerated, diffuse->GetState());
    EXPECT_EQ(4, diffuse->GetWidth());
    // The diffuse output is a solid fill from the colour input, whose default 0 0 1 1 becomes the
    // bytes 0, 0, 255, 255.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}),
              std::vector<uint8_t>(diffuse->GetPixelData().begin(), diffuse->GetPixelData().begin() + 4));
    // Usage 1 keeps the kit on processor 0.
    const uint8_t* record = GetSubstanceKitRecord().lastResources;
    EXPECT_EQ(9, record[4]);
    for (int slot = 1; slot < 32; ++slot)
        EXPECT_EQ(1, record[4 + slot]);

    // A changed input recomputes only what it alters.
    float red[4] = {1, 0, 0, 1};
    ASSERT_TRUE(material->SetProceduralVector("color", red));
    // The count is taken after setting the value and before generating, so a run started by the
    // setter alone would go unnoticed here, while the rebuild must add exactly one.
    int runs = GetSubstanceKitRecord().runs;
    Generate(material);
    EXPECT_EQ(runs + 1, GetSubstanceKitRecord().runs);
    EXPECT_EQ(255, diffuse->GetPixelData()[0]);
    EXPECT_EQ(0, diffuse->GetPixelData()[2]);
    // Nothing changed: the kit does not run.
    runs = GetSubstanceKitRecord().runs;
    Generate(material);
    EXPECT_EQ(runs, GetSubstanceKitRecord().runs);
}

TEST_F(ProceduralTest, LinkingPushesThePackageOncePerInstanceOfAGraph)
{
    ProceduralMaterial* a = Make("Bricks");
    ProceduralMaterial* b = Make("Bricks");
    // Making the materials may already touch the kit, so the record is cleared to count the
    // packing alone.
    ResetSubstanceKitRecord();
    PackSubstances({a, b});
    EXPECT_EQ(2, GetSubstanceKitRecord().assembliesPushed);
    ASSERT_FALSE(a->IsBroken());
    ASSERT_FALSE(b->IsBroken());
    // Materials packed together share one handle record, so neither may treat it as its own. Both
    // instances of the graph live inside that single handle, which is why their output UIDs could
    // collide.
    EXPECT_EQ(a->GetHandleRecord(), b->GetHandleRecord());
    // The second instance's UIDs collided and were renumbered for it alone.
    EXPECT_NE(a->GetTextures()[0]->GetLinkedUID(), b->GetTextures()[0]->GetLinkedUID());
    // The stable UID is the number from the package and stays equal for both. Code that looks up
    // kit results needs the linked UID, and code that names stored outputs needs the stable one.
    EXPECT_EQ(a->GetTextures()[0]->GetStableUID(), b->GetTextures()[0]->GetStableUID());

    ProceduralMaterial* c = Make("Bricks");
    ProceduralMaterial* d = Make("Pulse");
    ResetSubstanceKitRecord();
    PackSubstances({c, d});
    // Bricks and Pulse come from the same package and each occurs once, so one push serves both. A
    // second push is needed just when a graph repeats, as above.
    EXPECT_EQ(1, GetSubstanceKitRecord().assembliesPushed);
    EXPECT_FALSE(c->IsBroken());
    EXPECT_FALSE(d->IsBroken());
}

TEST_F(ProceduralTest, InputsWithoutIdentifiersTakeThemFromATemporaryLink)
{
    ProceduralMaterial* material = Make("Bricks");
    for (SubstanceInput& input : material->GetInputs())
        input.internalIdentifier = input.linkedIdentifier = 0;
    ResetSubstanceKitRecord();
    Generate(material);
    ASSERT_FALSE(material->IsBroken());
    std::vector<uint32_t> identifiers;
    for (const SubstanceInput& input : material->GetInputs())
        identifiers.push_back(input.internalIdentifier);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), identifiers);
    // The temporary link and the real one.
    EXPECT_EQ(2, GetSubstanceKitRecord().links);
    EXPECT_EQ(kProceduralTextureGenerated, material->GetTextures()[0]->GetState());
}

TEST_F(ProceduralTest, APackageKeepsTheLinkedDataOfAGraphForMaterialsThatAskIt)
{
    ProceduralMaterial* first = Make("Bricks");
    // Set before the first generation, because linking is where the data is either kept by the
    // package or owned by the handle.
    first->SetFlag(kProceduralFlagLinkedDataKeptByPackage, true);
    ResetSubstanceKitRecord();
    Generate(first);
    ASSERT_FALSE(first->IsBroken());
    EXPECT_EQ(1, GetSubstanceKitRecord().links);
    ASSERT_TRUE(m_Archive->HasLinkedData("Bricks"));
    // The same address, not an equal copy: the handle reads memory owned by the package. The
    // package therefore has to outlive the handle, and ownsData being false keeps the handle from
    // freeing it.
    EXPECT_EQ(m_Archive->GetLinkedData("Bricks"), first->GetHandleRecord()->linkedData);
    EXPECT_FALSE(first->GetHandleRecord()->ownsData);

    // The next material of that graph is not linked again: its handle reads the kept data.
    ProceduralMaterial* second = Make("Bricks");
    second->SetFlag(kProceduralFlagLinkedDataKeptByPackage, true);
    const float red[4] = {1, 0, 0, 1};
    // A colour other than the default shows that sharing linked data does not share values: the
    // second material's first byte must come out as 255, where the default blue gives 0.
    ASSERT_TRUE(second->SetProceduralVector("color", red));
    ResetSubstanceKitRecord();
    Generate(second);
    ASSERT_FALSE(second->IsBroken());
    EXPECT_EQ(0, GetSubstanceKitRecord().links);
    EXPECT_EQ(m_Archive->GetLinkedData("Bricks"), second->GetHandleRecord()->linkedData);
    EXPECT_EQ(kProceduralTextureGenerated, second->GetTextures()[0]->GetState());
    EXPECT_EQ(255, second->GetTextures()[0]->GetPixelData()[0]);
    // Without the flag a material links data of its own.
    ProceduralMaterial* third = Make("Bricks");
    ResetSubstanceKitRecord();
    Generate(third);
    EXPECT_EQ(1, GetSubstanceKitRecord().links);
    EXPECT_TRUE(third->GetHandleRecord()->ownsData);
}

TEST_F(ProceduralTest, ShuffledChannelsPutAlphaFirstForARGB32)
{
    struct Case
    {
        int format;
        uint32_t firstChannel;
    };
    for (const Case& c : {Case{kTexFormatARGB32, 3u}, Case{kTexFormatRGBA32, 0u}})
    {
        ProceduralMaterial* material = ProceduralMaterial::Create("m", m_Archive.get(), "Pulse");
        // Added to the fixture's list at once, so the material is destroyed in TearDown even when
        // an assertion below ends the test early.
        m_Materials.emplace_back(material);
        material->GetInputs().clear();
        // 21 is the UID of the glow output in the Pulse graph. Adding the texture by hand lets the
        // test choose its pixel format, which the shuffle at linking must follow.
        material->AddOutputTexture("glow", 21, c.format);
        PackSubstances({material});
        ASSERT_FALSE(material->IsBroken());
        uint32_t channel = 0;
        memcpy(&channel, GetSubstanceKitRecord().lastShuffle + 4, 4);
        // Channels count from 0 in the order red, green, blue, alpha. ARGB32 stores alpha first
        // and so starts with channel 3, while RGBA32 starts with channel 0.
        EXPECT_EQ(c.firstChannel, channel);
    }
}

TEST_F(ProceduralTest, ScriptSettings)
{
    ProceduralMaterial* material = Make("Bricks");
    // Pairs of the size given and the size read back: 0, 1 and 2 come back one higher, 3 gives 3
    // like 2 does, and values outside 0 to 3 end as 0. Set and get are thus not inverse to each
    // other.
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        material->SetCacheSize(c[0]);
        EXPECT_EQ(c[1], material->GetCacheSize()) << c[0];
    }
    ProceduralMaterial* animated = Make("Pulse", 0);
    // The Pulse graph has a $time input, which is what makes a material animated; Bricks has none.
    EXPECT_TRUE(animated->HasFlag(kProceduralFlagAnimated));
    EXPECT_TRUE(animated->IsLoadTimeGenerated());
    material->SetLoadingBehavior(5);
    EXPECT_FALSE(material->IsLoadTimeGenerated());
    material->SetLoadTimeGenerated(true);
    // Turning load-time generation on replaces behaviour 5 by 1, so the earlier behaviour is lost
    // and not restored.
    EXPECT_EQ(1, material->GetLoadingBehavior());
    GetSubstanceSystem()->SetProcessorUsage(2);
    EXPECT_EQ(2, GetSubstanceSystem()->GetProcessorUsage());
}

TEST_F(ProceduralTest, HintsFollowChangedAndCachedInputsAndTheKitRunsOnlyForOutputs)
{
    ProceduralMaterial* material = Make("Bricks");
    // The first generation uses up the pending changes of a new material, so the steps below start
    // from a settled state.
    Generate(material);
    // Points into the material's input list, so it stays valid as long as no input is added or
    // removed.
    SubstanceInput* color = material->FindInput("color");
    ASSERT_NE(nullptr, color);
    const float cyan[4] = {0, 1, 1, 1};
    // The steps run in order on one material. Each sets the cached mark and the never-hint flag
    // anew, so no step inherits them from the one before.
    struct Step
    {
        const char* what;
        bool cache, neverHint, changeTint;
        int inputHints, outputHints, runs;
    };
    // In the changed step, tint is hinted because it changed and colour because it is cached,
    // which makes two. The single output hint is the blend, the one output that uses tint.
    const Step steps[] = {
        // Cached but nothing to compute: hinted, then the empty output list clears the run.
        {"cached only", true, false, false, 1, 0, 0},
        {"never hinted", true, true, false, 0, 0, 0},
        // A changed value computes what it alters and hints both inputs and the outputs.
        {"changed", true, false, true, 2, 1, 1},
        {"nothing", false, false, false, 0, 0, 0},
    };
    for (const Step& step : steps)
    {
        material->CacheProceduralProperty("color", step.cache);
        color->flags = step.neverHint ? (color->flags | kSubstanceInputNeverHint)
                                      : (color->flags & ~uint32_t(kSubstanceInputNeverHint));
        if (step.changeTint)
        {
            ASSERT_TRUE(material->SetProceduralVector("tint", cyan));
        }
        // Cleared after the input changes and right before generating, so the counts belong to
        // this step alone.
        ResetSubstanceKitRecord();
        Generate(material);
        EXPECT_EQ(step.inputHints, GetSubstanceKitRecord().inputHints) << step.what;
        EXPECT_EQ(step.outputHints, GetSubstanceKitRecord().outputHints) << step.what;
        EXPECT_EQ(step.runs, GetSubstanceKitRecord().runs) << step.what;
    }
    // The changed step recomputed the blend of colour and tint.
    EXPECT_EQ(kProceduralTextureGenerated, material->GetTextures()[2]->GetState());
}

TEST_F(ProceduralTest, ALevelLoadWaitsForItsBatchAndCountsTheLinkedMaterials)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    system.WaitForWorkerToSleep();
    // A material takes the number of the batch that is current when it is made, so the batch has
    // to begin before the two Make calls.
    system.BeginLoadBatch();
    ProceduralMaterial* bricks = Make("Bricks");
    ProceduralMaterial* pulse = Make("Pulse");
    ASSERT_EQ(system.GetLoadBatch(), bricks->GetLoadBatch());
    // What a level load does: the loader-thread awake queues linking, the main-thread one the
    // generation.
    for (ProceduralMaterial* material : {bricks, pulse})
    {
        material->OnLoadedOnLoaderThread();
        material->OnLoaded(kLoadModeFromFile);
    }
    EXPECT_FALSE(system.IsLoadBatchDone());
    std::atomic<float> published(0.0F);
    LoadProgress progress(&published, 0.5F, 0);
    system.WaitForLoadBatch(&progress);
    EXPECT_TRUE(system.IsLoadBatchDone());
    EXPECT_EQ(2, progress.total);
    EXPECT_EQ(2, progress.current);
    // Both materials are finished, 2 of 2, so the published value reaches the full share of 0.5
    // that was given to the progress object. The number is atomic because another thread may read
    // it during a load.
    EXPECT_FLOAT_EQ(0.5F, published.load());
    EXPECT_EQ(kProceduralTextureGenerated, bricks->GetTextures()[0]->GetState());
    EXPECT_EQ(kProceduralTextureGenerated, pulse->GetTextures()[0]->GetState());

    // A new batch with nothing in it is done at once.
    system.BeginLoadBatch();
    EXPECT_TRUE(system.IsLoadBatchDone());
    // Waiting on an empty batch must return, and the progress argument may be left out.
    system.WaitForLoadBatch();
}

// The loading thread begins a level's batch while the main thread polls it (the thread-sanitizer
// build reports a plain read there).
TEST_F(ProceduralTest, ABatchBegunOnTheLoadingThreadIsSeenByTheMainThread)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    // Read before the thread starts. Read later, it could already be the new number, and the loop
    // below would wait for a change that had happened.
    const int before = system.GetLoadBatch();
    std::thread loader([&system] { system.BeginLoadBatch(); });
    // Neither the old nor the new batch holds any material, so the answer must be true on
    // whichever side of the change the poll falls.
    while (system.GetLoadBatch() == before)
        EXPECT_TRUE(system.IsLoadBatchDone());
    loader.join();
    EXPECT_EQ(before + 1, system.GetLoadBatch());
    EXPECT_TRUE(system.IsLoadBatchDone());
}

// A system whose worker the machine refused (its thread limit) runs the jobs at the main thread's
// steps: a level load's batch, a rebuild awaited on the main thread and one awaited on another thread
// all end generated, where each used to wait for ever.
TEST_F(ProceduralTest, WithoutItsWorkerTheJobsRunAtTheMainThreadsSteps)
{
    // The fixture's system already has its worker, so it is replaced by one that is created while
    // thread starts are refused.
    DestroySubstanceSystem();
    {
        thread_refusal::RefusedThreadStarts refused(1);
        CreateSubstanceSystem();
        // The single refusal must have been used up by the system's own worker. Otherwise a later
        // thread would be refused, and the test would run with a worker after all.
        ASSERT_EQ(0, thread_refusal::StartsLeft().load());
    }
    SubstanceSystem& system = *GetSubstanceSystem();
    system.BeginLoadBatch();
    ProceduralMaterial* loaded = Make("Bricks");
    loaded->OnLoadedOnLoaderThread();
    loaded->OnLoaded(kLoadModeFromFile);
    // With no worker to wait for, this call has to run the queued linking and generation itself on
    // the main thread.
    system.WaitForLoadBatch();
    EXPECT_EQ(kProceduralTextureGenerated, loaded->GetTextures()[0]->GetState());

    ProceduralMaterial* rebuilt = Make("Pulse");
    Generate(rebuilt);
    EXPECT_EQ(kProceduralTextureGenerated, rebuilt->GetTextures()[0]->GetState());

    // Another thread's wait ends with the main thread's steps, as it does with a worker.
    ProceduralMaterial* elsewhere = Make("Bricks");
    std::atomic<bool> waited(false);
    std::thread waiter(
        [elsewhere, &waited]
        {
            elsewhere->RebuildTexturesImmediately();
            waited = true;
        });
    // The other thread's wait depends on these steps, so the main thread keeps updating until the
    // flag is set. Joining straight away would block both threads.
    while (!waited)
    {
        system.Update(0);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(kProceduralTextureGenerated, elsewhere->GetTextures()[0]->GetState());
    // Must return at once when there is no worker that could go to sleep.
    system.WaitForWorkerToSleep();
}

TEST_F(ProceduralTest, AppliedValuesAreClampedRoundedAndKeptToTheirChoices)
{
    ProceduralMaterial* material = Make("Bricks");
    SubstanceInput* seed = material->FindInput("$randomseed");
    SubstanceInput* color = material->FindInput("color");
    ASSERT_NE(nullptr, seed);
    ASSERT_NE(nullptr, color);
    seed->minimum = 0.0f;
    seed->maximum = 10.0f;
    struct Case
    {
        // The expected number is compared exactly, since clamping and truncation give whole values
        // here. 12.4 is cut to the maximum 10, 6.5 + 0.5 gives 7, and a value that is not a number
        // ends at the minimum 0.
        float given, stored;
    };
    // The seed is an integer in 0..10 (ranged); rounding adds 0.5 and truncates toward zero.
    for (const Case& c : {Case{12.4f, 10.0f}, Case{-3.0f, 0.0f}, Case{6.5f, 7.0f}, Case{NAN, 0.0f}})
    {
        material->ApplyInputValue("$randomseed", SubstanceValue{{c.given, 0, 0, 0}, 0});
        EXPECT_EQ(c.stored, seed->value.scalar[0]) << c.given;
    }
    seed->flags &= ~uint32_t(kSubstanceInputClamped);
    material->ApplyInputValue("$randomseed", SubstanceValue{{-1.7f, 0, 0, 0}, 0});
    // Without the clamp flag the range no longer applies, but the rounding does: -1.7 + 0.5 =
    // -1.2, which truncates to -1. Rounding to the nearest would give -2.
    EXPECT_EQ(-1.0f, seed->value.scalar[0]);
    // Each component is clamped by itself to the 0..1 range of the package line, so the huge red
    // and the negative green do not disturb the others.
    material->ApplyInputValue("color", SubstanceValue{{1e9f, -2.0f, 0.5f, 1.0f}, 0});
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.5f, 1.0f}),
              std::vector<float>(color->value.scalar, color->value.scalar + 4));

    // An enumeration keeps to its choices: an unknown value becomes the first choice.
    seed->type = 7;
    seed->enumValues = {SubstanceEnumItem{4, "four"}, SubstanceEnumItem{8, "eight"}};
    // 8.9 must select the choice 8. Adding 0.5 first, as for the integer above, would give 9,
    // which is no choice and would fall back to 4.
    material->ApplyInputValue("$randomseed", SubstanceValue{{8.9f, 0, 0, 0}, 0});
    EXPECT_EQ(1, material->GetProceduralEnum("$randomseed"));
    material->ApplyInputValue("$randomseed", SubstanceValue{{5.0f, 0, 0, 0}, 0});
    EXPECT_EQ(4.0f, seed->value.scalar[0]);
}

TEST_F(ProceduralTest, ChangingAConstantInputLinksTheMaterialAgain)
{
    ProceduralMaterial* material = Make("Bricks");
    // Set before the first generation, so that linking builds the present input values into the
    // graph.
    material->SetFlag(kProceduralFlagConstInputs, true);
    Generate(material);
    ASSERT_FALSE(material->IsBroken());
    // Made constant at linking: the handle has no such input.
    EXPECT_EQ(~0u, material->FindInput("$randomseed")->internalIndex);
    // A copy of the pixels, because the next generation writes over the texture's own. Output 11
    // is the noise, which depends on the seed.
    const std::vector<uint8_t> before = material->GetTextures()[1]->GetPixelData();

    ResetSubstanceKitRecord();
    ASSERT_TRUE(material->SetProceduralFloat("$randomseed", 11.0f));
    Generate(material);
    // Changing a built-in value drops the constant mode altogether. The next link then keeps the
    // inputs adjustable, so further changes need no new link.
    EXPECT_FALSE(material->HasFlag(kProceduralFlagConstInputs));
    EXPECT_EQ(1, GetSubstanceKitRecord().links);
    EXPECT_NE(~0u, material->FindInput("$randomseed")->internalIndex);
    // The new seed reached the kit: the noise is another one.
    EXPECT_NE(before, material->GetTextures()[1]->GetPixelData());
}

TEST_F(ProceduralTest, PresetTextAndItsRefusals)
{
    ProceduralMaterialPtr owner(ProceduralMaterial::Create("m", m_Archive.get(), "Bricks"));
    ASSERT_NE(nullptr, owner);
    ProceduralMaterial& material = *owner;
    // A single input of type 0 has one component, which keeps the expected text to one number.
    // Numbers are written with six decimals.
    SubstanceInput x;
    x.name = "x";
    x.internalIdentifier = 7;
    x.internalType = 0;
    x.value.scalar[0] = 0.5f;
    material.GetInputs().push_back(x);
    EXPECT_EQ("<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" "
              "label=\"\">\n "
              "<presetinput identifier=\"x\" uid=\"7\" type=\"0\" value=\"0.500000\"/>\n "
              "</sbspreset>\n</sbspresets>\n",
              material.GetPreset());

    // The opening tag lacks its format version, so the whole text is refused and the valid input
    // line below it is not applied.
    EXPECT_FALSE(material.SetPreset(
        "<sbspresets count=\"1\">\n <presetinput identifier=\"x\" type=\"0\" value=\"0.25\"/>\n"));
    EXPECT_FLOAT_EQ(0.5f, material.GetInputs()[0].value.scalar[0]);

    // These lines are passed over one by one: SetPreset still returns true and the value stays
    // 0.5. A true result therefore does not mean that any input was changed.
    const char* skipped[] = {
        " <presetinput identifier=\"x,y\" uid=\"7\" type=\"0\" value=\"0.25\"/>", // two items
        " <presetinput identifier=\"x\" uid=\"7\" type=\"1\" value=\"0.25\"/>",   // other type
        " <presetinput identifier=\"x\" uid=\"7\" type=\"0\" value=\"0.25,1\"/>", // two values
        " <presetinput identifier=\"nope\" uid=\"7\" type=\"0\" value=\"0.25\"/>",
    };
    for (const char* line : skipped)
    {
        std::string text =
            std::string("<sbspresets formatversion=\"1.0\" count=\"1\">\n") + line + "\n</sbspresets>\n";
        EXPECT_TRUE(material.SetPreset(text));
        EXPECT_FLOAT_EQ(0.5f, material.GetInputs()[0].value.scalar[0]) << line;
    }
    // This text has no closing tag and is accepted all the same; the version in the opening tag
    // and a matching input line are enough.
    EXPECT_TRUE(material.SetPreset("<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                                   " <presetinput identifier=\"x\" uid=\"7\" type=\"0\" value=\"0.25\"/>\n"));
    EXPECT_FLOAT_EQ(0.25f, material.GetInputs()[0].value.scalar[0]);
}

TEST_F(ProceduralTest, GetPixels32RefusesNonRawAndUnreadableOutputs)
{
    ProceduralMaterial* material = Make("Bricks");
    ProceduralTexture* texture = material->GetTextures()[0];
    texture->SetStoredFormat(7);
    EXPECT_EQ(0, texture->GetFormat());
    uint8_t pixels[16] = {};
    {
        LogCapture log;
        // The material is unreadable as well at this point, but the message is about the format,
        // so the format is checked first. A separate log capture for each call keeps the two
        // messages apart.
        EXPECT_FALSE(texture->GetPixels32(0, 0, 2, 2, pixels));
        EXPECT_TRUE(
            log.Contains("Substance " + std::string(material->GetName()) +
                         " should be set to RAW in order to use GetPixels32 on its texture outputs."));
    }
    texture->SetStoredFormat(1);
    {
        LogCapture log;
        EXPECT_FALSE(texture->GetPixels32(0, 0, 2, 2, pixels));
        EXPECT_TRUE(log.Contains("The isReadable property of Substance"));
    }
    material->SetReadable(true);
    Generate(material);
    // The 2×2 block starts at the last pixel of the 4×4 output, so one pixel lies inside and three
    // outside. The call still succeeds, and the inside pixel goes to the front of the buffer.
    ASSERT_TRUE(texture->GetPixels32(3, 3, 2, 2, pixels));
    // Past the output's edge the block stays zero.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(pixels, pixels + 4));
    EXPECT_EQ(0, pixels[4]);
}

TEST(ProceduralCacheNameTest, FolderNamesAreFixedWidthHex)
{
    uint8_t a[16] = {1, 0, 255, 7};
    uint8_t b[16] = {10, 25, 57};
    // The leading bytes of both hashes read 102557 when printed as decimals without padding. Two
    // hex digits per byte keep them apart as 0100ff07 and 0a1939.
    uint8_t zero[16] = {};
    EXPECT_EQ("0100ff07000000000000000000000000", FormatProceduralCacheFolderName(a));
    EXPECT_NE(FormatProceduralCacheFolderName(a), FormatProceduralCacheFolderName(b));
    EXPECT_EQ(std::string(32, '0'), FormatProceduralCacheFolderName(zero));
}

TEST_F(ProceduralTest, CacheWritesCompleteFilesAndRestoresThem)
{
    const uint8_t hash[16] = {0xab, 1, 2, 3};
    ProceduralMaterial* first = Make("Bricks", 4);
    // The hash names the cache folder, so it has to be set before generating. Behaviour 4 is what
    // makes the material write files there.
    first->SetHash(hash);
    Generate(first);
    const std::string folder = m_CacheRoot + "/ab010203000000000000000000000000";
    EXPECT_EQ(folder, GetCacheFolder(*first));
    // 4×4, 8×8 and 4×2 RGBA outputs, one level each.
    EXPECT_EQ(16 + 4 * 4 * 4, FileSize(folder + "/10.cache"));
    EXPECT_EQ(16 + 8 * 8 * 4, FileSize(folder + "/11.cache"));
    EXPECT_EQ(16 + 4 * 2 * 4, FileSize(folder + "/12.cache"));
    // No temporary file may stay behind once the real one exists.
    EXPECT_EQ(-1, FileSize(folder + "/10.cache.tmp"));
    EXPECT_TRUE(IsCachedDataAvailable(*first));

    // Another material of the same state restores everything without running the kit.
    ProceduralMaterial* second = Make("Bricks", 4);
    second->SetHash(hash);
    int runs = GetSubstanceKitRecord().runs;
    Generate(second);
    // The count is unchanged, so the equal noise pixels compared below were read from the files
    // and not computed a second time.
    EXPECT_EQ(runs, GetSubstanceKitRecord().runs);
    EXPECT_EQ(first->GetTextures()[1]->GetPixelData(), second->GetTextures()[1]->GetPixelData());
    EXPECT_EQ(kProceduralTextureGenerated, second->GetTextures()[2]->GetState());
}

TEST_F(ProceduralTest, DamagedCacheFilesAreDeletedAndOnlyTheirOutputsComputed)
{
    const uint8_t hash[16] = {9};
    ProceduralMaterial* writer = Make("Bricks", 4);
    writer->SetHash(hash);
    Generate(writer);
    const std::string folder = GetCacheFolder(*writer);
    const std::string third = folder + "/12.cache";
    std::vector<uint8_t> good;
    {
        std::ifstream in(third, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The 16 header bytes and 4 × 2 × 4 = 32 pixel bytes. The damage cases below rely on this
    // length and on the header offsets within it.
    ASSERT_EQ(48u, good.size());

    struct Damage
    {
        const char* what;
        size_t keep; // bytes kept (a crash mid-write)
        int offset;  // byte to change, -1 none
        uint8_t value;
    };
    // The first two cases cut the file and the others change one header byte. The size field at
    // byte 12 claims 64 where 32 bytes follow, and a mip count of 9 is more than a 4×2 image can
    // have.
    const Damage damages[] = {
        {"short file", 30, -1, 0},
        {"header only", 16, -1, 0},
        {"size field larger than the file", 48, 12, 64},
        {"size that is not the layout's", 48, 4, 2}, // width 2: 2×2×4 = 16, not 32
        {"foreign format", 48, 8, kTexFormatARGB32},
        {"bad magic", 48, 0, 'X'},
        {"mip count past the chain", 48, 9, 9},
    };
    for (const Damage& damage : damages)
    {
        // Every case starts from the intact bytes, so one kind of damage does not carry over into
        // the next.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(damage.keep));
        if (damage.offset >= 0)
            bytes[size_t(damage.offset)] = damage.value;
        {
            std::ofstream out(third, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        }
        // A single bad file is enough to make the whole set count as unavailable, although the
        // other two outputs are still intact and are restored below.
        EXPECT_FALSE(IsCachedDataAvailable(*writer)) << damage.what;

        // A new material in each round, because one that was already generated would have nothing
        // left to load or compute.
        ProceduralMaterial* reader = Make("Bricks", 4);
        reader->SetHash(hash);
        int runs = GetSubstanceKitRecord().runs;
        Generate(reader);
        // Two restored, one computed and written again in full.
        EXPECT_EQ(runs + 1, GetSubstanceKitRecord().runs) << damage.what;
        EXPECT_EQ(writer->GetTextures()[2]->GetPixelData(), reader->GetTextures()[2]->GetPixelData())
            << damage.what;
        // Back at full length, and available again on the next line, so the damaged file was
        // replaced by a valid one.
        EXPECT_EQ(48, FileSize(third)) << damage.what;
        EXPECT_TRUE(IsCachedDataAvailable(*writer)) << damage.what;
    }
}

// A cache file the machine will not let the Player open (a link that loops here) is not damage: its
// output is computed, and the file is neither deleted nor written over.
TEST_F(ProceduralTest, ACacheFileThatCannotBeOpenedIsKept)
{
    const uint8_t hash[16] = {7};
    ProceduralMaterial* writer = Make("Bricks", 4);
    writer->SetHash(hash);
    Generate(writer);
    const std::string third = GetCacheFolder(*writer) + "/12.cache";
    ASSERT_EQ(0, unlink(third.c_str()));
    // A link to itself cannot be opened by any user, root included, whereas removed permission
    // bits would not stop root. The real file has to be unlinked first, because symlink refuses an
    // existing path.
    ASSERT_EQ(0, symlink(third.c_str(), third.c_str()));

    ProceduralMaterial* reader = Make("Bricks", 4);
    reader->SetHash(hash);
    const int runs = GetSubstanceKitRecord().runs;
    Generate(reader);
    EXPECT_EQ(runs + 1, GetSubstanceKitRecord().runs);
    EXPECT_EQ(writer->GetTextures()[2]->GetPixelData(), reader->GetTextures()[2]->GetPixelData());
    char target[4096] = {};
    // readlink returns the length of the stored target, here the link's own path. A file that had
    // been deleted or written over would give -1 instead.
    EXPECT_EQ(ssize_t(third.size()), readlink(third.c_str(), target, sizeof(target) - 1));
    EXPECT_EQ(16 + 4 * 4 * 4, FileSize(GetCacheFolder(*writer) + "/10.cache"));
}

TEST_F(ProceduralTest, BehaviourOneNeverWritesTheCacheAndChangedInputsStopIt)
{
    const uint8_t hash[16] = {5};
    ProceduralMaterial* plain = Make("Bricks", 1);
    plain->SetHash(hash);
    Generate(plain);
    // The folder itself is missing, so behaviour 1 does not even create it. Both materials in this
    // test use the same hash and therefore the same folder.
    EXPECT_EQ(-1, FileSize(GetCacheFolder(*plain)));
    EXPECT_FALSE(IsCachedDataAvailable(*plain));

    ProceduralMaterial* changed = Make("Bricks", 4);
    changed->SetHash(hash);
    float green[4] = {0, 1, 0, 1};
    // The hash stays the same while the inputs now differ, so files stored under it would give
    // green pixels to a material that has the original colour.
    changed->SetProceduralVector("color", green);
    Generate(changed);
    EXPECT_EQ(-1, FileSize(GetCacheFolder(*changed)));
}

TEST_F(ProceduralTest, AnimatedMaterialsFollowTheTimeSource)
{
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static double s_Now = 0.0;
    SetSubstanceTimeSource([] { return s_Now; });
    ProceduralMaterial* material = Make("Pulse", 1);
    material->AwakeFromLoad();
    GetSubstanceSystem()->WaitForLoadBatch();
    ProceduralTexture* glow = material->GetTextures()[0];
    ASSERT_EQ(kProceduralTextureGenerated, glow->GetState());
    // The pulse starts at its middle value at time 0 and peaks a quarter period later, which gives
    // 128 here and 255 below.
    EXPECT_EQ(128, glow->GetPixelData()[0]);
    s_Now = 0.25; // a quarter period: the brightest
    // This step lets the system see the new time. The rebuild then computes with it, and the
    // second update is the main-thread step after the rebuild, as in Generate.
    GetSubstanceSystem()->Update(0);
    material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    EXPECT_EQ(255, glow->GetPixelData()[0]);
    // The time source is shared by the whole process, so it is taken out again before other tests
    // run.
    SetSubstanceTimeSource(nullptr);
}

TEST_F(ProceduralTest, DestroyingThePackageTakesItsMaterialsOutOfTheSystem)
{
    ProceduralMaterial* material = Make("Bricks");
    // Queues the rebuild without waiting for it, so the material is still in the system when its
    // package goes.
    material->RebuildTextures();
    EXPECT_TRUE(GetSubstanceSystem()->IsProcessing(material));
    // The reverse of the usual order: the package goes while a material made from it is still
    // alive and queued. The system has to let go of that material, or the worker would use freed
    // package data.
    m_Archive.reset();
    EXPECT_FALSE(GetSubstanceSystem()->IsProcessing(material));
    EXPECT_TRUE(GetSubstanceSystem()->IsIdle());
}
} // namespace
