// Program variants: keyword scoring, the match cache, support, channels and the sub-program's
// take-over of what the device reports when it creates a GPU program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

using ShaderLab::Program;
using ShaderLab::ScoreKeywordMatch;
using ShaderLab::SubProgram;

namespace
{
// A GL program whose support the test decides.
class FakeGpuProgram : public GpuProgramGL
{
public:
    // The inherited flag has the opposite sense, hence the negation.
    explicit FakeGpuProgram(bool supported) { m_NotSupported = !supported; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// A program of a kind without a notion of support.
class OtherKindProgram : public GpuProgram
{
};

// Program texts understood by the device below:
//   "ok" or "bad": a supported or unsupported program;
//   "other": a program that is not a GL one;
//   "fog": supported, with parameters per fog mode;
//   "null": no program at all;
//   "tex:<name>,<name>...": supported, with one texture parameter per name and a position channel;
//   "reads:<name>": supported, reading that property.
class ProgramTestDevice : public TestGfxDevice
{
public:
    // Stands in for a real compiler: the text decides what is reported through `output` and which
    // program is returned. "null" and "other" return before any parameters or channels are
    // created, so a sub-program has to cope with an untouched output.
    GpuProgram* CreateGpuProgram(const core::string& source, CreateGpuProgramOutput& output) override
    {
        const std::string text = source.c_str();
        ++created;
        if (text == "null")
            return nullptr;
        if (text == "other")
            return new OtherKindProgram();
        GpuProgramParameters& params = output.CreateParams();
        // The texts that get this far all report one vector parameter and the vertex channel; the
        // counts and masks expected in the tests build on that.
        params.AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_Color", -1, nullptr);
        output.CreateChannelAssigns().Bind(kShaderChannelVertex, kVertexCompVertex);
        if (text == "fog")
            output.perFogModeParams = true;
        if (text.compare(0, 4, "tex:") == 0)
        {
            size_t start = 4;
            int unit = 0;
            // For "tex:_A,_B" the first pass takes characters 4 to 5 and moves start to 7. The
            // second finds no comma, uses the size 9 as the end and moves start to 10, which ends
            // the loop.
            while (start <= text.size())
            {
                const size_t comma = std::min(text.find(',', start), text.size());
                // Units follow the order of the names, so a name's position in the text tells
                // which texture coordinate set it concerns.
                params.AddTextureParam(unit++, -1, text.substr(start, comma - start).c_str(), 2, nullptr);
                start = comma + 1;
            }
        }
        // Sub-programs made without a name set may leave propertyNames null.
        if (text.compare(0, 6, "reads:") == 0 && output.propertyNames != nullptr)
            output.propertyNames->Add(ShaderLab::FastPropertyName(text.c_str() + 6).index, 16);
        // A "bad" program is complete, with parameters and channels; only its answer about support
        // differs.
        return new FakeGpuProgram(text != "bad");
    }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        ++destroyedPrograms;
        GfxDevice::DestroyGpuProgram(program);
    }
    void DestroySubProgram(SubProgram* subProgram) override
    {
        // Counts real objects only. Deleting a sub-program also sends its GPU program, if it has
        // one, to DestroyGpuProgram, so the tests can compare the two counters.
        if (subProgram != nullptr)
            ++destroyedSubPrograms;
        delete subProgram;
    }
    void SetRenderer(int renderer) { m_Renderer = renderer; }

    int created = 0;
    int destroyedPrograms = 0;
    int destroyedSubPrograms = 0;
};

class ShaderProgramTest : public ::testing::Test
{
protected:
    ShaderProgramTest() : m_Scope(m_Device) {}

    // A keyword set from names, through the keyword table.
    static ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
    {
        // Looking up an unknown name adds it to the table, which this fixture does not clear.
        // Tests should therefore build sets from names and not rely on the index of a name that is
        // not built in.
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(GetShaderKeywordIndex(name));
        return set;
    }

    // The program takes ownership of the new variant. An unsupported one is destroyed inside
    // AddSubProgram, so the returned pointer then dangles and must not be used; for a kept variant
    // it serves to recognise the choice later.
    SubProgram* Add(Program& program, const char* text, std::initializer_list<const char*> keywords)
    {
        SubProgram* subProgram = new SubProgram(text, nullptr);
        program.AddSubProgram(subProgram, Keywords(keywords));
        return subProgram;
    }

    // Must stay declared before m_Scope: members are destroyed in reverse order, so the device
    // outlives the scope that was given a reference to it.
    ProgramTestDevice m_Device;
    ScopedGfxDevice m_Scope;
};

uint64_t Bits(std::initializer_list<int> indices)
{
    uint64_t bits = 0;
    // The cast comes before the shift because a plain int could not be shifted to bits 32 to 63.
    // Indices have to lie in 0 to 63.
    for (int index : indices)
        bits |= uint64_t(1) << index;
    return bits;
}
} // namespace

// The score is the number of shared keywords minus 16 for each keyword the variant has but nobody
// wants. A wanted keyword that the variant lacks costs nothing: wanted {1, 2, 3} against {1, 2}
// gives 2, while wanted {1} against {1, 2} gives 1 - 16 = -15.
TEST(KeywordScoreTest, MatchesCountOneAndUnwantedKeywordsSixteen)
{
    const struct
    {
        uint64_t wanted;
        uint64_t variant;
        int score;
    } cases[] = {
        {0, 0, 0},
        {Bits({13}), Bits({13}), 1},
        {0, Bits({13}), -16},
        {Bits({1, 2, 3}), Bits({1, 2}), 2},
        {Bits({1}), Bits({1, 2}), 1 - 16},
        // Both halves of the 64-bit set count.
        {Bits({0, 31, 32, 63}), Bits({0, 31, 32, 63}), 4},
        {Bits({5}), Bits({40, 63}), -32},
        {~uint64_t(0), ~uint64_t(0), 64},
        {0, ~uint64_t(0), -16 * 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.score, ScoreKeywordMatch(c.wanted, c.variant))
            << std::hex << c.wanted << " " << c.variant;
}

TEST_F(ShaderProgramTest, ChoosesTheBestScoringVariantAndTheEarliestOnATie)
{
    Program lightmap(2, 1);
    SubProgram* plain = Add(lightmap, "ok", {});
    SubProgram* lit = Add(lightmap, "ok", {"LIGHTMAP_ON"});
    // With LIGHTMAP_ON wanted, the variants score 0 and 1; with nothing wanted, they score 0 and
    // -16, so the plain one wins below.
    EXPECT_EQ(lit, lightmap.GetMatchingSubProgram(Keywords({"LIGHTMAP_ON"})));
    EXPECT_EQ(plain, lightmap.GetMatchingSubProgram(Keywords({})));
    // An unrelated wanted keyword changes nothing.
    EXPECT_EQ(plain, lightmap.GetMatchingSubProgram(Keywords({"SOFTPARTICLES_ON"})));

    Program either(2, 1);
    SubProgram* first = Add(either, "ok", {"POINT"});
    Add(either, "ok", {"SPOT"});
    // Both variants score 1, so the order of the AddSubProgram calls decides; reordering them
    // changes which one is drawn with.
    EXPECT_EQ(first, either.GetMatchingSubProgram(Keywords({"POINT", "SPOT"})));

    // Sixteen matches and one unwanted keyword score 0, as a variant that needs nothing.
    std::vector<const char*> sixteen = {
        "SPOT",         "DIRECTIONAL",  "DIRECTIONAL_COOKIE",    "POINT",
        "POINT_COOKIE", "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
        "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
        "LIGHTMAP_OFF", "LIGHTMAP_ON",  "DIRLIGHTMAP_OFF",       "DIRLIGHTMAP_ON"};
    ShaderKeywordSet wanted;
    ShaderKeywordSet heavy;
    for (const char* name : sixteen)
    {
        wanted.Enable(GetShaderKeywordIndex(name));
        heavy.Enable(GetShaderKeywordIndex(name));
    }
    heavy.Enable(GetShaderKeywordIndex("VERTEXLIGHT_ON"));
    // The tie rests on this sum, 16 matches - 16 for VERTEXLIGHT_ON = 0, so the test stops if the
    // weights change.
    ASSERT_EQ(0, ScoreKeywordMatch(wanted.GetMask(), heavy.GetMask()));
    // Both orders are tried, so that the winner can only be explained by its position and not by
    // its keywords.
    for (bool heavyFirst : {true, false})
    {
        Program tie(2, 2);
        SubProgram* a = new SubProgram("ok", nullptr);
        SubProgram* b = new SubProgram("ok", nullptr);
        tie.AddSubProgram(a, heavyFirst ? heavy : ShaderKeywordSet());
        tie.AddSubProgram(b, heavyFirst ? ShaderKeywordSet() : heavy);
        EXPECT_EQ(a, tie.GetMatchingSubProgram(wanted)) << heavyFirst;
    }
}

TEST_F(ShaderProgramTest, RepeatedChoicesComeFromTheCache)
{
    Program program(3, 1);
    SubProgram* plain = Add(program, "ok", {});
    SubProgram* shadows = Add(program, "ok", {"SHADOWS_SCREEN"});
    // Adding variants enters nothing; entries come from choices.
    EXPECT_EQ(0u, program.GetMatchCache().GetEntryCount());

    // The global set is shared by the whole process, so it is saved here and restored once the
    // choices are made.
    ShaderKeywordSet saved = GlobalShaderKeywords;
    GlobalShaderKeywords.Enable(GetShaderKeywordIndex("SHADOWS_SCREEN"));
    EXPECT_EQ(shadows, program.GetMatchingSubProgram(GlobalShaderKeywords));
    GlobalShaderKeywords.Disable(GetShaderKeywordIndex("SHADOWS_SCREEN"));
    EXPECT_EQ(plain, program.GetMatchingSubProgram(GlobalShaderKeywords));
    GlobalShaderKeywords.Enable(GetShaderKeywordIndex("SHADOWS_SCREEN"));
    EXPECT_EQ(shadows, program.GetMatchingSubProgram(GlobalShaderKeywords));
    // Three choices but two different sets: the third repeats the first and adds no entry.
    EXPECT_EQ(2u, program.GetMatchCache().GetEntryCount());
    GlobalShaderKeywords = saved;

    // A cached answer stands: the cache is consulted before any scoring.
    EXPECT_EQ(shadows, program.GetMatchCache().Find(Keywords({"SHADOWS_SCREEN"}).GetMask()));
}

// The table doubles whenever more than half of it would be used: 32 buckets hold 16 entries, 64
// hold 32, 128 hold 64, and so 100 entries end up in 256.
TEST(KeywordMatchCacheTest, GrowsPastHalfFullAndKeepsEveryEntry)
{
    ShaderLab::KeywordMatchCache cache;
    EXPECT_EQ(32u, cache.GetBucketCount());
    std::vector<SubProgram*> values;
    for (uintptr_t i = 0; i < 100; ++i)
        values.push_back(reinterpret_cast<SubProgram*>(0x1000 + 16 * i));
    // The low 32 bits of these keys take just two values, 0 and 1, so a hash that ignored the high
    // half would crowd all the entries together. For i = 3 the key is 3 << 40 with bit 0 set.
    for (int i = 0; i < 100; ++i)
    {
        // Sets that differ only in high bits, and one in the low bits.
        const uint64_t key = (uint64_t(i) << 40) | uint64_t(i & 1);
        cache.Insert(key, values[i]);
        // Checked after each insert, so growth may not lag behind by even one entry.
        EXPECT_LE(2 * cache.GetEntryCount(), cache.GetBucketCount());
    }
    EXPECT_EQ(100u, cache.GetEntryCount());
    EXPECT_EQ(256u, cache.GetBucketCount());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(values[i], cache.Find((uint64_t(i) << 40) | uint64_t(i & 1))) << i;
    // A set that was never inserted gives null, which has to mean "not remembered" and not "no
    // variant fits".
    EXPECT_EQ(nullptr, cache.Find(uint64_t(1000) << 40));

    // Inserting a known set replaces its value without a new entry.
    cache.Insert(0, values[7]);
    // Key 0 was entered by i = 0 with values[0], so this shows the replacement.
    EXPECT_EQ(values[7], cache.Find(0));
    EXPECT_EQ(100u, cache.GetEntryCount());
}

TEST_F(ShaderProgramTest, EveryKeywordWantedIsAnsweredWithoutTheCache)
{
    // The all-ones set marks empty buckets, so it cannot be remembered; it must still be answered.
    Program program(2, 1);
    Add(program, "ok", {});
    SubProgram* lit = Add(program, "ok", {"LIGHTMAP_ON"});
    ShaderKeywordSet all;
    // Sets the bits directly, because going through names would need 64 entries in the keyword
    // table.
    all.SetMask(~uint64_t(0));
    // The lightmap variant scores 1 against 0. The question is asked twice, since the first answer
    // must not leave anything in the cache that spoils the second.
    EXPECT_EQ(lit, program.GetMatchingSubProgram(all));
    EXPECT_EQ(lit, program.GetMatchingSubProgram(all));
    EXPECT_EQ(0u, program.GetMatchCache().GetEntryCount());
}

TEST_F(ShaderProgramTest, SupportFollowsOfferedAndDroppedVariants)
{
    Program empty(0, 1);
    EXPECT_FALSE(empty.IsSupported());
    EXPECT_EQ(nullptr, empty.GetMatchingSubProgram(ShaderKeywordSet()));
    // A program ID alone is enough to count as supported, even though there is still no variant to
    // choose; callers must handle a null choice from a supported program.
    empty.SetGpuProgramID(3);
    EXPECT_TRUE(empty.IsSupported());
    EXPECT_EQ(nullptr, empty.GetMatchingSubProgram(ShaderKeywordSet()));

    Program program(3, 2);
    // A null variant is passed over and does not count as a dropped one: the program still becomes
    // supported with the next addition.
    program.AddSubProgram(nullptr, ShaderKeywordSet());
    EXPECT_FALSE(program.HasSubPrograms());
    SubProgram* kept = Add(program, "ok", {});
    EXPECT_TRUE(program.IsSupported());
    Add(program, "bad", {"LIGHTMAP_ON"});
    Add(program, "null", {"LIGHTMAP_OFF"});
    // One dropped variant makes the whole program unsupported, although a working variant remains
    // and can still be chosen.
    EXPECT_FALSE(program.IsSupported());
    EXPECT_TRUE(program.HadUnsupported());
    EXPECT_EQ(1, program.GetSubProgramCount());
    EXPECT_EQ(2, m_Device.destroyedSubPrograms);
    EXPECT_EQ(1, m_Device.destroyedPrograms); // the "null" variant had no GPU program
    // The dropped variants are not chosen, even when wanted.
    EXPECT_EQ(kept, program.GetMatchingSubProgram(Keywords({"LIGHTMAP_ON"})));
}

TEST_F(ShaderProgramTest, SupportIsAskedOfEveryKindOfProgram)
{
    Program program(2, 1);
    Add(program, "other", {});
    EXPECT_TRUE(program.IsSupported()) << "a program that cannot say no is supported";
    Add(program, "bad", {"LIGHTMAP_ON"});
    EXPECT_EQ(1, program.GetSubProgramCount());
    // Held as the root type, so the answers here and below have to come through virtual dispatch.
    // The root's own answer is yes, and the GL kinds override it.
    const GpuProgram& kept = *program.GetSubProgram(0)->GetGpuProgram();
    EXPECT_TRUE(kept.IsSupported());
    const FakeGpuProgram unsupported(false);
    const GpuProgram& root = unsupported;
    EXPECT_FALSE(root.IsSupported()) << "the GL kinds answer through the root";
}

TEST_F(ShaderProgramTest, RendererThatAcceptsEveryProgramKeepsUnsupportedVariants)
{
    // Has to come before the first Add, because a variant is judged, and possibly destroyed, at
    // the moment it is added.
    m_Device.SetRenderer(4);
    Program program(2, 1);
    SubProgram* bad = Add(program, "bad", {});
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(bad, program.GetMatchingSubProgram(ShaderKeywordSet()));
}

TEST_F(ShaderProgramTest, ReleasingTheLastReferenceDestroysEveryVariantThroughTheDevice)
{
    // Allocated with new because the last Release deletes the object. It starts with one
    // reference: AddRef makes two, the first Release leaves one, and the second destroys it along
    // with its variants.
    Program* program = new Program(2, 1);
    Add(*program, "ok", {});
    Add(*program, "fog", {"POINT"});
    program->AddRef();
    program->Release();
    EXPECT_EQ(0, m_Device.destroyedSubPrograms);
    program->Release();
    EXPECT_EQ(2, m_Device.destroyedSubPrograms);
    EXPECT_EQ(2, m_Device.destroyedPrograms);
}

TEST_F(ShaderProgramTest, ChannelsAreTheUnionAndShadowVariantsAreNoticed)
{
    Program program(3, 1);
    EXPECT_EQ(0u, program.ComputeChannels());
    Add(program, "ok", {"LIGHTMAP_ON"});
    EXPECT_EQ(1u << kShaderChannelVertex, program.ComputeChannels());
    EXPECT_FALSE(program.HasShadowVariants());

    for (const char* shadowKeyword : {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE"})
    {
        Program shadowed(2, 1);
        Add(shadowed, "ok", {});
        Add(shadowed, "ok", {"POINT", shadowKeyword});
        // The flag is a by-product of ComputeChannels, so the order is: add the variants, compute
        // the channels, then ask.
        EXPECT_FALSE(shadowed.HasShadowVariants()) << "known only after the channels are computed";
        shadowed.ComputeChannels();
        EXPECT_TRUE(shadowed.HasShadowVariants()) << shadowKeyword;
    }
    Program other(1, 1);
    // The SHADOWS_ prefix is not enough: of the keywords tried here, only the three in the loop
    // above mark a shadow variant.
    Add(other, "ok", {"SHADOWS_SOFT", "SHADOWS_OFF"});
    other.ComputeChannels();
    EXPECT_FALSE(other.HasShadowVariants());
}

TEST_F(ShaderProgramTest, SubProgramTakesOverParametersChannelsAndReadProperties)
{
    SubProgram shared("ok", nullptr);
    EXPECT_NE(nullptr, shared.GetGpuProgram());
    EXPECT_FALSE(shared.HasPerFogModeParams());
    // Without parameters per fog mode all four modes share one block, so any change made through
    // one mode is seen by the others.
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(shared.GetParams(0), shared.GetParams(mode));
    // A mode of -1 is accepted too and leads to the same block.
    EXPECT_EQ(shared.GetParams(0), shared.GetParams(-1));
    ASSERT_NE(nullptr, shared.GetParams(0));
    EXPECT_EQ(1u, shared.GetParams(0)->GetValueParams().Size());
    EXPECT_EQ(1u << kShaderChannelVertex, shared.GetChannels().GetSourceMask());

    SubProgram perFog("fog", nullptr);
    EXPECT_TRUE(perFog.HasPerFogModeParams());
    EXPECT_EQ(1u, perFog.GetParams(0)->GetValueParams().Size());
    // Modes 1 to 3 get blocks of their own that start out empty; what the device reported goes to
    // mode 0 only.
    for (int mode = 1; mode < 4; ++mode)
    {
        ASSERT_NE(nullptr, perFog.GetParams(mode));
        EXPECT_NE(perFog.GetParams(0), perFog.GetParams(mode));
        EXPECT_EQ(0u, perFog.GetParams(mode)->GetValueParams().Size());
    }

    PropertyNamesSet names;
    // A marker entry that shows whether a later sub-program leaves, extends or replaces the set.
    names.Add(12345, 4);
    SubProgram silent("ok", &names);
    EXPECT_EQ(1u, names.names.count(12345)) << "a program that reports nothing leaves the caller's set";
    SubProgram reader("reads:_MainTex", &names);
    // One entry means that the marker is gone: a reported set replaces the caller's and is not
    // merged with it. The size is likewise the reported 16, not 16 added to the earlier 4.
    EXPECT_EQ(1u, names.names.size());
    EXPECT_EQ(1u, names.names.count(ShaderLab::FastPropertyName("_MainTex").index));
    EXPECT_EQ(16, names.valueSize);

    // Without a GPU program there is still a parameter block, so code that reads GetParams(0)
    // needs no null check, while GetGpuProgram does need one.
    SubProgram none("null", nullptr);
    EXPECT_EQ(nullptr, none.GetGpuProgram());
    EXPECT_NE(nullptr, none.GetParams(0));
    EXPECT_EQ(0u, none.GetChannels().GetSourceMask());
}

TEST_F(ShaderProgramTest, TextureParametersAddTheChannelsOfTheirEnvironmentsTexGen)
{
    // The drawing lookups over real sheets; no environment has a texture bound, so only the
    // environments' own modes can tell the parameters apart.
    ShaderLab::InitializePropertySheets();
    ShaderLab::PropertySheet* sheet = new ShaderLab::PropertySheet();
    const char* own[] = {"_Plain", "_Sphere", "_Object", "_Eye", "_CubeReflect"};
    const int modes[] = {0, 1, 2, 3, 4};
    // Environment i gets mode i, and the program text below lists the names in the same order, so
    // for units 0 to 4 the unit number is also the mode.
    for (int i = 0; i < 5; ++i)
        sheet->GetOrCreateTexEnv(ShaderLab::FastPropertyName(own[i]))->texEnv->SetTexGenMode(modes[i]);
    // A mode set only in the global sheet counts too.
    ShaderLab::GetGlobalProperties()
        ->GetOrCreateTexEnv(ShaderLab::FastPropertyName("_CubeNormal"))
        ->texEnv->SetTexGenMode(5);

    Program program(1, 2);
    Add(program, "tex:_Plain,_Sphere,_Object,_Eye,_CubeReflect,_CubeNormal,_Missing", {});
    VertexChannelBindings bindings;
    program.AddTextureChannels(bindings, sheet);
    // The sheet is released before the sheet system is shut down. The checks can follow afterwards
    // because they read only `bindings`.
    sheet->Release();
    ShaderLab::CleanupPropertySheets();

    // Parameter i without generation reads texture coordinates into set i; modes 1, 4 and 5 read
    // the normal; mode 2 reads nothing of its own; a name found nowhere counts as no generation.
    EXPECT_EQ(kShaderChannelTexCoord0, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 0));
    EXPECT_EQ(VertexChannelBindings::kNoSource, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 1));
    EXPECT_EQ(VertexChannelBindings::kNoSource, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 2));
    // Mode 3 still reads texture coordinates, so having a generation mode does not by itself free
    // the set.
    EXPECT_EQ(kShaderChannelTexCoord0, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 3));
    EXPECT_EQ(VertexChannelBindings::kNoSource, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 4));
    EXPECT_EQ(VertexChannelBindings::kNoSource, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 5));
    EXPECT_EQ(kShaderChannelTexCoord0, bindings.GetSourceForTarget(kVertexCompTexCoord0 + 6));
    // Units 1, 4 and 5 all ask for the normal, which is a single target and is bound once.
    EXPECT_EQ(kShaderChannelNormal, bindings.GetSourceForTarget(kVertexCompNormal));
}

// On the real devices: a GLSL text becomes a sub-program with the device's program, its
// parameters per fog mode and the channels of its attributes.
class SubProgramGLTest : public GlslProgramTest
{
};

TEST_P(SubProgramGLTest, TakesOverWhatTheGLSLProgramReports)
{
    // The attribute and both uniforms are declared and also used, because a GLSL compiler may drop
    // inactive ones and they would then not be reported. The helpers supply the keywords that
    // differ between the two levels.
    const std::string body =
        Body(std::string(Attribute()) + "mediump vec3 _glesNormal;\n" + VaryingOut("lowp vec4 c;\n") +
                 "uniform lowp vec4 _Color;\n",
             "  c = _Color * _glesNormal.x;\n", VaryingIn("lowp vec4 c;\n") + "uniform sampler2D _MainTex;\n",
             std::string("  ") + FragColor() + " = c * " + Texture2D() + "(_MainTex, vec2(0.5));\n");
    // The prefix must name the level the device runs at; the next test shows what happens
    // otherwise.
    const std::string text = (IsES3() ? "!!GLES3" : "!!GLES") + body;
    PropertyNamesSet names;
    SubProgram subProgram(text.c_str(), &names);
    GpuProgram* program = subProgram.GetGpuProgram();
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsSupported());

    // GLSL programs keep parameters per fog variant; the first block holds the program's own.
    EXPECT_TRUE(subProgram.HasPerFogModeParams());
    GpuProgramParameters* params = subProgram.GetParams(0);
    ASSERT_NE(nullptr, params);
    EXPECT_NE(nullptr, params->FindParam(ShaderLab::FastPropertyName("_Color").index));
    EXPECT_NE(nullptr, params->FindTextureParam(ShaderLab::FastPropertyName("_MainTex").index, 2));
    EXPECT_EQ(0u, subProgram.GetParams(1)->GetValueParams().Size());
    // Exactly two channels: the texture is sampled at a constant point, so no texture coordinate
    // is read, and the varying is not a vertex input.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal),
              subProgram.GetChannels().GetSourceMask());
    EXPECT_EQ(1u, names.names.count(ShaderLab::FastPropertyName("_Color").index));
    EXPECT_EQ(1u, names.names.count(ShaderLab::FastPropertyName("_MainTex").index));
}

TEST_P(SubProgramGLTest, TextOfTheOtherLevelMakesNoProgram)
{
    // "!!GLES" is also the beginning of "!!GLES3", so a level 2 device has to look past the first
    // six characters to turn this text down.
    const std::string text = std::string(IsES3() ? "!!GLES" : "!!GLES3") + Body("", "", "", "");
    SubProgram subProgram(text.c_str(), nullptr);
    EXPECT_EQ(nullptr, subProgram.GetGpuProgram());
}

// Each TEST_P above runs twice, at level 2 and at level 3; IsES3 picks the matching text.
INSTANTIATE_TEST_SUITE_P(Levels, SubProgramGLTest, ::testing::Values(2, 3), APILevelName());
