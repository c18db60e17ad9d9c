/*
 * Fills a GraphicsCaps record from the current OpenGL ES context and loads the optional entry
 * points the rest of the GLES code calls. Each of the two init methods resets the record, drops
 * the cached extension string, loads its own function table, reads the identity and limits both
 * levels share, and then sets the features of its level. Support is decided by extension names, by
 * entry points that were really found, by driver limits and, on ES 2.0, by building small test
 * framebuffers. The steps depend on order: the tables and multisample flags come before the shared
 * base, and the base comes before anything that tests the GPU flags. A GL context must be current
 * throughout.
 */
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"

#include <cstdio>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

// Its result becomes hasBinaryShaders, so a false return leaves that flag off on either API level.
bool InitializeProgramBinaryCacheForCaps();

// Both tables have static storage and so start with null entries. With gGlesExtFuncs pointing at
// the ES 2.0 table from the start, code that tests an entry before initialisation reads null
// instead of following a null table pointer.
GLESExtensionFunctions gGlesExtFuncsES20;
GLESExtensionFunctions gGlesExtFuncsES30;
GLESExtensionFunctions* gGlesExtFuncs = &gGlesExtFuncsES20;

namespace
{
// A copy of the current context's extension string: the pointer GL hands out dies with its
// context, and tests (and a context change) make more than one.
core::string gExtensionString;
// Set once a string has been copied. Until ResetGLExtensionCache clears it, queries are answered
// from the copy without calling GL.
bool gExtensionStringRead = false;
bool gExtensionStringPresent = false;

// The returned pointer belongs to gExtensionString and stays valid only until
// ResetGLExtensionCache empties it, so callers use it at once and do not store it.
const char* GetExtensionString()
{
    if (!gExtensionStringRead)
    {
        const GLubyte* text = GetGLDispatch().GetString(GL_EXTENSIONS);
        // A null string is not kept: the next query asks again.
        if (!text)
            return nullptr;
        gExtensionString = reinterpret_cast<const char*>(text);
        gExtensionStringRead = true;
        gExtensionStringPresent = true;
    }
    return gExtensionStringPresent ? gExtensionString.c_str() : nullptr;
}

// Overwrites the entry even when the name is not found, leaving null. A fallback name may
// therefore be tried only after testing that the first result is null.
template <class Function> void Lookup(Function& out, const char* name)
{
    out = reinterpret_cast<Function>(GetGLProcAddress(name));
}

// The core name first, then the name with "KHR", "OES", "EXT" and "NV" appended.
template <class Function> void LookupWithSuffixes(Function& out, const char* name)
{
    // The empty suffix makes the plain name the first candidate. "glGenQueries" is tried as
    // glGenQueries, glGenQueriesKHR, glGenQueriesOES and so on, and the first name that resolves
    // wins; if none does, the entry ends up null.
    static const char* const kSuffixes[] = {"", "KHR", "OES", "EXT", "NV"};
    for (const char* suffix : kSuffixes)
    {
        // snprintf cuts a name that does not fit instead of writing past the buffer; a cut name
        // would simply be looked up as it is.
        char fullName[128];
        std::snprintf(fullName, sizeof(fullName), "%s%s", name, suffix);
        Lookup(out, fullName);
        if (out)
            return;
    }
}

// Keeps the identity strings readable when GL returns null. "<unknown>" contains none of the GPU
// names searched for later, and as it has no blank ParseGLESDriverVersion turns it into "n/a".
const char* StringOrUnknown(const GLubyte* text)
{
    return text ? reinterpret_cast<const char*>(text) : "<unknown>";
}

// GL leaves the output untouched when it rejects the enum, so initial is also the answer for a
// failed query. Callers that cannot live with 0 pass their own value.
GLint GetInteger(GLenum name, GLint initial = 0)
{
    GLint value = initial;
    GetGLDispatch().GetIntegerv(name, &value);
    return value;
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Tries colour formats on an 8x8 framebuffer with a 16-bit depth renderbuffer; restores the
// bindings it found.
class RenderFormatProbe
{
public:
    // Reads the previous bindings before binding its own objects, since they could not be
    // recovered afterwards. The depth storage is allocated once here and shared by the tests; the
    // colour texture gets its storage in Test.
    RenderFormatProbe()
    {
        GLDispatch& gl = GetGLDispatch();
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_PreviousFramebuffer);
        gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &m_PreviousRenderbuffer);
        gl.GenFramebuffers(1, &m_Framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gl.GenRenderbuffers(1, &m_Depth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kSize, kSize);
        gl.GenTextures(1, &m_Texture);
    }

    ~RenderFormatProbe()
    {
        GLDispatch& gl = GetGLDispatch();
        // Both detach calls act on whichever framebuffer is bound, which is still the probe's.
        // They have to come before the previous framebuffer is bound again, or they would strip
        // the attachments of that one.
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_PreviousFramebuffer));
        gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_PreviousRenderbuffer));
        // The objects are deleted after the old bindings are back, because deleting a bound
        // framebuffer or renderbuffer resets its binding to 0.
        gl.DeleteFramebuffers(1, &m_Framebuffer);
        gl.DeleteRenderbuffers(1, &m_Depth);
        gl.DeleteTextures(1, &m_Texture);
    }

    // Gives the shared texture new storage in the requested format, attaches it together with the
    // depth buffer and asks GL whether the pair is complete. A format thus counts as renderable
    // only if it also works beside 16-bit depth. It relies on the constructor's framebuffer still
    // being bound.
    bool Test(GLenum internalFormat, GLenum format, GLenum type)
    {
        GLDispatch& gl = GetGLDispatch();
        gl.BindTexture(GL_TEXTURE_2D, m_Texture);
        // Only level 0 is specified, and the default minifying filter expects mipmaps; nearest
        // filtering keeps the texture complete without them.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null data pointer allocates storage without uploading pixels. ES 2.0 wants
        // internalFormat and format to be equal, which is why its callers pass the same enum
        // twice.
        gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), kSize, kSize, 0, format, type,
                      nullptr);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
        return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

private:
    static const int kSize = 8;
    // Signed because GetIntegerv writes GLint; the destructor casts them back to object names.
    GLint m_PreviousFramebuffer = 0;
    GLint m_PreviousRenderbuffer = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Depth = 0;
    GLuint m_Texture = 0;
};

// Expects the three identity strings to be filled in already, so InitGLESCapsBase calls it last.
void LogGLStrings(const GraphicsCaps& caps)
{
    const char* extensions = GetExtensionString();
    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    // The extension list can run to thousands of characters, so it goes through PrintLongText and
    // not through the formatted print used for the short strings.
    if (extensions)
        PrintLongText(extensions);
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
}

// Shared by both API levels.
void InitGLESCapsBase(GraphicsCaps& caps)
{
    // The caller must already have pointed gGlesExtFuncs at a loaded table and set hasMultiSample,
    // since both are read below.
    GLDispatch& gl = GetGLDispatch();
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = StringOrUnknown(gl.GetString(GL_RENDERER));
    caps.vendorString = StringOrUnknown(gl.GetString(GL_VENDOR));
    caps.versionString = StringOrUnknown(gl.GetString(GL_VERSION));

    caps.driverVersionString = ParseGLESDriverVersion(caps.versionString.c_str());
    caps.fixedVersionString = caps.versionString;

    // Rounds the physical memory up to a power of two and takes a quarter of it. With 1000 MB the
    // loop stops at 1024 and videoMemoryMB becomes 256; an exact 1024 gives 256 as well. A result
    // of 0 or less skips the loop and yields 0.25.
    const int physicalMemoryMB = GetGraphicsCapsDeviceQueries().getPhysicalMemoryMB();
    // 64 bits wide, because the power of two above a large int value would not fit in an int and
    // the shift would overflow.
    long long powerOfTwo = 1;
    while (powerOfTwo < physicalMemoryMB)
        powerOfTwo <<= 1;
    caps.videoMemoryMB = static_cast<float>(powerOfTwo) / 4.0f;

    caps.maxAttributes = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.maxVaryings = GetInteger(GL_MAX_VARYING_VECTORS);
    caps.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // Zero means no multisample extension chose an enum. GL_MAX_SAMPLES_APPLE has the same value
    // as the core GL_MAX_SAMPLES, so the fallback also suits an ES 3.0 context.
    if (caps.maxSamplesQueryEnum == 0)
        caps.maxSamplesQueryEnum = GL_MAX_SAMPLES_APPLE;
    // Without multisampling the enum may be unknown to the driver, so the query is skipped and
    // maxSamples keeps its default.
    if (caps.hasMultiSample)
        caps.maxSamples = GetInteger(caps.maxSamplesQueryEnum);

    const char* renderer = caps.rendererString.c_str();
    // Case-sensitive substring tests on the renderer string. The flags do not exclude each other:
    // isPVR may be set together with isAdreno or isMali, so code that cares about one GPU has to
    // test that GPU's own flag.
    caps.isPVR = std::strstr(renderer, "PowerVR") != nullptr;
    caps.isMali = std::strstr(renderer, "Mali") != nullptr;
    caps.isAdreno = std::strstr(renderer, "Adreno") != nullptr;
    caps.isTegra = std::strstr(renderer, "Tegra") != nullptr;
    caps.isIntel = std::strstr(renderer, "Intel") != nullptr;
    // Every device of the platform has a PowerVR GPU, whatever the renderer string says.
    caps.isPVR = true;
    caps.clearRenderTargetsOnBind = true;

    const GLESExtensionFunctions& funcs = *gGlesExtFuncs;
    // A driver may list an extension and still not hand out its functions, or the reverse. These
    // flags require both, so code that sees the flag set can call the entries without testing them
    // for null.
    caps.hasDebugMarkers =
        QueryGLExtension("GL_EXT_debug_marker") && funcs.PushGroupMarker && funcs.PopGroupMarker;
    caps.hasAlphaTestQCOM = QueryGLExtension("GL_QCOM_alpha_test") && funcs.AlphaFuncQCOM;
    caps.hasKHRDebug =
        QueryGLExtension("GL_KHR_debug") && funcs.DebugMessageControl && funcs.DebugMessageCallback;

    LogGLStrings(caps);
}

void InitGLESCapsCommon20(GraphicsCaps& caps)
{
    // The active table is switched and filled first because InitGLESCapsBase reads it through
    // gGlesExtFuncs. Loading the multisample entries must follow LoadGLESExtensionFunctions, which
    // clears the whole table.
    gGlesExtFuncs = &gGlesExtFuncsES20;
    LoadGLESExtensionFunctions(gGlesExtFuncsES20);
    bool hasAPPLE = false, hasRenderToTexture = false;
    // Stays 0 when neither multisample extension is usable, as LoadGLESMultisampleFunctions writes
    // it only on success; the enum in caps is then left alone.
    uint32_t samplesEnum = 0;
    LoadGLESMultisampleFunctions(gGlesExtFuncsES20, hasAPPLE, hasRenderToTexture, samplesEnum);
    caps.hasMultiSampleAPPLE = hasAPPLE;
    caps.hasMultiSampleRenderToTexture = hasRenderToTexture;
    if (samplesEnum != 0)
        caps.maxSamplesQueryEnum = samplesEnum;
    caps.hasMultiSampleAutoResolve = hasRenderToTexture;
    // Has to be known before InitGLESCapsBase, which reads the sample limit only when this flag is
    // set.
    caps.hasMultiSample = hasAPPLE || hasRenderToTexture;

    InitGLESCapsBase(caps);
    // The OES enum has a different value from the core GL_HALF_FLOAT used on ES 3.0. The
    // half-float render format probes pass this field, so it must be set before they run.
    caps.halfFloatType = GL_HALF_FLOAT_OES;
    // The cache is initialised only when the driver can hand out program binaries.
    caps.hasBinaryShaders =
        QueryGLExtension("GL_OES_get_program_binary") && InitializeProgramBinaryCacheForCaps();
    caps.useGLSL300 = false;
    // Uses the GPU flags that InitGLESCapsBase has just derived from the renderer string.
    caps.useHighpFragmentPrecision = caps.isTegra || caps.isAdreno;
}

void InitGLESCapsCommon30(GraphicsCaps& caps)
{
    gGlesExtFuncs = &gGlesExtFuncsES30;
    LoadGLES3Functions(gGlesExtFuncsES30);
    // Multisampled renderbuffers are core in ES 3.0, so no extension is asked for. Setting the
    // flag before the base call makes it read maxSamples.
    caps.hasMultiSample = true;
    InitGLESCapsBase(caps);
    // Caps the attribute count for ES 3.0 only: a driver reporting 16 gives 11, one reporting 8
    // stays at 8. The ES 2.0 path keeps the driver's number.
    if (caps.maxAttributes > 11)
        caps.maxAttributes = 11;
    caps.halfFloatType = GL_HALF_FLOAT;
    // No extension test here, as program binaries are core in ES 3.0; only the cache's own result
    // counts.
    caps.hasBinaryShaders = InitializeProgramBinaryCacheForCaps();
    caps.useGLSL300 = true;
    caps.useHighpFragmentPrecision = true;
}

// Anisotropy, texture units and sizes read alike on both API levels.
void InitTextureLimits(GraphicsCaps& caps)
{
    // The limit may be queried only when the extension exists, since its enum is invalid
    // otherwise. Without it the level is 1, which means no anisotropy.
    caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1;

    // Starts from 32, so a query that GL rejects gives 32 units rather than none. A driver
    // reporting 96 is cut to 32, and one reporting 0 is raised to 1.
    const int units = Clamp(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32), 1, 32);
    caps.maxTexUnits = units;
    caps.maxTexCoords = units;
    caps.maxTexImageUnits = units;

    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE);
}

// The compressed and BGRA formats that both API levels gate by the same extensions.
void InitSharedTextureFormats(GraphicsCaps& caps)
{
    // The s3tc extension covers slots 10, 11 and 12 at once; the narrower extensions after it
    // enable a single slot each. A driver with only the dxt1 extension gets slot 10 and not 11 or
    // 12.
    const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
    caps.supportsTextureFormat[11] = s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt3") ||
                                     QueryGLExtension("GL_ANGLE_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt5") ||
                                     QueryGLExtension("GL_ANGLE_texture_compression_dxt5");
    caps.supportsTextureFormat[14] = QueryGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                                     QueryGLExtension("GL_EXT_texture_format_BGRA8888") ||
                                     QueryGLExtension("GL_IMG_texture_format_BGRA8888");
    // One extension decides all four slots 30 to 33. Slots are written with false as well as true,
    // so whatever the defaults held for them is replaced.
    const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
    for (int i = 30; i <= 33; ++i)
        caps.supportsTextureFormat[i] = pvrtc;
    const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                     QueryGLExtension("GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = atc;
    caps.supportsTextureFormat[36] = atc;
}
} // namespace

// A plain substring search would take a longer extension name for a shorter one. Looking for
// "GL_EXT_sRGB" in "GL_EXT_sRGB_write_control GL_EXT_sRGB", the first hit is followed by '_' and
// rejected; the second follows a blank, ends the list and is accepted.
bool FindWholeWord(const char* list, const char* word)
{
    if (!list || !word || !*word || std::strchr(word, ' '))
        return false;
    const size_t length = std::strlen(word);
    // Going on behind the whole hit cannot miss a match: a whole word starts after a blank or at
    // the list's start, and the word just skipped contains no blank.
    for (const char* hit = std::strstr(list, word); hit; hit = std::strstr(hit + length, word))
    {
        // The comparison with list comes first so that hit[-1] is never read in front of the
        // string.
        const bool startsWord = hit == list || hit[-1] == ' ';
        const bool endsWord = hit[length] == ' ' || hit[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// A missing extension string reaches FindWholeWord as null and gives false, so every extension
// reads as absent.
bool QueryGLExtension(const char* name)
{
    return FindWholeWord(GetExtensionString(), name);
}

// Invalidates pointers obtained from GetExtensionString. If it were skipped on a context change,
// queries would go on answering for the old context.
void ResetGLExtensionCache()
{
    gExtensionString.clear();
    gExtensionString.shrink_to_fit();
    gExtensionStringRead = false;
    gExtensionStringPresent = false;
}

GLProc GetGLProcAddress(const char* name)
{
    return LookupGLEntryPoint(name);
}

// Walks over three words and returns what follows. "OpenGL ES 3.0 build 42" gives "build 42", and
// the remainder may itself contain blanks. "OpenGL ES 3.0" has no blank after the number and gives
// "n/a", as does a null text.
core::string ParseGLESDriverVersion(const char* versionString)
{
    // "OpenGL" "ES" <digit...> <driver...>: every word ends at a blank.
    const char* cursor = versionString ? versionString : "";
    // The null entry marks the word that is checked for a leading digit instead of a fixed prefix.
    static const char* const kPrefixes[] = {"OpenGL", "ES", nullptr};
    for (int word = 0; word < 3; ++word)
    {
        const char* blank = std::strchr(cursor, ' ');
        if (!blank)
            return core::string("n/a");
        // Only the beginning of each word is compared, so "ES-CM" passes as "ES" and "3.0" passes
        // on its first digit.
        const bool matches = kPrefixes[word]
                                 ? std::strncmp(cursor, kPrefixes[word], std::strlen(kPrefixes[word])) == 0
                                 : (*cursor >= '0' && *cursor <= '9');
        if (!matches)
            return core::string("n/a");
        cursor = blank + 1;
    }
    return core::string(cursor);
}

// Fills entries without clearing the table; both loaders reset it just before calling this.
void LoadGLESDebugFunctions(GLESExtensionFunctions& funcs)
{
    Lookup(funcs.PushGroupMarker, "glPushGroupMarkerEXT");
    Lookup(funcs.PopGroupMarker, "glPopGroupMarkerEXT");
    Lookup(funcs.AlphaFuncQCOM, "glAlphaFuncQCOM");
    Lookup(funcs.QueryCounter, "glQueryCounterEXT");
    // The NV name is tried only when the EXT one is missing, because Lookup would otherwise
    // overwrite a good pointer.
    if (!funcs.QueryCounter)
        Lookup(funcs.QueryCounter, "glQueryCounterNV");
    Lookup(funcs.GetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    if (!funcs.GetQueryObjectui64v)
        Lookup(funcs.GetQueryObjectui64v, "glGetQueryObjectui64vNV");
    Lookup(funcs.DebugMessageControl, "glDebugMessageControlKHR");
    Lookup(funcs.DebugMessageCallback, "glDebugMessageCallbackKHR");
    // The unsuffixed pair is used only when both KHR names are missing, so the two entries come
    // from the same naming set. If just one KHR function exists the other stays null and
    // hasKHRDebug ends up false.
    if (!funcs.DebugMessageControl && !funcs.DebugMessageCallback)
    {
        Lookup(funcs.DebugMessageControl, "glDebugMessageControl");
        Lookup(funcs.DebugMessageCallback, "glDebugMessageCallback");
    }
}

void LoadGLESExtensionFunctions(GLESExtensionFunctions& funcs)
{
    // Value initialisation nulls every entry, including the uniform block functions that this
    // loader does not look up, so no pointer from an earlier context survives.
    funcs = GLESExtensionFunctions();
    LoadGLESDebugFunctions(funcs);
    LookupWithSuffixes(funcs.GenQueries, "glGenQueries");
    LookupWithSuffixes(funcs.DeleteQueries, "glDeleteQueries");
    LookupWithSuffixes(funcs.BeginQuery, "glBeginQuery");
    LookupWithSuffixes(funcs.EndQuery, "glEndQuery");
    LookupWithSuffixes(funcs.GetQueryObjectuiv, "glGetQueryObjectuiv");
    LookupWithSuffixes(funcs.MapBufferRange, "glMapBufferRange");
    LookupWithSuffixes(funcs.FlushMappedBufferRange, "glFlushMappedBufferRange");
    LookupWithSuffixes(funcs.UnmapBuffer, "glUnmapBuffer");
    // These names already carry a vendor suffix and are found by the first, empty suffix if the
    // driver has them.
    LookupWithSuffixes(funcs.DiscardFramebuffer, "glDiscardFramebufferEXT");
    LookupWithSuffixes(funcs.MapBuffer, "glMapBufferOES");
    LookupWithSuffixes(funcs.DrawBuffers, "glDrawBuffersNV");
    Lookup(funcs.GetProgramBinary, "glGetProgramBinaryOES");
    Lookup(funcs.ProgramBinary, "glProgramBinaryOES");
    // Set again by LoadGLESMultisampleFunctions when an extension provides them.
    funcs.RenderbufferStorageMultisample = nullptr;
    funcs.ResolveMultisampleFramebufferAPPLE = nullptr;
    funcs.FramebufferTexture2DMultisample = nullptr;
}

void LoadGLES3Functions(GLESExtensionFunctions& funcs)
{
    // Entries not looked up below, such as MapBuffer, DiscardFramebuffer and DrawBuffers, stay
    // null in the ES 3.0 table. The core names need no suffix fallback.
    funcs = GLESExtensionFunctions();
    LoadGLESDebugFunctions(funcs);
    Lookup(funcs.GenQueries, "glGenQueries");
    Lookup(funcs.DeleteQueries, "glDeleteQueries");
    Lookup(funcs.BeginQuery, "glBeginQuery");
    Lookup(funcs.EndQuery, "glEndQuery");
    Lookup(funcs.GetQueryObjectuiv, "glGetQueryObjectuiv");
    Lookup(funcs.GetProgramBinary, "glGetProgramBinary");
    Lookup(funcs.ProgramBinary, "glProgramBinary");
    Lookup(funcs.GetActiveUniformBlockiv, "glGetActiveUniformBlockiv");
    Lookup(funcs.GetActiveUniformBlockName, "glGetActiveUniformBlockName");
    Lookup(funcs.UniformBlockBinding, "glUniformBlockBinding");
    Lookup(funcs.GetActiveUniformsiv, "glGetActiveUniformsiv");
    Lookup(funcs.BindBufferBase, "glBindBufferBase");
    Lookup(funcs.MapBufferRange, "glMapBufferRange");
    Lookup(funcs.UnmapBuffer, "glUnmapBuffer");
    Lookup(funcs.FlushMappedBufferRange, "glFlushMappedBufferRange");
    Lookup(funcs.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
}

void LoadGLESMultisampleFunctions(GLESExtensionFunctions& funcs, bool& hasAPPLE, bool& hasRenderToTexture,
                                  uint32_t& samplesEnum)
{
    // The flags are reset here but samplesEnum is not, so the caller has to initialise it.
    hasAPPLE = false;
    hasRenderToTexture = false;
    if (QueryGLExtension("GL_APPLE_framebuffer_multisample"))
    {
        Lookup(funcs.RenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        Lookup(funcs.ResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
        // Both functions are needed: one allocates the multisampled storage, the other resolves
        // it. Half a pair is cleared, so nothing can use it by testing one pointer alone.
        if (funcs.RenderbufferStorageMultisample && funcs.ResolveMultisampleFramebufferAPPLE)
        {
            hasAPPLE = true;
            samplesEnum = GL_MAX_SAMPLES_APPLE;
        }
        else
        {
            funcs.RenderbufferStorageMultisample = nullptr;
            funcs.ResolveMultisampleFramebufferAPPLE = nullptr;
        }
    }

    // Runs after the APPLE block and shares its RenderbufferStorageMultisample entry. When both
    // kinds are complete, the entry and samplesEnum are those of the render-to-texture extension.
    const bool img = QueryGLExtension("GL_IMG_multisampled_render_to_texture");
    if (img || QueryGLExtension("GL_EXT_multisampled_render_to_texture"))
    {
        // Both names must come from the same extension as the enum below, since the IMG and EXT
        // variants have different values for the maximum sample query.
        Lookup(funcs.RenderbufferStorageMultisample,
               img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        Lookup(funcs.FramebufferTexture2DMultisample,
               img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (funcs.RenderbufferStorageMultisample && funcs.FramebufferTexture2DMultisample)
        {
            hasRenderToTexture = true;
            samplesEnum = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
        }
        else
        {
            funcs.RenderbufferStorageMultisample = nullptr;
            funcs.FramebufferTexture2DMultisample = nullptr;
        }
    }
}

void GraphicsCaps::InitGraphicsCapsGLES20()
{
    *this = GraphicsCaps();
    // Must precede the first extension query, which already happens while the multisample entries
    // are loaded.
    ResetGLExtensionCache();
    InitGLESCapsCommon20(*this);

    shaderLevel = 30;
    maxLights = 4;
    InitTextureLimits(*this);

    hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");

    hasBlendColorFactors = true;
    hasSeparateAlphaBlend = true;
    hasBlendSub = true;
    hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
    hasRenderTextureMipmaps = true;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    avoidNativeShadowKeyword = false;
    renderLoopMultiUnitOption = false;
    noQualityShadowPath = true;

    // Core ES 2.0 accepts non-power-of-two textures only with clamped wrapping and no mipmaps,
    // hence restricted support when neither extension is there.
    const bool npot =
        QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two");
    npotSupport = npot ? kNPOTFull : kNPOTRestricted;
    npotRenderTextureSupport = npotSupport;

    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    InitSharedTextureFormats(*this);
    // ES 2.0 needs the ETC1 extension for slot 34. The ES 3.0 path sets it unconditionally,
    // because ETC2 decoders, which are core there, can read ETC1 data.
    supportsTextureFormat[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    for (int i = 41; i <= 59; ++i)
        supportsTextureFormat[i] = false;

    const bool textureRG = QueryGLExtension("GL_EXT_texture_rg");
    supportsRenderTextureFormat[16] = textureRG;

    {
        // The block ends the probe's life right after the tests, which puts the previous
        // framebuffer and renderbuffer back before the remaining setup.
        RenderFormatProbe probe;
        bool* rt = supportsRenderTextureFormat;
        rt[0] = true;
        // The extension queries stand before the probe so that short-circuiting keeps formats the
        // driver does not announce away from TexImage2D. Announced formats must still pass the
        // framebuffer test.
        rt[2] = QueryGLExtension("GL_OES_texture_half_float") &&
                QueryGLExtension("GL_EXT_color_buffer_half_float") &&
                probe.Test(GL_RGBA, GL_RGBA, halfFloatType);
        rt[4] = probe.Test(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rt[5] = probe.Test(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rt[6] = probe.Test(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        rt[8] = false;
        rt[10] = false;
        rt[11] = QueryGLExtension("GL_OES_texture_float") && QueryGLExtension("GL_EXT_color_buffer_float") &&
                 probe.Test(GL_RGBA, GL_RGBA, GL_FLOAT);
        // Slots 12 and 14 build on slot 11, and 13 and 15 on slot 2, so those two have to be
        // decided first. A driver without renderable half floats gets neither 13 nor 15, and their
        // probes are not run.
        rt[12] = rt[11] && textureRG && probe.Test(GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
        rt[13] = rt[2] && textureRG && probe.Test(GL_RG_EXT, GL_RG_EXT, halfFloatType);
        rt[14] = rt[11] && textureRG && probe.Test(GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
        rt[15] = rt[2] && textureRG && probe.Test(GL_RED_EXT, GL_RED_EXT, halfFloatType);
        for (int i = 17; i <= 20; ++i)
            rt[i] = false;
    }

    const bool packedDepthStencil = QueryGLExtension("GL_OES_packed_depth_stencil");
    hasStencil = packedDepthStencil;
    hasRenderTargetStencil = packedDepthStencil;
    // On Adreno the cube map depth extension is required as well. The line must stay ahead of
    // hasRenderTargetDepthTexture, which takes the lowered value; hasStencil and
    // hasPackedDepthStencil are not affected.
    if (isAdreno && !QueryGLExtension("GL_OES_depth_texture_cube_map"))
        hasRenderTargetStencil = false;
    hasPackedDepthStencil = packedDepthStencil;
    hasNativeDepthTexture =
        QueryGLExtension("GL_OES_depth_texture") || QueryGLExtension("GL_GOOGLE_depth_texture");
    hasRenderTargetDepthTexture = hasRenderTargetStencil && hasNativeDepthTexture;
    supportsRenderTextureFormat[1] = hasNativeDepthTexture;
    hasDepth24 = QueryGLExtension("GL_OES_depth24");

    hasNativeShadowMap = QueryGLExtension("GL_EXT_shadow_samplers");
    supportsRenderTextureFormat[3] = hasNativeShadowMap;

    hasVertexHalfFloat = QueryGLExtension("GL_OES_vertex_half_float");
    hasSRGBReadWrite = QueryGLExtension("GL_EXT_sRGB") && QueryGLExtension("GL_NV_sRGB_formats");
    hasDepthNonlinear = QueryGLExtension("GL_NV_depth_nonlinear");

    // The ES 2.0 table was filled by InitGLESCapsCommon20. UnmapBuffer is shared by both ways of
    // mapping, so either flag needs it besides its own map function.
    const GLESExtensionFunctions& funcs = gGlesExtFuncsES20;
    hasMapBuffer = QueryGLExtension("GL_OES_mapbuffer") && funcs.MapBuffer && funcs.UnmapBuffer;
    hasMapBufferRange =
        QueryGLExtension("GL_EXT_map_buffer_range") && funcs.MapBufferRange && funcs.UnmapBuffer;

    hasNVDrawBuffers = QueryGLExtension("GL_NV_draw_buffers") &&
                       QueryGLExtension("GL_NV_fbo_color_attachments") && funcs.DrawBuffers;
    // The enum belongs to the NV extension, so without it the query is skipped and maxMRTs keeps
    // its default. A driver reporting 8 draw buffers gives 4.
    if (hasNVDrawBuffers)
        maxMRTs = Clamp(GetInteger(GL_MAX_DRAW_BUFFERS_NV), 1, 4);

    const GraphicsCapsDeviceQueries& device = GetGraphicsCapsDeviceQueries();
    // Both conditions must hold, and the system version is asked for only when the device
    // generation matches.
    needsBlendWorkaroundIPad2 =
        device.getDeviceGeneration() == 10 && device.isSystemVersionInRange("4.3", "5.0");

    disableAlphaTestNearZero = isPVR || isAdreno;
    hasDiscardFramebuffer = QueryGLExtension("GL_EXT_discard_framebuffer") && funcs.DiscardFramebuffer;
    hasHalfFloatLinearFilter = QueryGLExtension("GL_OES_texture_half_float_linear");

    if (isPVR || isAdreno)
    {
        useClientIndexArrays = true;
        useClientIndexArraysForDraw = true;
        // Looks at the version the driver reports, not at the init path: an Adreno driver whose
        // text says "OpenGL ES 3.0" does not get the quirk even on this path.
        adrenoES2ReleaseQuirk = isAdreno && versionString.find("OpenGL ES 2") != core::string::npos;
    }
    else
    {
        useClientIndexArrays = isMali;
        useClientIndexArraysForDraw = true;
        adrenoES2ReleaseQuirk = false;
    }
}

// Most features set by extension queries on the ES 2.0 path are core in ES 3.0 and are simply
// switched on. No framebuffer is probed here, so the GL bindings are left alone.
void GraphicsCaps::InitGraphicsCapsGLES30()
{
    *this = GraphicsCaps();
    ResetGLExtensionCache();
    InitGLESCapsCommon30(*this);

    shaderLevel = 30;
    maxLights = 4;
    InitTextureLimits(*this);
    // Reads the colour attachment limit and caps it at 4, the same ceiling the ES 2.0 path uses.
    maxMRTs = GetInteger(GL_MAX_COLOR_ATTACHMENTS);
    if (maxMRTs > 4)
        maxMRTs = 4;

    hasMipLevelBias = true;
    hasMipMaxLevel = true;
    hasBlendColorFactors = true;
    hasSeparateAlphaBlend = true;
    hasBlendSub = true;
    hasBlendMinMax = true;
    hasRenderTextureMipmaps = false;
    has3DTexture = true;
    npotSupport = kNPOTFull;
    npotRenderTextureSupport = kNPOTFull;
    hasSRGBReadWrite = false;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    hasStencil = true;
    hasRenderTargetStencil = true;
    hasNativeDepthTexture = true;
    hasRenderTargetDepthTexture = true;
    hasNativeShadowMap = true;
    avoidNativeShadowKeyword = false;
    hasPackedDepthStencil = true;
    renderLoopMultiUnitOption = false;
    hasVertexHalfFloat = true;
    noQualityShadowPath = false;

    InitSharedTextureFormats(*this);
    supportsTextureFormat[34] = true;
    for (int i = 41; i <= 47; ++i)
        supportsTextureFormat[i] = true;
    // Slots 41 to 47 need no query on ES 3.0, while 48 to 59 all hang on this one extension.
    const bool astc = QueryGLExtension("GL_KHR_texture_compression_astc_ldr");
    for (int i = 48; i <= 59; ++i)
        supportsTextureFormat[i] = astc;

    const bool colorBufferFloat = QueryGLExtension("GL_EXT_color_buffer_float");
    bool* rt = supportsRenderTextureFormat;
    // Everything is switched on first and the exceptions are taken out afterwards, so the
    // assignments below must stay behind this loop.
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        rt[i] = true;
    // ES 3.0 can sample float textures but renders to them only with GL_EXT_color_buffer_float,
    // which therefore decides slot 2 and slots 11 to 15 together.
    rt[2] = colorBufferFloat;
    for (int i = 11; i <= 15; ++i)
        rt[i] = colorBufferFloat;
    rt[10] = false;
    rt[20] = false;

    maxUniformBlockSize = GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    maxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    // The emulator's renderer string contains "Mali", so isMali is set along with this flag.
    isEmulator = rendererString.find("Mali OpenGL ES Emulator") != core::string::npos;
    // False in one case only: on the emulator when program binaries are not in use. It needs
    // hasBinaryShaders from InitGLESCapsCommon30 and isEmulator from the line above.
    tfSkinningUsable = hasBinaryShaders || !isEmulator;
    // Adreno goes without uniform buffers here, so their size limits do not apply to it and its
    // own quirk flag is set instead. The three flags follow isAdreno and have to change together.
    tfUseUniformBuffers = !isAdreno;
    hasGPUSkinning = true;
    tfUniformBufferLimitsApply = !isAdreno;
    tfAdrenoQuirk = isAdreno;
}
