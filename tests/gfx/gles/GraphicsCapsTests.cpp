/*
 * Checks how the GLES capability code turns driver strings, integer queries, the extension string
 * and device queries into the fields of GraphicsCaps. The plain tests cover parsing, defaults and
 * the deferred lighting decision without creating a GL context. The parameterised ones create a
 * real context for API level 2 or 3, run the initialiser of that level and compare the resulting
 * fields and entry points. FakeDriver can be laid over the real dispatch table to imitate another
 * driver. The installed dispatch table, the extension cache and the device queries are shared by
 * the whole process, so whatever a test changes there has to be put back before the next one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/host_gl/GLTestContext.h"

namespace
{
// Answers GL_RENDERER, GL_VERSION, GL_EXTENSIONS and chosen integer queries with made-up values
// on top of a real context, so that the capability code can be run against other drivers.
class FakeDriver
{
public:
    // Starts from a copy of the loaded table, so entries other than the two replaced below still
    // go straight to the real driver.
    FakeDriver() : m_Table(GetLoadedGLDispatch())
    {
        // Has to be set before the table is installed, because both replacement functions read it
        // without a null check.
        s_Driver = this;
        m_Table.GetString = &GetString;
        m_Table.GetIntegerv = &GetIntegerv;
        // The dispatch now points into this object, which therefore must stay at the same address
        // until the destructor has put the old table back.
        m_Previous = InstallGLDispatch(&m_Table);
    }
    ~FakeDriver()
    {
        // The old table returns first; clearing s_Driver before that would leave installed
        // functions that dereference null.
        InstallGLDispatch(m_Previous);
        s_Driver = nullptr;
    }

    // A null text makes the query answer null.
    void SetString(GLenum name, const char* text) { m_Strings[name] = text ? std::string(text) : kNull; }
    // The replacement writes exactly one GLint, so this suits queries with a single value and not
    // those that fill an array.
    void SetInteger(GLenum name, GLint value) { m_Integers[name] = value; }

private:
    // GL entry points carry no object pointer, so this is static and finds its overrides through
    // s_Driver. A name without an override is passed to the real driver, which needs a current
    // context.
    static const GLubyte* GL_APIENTRY GetString(GLenum name)
    {
        auto it = s_Driver->m_Strings.find(name);
        if (it == s_Driver->m_Strings.end())
            return GetLoadedGLDispatch().GetString(name);
        // Compares the contents, not the pointers, since the map holds a std::string copy of the
        // marker. An empty override is different from null and is answered as an empty string.
        if (it->second == kNull)
            return nullptr;
        // The returned pointer refers to the string in the map and is valid only until that name
        // is set again or this object is destroyed.
        return reinterpret_cast<const GLubyte*>(it->second.c_str());
    }
    static void GL_APIENTRY GetIntegerv(GLenum name, GLint* value)
    {
        auto it = s_Driver->m_Integers.find(name);
        if (it == s_Driver->m_Integers.end())
            GetLoadedGLDispatch().GetIntegerv(name, value);
        else
            *value = it->second;
    }

    // Marks a null answer in m_Strings, as a std::string cannot hold null. The leading control
    // character keeps it apart from ordinary driver text.
    static constexpr const char* kNull = "\x01null";
    // Allows one FakeDriver at a time. The destructor of a second, nested one would set this to
    // null while the table of the first is installed again.
    static FakeDriver* s_Driver;
    GLDispatch m_Table;
    GLDispatch* m_Previous;
    std::map<GLenum, std::string> m_Strings;
    std::map<GLenum, GLint> m_Integers;
};
FakeDriver* FakeDriver::s_Driver = nullptr;

// Any level other than 3 takes the ES 2 path. Tests that examine the log call the initialisers
// themselves under their own LogCapture.
void InitCaps(GraphicsCaps& caps, int level)
{
    LogCapture quiet;
    if (level == 3)
        caps.InitGraphicsCapsGLES30();
    else
        caps.InitGraphicsCapsGLES20();
}
} // namespace

// A rejected hit must not end the search. In the first case the word is found at offset 0 but is
// followed by "24", and the match that counts starts at offset 15. Null on either side, an empty
// word and a word containing a blank all give false.
TEST(GraphicsCaps, FindWholeWordMatchesOnlyWholeBlankSeparatedWords)
{
    struct Case
    {
        const char* list;
        const char* word;
        bool found;
    };
    const Case cases[] = {
        {"GL_OES_depth24 GL_OES_depth", "GL_OES_depth", true},          // first a prefix, later whole
        {"GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth", false}, // only ever a prefix
        {"GL_A GL_B GL_C", "GL_A", true},
        {"GL_A GL_B GL_C", "GL_C", true},
        {"GL_A GL_B GL_C", "GL_B", true},
        {"XGL_A GL_B", "GL_A", false},
        {"GL_A GL_B", "GL_A GL_B", false}, // a word with a blank
        {"GL_A", "", false},
        {"GL_A", nullptr, false},
        {nullptr, "GL_A", false},
        {"", "GL_A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindWholeWord(c.list, c.word))
            << (c.list ? c.list : "null") << " / " << (c.word ? c.word : "null");
}

// The text is taken apart as "OpenGL", a word beginning with "ES", a word beginning with a digit,
// and the rest. "OpenGL ES 2.0 IMGSGX543-124.1" thus gives "IMGSGX543-124.1". "n/a" means that the
// pattern did not match or nothing follows the number, while an empty result means that a blank
// follows it and then the text ends.
TEST(GraphicsCaps, DriverVersionIsTheTextAfterTheVersionNumber)
{
    struct Case
    {
        const char* version;
        const char* driver;
    };
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0 IMGSGX543-124.1", "IMGSGX543-124.1"},
        {"OpenGL ES 2.0", "n/a"},       // ends right after the number
        {"OpenGL ES 3.0 ", ""},         // a blank, then nothing
        {"OpenGL ES-CM 1.1 x", "x"},    // the second word only has to begin with "ES"
        {"OpenGL ES v3 driver", "n/a"}, // the third word must begin with a digit
        {"WebGL ES 2.0 driver", "n/a"},
        {"OpenGLES 2.0 driver", "n/a"},
        {"", "n/a"},
        {nullptr, "n/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.driver, ParseGLESDriverVersion(c.version)) << (c.version ? c.version : "null");
}

TEST(GraphicsCaps, DefaultsAreConservative)
{
    // No initialiser runs here, so these are the values a reader sees before any driver has been
    // asked.
    GraphicsCaps caps;
    EXPECT_EQ(20, caps.shaderLevel);
    EXPECT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_TRUE(caps.avoidNativeShadowKeyword);
    EXPECT_TRUE(caps.renderLoopMultiUnitOption);
    EXPECT_TRUE(caps.hasSubShaderQuirk);
    EXPECT_FALSE(caps.hasRenderToTexture);
    // Both loops run to the format count, so a format appended later fails here if it starts out
    // as supported.
    for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
        EXPECT_EQ(i <= 14, caps.supportsTextureFormat[i]) << i;
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        EXPECT_EQ(i == 7 || i == 9, caps.supportsRenderTextureFormat[i]) << i;
}

TEST(GraphicsCaps, DeferredLightingNeedsTheFeaturesAndEnoughMemory)
{
    struct Case
    {
        // A reported size of 0 does not count as too little memory: 0 passes, 449 fails and 450
        // passes.
        int memoryMB;
        bool supported;
    };
    // Static so that the lambda can read it without a capture; a lambda with a capture would not
    // convert to a plain function pointer.
    static int s_Memory;
    GraphicsCapsDeviceQueries queries = {};
    queries.getPhysicalMemoryMB = [] { return s_Memory; };
    SetGraphicsCapsDeviceQueries(queries);
    for (const Case& c : {Case{0, true}, Case{449, false}, Case{450, true}, Case{1024, true}})
    {
        s_Memory = c.memoryMB;
        GraphicsCaps caps;
        // The features are set by hand in place of an initialiser, so memory is the one condition
        // that varies between the cases.
        caps.shaderLevel = 30;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[1] = true;
        caps.hasRenderTargetStencil = true;
        caps.hasPackedDepthStencil = true;
        caps.CheckDeferredLightingSupport();
        EXPECT_EQ(c.supported, caps.supportsDeferredLighting) << c.memoryMB;
        // The decision is stored in a field and not worked out on reading, so the check has to be
        // called again after a change. The second call must also turn an earlier true back into
        // false.
        caps.hasPackedDepthStencil = false;
        caps.CheckDeferredLightingSupport();
        EXPECT_FALSE(caps.supportsDeferredLighting);
    }
    // A plain TEST has no fixture to clean up after it, so the process-wide queries are put back
    // here.
    SetGraphicsCapsDeviceQueries(GraphicsCapsDeviceQueries{});
}

// The parameter is the API level, 2 or 3. SetUp does not check the context it gets, which is why
// the tests begin by asserting m_Context.
class GraphicsCapsOnLevel : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { m_Context = CreateTestGLContext(GetParam()); }
    void TearDown() override
    {
        // Done even when an assertion ended the test early, so that a made-up memory size or
        // device generation cannot reach the next test.
        SetGraphicsCapsDeviceQueries(GraphicsCapsDeviceQueries{});
        // Without this, a later extension lookup could still be answered from the string of a
        // context that no longer exists.
        ResetGLExtensionCache();
    }
    // Destroyed with the fixture object, after TearDown and after the locals of the test body, so
    // a FakeDriver in a test is gone before its context.
    std::unique_ptr<GLContext> m_Context;
};

TEST_P(GraphicsCapsOnLevel, ReportsTheDriverAndEveryExtensionOnTheConsole)
{
    ASSERT_TRUE(m_Context);
    GraphicsCaps caps;
    std::vector<ConsoleLine> lines;
    {
        // The scope ends the capture before the assertions, and the lines are copied out because
        // the capture object does not outlive it.
        LogCapture capture;
        if (GetParam() == 3)
            caps.InitGraphicsCapsGLES30();
        else
            caps.InitGraphicsCapsGLES20();
        lines = capture.Lines();
    }
    // Three lines for renderer, vendor and version, and at least one for the extensions.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Renderer: " + std::string(caps.rendererString.c_str()) + "\n", lines[0].text);
    EXPECT_EQ("Vendor:   " + std::string(caps.vendorString.c_str()) + "\n", lines[1].text);
    EXPECT_EQ("Version:  " + std::string(caps.versionString.c_str()) + "\n", lines[2].text);
    std::string extensions;
    // The extension string is spread over several lines of at most 1023 characters, not counting
    // the newline. A string of 2500 characters, for example, needs at least three. Joining the
    // lines without their newlines must give back the driver's string exactly, so a cut may
    // neither drop nor add a character.
    for (size_t i = 3; i < lines.size(); ++i)
    {
        const std::string& text = lines[i].text;
        ASSERT_FALSE(text.empty());
        ASSERT_EQ('\n', text.back());
        EXPECT_LE(text.size() - 1, 1023u);
        extensions += text.substr(0, text.size() - 1);
    }
    EXPECT_EQ(reinterpret_cast<const char*>(GetGLDispatch().GetString(GL_EXTENSIONS)), extensions);
    // Mesa's list is longer than one line.
    EXPECT_GT(lines.size(), 4u);
}

TEST_P(GraphicsCapsOnLevel, MesaTakesThePathsOfADeviceWithoutItsMissingFeatures)
{
    ASSERT_TRUE(m_Context);
    GraphicsCaps caps;
    InitCaps(caps, GetParam());
    const bool es3 = GetParam() == 3;

    // Both levels end at 30 here, so shaderLevel does not tell an ES 2 context from an ES 3 one;
    // useGLSL300 below does.
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_EQ(4, caps.maxLights);
    EXPECT_TRUE(caps.isPVR);
    EXPECT_TRUE(caps.clearRenderTargetsOnBind);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_NE(caps.driverVersionString, "n/a");
    EXPECT_EQ(caps.versionString, caps.fixedVersionString);
    // Neither PVRTC nor ATC textures.
    for (int i : {30, 31, 32, 33, 35, 36})
        EXPECT_FALSE(caps.supportsTextureFormat[i]) << i;
    // Mesa has s3tc and ETC1.
    EXPECT_TRUE(caps.supportsTextureFormat[10]);
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    // No program binary cache: programs are always compiled.
    EXPECT_FALSE(caps.hasBinaryShaders);
    EXPECT_EQ(es3, caps.useGLSL300);
    EXPECT_EQ(es3, caps.has3DTexture);

    if (es3)
    {
        EXPECT_TRUE(caps.hasMultiSample);
        // The core enum and the OES enum have different values, so the type handed to GL has to
        // match the level of the context.
        EXPECT_EQ(GL_HALF_FLOAT, caps.halfFloatType);
        EXPECT_LE(caps.maxAttributes, 11);
        EXPECT_TRUE(caps.hasGPUSkinning);
        EXPECT_TRUE(caps.tfSkinningUsable);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[17]);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
        EXPECT_TRUE(caps.supportsTextureFormat[48]); // ASTC on Mesa
        EXPECT_EQ(4, caps.maxMRTs);
    }
    else
    {
        // No APPLE, IMG or EXT multisampling extension on Mesa: no multisampling on ES 2.
        EXPECT_FALSE(caps.hasMultiSample);
        EXPECT_FALSE(caps.hasMultiSampleAPPLE);
        EXPECT_FALSE(caps.hasMultiSampleRenderToTexture);
        EXPECT_EQ(0, caps.maxSamples);
        // The enum is filled in although no multisampling extension exists, so it is no sign of
        // support; hasMultiSample is.
        EXPECT_EQ(static_cast<uint32_t>(GL_MAX_SAMPLES_APPLE), caps.maxSamplesQueryEnum);
        EXPECT_EQ(GL_HALF_FLOAT_OES, caps.halfFloatType);
        EXPECT_FALSE(caps.supportsTextureFormat[41]);
        EXPECT_FALSE(caps.supportsTextureFormat[5]);
        EXPECT_TRUE(caps.hasRenderTextureMipmaps);
        EXPECT_TRUE(caps.noQualityShadowPath);
        EXPECT_TRUE(caps.useClientIndexArrays);
        EXPECT_TRUE(caps.hasDiscardFramebuffer);
        EXPECT_TRUE(caps.hasPackedDepthStencil);
        EXPECT_TRUE(caps.hasDepth24);
        EXPECT_TRUE(caps.hasNVDrawBuffers);
        EXPECT_EQ(4, caps.maxMRTs); // Mesa reports 8 draw buffers
        EXPECT_FALSE(caps.needsBlendWorkaroundIPad2);
        // The probes found the 16-bit colour formats renderable.
        EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[5]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[16]);
    }
}

TEST_P(GraphicsCapsOnLevel, TheRenderFormatProbeRestoresTheBindings)
{
    ASSERT_TRUE(m_Context);
    GraphicsCaps caps;
    GLDispatch& gl = GetGLDispatch();
    GLuint renderbuffer = 0;
    gl.GenRenderbuffers(1, &renderbuffer);
    // A renderbuffer other than 0 is bound beforehand, so that a probe that merely unbinds its own
    // at the end would be noticed.
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    InitCaps(caps, GetParam());
    GLint framebufferBinding = 0, renderbufferBinding = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBinding);
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbufferBinding);
    // The two bindings follow different rules: the framebuffer ends up as the context's back
    // buffer, whose name is asked for and not assumed to be 0, while the renderbuffer returns to
    // the one bound before.
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), framebufferBinding);
    EXPECT_EQ(static_cast<GLint>(renderbuffer), renderbufferBinding);
    gl.DeleteRenderbuffers(1, &renderbuffer);
}

// Zero and negative answers are raised to 1 and 40 is cut to 32, while 16 passes unchanged. All
// three unit fields receive the same clamped number.
TEST_P(GraphicsCapsOnLevel, TextureUnitQueryIsClampedToOneToThirtyTwo)
{
    ASSERT_TRUE(m_Context);
    struct Case
    {
        GLint reported;
        int units;
    };
    for (const Case& c : {Case{40, 32}, Case{0, 1}, Case{16, 16}, Case{-3, 1}})
    {
        // Created anew in each round, so the previous table is back in place before the next one
        // is installed.
        FakeDriver driver;
        driver.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, c.reported);
        GraphicsCaps caps;
        InitCaps(caps, GetParam());
        EXPECT_EQ(c.units, caps.maxTexUnits) << c.reported;
        EXPECT_EQ(c.units, caps.maxTexCoords) << c.reported;
        EXPECT_EQ(c.units, caps.maxTexImageUnits) << c.reported;
    }
}

TEST_P(GraphicsCapsOnLevel, VertexAttributesAreLimitedToElevenOnlyOnES3)
{
    ASSERT_TRUE(m_Context);
    FakeDriver driver;
    // A fixed answer of 16 keeps the result independent of what the real driver reports; ES 3 must
    // cut it to 11.
    driver.SetInteger(GL_MAX_VERTEX_ATTRIBS, 16);
    GraphicsCaps caps;
    InitCaps(caps, GetParam());
    EXPECT_EQ(GetParam() == 3 ? 11 : 16, caps.maxAttributes);
}

TEST_P(GraphicsCapsOnLevel, VendorFlagsComeFromTheRendererAndPowerVRIsAlwaysAssumed)
{
    ASSERT_TRUE(m_Context);
    struct Case
    {
        const char* renderer;
        bool mali, adreno, tegra, intel;
    };
    const Case cases[] = {{"llvmpipe", false, false, false, false},
                          {"Adreno (TM) 330", false, true, false, false},
                          {"Mali-T760", true, false, false, false},
                          {"NVIDIA Tegra 3", false, false, true, false},
                          {"Intel HD Graphics", false, false, false, true}};
    for (const Case& c : cases)
    {
        FakeDriver driver;
        driver.SetString(GL_RENDERER, c.renderer);
        GraphicsCaps caps;
        InitCaps(caps, GetParam());
        // isPVR is expected to be true next to the other vendor flags, so it cannot be used to
        // rule out Mali, Adreno, Tegra or Intel.
        EXPECT_TRUE(caps.isPVR) << c.renderer;
        EXPECT_EQ(c.mali, caps.isMali) << c.renderer;
        EXPECT_EQ(c.adreno, caps.isAdreno) << c.renderer;
        EXPECT_EQ(c.tegra, caps.isTegra) << c.renderer;
        EXPECT_EQ(c.intel, caps.isIntel) << c.renderer;
        // ES 3 uses highp for all of these renderers, ES 2 just for Tegra and Adreno. "Mali-T760"
        // therefore gives false on level 2 and true on level 3.
        EXPECT_EQ(GetParam() == 3 || c.tegra || c.adreno, caps.useHighpFragmentPrecision) << c.renderer;
    }
}

// Null is a legal answer of glGetString, for instance after an error. The initialisers must get
// through it, put a placeholder in the string fields and treat the extension list as having no
// entries.
TEST_P(GraphicsCapsOnLevel, MissingStringsBecomeUnknownAndNoExtensionIsFound)
{
    ASSERT_TRUE(m_Context);
    FakeDriver driver;
    driver.SetString(GL_RENDERER, nullptr);
    driver.SetString(GL_VENDOR, nullptr);
    driver.SetString(GL_VERSION, nullptr);
    driver.SetString(GL_EXTENSIONS, nullptr);
    GraphicsCaps caps;
    std::string log;
    {
        LogCapture capture;
        if (GetParam() == 3)
            caps.InitGraphicsCapsGLES30();
        else
            caps.InitGraphicsCapsGLES20();
        log = capture.Text();
    }
    EXPECT_EQ("<unknown>", caps.rendererString);
    EXPECT_EQ("<unknown>", caps.vendorString);
    EXPECT_EQ("<unknown>", caps.versionString);
    EXPECT_EQ("n/a", caps.driverVersionString);
    // The failed extension query leaves a message in the log, while the initialisation still runs
    // to its end.
    EXPECT_NE(std::string::npos, log.find("glGetString(GL_EXTENSIONS) - failure\n"));
    EXPECT_FALSE(QueryGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(caps.hasAnisoFilter);
    EXPECT_FALSE(caps.hasKHRDebug);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
}

TEST_P(GraphicsCapsOnLevel, VideoMemoryIsAQuarterOfThePhysicalMemoryRoundedUpToAPowerOfTwo)
{
    ASSERT_TRUE(m_Context);
    static int s_Memory;
    GraphicsCapsDeviceQueries queries = {};
    queries.getPhysicalMemoryMB = [] { return s_Memory; };
    SetGraphicsCapsDeviceQueries(queries);
    struct Case
    {
        int memoryMB;
        float videoMB;
    };
    // 1000 gives 250, rounded up to 256, and 1024 gives exactly 256, which stays. 1025 shows that
    // the fraction counts: its quarter is 256.25 and goes up to 512, where a truncating division
    // would have stopped at 256.
    for (const Case& c : {Case{1000, 256.0f}, Case{1024, 256.0f}, Case{1025, 512.0f}, Case{512, 128.0f}})
    {
        s_Memory = c.memoryMB;
        GraphicsCaps caps;
        InitCaps(caps, GetParam());
        EXPECT_EQ(c.videoMB, caps.videoMemoryMB) << c.memoryMB;
    }
}

TEST_P(GraphicsCapsOnLevel, ExtensionStringIsReadAgainForEachNewContext)
{
    ASSERT_TRUE(m_Context);
    {
        // The fake table must be gone before the context is replaced below, hence the inner scope.
        FakeDriver driver;
        driver.SetString(GL_EXTENSIONS, "GL_TEST_only_in_the_first");
        GraphicsCaps caps;
        InitCaps(caps, GetParam());
        EXPECT_TRUE(QueryGLExtension("GL_TEST_only_in_the_first"));
    }
    // The first context (and its string) go away; the next initialisation reads the new one.
    m_Context.reset();
    m_Context = CreateTestGLContext(GetParam());
    ASSERT_TRUE(m_Context);
    GraphicsCaps caps;
    // ResetGLExtensionCache is deliberately not called before this, since the initialiser itself
    // has to discard the string cached from the first context.
    InitCaps(caps, GetParam());
    EXPECT_FALSE(QueryGLExtension("GL_TEST_only_in_the_first"));
    EXPECT_TRUE(QueryGLExtension("GL_OES_depth24"));
}

TEST_P(GraphicsCapsOnLevel, EachLevelFillsItsOwnEntryPointTable)
{
    ASSERT_TRUE(m_Context);
    GraphicsCaps caps;
    InitCaps(caps, GetParam());
    if (GetParam() == 3)
    {
        // Each initialiser points gGlesExtFuncs at the table of its own level, so code going
        // through the pointer follows the level initialised last.
        ASSERT_EQ(&gGlesExtFuncsES30, gGlesExtFuncs);
        const GLESExtensionFunctions& f = gGlesExtFuncsES30;
        EXPECT_NE(nullptr, f.GenQueries);
        EXPECT_NE(nullptr, f.GetActiveUniformBlockiv);
        EXPECT_NE(nullptr, f.BindBufferBase);
        EXPECT_NE(nullptr, f.RenderbufferStorageMultisample);
        EXPECT_NE(nullptr, f.GetProgramBinary);
        // Left to the ES 2 table.
        EXPECT_EQ(nullptr, f.DiscardFramebuffer);
        EXPECT_EQ(nullptr, f.MapBuffer);
        EXPECT_EQ(nullptr, f.ResolveMultisampleFramebufferAPPLE);
        EXPECT_EQ(nullptr, f.FramebufferTexture2DMultisample);
        EXPECT_EQ(nullptr, f.DrawBuffers);
    }
    else
    {
        ASSERT_EQ(&gGlesExtFuncsES20, gGlesExtFuncs);
        const GLESExtensionFunctions& f = gGlesExtFuncsES20;
        // The core names are beyond ES 2; the EXT and OES names are found instead.
        EXPECT_EQ(reinterpret_cast<GLProc>(f.GenQueries), LookupGLEntryPoint("glGenQueriesEXT"));
        EXPECT_EQ(reinterpret_cast<GLProc>(f.UnmapBuffer), LookupGLEntryPoint("glUnmapBufferOES"));
        EXPECT_EQ(reinterpret_cast<GLProc>(f.MapBufferRange), LookupGLEntryPoint("glMapBufferRangeEXT"));
        EXPECT_NE(nullptr, f.DiscardFramebuffer);
        EXPECT_NE(nullptr, f.MapBuffer);
        EXPECT_NE(nullptr, f.DrawBuffers);
        EXPECT_NE(nullptr, f.GetProgramBinary);
        // Uniform blocks came with ES 3, so these entries stay null on ES 2 and callers must not
        // use them there.
        EXPECT_EQ(nullptr, f.GetActiveUniformBlockiv);
        EXPECT_EQ(nullptr, f.UniformBlockBinding);
        EXPECT_EQ(nullptr, f.BindBufferBase);
        EXPECT_EQ(nullptr, f.RenderbufferStorageMultisample);
        EXPECT_EQ(nullptr, f.FramebufferTexture2DMultisample);
    }
    EXPECT_NE(nullptr, gGlesExtFuncs->DebugMessageControl);
    EXPECT_TRUE(caps.hasKHRDebug);
}

TEST_P(GraphicsCapsOnLevel, MultisampleEntriesFollowTheirExtensionsWithIMGPreferred)
{
    ASSERT_TRUE(m_Context);
    struct Case
    {
        const char* extensions;
        bool apple, renderToTexture;
        // The query enum for the sample limit, or 0 without a multisampling extension. IMG wins
        // over both EXT and APPLE. With APPLE and IMG together both flags are set, but the enum is
        // the IMG one.
        uint32_t samplesEnum;
    };
    const Case cases[] = {
        {"GL_OES_depth24", false, false, 0},
        {"GL_APPLE_framebuffer_multisample", true, false, GL_MAX_SAMPLES_APPLE},
        {"GL_EXT_multisampled_render_to_texture", false, true, GL_MAX_SAMPLES_EXT},
        {"GL_EXT_multisampled_render_to_texture GL_IMG_multisampled_render_to_texture", false, true,
         GL_MAX_SAMPLES_IMG},
        {"GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture", true, true,
         GL_MAX_SAMPLES_IMG},
    };
    for (const Case& c : cases)
    {
        FakeDriver driver;
        driver.SetString(GL_EXTENSIONS, c.extensions);
        // The loader is called directly here, without an initialiser to refresh the extension
        // string, so the cache has to be dropped by hand after each change of the string.
        ResetGLExtensionCache();
        // Cleared for each case, so a non-null entry below can only come from this call of the
        // loader.
        GLESExtensionFunctions funcs = {};
        bool apple = false, renderToTexture = false;
        uint32_t samplesEnum = 0;
        LoadGLESMultisampleFunctions(funcs, apple, renderToTexture, samplesEnum);
        EXPECT_EQ(c.apple, apple) << c.extensions;
        EXPECT_EQ(c.renderToTexture, renderToTexture) << c.extensions;
        EXPECT_EQ(c.samplesEnum, samplesEnum) << c.extensions;
        EXPECT_EQ(c.apple, funcs.ResolveMultisampleFramebufferAPPLE != nullptr) << c.extensions;
        EXPECT_EQ(c.renderToTexture, funcs.FramebufferTexture2DMultisample != nullptr) << c.extensions;
        // This entry is shared: either extension family fills it, so by itself it does not tell
        // which of the two resolve paths is available.
        EXPECT_EQ(c.apple || c.renderToTexture, funcs.RenderbufferStorageMultisample != nullptr)
            << c.extensions;
    }
}

TEST_P(GraphicsCapsOnLevel, OptionalFeaturesFollowTheExtensionStringNotTheEntryPoints)
{
    ASSERT_TRUE(m_Context);
    // The entry points all exist (Mesa hands one out for any name); the string says no.
    FakeDriver driver;
    driver.SetString(GL_EXTENSIONS, "GL_OES_depth24");
    GraphicsCaps caps;
    InitCaps(caps, GetParam());
    EXPECT_FALSE(caps.hasKHRDebug);
    EXPECT_FALSE(caps.hasDebugMarkers);
    EXPECT_FALSE(caps.hasAnisoFilter);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    if (GetParam() == 2)
    {
        // The pointer is set while the flag is false. Code that uses an optional function has to
        // test the flag, as a non-null pointer does not prove support.
        EXPECT_NE(nullptr, gGlesExtFuncsES20.DiscardFramebuffer);
        EXPECT_FALSE(caps.hasDiscardFramebuffer);
        EXPECT_FALSE(caps.hasMapBuffer);
        EXPECT_FALSE(caps.hasNVDrawBuffers);
        // Without the draw buffers extension one render target remains, against 4 with Mesa's own
        // extension string.
        EXPECT_EQ(1, caps.maxMRTs);
        EXPECT_EQ(kNPOTRestricted, caps.npotSupport);
        EXPECT_TRUE(caps.hasDepth24);
        EXPECT_FALSE(caps.hasStencil);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[1]);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[16]);
    }
}

// A suite of its own, so that it can be instantiated for level 2 alone. The tests of the base
// fixture belong to the base suite and are not repeated here.
class GraphicsCapsOnES2 : public GraphicsCapsOnLevel
{
};

TEST_P(GraphicsCapsOnES2, InitialisationCallsNothingBeyondES2)
{
    ASSERT_TRUE(m_Context);
    GLCallRecorder recorder;
    // Cleared after the context was created, so that the count covers the initialisation alone.
    ResetGLUnavailableCallCount();
    GraphicsCaps caps;
    InitCaps(caps, 2);
    EXPECT_EQ(0, GetGLUnavailableCallCount());
    for (int entry : recorder.Calls())
        EXPECT_FALSE(IsGLDispatchEntryUnavailable(GetLoadedGLDispatch(), entry))
            << GetGLDispatchEntryName(entry);
    // Shows that the render format probes ran and were recorded; with an empty recording the loop
    // above would pass without checking anything.
    EXPECT_GT(recorder.Count("glCheckFramebufferStatus"), 3);
}

TEST_P(GraphicsCapsOnES2, BlendQuirkOnlyOnTheIPadGenerationBetweenSystemVersions4Point3And5)
{
    ASSERT_TRUE(m_Context);
    static int s_Generation;
    struct Case
    {
        int generation;
        bool defaultVersion; // the default "8.1", else a version inside the range
        bool quirk;
    };
    // The quirk needs both conditions: generation 10 with a version in the range gives true, while
    // generation 10 on the default version and generation 9 inside the range both give false.
    for (const Case& c : {Case{10, false, true}, Case{10, true, false}, Case{9, false, false}})
    {
        s_Generation = c.generation;
        GraphicsCapsDeviceQueries queries = {};
        queries.getDeviceGeneration = [] { return s_Generation; };
        if (!c.defaultVersion)
        {
            // Answers true for exactly these two bounds, so the test also pins down the range that
            // the capability code asks about. If the member is left unset, the default query with
            // version 8.1 is used, which lies outside it.
            queries.isSystemVersionInRange = [](const char* low, const char* high)
            { return std::string(low) == "4.3" && std::string(high) == "5.0"; };
        }
        SetGraphicsCapsDeviceQueries(queries);
        GraphicsCaps caps;
        InitCaps(caps, 2);
        EXPECT_EQ(c.quirk, caps.needsBlendWorkaroundIPad2) << c.generation << " " << c.defaultVersion;
    }
    // The default version compares numerically, part by part.
    SetGraphicsCapsDeviceQueries(GraphicsCapsDeviceQueries{});
    // Setting an empty struct and reading it back yields callable defaults, so unset members are
    // filled in.
    const GraphicsCapsDeviceQueries defaults = GetGraphicsCapsDeviceQueries();
    // The lower bound belongs to the range and the upper does not: 8.1 is inside 8.1 to 8.2 but
    // outside 4.3 to 8.1. The bound "10.0" needs the numeric comparison, since as text "8.1" would
    // sort after it. 8.1.1 counts as later than 8.1.
    EXPECT_TRUE(defaults.isSystemVersionInRange("8.1", "8.2"));
    EXPECT_TRUE(defaults.isSystemVersionInRange("7", "10.0"));
    EXPECT_FALSE(defaults.isSystemVersionInRange("8.1.1", "9"));
    EXPECT_FALSE(defaults.isSystemVersionInRange("4.3", "8.1"));
    EXPECT_TRUE(defaults.isSystemVersionInRange("8.0.9", "8.10"));
}

// Tests on the general fixture run once for each level, those on GraphicsCapsOnES2 once in total.
INSTANTIATE_TEST_SUITE_P(Levels, GraphicsCapsOnLevel, ::testing::Values(2, 3), APILevelName());
INSTANTIATE_TEST_SUITE_P(Level, GraphicsCapsOnES2, ::testing::Values(2), APILevelName());
