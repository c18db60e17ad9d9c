/*
 * Turns shader text into a runtime shader and settles who may delete it. Parse builds m_Shader
 * from m_Script, then PrepareRuntimeShader selects a subshader and caches shadow passes; a shader
 * loaded off the main thread or dropped with its device sets m_NeedsParse instead, and
 * ParseIfNeeded does the work at the next use. Shaders whose text gives nothing usable share
 * s_DefaultRuntimeShader, so a pointer comparison with it decides ownership. Batch operations pass
 * instance IDs rather than pointers, so shaders destroyed in between are skipped.
 */
#include "Runtime/shaders/Shader.h"

#include <climits>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderConversion.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"

using namespace ShaderLab;

namespace
{
const char kErrorShaderName[] = "Internal-ErrorShader.shader";

Shader* s_ErrorShader = nullptr;
IntShader* s_DefaultRuntimeShader = nullptr;
bool s_ShaderRuntimeInitialized = false;

// Holds instance IDs rather than pointers: a shader destroyed between the failed draw and
// ProcessQueuedErrorShaders resolves to null there and is skipped.
DynamicArray<int>& ErrorShaderQueue()
{
    static DynamicArray<int> s_Queue(kMemShader);
    return s_Queue;
}

void FreeErrorShaderQueue()
{
    ErrorShaderQueue().FreeAndReset();
}

StartupCleanupRegistration s_QueueRegistration(nullptr, &FreeErrorShaderQueue, 0);

// Parsing needs a renderer even before a device exists; OpenGL ES 3.0 stands in until then.
int CurrentRenderer()
{
    return GfxDeviceExists() ? GetGfxDevice().GetRenderer() : int(kGfxRendererOpenGLES30);
}

// The shaders whose runtime shaders went with the last device, parsed again under the next.
std::vector<int>& ShadersToReparse()
{
    static std::vector<int> s_IDs;
    return s_IDs;
}

void ShadersBeforeDeviceGoes()
{
    Shader::DropRuntimeShadersForDevice(ShadersToReparse());
}

void ShadersAfterDeviceCame()
{
    Shader::ReparseDroppedShaders(ShadersToReparse());
}

const GfxDeviceLifetimeHooks kShaderDeviceHooks = {&ShadersBeforeDeviceGoes, &ShadersAfterDeviceCame};

void PrintUnsupported(const char* format, const core::string& name)
{
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf(format, name.c_str());
}
} // namespace

void InitializeShaderRuntime()
{
    // The constructor calls this for as long as no default runtime shader exists, so repeated
    // calls must do nothing, or the hooks would be added again and the global maximum LOD reset.
    if (s_ShaderRuntimeInitialized)
        return;
    s_ShaderRuntimeInitialized = true;
    AddGfxDeviceLifetimeHooks(&kShaderDeviceHooks);
    InitializePropertySheets();
    SetGlobalMaximumShaderLOD(INT_MAX);
}

void CleanupShaderRuntime()
{
    CleanupPropertySheets();
    s_ShaderRuntimeInitialized = false;
}

Shader::Shader(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Shader(nullptr), m_ShadowCasterPass(nullptr),
      m_ShadowCollectorPass(nullptr), m_ShaderIsBaked(false), m_NeedsParse(false)
{
    if (s_DefaultRuntimeShader == nullptr)
        InitializeShaderRuntime();
    m_Shader = s_DefaultRuntimeShader;
    // Preparing writes the selected subshader into a runtime shader that others share, so an
    // object created off the main thread leaves it alone.
    if (creationMode != kCreateObjectFromNonMainThread)
        PrepareRuntimeShader();
}

Shader::~Shader()
{
    // For the error shader m_Shader is the default runtime shader, which this call does not
    // delete; UnloadDefaultShader or DropRuntimeShadersForDevice does.
    DestroyOwnedRuntimeShader();
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
}

bool Shader::OwnsRuntimeShader() const
{
    return m_Shader != nullptr && m_Shader != s_DefaultRuntimeShader;
}

// Leaves m_Shader null whether or not anything was deleted, so the caller sets it next or marks
// the text as waiting. The cached shadow passes may point into the deleted runtime shader, hence
// the ClearShadowPasses that goes with it.
void Shader::DestroyOwnedRuntimeShader()
{
    if (OwnsRuntimeShader())
        delete m_Shader;
    m_Shader = nullptr;
}

void Shader::ClearShadowPasses()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

bool Shader::ReleaseMainThreadResources()
{
    if (OwnsRuntimeShader())
        m_Shader->ReleaseGfxResources();
    return true;
}

void Shader::OnLoaded(int)
{
    Parse(m_Script.c_str(), int(m_Script.size()));
    PrepareRuntimeShader();
}

// Nothing is parsed on the loader thread. A shader still on the default gives it up and waits with
// a null m_Shader; one that already has its own runtime shader keeps it.
void Shader::OnLoadedOnLoaderThread()
{
    if (m_Shader != s_DefaultRuntimeShader)
        return;
    m_Shader = nullptr;
    ClearShadowPasses();
    m_NeedsParse = true;
}

bool Shader::SetScriptText(const core::string& text)
{
    m_Script = text;
    ClearShadowPasses();
    Parse(m_Script.c_str(), int(m_Script.size()));
    PrepareRuntimeShader();
    return IsSupported();
}

void Shader::Parse(const char* text, int length)
{
    // Cleared before the build, so a fallback or dependency that leads back to this shader finds
    // nothing to parse and cannot recurse without end.
    m_NeedsParse = false;
    DestroyOwnedRuntimeShader();

    ShaderErrors errors;
    ParserShader* tree = nullptr;
    m_Shader = CreateShaderFromText(text, length, m_Dependencies, m_ShaderIsBaked, tree, errors,
                                    CurrentRenderer(), this);
    DeleteParserRecord(tree);
    ClearShadowPasses();
    // The parser leaves the shader's name in this global; it is copied before another parse can
    // overwrite it.
    m_ParsedName = CurrentShaderName;

    // Without fixed function, CheckSupport may strip a subshader down to its shadow passes, which
    // draw nothing visible. The default shader's first pass then goes in front, shared by
    // reference count. PrepareRuntimeShader has to follow, as it finds the shifted shadow passes
    // again: a caster at index 0 is then at 1.
    if (!gGraphicsCaps.hasFixedFunction && m_Shader != nullptr && s_DefaultRuntimeShader != nullptr &&
        m_Shader->GetSubShaderCount() > 0 && s_DefaultRuntimeShader->GetSubShaderCount() > 0)
    {
        SubShader& active = m_Shader->GetActiveSubShader();
        SubShader& fallback = s_DefaultRuntimeShader->GetActiveSubShader();
        if (active.HasOnlyShadowPassesLeft() && fallback.GetPassCount() > 0)
        {
            PrintUnsupported("Unsupported: '%s' - Inserting default pass.\n", m_ParsedName);
            active.InsertPassAtFront(fallback.GetPass(0));
        }
    }
    if (m_Shader == nullptr)
    {
        PrintUnsupported("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName);
        m_Shader = s_DefaultRuntimeShader;
    }
}

void Shader::PrepareRuntimeShader()
{
    if (m_Shader == nullptr)
    {
        ClearShadowPasses();
        return;
    }
    m_Shader->SelectSubShader();
    // The cached passes are the first of their light mode in the whole shader; the getters fall
    // back to them for a subshader without its own.
    m_ShadowCasterPass = FindPassWithLightMode(m_Shader, kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(m_Shader, kLightModeShadowCollector);
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParse)
        return;
    // A waiting shader may be parsed in the middle of another's parse, whose later messages and
    // m_ParsedName still need the global name.
    const core::string savedName = CurrentShaderName;
    Parse(m_Script.c_str(), int(m_Script.size()));
    PrepareRuntimeShader();
    CurrentShaderName = savedName;
}

bool Shader::IsSupported() const
{
    return m_Shader != s_DefaultRuntimeShader;
}

int Shader::GetActiveSubShaderIndex()
{
    ParseIfNeeded();
    return m_Shader != nullptr ? m_Shader->GetActiveSubShaderIndex() : 0;
}

// A subshader tagged to cast no shadows gives null. Otherwise its own caster wins, then the first
// caster in the whole shader: if subshader 0 has none and subshader 1 has one at pass 2, asking
// for subshader 0 returns that pass of subshader 1.
Pass* Shader::GetShadowCasterPass(int subShaderIndex)
{
    ParseIfNeeded();
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return nullptr;
    const SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (!subShader.CastsShadows())
        return nullptr;
    if (subShader.GetShadowCasterPassIndex() != -1)
        return subShader.GetPass(subShader.GetShadowCasterPassIndex());
    return m_ShadowCasterPass;
}

Pass* Shader::GetShadowCollectorPass(int subShaderIndex)
{
    ParseIfNeeded();
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return nullptr;
    const SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (subShader.GetShadowCollectorPassIndex() != -1)
        return subShader.GetPass(subShader.GetShadowCollectorPassIndex());
    return m_ShadowCollectorPass;
}

int Shader::FindSubShaderWithTag(int tagID, int valueID)
{
    ParseIfNeeded();
    if (m_Shader == nullptr)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    {
        if (m_Shader->GetSubShader(i).GetTag(tagID) == valueID)
            return i;
    }
    return -1;
}

PropertySheet* Shader::CreatePropertySheet()
{
    ParseIfNeeded();
    return m_Shader != nullptr ? m_Shader->CreatePropertySheet() : nullptr;
}

const VertexChannelBindings* Shader::ApplyPass(int subShaderIndex, int passIndex, int stateKey,
                                               const PropertySheet* sheet)
{
    ParseIfNeeded();
    if (m_Shader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return nullptr;
    SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return nullptr;
    // A pass that is not a normal one, such as a grab pass, also gives null here, so null does not
    // prove a bad index.
    return subShader.GetPass(passIndex)->Apply(stateKey, sheet, this);
}

Shader* Shader::GetDependency(const core::string& name)
{
    ParseIfNeeded();
    core::string shaderName;
    if (m_Shader == nullptr || !m_Shader->FindDependency(name, shaderName) || shaderName.empty())
        return nullptr;
    // Unless the shader is baked, the look-up goes through the script mapper and adds the shader
    // it finds to m_Dependencies.
    return FindShaderForShaderLab(shaderName, m_Dependencies, m_ShaderIsBaked);
}

int Shader::GetMaximumLOD()
{
    ParseIfNeeded();
    return m_Shader != nullptr ? m_Shader->GetMaximumLOD() : -1;
}

void Shader::SetMaximumLOD(int lod)
{
    ParseIfNeeded();
    if (m_Shader != nullptr && lod != m_Shader->GetMaximumLOD())
        m_Shader->SetMaximumLOD(lod);
}

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    Object* resource = GetBuiltinResourceTable().GetResource(kClassIDShader, kErrorShaderName);
    s_ErrorShader = DynamicObjectCast<Shader>(resource);
    if (s_ErrorShader != nullptr)
    {
        s_ErrorShader->ParseIfNeeded();
        // From here on the error shader's runtime shader counts as shared, so no Shader deletes it
        // as its own.
        s_DefaultRuntimeShader = s_ErrorShader->m_Shader;
    }
    return s_ErrorShader;
}

IntShader* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

Pass* Shader::FindPassWithLightMode(IntShader* shader, int mode)
{
    const char* wanted = GetLightModeName(mode);
    if (shader == nullptr || wanted == nullptr)
        return nullptr;
    static const int s_LightModeTag = GetShaderTagID("LIGHTMODE");
    for (int s = 0; s < shader->GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = shader->GetSubShader(s);
        const int usable = std::min(subShader.GetUsablePassCount(), subShader.GetPassCount());
        for (int p = 0; p < usable; ++p)
        {
            Pass* pass = subShader.GetPass(p);
            core::string text;
            if (pass->GetTagText(s_LightModeTag, text) && CompareStringNoCase(text.c_str(), wanted) == 0)
                return pass;
        }
    }
    return nullptr;
}

void Shader::UnloadAllShaders(std::vector<int>& instanceIDs)
{
    instanceIDs.clear();
    DynamicArray<int> live(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDShader, &live, false);
    for (int id : live)
    {
        instanceIDs.push_back(id);
        Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(id));
        if (shader == nullptr || !shader->OwnsRuntimeShader())
            continue;
        shader->DestroyOwnedRuntimeShader();
        shader->ClearShadowPasses();
        shader->m_NeedsParse = true;
    }
}

void Shader::ReparseAllShaders(const std::vector<int>& instanceIDs)
{
    for (int id : instanceIDs)
    {
        Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(id));
        // The error shader's runtime shader is the default one. Parsing it here would give it a
        // second one while the unusable shaders stayed on the first.
        if (shader == nullptr || shader == s_ErrorShader)
            continue;
        // A shader already parsed early through another's fallback is parsed again; passes shared
        // with that other shader live on through their reference counts.
        shader->Parse(shader->m_Script.c_str(), int(shader->m_Script.size()));
        shader->PrepareRuntimeShader();
    }
    // Materials keep their sheets; their pass states follow the new runtime shaders.
    UpdateAllMaterialsPassState();
}

void Shader::DropRuntimeShadersForDevice(std::vector<int>& instanceIDs)
{
    UnloadAllShaders(instanceIDs);
    // The default runtime shader holds programs too: every shader on it parses again as well.
    for (int id : instanceIDs)
    {
        Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(id));
        if (shader == nullptr || shader->m_Shader == nullptr || shader->m_Shader != s_DefaultRuntimeShader)
            continue;
        // These pointers go before the delete below, which would leave them dangling.
        shader->m_Shader = nullptr;
        shader->ClearShadowPasses();
        shader->m_NeedsParse = true;
    }
    delete s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = nullptr;
}

void Shader::ReparseDroppedShaders(std::vector<int>& instanceIDs)
{
    // The error shader comes first, because a text that fails to parse below needs a default
    // runtime shader to land on.
    if (s_ErrorShader != nullptr && s_ErrorShader->m_NeedsParse)
    {
        s_ErrorShader->ParseIfNeeded();
        s_DefaultRuntimeShader = s_ErrorShader->m_Shader;
    }
    // ParseIfNeeded, not Parse: a shader that an earlier one pulled in as its fallback is not
    // parsed twice.
    for (int id : instanceIDs)
        if (Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(id)))
            shader->ParseIfNeeded();
    instanceIDs.clear();
    UpdateAllMaterialsPassState();
}

void Shader::ReloadAllShaders()
{
    std::vector<int> instanceIDs;
    UnloadAllShaders(instanceIDs);
    ReparseAllShaders(instanceIDs);
}

void Shader::QueueForErrorShader(Shader* shader)
{
    if (shader != nullptr)
        ErrorShaderQueue().PushBack(shader->GetInstanceID());
}

void ProcessQueuedErrorShaders()
{
    DynamicArray<int>& queue = ErrorShaderQueue();
    bool switched = false;
    for (uint32_t i = 0; i < queue.Size(); ++i)
    {
        Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(queue[i]));
        // A shader may be queued several times; after its first switch it is on the default, and
        // later entries for it end here.
        if (shader == nullptr || shader->GetShaderLabShader() == nullptr ||
            shader->GetShaderLabShader() == Shader::GetDefaultRuntimeShader())
            continue;
        shader->SwitchToDefaultRuntimeShader();
        switched = true;
    }
    queue.FreeAndReset();
    // As after a reparse: the materials keep their sheets, their pass states follow the error
    // shader's passes.
    if (switched)
        UpdateAllMaterialsPassState();
}

void Shader::SwitchToDefaultRuntimeShader()
{
    DestroyOwnedRuntimeShader();
    m_Shader = s_DefaultRuntimeShader;
    ClearShadowPasses();
}

void Shader::UnloadDefaultShader()
{
    delete s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = nullptr;
    // The error shader would otherwise take the deleted runtime shader for its own, as it no
    // longer equals the default, and delete it again in its destructor.
    if (s_ErrorShader != nullptr)
        s_ErrorShader->m_Shader = nullptr;
}

void Shader::SetErrorShaderForTests(Shader* shader)
{
    s_ErrorShader = shader;
    s_DefaultRuntimeShader = shader != nullptr ? shader->m_Shader : nullptr;
}

void Shader::CleanupClass()
{
    UnloadDefaultShader();
    CleanupShaderRuntime();
}

int GetGlobalMaximumLOD()
{
    return GetGlobalMaximumShaderLOD();
}

// Shaders waiting to be parsed are left out and meet the new limit when they are prepared. With
// subshaders of LOD 600 and 200, lowering the limit from 600 to 300 moves the active subshader
// from 0 to 1; a shader with its own maximum LOD keeps its choice.
void SetGlobalMaximumLOD(int lod)
{
    if (lod == GetGlobalMaximumShaderLOD())
        return;
    SetGlobalMaximumShaderLOD(lod);
    DynamicArray<int> live(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDShader, &live, false);
    for (int id : live)
    {
        Shader* shader = DynamicObjectCast<Shader>(Object::IDToPointer(id));
        if (shader != nullptr && shader->GetShaderLabShader() != nullptr)
            shader->GetShaderLabShader()->SelectSubShader();
    }
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // A written shader carries its complete dependency list.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    // A local copy is transferred, so writing stores true without changing the member, which
    // decides whether look-ups search just m_Dependencies.
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if (transfer.IsReading())
        m_ShaderIsBaked = baked;
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)
