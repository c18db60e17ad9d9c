/*
 * Decides which passes of a parsed shader can run on the present device and which subshader draws.
 * ResolveFallback appends copies of the fallback's subshaders, ResolveDependencies drops the
 * unsupported ones and works out vertex channels, and SelectSubShader picks the active subshader
 * and one per render path from LOD limits and light modes. Subshaders belong to one runtime
 * shader, while passes are reference counted and shared between shaders. The warnings take the
 * shader's name from the global CurrentShaderName, so look-ups that may parse another shader save
 * and restore it.
 */
#include "Runtime/shaders/shaderlab/IntShader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"

namespace ShaderLab
{
namespace
{
const uint32_t kHashSeed = 0x9747b28c;
// INT_MAX lets every LOD through until a limit is set.
int s_GlobalMaximumLOD = INT_MAX;

// The index of a name is its light mode value: ResolveLightMode turns a match straight into the
// mode, so the order has to follow the kLightMode constants.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

struct QueueName
{
    const char* name;
    int value;
};
// Upper case, because ParseRenderQueue converts the text before it compares.
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

// Returns null when memory runs out. Together with the noexcept operator new of the classes below,
// a new expression then yields null without running the constructor, and ResolveFallback tests for
// that.
void* AllocateShaderObject(size_t size)
{
    return MallocWithLabel(size, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

int TagID(const char* name)
{
    return GetShaderTagID(name);
}

bool TagTextOf(const ShaderTagMap& tags, const char* name, core::string& text)
{
    ShaderTagMap::const_iterator it = tags.find(TagID(name));
    if (it == tags.end())
        return false;
    text = GetShaderTagName(it->second);
    return true;
}

bool TagEquals(const ShaderTagMap& tags, const char* name, const char* value)
{
    core::string text;
    return TagTextOf(tags, name, text) && CompareStringNoCase(text.c_str(), value) == 0;
}

bool IsShadowPass(const Pass& pass)
{
    return TagEquals(pass.GetTags(), "LIGHTMODE", "SHADOWCASTER") ||
           TagEquals(pass.GetTags(), "LIGHTMODE", "SHADOWCOLLECTOR");
}

void PrintUnsupported(const std::string& message)
{
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("%s", message.c_str());
}

void ReportQueueError(const core::string& text)
{
    VELTO_LOG_ERROR(("Undefined Queue: '" + text + "'").c_str());
}

FastPropertyName PropertyNameOf(int id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

// Null until SetGrabPassHooks is called; until then grab passes have no effect.
const GrabPassHooks* s_GrabHooks = nullptr;
const FastPropertyName kGrabTextureName("_GrabTexture");

// The grabbed texture becomes a global texture whose matrix maps clip space to its coordinates.
void ApplyGrab(int nameID)
{
    PropertySheet* globals = GetGlobalProperties();
    if (s_GrabHooks == nullptr || globals == nullptr || !GfxDeviceExists())
        return;
    Matrix4x4f projection;
    Texture* texture = s_GrabHooks->grab(nameID, projection);
    if (texture == nullptr)
        return;
    const FastPropertyName name = nameID == -1 ? kGrabTextureName : PropertyNameOf(nameID);
    globals->SetTexture(name, texture);
    TexEnv* env = globals->FindTexEnv(name);
    if (env == nullptr)
        return;
    const GfxDevice& device = GetGfxDevice();
    const float yScale = device.GetInvertProjection() || device.UsesOpenGLTextureCoords() ? 0.5F : -0.5F;
    Matrix4x4f scaleBias;
    scaleBias.SetIdentity();
    // Scales and shifts -1..1 to 0..1: x = -1 gives -0.5 + 0.5 = 0 and x = 1 gives 0.5 + 0.5 = 1.
    // With a yScale of -0.5 the vertical axis is flipped, so y = 1 gives 0 and y = -1 gives 1.
    scaleBias.Get(0, 0) = 0.5F;
    scaleBias.Get(1, 1) = yScale;
    scaleBias.Get(2, 2) = 0.5F;
    scaleBias.Get(0, 3) = 0.5F;
    scaleBias.Get(1, 3) = 0.5F;
    scaleBias.Get(2, 3) = 0.5F;
    scaleBias *= projection;
    env->SetMatrix(scaleBias);
    env->SetTexGenMode(3);
}

int ClampToInt(long long value)
{
    return int(std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX));
}
} // namespace

const char* GetLightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : nullptr;
}

// The name must come first and may be followed by a signed offset: "Geometry+10" gives 2000 + 10 =
// 2010 and "Transparent-100" gives 2900. A name with no number behind it, as in "GeometryFoo",
// fails, and queue is left untouched on failure.
bool ParseRenderQueue(const core::string& text, int& queue)
{
    core::string upper(text);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const QueueName& entry : kQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        const long long offset = std::strtoll(start, &end, 10);
        if (end != start)
        {
            // strtoll returns the limits of long long for huge numbers, so the offset is cut to
            // int before the addition, which then cannot overflow. The sum is cut once more:
            // "Overlay+2147483647" ends at INT_MAX.
            queue =
                ClampToInt(entry.value + std::max<long long>(std::min<long long>(offset, INT_MAX), INT_MIN));
            return true;
        }
    }
    return false;
}

int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

// ---- Pass

Pass::Pass(int kind)
    : m_ProgramChannels(0), m_Kind(kind), m_TextureCombiners(nullptr), m_RefCount(1), m_LightModeWord(0),
      m_LightMode(kLightModeUnresolved), m_LightModeLighting(0), m_GrabTextureName(-1)
{
}

Pass::~Pass()
{
    ReleaseGfxResources();
    m_State.Release();
}

void* Pass::operator new(size_t size) noexcept
{
    return AllocateShaderObject(size);
}

void Pass::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemShader);
}

// A pass starts with one reference, which AddPass takes over; FindPassesByName, InsertPassAtFront
// and the SubShader copy add theirs with Retain.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

bool Pass::GetTagText(int tagID, core::string& text) const
{
    ShaderTagMap::const_iterator it = m_Tags.find(tagID);
    if (it == m_Tags.end())
        return false;
    text = GetShaderTagName(it->second);
    return true;
}

int Pass::GetLightMode()
{
    // An untagged pass is VERTEX with lighting and ALWAYS without it, so the cached mode is
    // resolved again once the lighting state differs from the one it was made for.
    if (m_LightMode == kLightModeUnresolved || m_LightModeLighting != int32_t(m_State.lighting))
    {
        m_LightMode = ResolveLightMode();
        m_LightModeLighting = int32_t(m_State.lighting);
    }
    return m_LightMode;
}

int Pass::ResolveLightMode()
{
    int mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
    core::string text;
    if (TagTextOf(m_Tags, "LIGHTMODE", text))
    {
        mode = -1;
        for (int i = 0; i < kLightModeCount && mode < 0; ++i)
        {
            if (CompareStringNoCase(text.c_str(), kLightModeNames[i]) == 0)
                mode = i;
        }
        if (mode < 0)
        {
            VELTO_LOG_ERROR(("Invalid lightMode: " + text).c_str());
            mode = kLightModeAlways;
        }
    }
    int softVegetation = 0;
    if (TagTextOf(m_Tags, "REQUIREOPTIONS", text))
    {
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        softVegetation = text.find("SOFTVEGETATION") != core::string::npos ? 1 : 0;
    }
    // The mode sits from bit 16 up and the soft vegetation flag in bit 0: FORWARDBASE is 4, so
    // with the flag the word is 4 * 65536 + 1 = 262145.
    m_LightModeWord = (mode << 16) | softVegetation;
    return mode;
}

bool Pass::HasVertexColorOrLighting() const
{
    return m_State.lighting || m_State.GetProgram(kShaderVertex) != nullptr ||
           m_Channels.GetSourceForTarget(kVertexCompColor) != VertexChannelBindings::kNoSource ||
           m_State.colorMaterial != 0;
}

// More than a query: for a normal pass with a device present it also makes the texture combiners
// that Apply uses later. The warnings print CurrentShaderName, so that global has to name the
// shader being built.
bool Pass::IsSupported(const PropertySheet* sheet)
{
    if (m_Kind == kPassNeverSupported)
        return false;
    if (m_Kind == kPassGrab)
        return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotRenderTextureSupport >= 1 &&
               gGraphicsCaps.hasSubShaderQuirk;
    if (!gGraphicsCaps.hasFixedFunction &&
        (m_State.GetProgram(kShaderVertex) == nullptr || m_State.GetProgram(kShaderFragment) == nullptr))
    {
        PrintUnsupported(
            FormatString("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not "
                         "supported)\n",
                         CurrentShaderName.c_str(), m_Name.c_str()));
        return false;
    }
    if (!m_State.IsSupported())
    {
        PrintUnsupported(FormatString("Unsupported: '%s' - Pass '%s' shader state not supported\n",
                                      CurrentShaderName.c_str(), m_Name.c_str()));
        return false;
    }
    // Combiners that exist prove an earlier success. This matters for passes shared through a
    // fallback, which are tested again and must not make a second set. Without a device the pass
    // counts as supported, and no combiners are made.
    if (m_TextureCombiners != nullptr || !GfxDeviceExists())
        return true;
    m_TextureCombiners = GetGfxDevice().CreateTextureCombiners(
        int(m_TextureStages.size()), m_TextureStages.empty() ? nullptr : m_TextureStages.data(), sheet,
        HasVertexColorOrLighting(), m_State.separateSpecular);
    if (m_TextureCombiners == nullptr)
    {
        PrintUnsupported(
            FormatString("Unsupported: '%s' - Invalid texture combiner\n", CurrentShaderName.c_str()));
        return false;
    }
    return true;
}

// Writes the bindings into the pass. A pass whose text binds channels keeps them, with the general
// texture coordinate target replaced; one that binds none gets them derived from lighting, colour
// material and texture stages. After the first call the target mask is no longer zero, so a pass
// shared through a fallback takes the first branch next time and finds its own earlier result.
uint32_t Pass::ComputeChannels(const PropertySheet* sheet)
{
    const bool hasVertexProgram = m_State.GetProgram(kShaderVertex) != nullptr;
    if (m_Channels.GetTargetMask() != 0)
    {
        if (hasVertexProgram)
            m_Channels.Unbind(kVertexCompTexCoord);
        else
        {
            const int source = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
            if (source != VertexChannelBindings::kNoSource)
            {
                // A binding to the general target stands for the texture stages together, so it is
                // spread over the numbered targets. Stages that generate their coordinates are
                // left out: with two stages of which the second has a texGenMode other than 0,
                // kVertexCompTexCoord0 alone is bound.
                for (size_t i = 0; i < m_TextureStages.size(); ++i)
                {
                    const TexEnv* env =
                        sheet != nullptr
                            ? sheet->FindTexEnv(PropertyNameOf(m_TextureStages[i].textureProperty))
                            : nullptr;
                    if (env == nullptr || env->texGenMode == 0)
                        m_Channels.Bind(source, kVertexCompTexCoord0 + int(i));
                }
            }
            m_Channels.Unbind(kVertexCompTexCoord);
        }
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    else
    {
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        if (m_State.lighting)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        if (m_State.colorMaterial != 0)
            m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        for (size_t i = 0; i < m_TextureStages.size(); ++i)
        {
            int dimension = 0;
            int texGen = 0;
            GetTextureInfoValue(sheet, PropertyNameOf(m_TextureStages[i].textureProperty), dimension, texGen);
            // Modes 1, 4 and 5 take normals, mode 2 takes nothing, and the rest read the first
            // texture coordinate set. The source stays kShaderChannelTexCoord0 for each stage; the
            // target alone moves with i.
            if (texGen == 1 || texGen == 4 || texGen == 5)
                m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            else if (texGen != 2)
                m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + int(i));
        }
        Program* fragment = m_State.GetProgram(kShaderFragment);
        if (fragment != nullptr && !hasVertexProgram)
            fragment->AddTextureChannels(m_Channels, sheet);
    }
    return m_Channels.GetSourceMask() | m_ProgramChannels;
}

const VertexChannelBindings* Pass::Apply(int stateKey, const PropertySheet* sheet, Shader* owner)
{
    if (m_Kind == kPassNormal)
    {
        const VertexChannelBindings* bindings = m_State.Apply(stateKey, sheet, owner);
        // The combiners come after the state, because whether a fragment shader is active depends
        // on the programs the state has just applied; with one active they are skipped.
        if (GfxDeviceExists() && m_TextureCombiners != nullptr &&
            !GetGfxDevice().IsShaderActive(kShaderFragment))
            GetGfxDevice().SetTextureCombiners(m_TextureCombiners, sheet);
        return bindings != nullptr ? bindings : &m_Channels;
    }
    if (m_Kind == kPassGrab)
        ApplyGrab(m_GrabTextureName);
    return nullptr;
}

void Pass::ReleaseGfxResources()
{
    m_State.ReleasePrograms();
    if (m_TextureCombiners != nullptr && GfxDeviceExists())
        GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
    // Cleared with or without a device, so a later IsSupported call makes new combiners.
    m_TextureCombiners = nullptr;
}

// Up to 64 values are gathered on the stack and more on the heap. The hash covers the bytes of the
// floats, so 0.0 and -0.0 are different input although they compare equal. An empty list gives 0
// without hashing.
uint32_t Pass::ComputeFloatsHash(const DynamicArray<int32_t>& ids, const PropertySheet* sheet)
{
    if (ids.Empty())
        return 0;
    float values[64];
    DynamicArray<float> heap(kMemTempAlloc);
    float* floats = values;
    if (ids.Size() > 64)
    {
        heap.ResizeFill(ids.Size(), 0.0f);
        floats = heap.Data();
    }
    for (uint32_t i = 0; i < ids.Size(); ++i)
        floats[i] = GetFloatValue(sheet, PropertyNameOf(ids[i]));
    return MurmurHash2A(floats, ids.Size() * sizeof(float), kHashSeed);
}

// Hashes the pass's address, the two words and the parameter values of the matching programs, laid
// end to end; with 8-byte pointers the values start at byte 16. The address sets passes with equal
// values apart and makes the hash meaningless outside this run.
uint32_t Pass::ComputeStateHash(uint32_t wordA, uint32_t wordB, const PropertySheet* sheet)
{
    std::vector<uint8_t> buffer;
    const Pass* self = this;
    buffer.resize(sizeof(self) + 2 * sizeof(uint32_t));
    std::memcpy(buffer.data(), &self, sizeof(self));
    std::memcpy(buffer.data() + sizeof(self), &wordA, sizeof(wordA));
    std::memcpy(buffer.data() + sizeof(self) + sizeof(wordA), &wordB, sizeof(wordB));
    const int fogMode = GfxDeviceExists() ? GetGfxDevice().GetFogParams().mode : 0;
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        Program* program = m_State.GetProgram(kind);
        SubProgram* chosen =
            program != nullptr ? program->GetMatchingSubProgram(GlobalShaderKeywords) : nullptr;
        GpuProgramParameters* params = chosen != nullptr ? chosen->GetParams(fogMode) : nullptr;
        if (params == nullptr || params->GetValuesSize() <= 0)
            continue;
        const size_t start = buffer.size();
        // Grown by the full size of the values, then cut back to the end that PrepareValues
        // returns, so no unused bytes enter the hash. The data pointer is taken after the growth,
        // which may move the buffer.
        buffer.resize(start + size_t(params->GetValuesSize()));
        uint8_t* end =
            params->PrepareValues(sheet, buffer.data() + start, buffer.data() + start, nullptr, nullptr);
        buffer.resize(size_t(end - buffer.data()));
    }
    return MurmurHash2A(buffer.data(), buffer.size(), kHashSeed);
}

// ---- SubShader

SubShader::SubShader()
    : m_UsablePassCount(0), m_ChannelMask(0), m_StatePropertyIDs(kMemDynamicArray), m_LOD(0),
      m_RenderPathFlags(0), m_HasForwardAddPass(0), m_ForwardAddSupportsShadows(0), m_OnlyShadowPassesLeft(0),
      m_CastsShadows(1), m_ShadowCasterPass(-1), m_ShadowCollectorPass(-1), m_Queue(-1)
{
}

// Shares the passes instead of copying them. The usable count starts again from the whole list,
// since CheckSupport runs once more in the ResolveDependencies of the shader that takes the copy;
// render path flags and queue stay unset until ComputeFlags.
SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes), m_UsablePassCount(int(other.m_Passes.size())), m_Tags(other.m_Tags),
      m_ChannelMask(other.m_ChannelMask), m_StatePropertyIDs(kMemDynamicArray), m_LOD(other.m_LOD),
      m_RenderPathFlags(0), m_HasForwardAddPass(0), m_ForwardAddSupportsShadows(0), m_OnlyShadowPassesLeft(0),
      m_CastsShadows(other.m_CastsShadows), m_ShadowCasterPass(other.m_ShadowCasterPass),
      m_ShadowCollectorPass(other.m_ShadowCollectorPass), m_Queue(-1)
{
    for (Pass* pass : m_Passes)
        pass->Retain();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void* SubShader::operator new(size_t size) noexcept
{
    return AllocateShaderObject(size);
}

void SubShader::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemShader);
}

void SubShader::AddPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    m_Passes.push_back(pass);
    ++m_UsablePassCount;
}

// Each pass handed out carries a reference that the receiver must release or pass on to AddPass. A
// name may match several passes.
void SubShader::FindPassesByName(const core::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
    }
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    // Moves the other passes up by one, so shadow pass indices found earlier are stale until
    // ComputeFlags runs.
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_UsablePassCount;
}

int SubShader::GetTag(int tagID) const
{
    ShaderTagMap::const_iterator it = m_Tags.find(tagID);
    return it != m_Tags.end() ? it->second : -1;
}

// Derives from the passes and tags what SelectSubShader and the shadow getters read. Bit n of the
// flags stands for render path n, so a subshader with a VERTEX and a FORWARDBASE pass has 1 + 4 =
// 5.
void SubShader::ComputeFlags()
{
    int flags = 0;
    bool hasAlwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->GetLightMode())
        {
        case kLightModeVertex:
            flags |= 1;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            flags |= 2;
            break;
        case kLightModeForwardBase:
            flags |= 4;
            break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal:
            flags |= 8;
            break;
        case kLightModeForwardAdd:
            m_HasForwardAddPass = 1;
            if (pass->GetState().HasShadowVariantProgram() ||
                pass->GetTags().count(TagID("SHADOWSUPPORT")) != 0)
                m_ForwardAddSupportsShadows = 1;
            break;
        case kLightModeAlways:
            hasAlwaysPass = true;
            break;
        default:
            break;
        }
    }
    // A subshader with ALWAYS passes and none for a certain path would match no render path, so it
    // joins paths 0 and 2: 1 + 4 = 5.
    if (flags == 0 && hasAlwaysPass)
        flags = 5;
    m_RenderPathFlags = flags;

    m_ShadowCasterPass = -1;
    m_ShadowCollectorPass = -1;
    const int usable = std::min(m_UsablePassCount, int(m_Passes.size()));
    for (int i = 0; i < usable; ++i)
    {
        const ShaderTagMap& tags = m_Passes[size_t(i)]->GetTags();
        if (m_ShadowCasterPass < 0 && TagEquals(tags, "LIGHTMODE", "SHADOWCASTER"))
            m_ShadowCasterPass = i;
        if (m_ShadowCollectorPass < 0 && TagEquals(tags, "LIGHTMODE", "SHADOWCOLLECTOR"))
            m_ShadowCollectorPass = i;
    }
    m_CastsShadows = TagEquals(m_Tags, "ForceNoShadowCasting", "true") ? 0 : 1;

    // -1 means no usable queue of its own; GetSubShaderQueue then answers with the shader's queue.
    m_Queue = -1;
    core::string queueText;
    if (TagTextOf(m_Tags, "QUEUE", queueText))
    {
        int queue = -1;
        if (ParseRenderQueue(queueText, queue))
            m_Queue = queue;
        else
            ReportQueueError(queueText);
    }
}

void SubShader::RemovePass(size_t index)
{
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(index));
    --m_UsablePassCount;
}

// Returns false when the subshader has to go. With fixed function, one unsupported pass is enough
// for that, apart from shadow and VertexLMRGBM passes. Without it such passes are removed, and the
// rest survives just when it consists of shadow passes: an unsupported colour pass plus a
// SHADOWCASTER pass gives true, an unsupported colour pass plus a supported one gives false.
bool SubShader::CheckSupport(const PropertySheet* sheet)
{
    bool removedWithWarning = false;
    // i moves on when a pass stays; after a removal the next pass has slid into the same index.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass& pass = *m_Passes[i];
        if (pass.IsSupported(sheet))
        {
            ++i;
            continue;
        }
        if (IsShadowPass(pass))
        {
            --m_UsablePassCount;
            ++i;
            continue;
        }
        if (gGraphicsCaps.hasFixedFunction)
        {
            if (!TagEquals(pass.GetTags(), "LIGHTMODE", "VertexLMRGBM"))
                return false;
            RemovePass(i);
            continue;
        }
        // Printed before the removal, which may free the pass and its name.
        PrintUnsupported(FormatString("Unsupported: '%s' - Pass '%s' removed.\n", CurrentShaderName.c_str(),
                                      pass.GetName().c_str()));
        RemovePass(i);
        removedWithWarning = true;
    }
    if (!removedWithWarning)
        return true;
    // Tested apart, because all_of is true for an empty list and would report shadow passes.
    if (m_Passes.empty())
    {
        PrintUnsupported(FormatString("Unsupported: '%s' - All passes removed\n", CurrentShaderName.c_str()));
        return false;
    }
    if (std::all_of(m_Passes.begin(), m_Passes.end(), [](const Pass* pass) { return IsShadowPass(*pass); }))
    {
        m_OnlyShadowPassesLeft = 1;
        return true;
    }
    PrintUnsupported(FormatString("Unsupported: '%s' - Has unsupported passes\n", CurrentShaderName.c_str()));
    return false;
}

void SubShader::UpdateChannelMask(const PropertySheet* sheet)
{
    m_ChannelMask = 0;
    for (Pass* pass : m_Passes)
        m_ChannelMask |= pass->ComputeChannels(sheet);
}

void SubShader::ReleaseGfxResources()
{
    for (Pass* pass : m_Passes)
        pass->ReleaseGfxResources();
}

// ---- IntShader

IntShader::IntShader()
    : m_RenderPathSubShaders{-1, -1, -1, -1}, m_ActiveSubShader(0), m_Queue(kDefaultRenderQueue),
      m_MaximumLOD(-1), m_IgnoreProjector(0), m_StatePropertyIDs(kMemDynamicArray), m_DefaultSheet(nullptr)
{
}

// Deleting a subshader releases its passes; those shared with another shader through a fallback
// live on there.
IntShader::~IntShader()
{
    if (m_DefaultSheet != nullptr)
        m_DefaultSheet->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void* IntShader::operator new(size_t size) noexcept
{
    return AllocateShaderObject(size);
}

void IntShader::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemShader);
}

// Takes over the caller's reference; the destructor releases it.
void IntShader::SetDefaultSheet(PropertySheet* sheet)
{
    if (m_DefaultSheet != nullptr)
        m_DefaultSheet->Release();
    m_DefaultSheet = sheet;
}

// Has to run again after a change of a LOD limit or of the subshader list. The order of the
// subshaders is their rank: the first whose LOD fits becomes active, and the first that fits and
// has the path's flag serves that path.
void IntShader::SelectSubShader()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ComputeFlags();
    // -1 leaves the limit to the global maximum.
    const int maxLOD = m_MaximumLOD != -1 ? m_MaximumLOD : s_GlobalMaximumLOD;
    int active = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPathSubShaders[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (subShader.GetLOD() > maxLOD)
                continue;
            if (active < 0)
                active = int(i);
            if ((subShader.GetRenderPathFlags() & (1 << path)) != 0)
            {
                m_RenderPathSubShaders[path] = int(i);
                break;
            }
        }
    }
    // A path drawn by a later subshader than a lower path's is left to that lower path.
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        // If subshader 0 has flags 1 and subshader 1 has flags 4, paths 0 and 2 get subshaders 0
        // and 1; path 2 is then reset to -1, as path 0 has the earlier subshader. Path 1 is never
        // reset here, yet it counts as a lower path for 2 and 3.
        if (path == 1 || m_RenderPathSubShaders[path] < 0)
            continue;
        for (int lower = 0; lower < path; ++lower)
        {
            if (m_RenderPathSubShaders[lower] >= 0 &&
                m_RenderPathSubShaders[lower] < m_RenderPathSubShaders[path])
            {
                m_RenderPathSubShaders[path] = -1;
                break;
            }
        }
    }
    // With LODs 600 and 400 and a limit of 200 nothing fits, and subshader 0 is used all the same.
    m_ActiveSubShader = active < 0 ? 0 : active;

    m_Queue = kDefaultRenderQueue;
    m_IgnoreProjector = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& chosen = GetActiveSubShader();
    core::string queueText;
    if (TagTextOf(chosen.GetTags(), "QUEUE", queueText))
    {
        int queue = kDefaultRenderQueue;
        if (ParseRenderQueue(queueText, queue))
            m_Queue = queue;
        else
            ReportQueueError(queueText);
    }
    m_IgnoreProjector = TagEquals(chosen.GetTags(), "IGNOREPROJECTOR", "true") ? 1 : 0;
}

void IntShader::SetMaximumLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    SelectSubShader();
}

int IntShader::GetTag(int tagID, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tagID);
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = subShader->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

int IntShader::GetSubShaderQueue(int index) const
{
    if (index < 0 || index >= int(m_SubShaders.size()))
        return m_Queue;
    const int queue = m_SubShaders[size_t(index)]->GetQueue();
    return queue != -1 ? queue : m_Queue;
}

// The first entry of a name wins; shaderName is not changed when there is none.
bool IntShader::FindDependency(const core::string& name, core::string& shaderName) const
{
    for (const std::pair<core::string, core::string>& dependency : m_Dependencies)
    {
        if (dependency.first == name)
        {
            shaderName = dependency.second;
            return true;
        }
    }
    return false;
}

PropertySheet* IntShader::CreatePropertySheet() const
{
    return m_DefaultSheet != nullptr ? new PropertySheet(*m_DefaultSheet) : new PropertySheet();
}

// Own subshaders keep the lower indices, so SelectSubShader prefers them. Subshaders the fallback
// took from its own fallback come along, as they are in its list. This has to precede
// ResolveDependencies, which checks support and builds channel masks just for the subshaders
// present by then.
void IntShader::ResolveFallback(ShaderDependencyList& shaders, bool searchListOnly)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindShaderForShaderLab(m_FallbackName, shaders, searchListOnly);
    IntShader* runtime = fallback != nullptr ? fallback->GetShaderLabShader() : nullptr;
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", CurrentShaderName.c_str(),
                      m_FallbackName.c_str());
        return;
    }
    // A fallback with no runtime shader, as when it is still being built, adds nothing. Appending
    // this shader's own list to itself would change the vector while the loop walks it.
    if (runtime == nullptr || runtime == this)
        return;
    m_SubShaders.reserve(m_SubShaders.size() + runtime->m_SubShaders.size());
    for (const SubShader* subShader : runtime->m_SubShaders)
    {
        SubShader* copy = new SubShader(*subShader);
        if (copy != nullptr)
            m_SubShaders.push_back(copy);
    }
}

void IntShader::ResolveDependencies(ShaderDependencyList& shaders, bool searchListOnly)
{
    for (const std::pair<core::string, core::string>& dependency : m_Dependencies)
    {
        if (FindShaderForShaderLab(dependency.second, shaders, searchListOnly) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentShaderName.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    }
    // From the back, so that an erase does not move the entries still to be visited. The list may
    // end up empty.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (!m_SubShaders[i]->CheckSupport(m_DefaultSheet))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + std::ptrdiff_t(i));
        }
    }
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->UpdateChannelMask(m_DefaultSheet);
        for (int p = 0; p < subShader->GetPassCount(); ++p)
            subShader->GetPass(p)->GetState().CollectStateObjectProperties(m_DefaultSheet,
                                                                           m_StatePropertyIDs);
    }
}

void IntShader::ReleaseGfxResources()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ReleaseGfxResources();
}

void IntShader::ApplyStateProperties(int stateKey, const PropertySheet* sheet)
{
    for (SubShader* subShader : m_SubShaders)
    {
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            Pass& pass = *subShader->GetPass(p);
            if (pass.GetKind() == kPassNormal)
                pass.GetState().GetStateObjects(stateKey, sheet);
        }
    }
}

// ---- Lookups by name

Shader* FindShaderForShaderLab(const core::string& name, ShaderDependencyList& shaders, bool searchListOnly)
{
    // Parsing a candidate or loading a built-in shader can set CurrentShaderName; a caller that is
    // still building its own shader needs the name back.
    const core::string savedName = CurrentShaderName;
    Shader* found = nullptr;
    if (searchListOnly)
    {
        core::string newName;
        const bool isOldName = LookupOldShaderName(name, newName);
        for (const PPtr<Shader>& reference : shaders)
        {
            Shader* shader = reference;
            if (shader == nullptr)
                continue;
            // The name comes from the text, so a waiting shader has to be parsed before it can be
            // compared.
            shader->ParseIfNeeded();
            const core::string shaderName = shader->GetParsedName();
            if (shaderName == name || (isOldName && shaderName == newName))
            {
                found = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        found = mapper->FindShader(name);

    if (found != nullptr)
    {
        found->ParseIfNeeded();
        if (!searchListOnly)
        {
            const int id = found->GetInstanceID();
            // Compared by instance ID, so a shader used twice is listed once.
            const bool listed =
                std::any_of(shaders.begin(), shaders.end(),
                            [id](const PPtr<Shader>& entry) { return entry.GetInstanceID() == id; });
            if (!listed)
                shaders.push_back(PPtr<Shader>(found));
        }
    }
    CurrentShaderName = savedName;
    return found;
}

void SetGrabPassHooks(const GrabPassHooks* hooks)
{
    // Just the pointer is kept, so the hooks must stay alive until they are replaced or set to
    // null.
    s_GrabHooks = hooks;
}

void ReleaseGrabTextures()
{
    if (s_GrabHooks != nullptr)
        s_GrabHooks->release();
}

void ResetGrabTextures()
{
    if (s_GrabHooks != nullptr)
        s_GrabHooks->reset();
}
} // namespace ShaderLab
