/*
 * Turns the parsed render state of a shader pass into device state and applies it.
 * ConvertParserState stores each parsed value as a literal or a property id, and an id is looked
 * up in a property sheet when the value is resolved. Blend, depth, raster and stencil values are
 * resolved together, clamped and cached as device objects under an integer key; fog, material,
 * colour and reference values are instead handed over with the sheet at each Apply. Programs
 * arrive separately through SetProgram, which holds a reference until they are replaced or
 * released. IsSupported judges the first cached entry, so conversion has to come first for the
 * parsed blend values to count.
 */
#include "Runtime/shaders/shaderlab/ShaderState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"

int gGlobalFogMode = 0;
bool gPassStencilEnabled = true;

namespace ShaderLab
{
namespace
{
// Property id -1 means "no property"; registration, collection and IsUnset all rely on that
// marker.
ShaderStateValue Literal(float value)
{
    return ShaderStateValue{value, -1};
}

ShaderStateColor LiteralColor(float r, float g, float b, float a)
{
    return ShaderStateColor{{Literal(r), Literal(g), Literal(b), Literal(a)}, -1};
}

// These numbers must stay equal to the ones IsUnset compares with, or a default group would switch
// the stencil test on.
ShaderStencilGroup UnsetStencilGroup()
{
    return ShaderStencilGroup{Literal(8.0f), Literal(0.0f), Literal(0.0f), Literal(0.0f)};
}

// A pair with a property keeps only the id.
ShaderStateValue ConvertValue(const ParserValue& parsed)
{
    // The literal is dropped here, so a property that is missing from the sheet cannot fall back
    // to the number parsed beside it.
    if (parsed.propertyId != -1)
        return ShaderStateValue{0.0f, parsed.propertyId};
    return ShaderStateValue{parsed.value, -1};
}

// The parameters come in the order pass, fail, depth fail, comparison, while the group stores the
// comparison first. All have the same type, so a swapped argument would compile without complaint.
ShaderStencilGroup ConvertStencil(const ParserValue& passOp, const ParserValue& failOp,
                                  const ParserValue& zFailOp, const ParserValue& comparison)
{
    return ShaderStencilGroup{ConvertValue(comparison), ConvertValue(passOp), ConvertValue(failOp),
                              ConvertValue(zFailOp)};
}

// Toward zero; NaN and values beyond the int range saturate instead of being undefined.
int TruncateToInt(float value)
{
    // NaN is the one value that differs from itself.
    if (!(value == value))
        return 0;
    // As a float this constant rounds up to 2147483648, which no int can hold, so equality must
    // saturate too. The largest float below it, 2147483520, converts exactly.
    if (value >= 2147483647.0f)
        return 2147483647;
    // The minimum is written as a subtraction because 2147483648 does not fit an int literal
    // before the minus sign is applied.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}

int ResolveInt(const ShaderStateValue& value, const PropertySheet* sheet)
{
    return TruncateToInt(ResolveShaderStateValue(value, sheet));
}

// Truncates before it clamps: with the range 0 to 10, 2.9 gives 2, -0.5 gives 0 and 12.0 gives 10.
// NaN has already become 0 by then, so it ends up at the bound nearest to 0.
int ResolveClamped(const ShaderStateValue& value, const PropertySheet* sheet, int low, int high)
{
    return std::min(std::max(ResolveInt(value, sheet), low), high);
}

// The bounds keep a property value inside the enumerations: nine comparisons, 0 to 8, and eight
// operations, 0 to 7.
void FillStencilFace(const ShaderStencilGroup& group, const PropertySheet* sheet, int32_t& func,
                     int32_t& passOp, int32_t& failOp, int32_t& zFailOp)
{
    func = ResolveClamped(group.comparison, sheet, 0, 8);
    passOp = ResolveClamped(group.passOp, sheet, 0, 7);
    failOp = ResolveClamped(group.failOp, sheet, 0, 7);
    zFailOp = ResolveClamped(group.zFailOp, sheet, 0, 7);
}

// True when a colour would be multiplied by itself: the source by a source colour factor or the
// destination by a destination colour factor. The crossed forms, such as source times destination
// colour, do not count, because older hardware lacks just the squared ones.
bool UsesBlendColorFactor(int src, int dst)
{
    return src == kParserBlendSrcColor || src == kParserBlendOneMinusSrcColor ||
           dst == kParserBlendDstColor || dst == kParserBlendOneMinusDstColor;
}

// Operations 1 and 2 need subtraction and 3 and 4 need minimum and maximum. Operation 0 passes,
// and so do those from 5 up, because IsSupported tests that range itself.
bool BlendOperationSupported(int op)
{
    if (op == 1 || op == 2)
        return gGraphicsCaps.hasBlendSub;
    if (op == 3 || op == 4)
        return gGraphicsCaps.hasBlendMinMax;
    return true;
}

// Wraps a bare id in the key type that the sheet's float map is searched with.
FastPropertyName PropertyNameOf(int id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

// A linear search keeps the ids in the order they were first seen. ComputeFloatsHash is given such
// a list, so the order should stay the same from one Apply to the next.
void AppendUnique(DynamicArray<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.PushBack(id);
}
} // namespace

// A group that reads a property counts as set even if the property resolves to 8 or 0, because the
// test looks at the stored pair and not at the resolved value. Exact float comparison is fine
// here: the defaults are small whole numbers stored without arithmetic.
bool ShaderStencilGroup::IsUnset() const
{
    return comparison.propertyID == -1 && comparison.value == 8.0f && passOp.propertyID == -1 &&
           passOp.value == 0.0f && failOp.propertyID == -1 && failOp.value == 0.0f &&
           zFailOp.propertyID == -1 && zFailOp.value == 0.0f;
}

void RegisterStateProperty(DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet, int id, int size)
{
    if (!IsUserPropertyID(id))
        return;
    passSet.Add(id, size);
    AppendUnique(subShaderList, id);
}

void RegisterStateColor(DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet,
                        const ShaderStateColor& color)
{
    // A whole-colour id ends the matter even when it is a built-in one: RegisterStateProperty then
    // skips it, and the components are not looked at.
    if (color.colorPropertyID != -1)
    {
        RegisterStateProperty(subShaderList, passSet, color.colorPropertyID, 16);
        return;
    }
    for (const ShaderStateValue& component : color.components)
        RegisterStateProperty(subShaderList, passSet, component.propertyID, 4);
}

// With a whole-colour id the components become plain zeros, so no component id survives beside it.
// Without one, each component may be a number or a property of its own, for example a fixed red
// with an alpha taken from a property.
ShaderStateColor ConvertParserColor(const ParserColorValue& parsed)
{
    ShaderStateColor color;
    color.colorPropertyID = parsed.propertyId;
    // The order r, g, b, a fixes which index of components holds which channel.
    const ParserValue* components[4] = {&parsed.r, &parsed.g, &parsed.b, &parsed.a};
    for (int i = 0; i < 4; ++i)
        color.components[i] =
            parsed.propertyId != -1 ? ShaderStateValue{0.0f, -1} : ConvertValue(*components[i]);
    return color;
}

// The three stencil groups start unset and both masks start at 255, so a state that is never
// converted resolves to a disabled stencil test with full masks. The program slots must start
// null, since SetProgram and ReleasePrograms release whatever is not null.
ShaderState::ShaderState()
    : stateObjects(kMemDynamicArray), alphaTestRef(Literal(0.0f)), shininess(Literal(0.0f)),
      color(LiteralColor(0, 0, 0, 1)), diffuse(LiteralColor(0, 0, 0, 1)), ambient(LiteralColor(0, 0, 0, 1)),
      specular(LiteralColor(0, 0, 0, 1)), emission(LiteralColor(0, 0, 0, 1)), stencilRef(Literal(0.0f)),
      lighting(false), separateSpecular(false), fogStart(Literal(0.0f)), fogEnd(Literal(1.0f)),
      fogDensity(Literal(1.0f)), fogColor(LiteralColor(0, 0, 0, 0)), fogMode(0),
      colorMaterial(0), programs{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      hasUnusableProgram(false), stateProperties(kMemDynamicArray), needsPropertyKey(false),
      blendSrc(Literal(0.0f)), blendDst(Literal(0.0f)), blendSrcAlpha(Literal(0.0f)),
      blendDstAlpha(Literal(0.0f)), blendOp(Literal(0.0f)), blendOpAlpha(Literal(0.0f)),
      colorMask(Literal(0.0f)), alphaTestFunc(Literal(0.0f)), alphaToMask(Literal(0.0f)),
      zWrite(Literal(0.0f)), zTest(Literal(0.0f)), cull(Literal(0.0f)), offsetUnits(Literal(0.0f)),
      offsetFactor(Literal(0.0f)), stencilReadMask(Literal(255.0f)), stencilWriteMask(Literal(255.0f)),
      stencil(UnsetStencilGroup()), stencilFront(UnsetStencilGroup()), stencilBack(UnsetStencilGroup())
{
}

ShaderState::~ShaderState()
{
    Release();
}

// Works from the stored values and the sheet alone and changes no member, so equal property values
// give equal descriptions. That is what lets GetStateObjects cache the result under a key.
void ShaderState::ResolveDescriptions(const PropertySheet* sheet, ShaderStateDescriptions& out) const
{
    // Zeroing first leaves the stencil disabled, with operations 0, for a face that is not filled
    // in below.
    std::memset(&out, 0, sizeof(out));
    GfxBlendState& blend = out.blend;
    blend.srcBlend = ResolveClamped(blendSrc, sheet, 0, 10);
    blend.dstBlend = ResolveClamped(blendDst, sheet, 0, 10);
    blend.srcBlendAlpha = ResolveClamped(blendSrcAlpha, sheet, 0, 10);
    blend.dstBlendAlpha = ResolveClamped(blendDstAlpha, sheet, 0, 10);
    blend.blendOp = ResolveClamped(blendOp, sheet, 0, 20);
    blend.blendOpAlpha = ResolveClamped(blendOpAlpha, sheet, 0, 20);
    blend.renderTargetWriteMask = ResolveClamped(colorMask, sheet, 0, 15);
    blend.alphaTest = ResolveClamped(alphaTestFunc, sheet, 0, 8);
    // Switches are compared with zero and not truncated, so 0.5 counts as on, whereas truncation
    // would turn it off.
    blend.alphaToMask = ResolveShaderStateValue(alphaToMask, sheet) != 0.0f ? 1 : 0;

    out.depth.depthWrite = ResolveShaderStateValue(zWrite, sheet) != 0.0f ? 1 : 0;
    out.depth.depthFunc = ResolveClamped(zTest, sheet, 0, 8);

    const int cullMode = ResolveClamped(cull, sheet, 0, 2);
    out.raster.cullMode = cullMode;
    out.raster.depthBias = ResolveInt(offsetUnits, sheet);
    // The slope factor stays a float, while the constant bias above is truncated to whole units.
    out.raster.slopeScaledDepthBias = ResolveShaderStateValue(offsetFactor, sheet);

    // The both-faces settings go to the faces that are drawn.
    const ShaderStencilGroup* front = &stencilFront;
    // When the shared group is unset, each face keeps its own group. When it is set it replaces
    // the group of a drawn face: with front faces culled only the back group gives way, and with
    // no culling both do.
    const ShaderStencilGroup* back = &stencilBack;
    if (!stencil.IsUnset())
    {
        if (cullMode == kParserCullFront)
            back = &stencil;
        else if (cullMode == kParserCullBack)
            front = &stencil;
        else
            front = back = &stencil;
    }
    GfxStencilState& s = out.stencil;
    // The masks wrap to eight bits where the other settings clamp: -1 becomes 255 and 256 becomes
    // 0.
    s.readMask = uint8_t(ResolveInt(stencilReadMask, sheet) & 0xFF);
    s.writeMask = uint8_t(ResolveInt(stencilWriteMask, sheet) & 0xFF);
    // Comparison 8 is the unset value, so a face without a group keeps its default when the other
    // face enables the test.
    s.stencilFuncFront = 8;
    s.stencilFuncBack = 8;
    if (!front->IsUnset())
    {
        FillStencilFace(*front, sheet, s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront,
                        s.stencilZFailOpFront);
        s.stencilEnable = 1;
    }
    if (!back->IsUnset())
    {
        FillStencilFace(*back, sheet, s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack,
                        s.stencilZFailOpBack);
        s.stencilEnable = 1;
    }
}

// Looks the key up and, if it is absent, resolves the values and appends a new entry. The sheet
// matters only on that first request: a later call with the same key gets the old entry whatever
// its sheet holds, so a key must stand for one set of property values. Use the returned reference
// before the next insertion, which may move the array.
const ShaderStateObjects& ShaderState::GetStateObjects(int key, const PropertySheet* sheet)
{
    for (const ShaderStateObjects& entry : stateObjects)
    {
        if (entry.key == key)
            return entry;
    }
    ShaderStateDescriptions descriptions;
    ResolveDescriptions(sheet, descriptions);
    // Without a device the four object pointers stay null, but the blend description is still
    // recorded, so IsSupported has something to read.
    ShaderStateObjects entry = {key, nullptr, nullptr, nullptr, nullptr, descriptions.blend};
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        entry.blend = device.CreateBlendState(descriptions.blend);
        entry.depth = device.CreateDepthState(descriptions.depth);
        entry.raster = device.CreateRasterState(descriptions.raster);
        entry.stencil = device.CreateStencilState(descriptions.stencil);
    }
    stateObjects.PushBack(entry);
    return stateObjects.Back();
}

// Rebuilds this pass's own list from scratch but only adds to the shader-wide one, which gathers
// ids across calls. The alpha test and stencil references are left out of the table: they are
// passed at Apply and are not baked into a state object, so they need no separate key. A new value
// that ResolveDescriptions reads must be entered here too, or a change in its property would not
// lead to a new object.
void ShaderState::CollectStateObjectProperties(const PropertySheet* defaults,
                                               DynamicArray<int32_t>& shaderWide)
{
    stateProperties.Clear();
    needsPropertyKey = false;
    const ShaderStateValue* values[] = {
        &alphaTestFunc,
        &blendSrc,
        &blendDst,
        &blendSrcAlpha,
        &blendDstAlpha,
        &colorMask,
        &alphaToMask,
        &blendOp,
        &blendOpAlpha,
        &zWrite,
        &zTest,
        &cull,
        &offsetUnits,
        &offsetFactor,
        &stencilReadMask,
        &stencilWriteMask,
        &stencil.comparison,
        &stencil.passOp,
        &stencil.failOp,
        &stencil.zFailOp,
        &stencilFront.comparison,
        &stencilFront.passOp,
        &stencilFront.failOp,
        &stencilFront.zFailOp,
        &stencilBack.comparison,
        &stencilBack.passOp,
        &stencilBack.failOp,
        &stencilBack.zFailOp,
    };
    for (const ShaderStateValue* value : values)
    {
        const int id = value->propertyID;
        if (!IsUserPropertyID(id))
            continue;
        AppendUnique(stateProperties, id);
        // A single id without a default is enough to set the flag, and null defaults set it for
        // the first user property found.
        if (defaults == nullptr ||
            defaults->GetFloats().find(PropertyNameOf(id)) == defaults->GetFloats().end())
            needsPropertyKey = true;
    }
    for (int32_t id : stateProperties)
        AppendUnique(shaderWide, id);
}

// Null and a kind outside the array are ignored and give 0. An unsupported program is not stored
// either, so the slot keeps what it had, but the flag it sets makes IsSupported fail for the whole
// state.
uint32_t ShaderState::SetProgram(int kind, Program* program)
{
    if (program == nullptr || kind < 0 || kind >= kShaderTypeCount)
        return 0;
    if (!program->IsSupported())
    {
        hasUnusableProgram = true;
        return 0;
    }
    if (programs[kind] != nullptr)
        programs[kind]->Release();
    programs[kind] = program;
    program->AddRef();
    return program->ComputeChannels();
}

// Checks that the hardware can do what the pass asks for. A state with no entries passes unless a
// program was refused.
bool ShaderState::IsSupported() const
{
    if (hasUnusableProgram)
        return false;
    if (stateObjects.Empty())
        return true;
    // The first entry is the key-0 one after ConvertParserState, so the verdict rests on the
    // values from the global sheet and not on those of a particular material.
    const GfxBlendState& blend = stateObjects[0].blendDescription;
    if ((UsesBlendColorFactor(blend.srcBlend, blend.dstBlend) ||
         UsesBlendColorFactor(blend.srcBlendAlpha, blend.dstBlendAlpha)) &&
        !gGraphicsCaps.hasBlendColorFactors)
        return false;
    // Without separate alpha blending, the alpha factors and operation must repeat the colour
    // ones. Colour factors 5 and 10 with alpha factors 1 and 10, for example, are refused.
    if (!gGraphicsCaps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
         blend.blendOpAlpha != blend.blendOp))
        return false;
    if (!BlendOperationSupported(blend.blendOp) || !BlendOperationSupported(blend.blendOpAlpha))
        return false;
    // Only the colour operation is held to the logic-operation range; the device draws an alpha
    // operation it has no value for as an add.
    if (blend.blendOp >= 5 && !gGraphicsCaps.hasBlendLogicOps)
        return false;
    return true;
}

bool ShaderState::HasShadowVariantProgram() const
{
    for (Program* program : programs)
    {
        if (program != nullptr && program->HasShadowVariants())
            return true;
    }
    return false;
}

// Fills each slot of out, with null where there is no program. The substitution below replaces the
// whole set, because mixing an error program with the pass's own halves would not link.
void ShaderState::SelectSubPrograms(Shader* owner, SubProgram* out[kShaderTypeCount])
{
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        out[kind] =
            programs[kind] != nullptr ? programs[kind]->GetMatchingSubProgram(GlobalShaderKeywords) : nullptr;

    SubProgram* fragment = out[kShaderFragment];
    if (out[kShaderVertex] != nullptr || fragment == nullptr)
        return;
    // The cast of a null program also gives null, so a fragment without a GPU program keeps the
    // selection made above.
    const GpuProgramGL* gl = dynamic_cast<const GpuProgramGL*>(fragment->GetGpuProgram());
    if (gl == nullptr || gl->GetProgramType() != kGpuProgramTypeGLSLES)
        return;

    // A GLSL fragment program cannot run without its vertex half.
    Shader* errorShader = Shader::GetErrorShader();
    IntShader* errorRuntime = errorShader != nullptr ? errorShader->GetShaderLabShader() : nullptr;
    const Pass* errorPass = nullptr;
    // Each step is checked, since the error shader may have no subshader or no pass. In that case
    // the slots all become null and nothing of the original selection is left.
    if (errorRuntime != nullptr && errorRuntime->GetSubShaderCount() > 0)
    {
        const SubShader& active = errorRuntime->GetActiveSubShader();
        if (active.GetPassCount() > 0)
            errorPass = active.GetPass(0);
    }
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        Program* program = errorPass != nullptr ? errorPass->GetState().GetProgram(kind) : nullptr;
        out[kind] =
            program != nullptr && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0) : nullptr;
    }
    if (owner != nullptr)
        Shader::QueueForErrorShader(owner);
}

// Sends the whole pass state to the device. The key picks the cached state objects unless the pass
// needs a key of its own; the sheet supplies the values that are not cached.
const VertexChannelBindings* ShaderState::Apply(int key, const PropertySheet* sheet, Shader* owner)
{
    if (!GfxDeviceExists())
        return nullptr;
    GfxDevice& device = GetGfxDevice();

    const int effectiveFogMode = fogMode == kParserFogGlobal ? gGlobalFogMode : fogMode;
    if (effectiveFogMode != kFogDisabled)
        GraphicsHelper::SetFog(effectiveFogMode, fogStart, fogEnd, fogDensity, fogColor, sheet);
    else
        device.DisableFog();

    SubProgram* chosen[kShaderTypeCount];
    SelectSubPrograms(owner, chosen);
    GraphicsHelper::SetShaders(chosen, sheet);

    device.SetLightingMode(lighting, separateSpecular, colorMaterial);
    // The material is sent for lit passes and for passes that hold a vertex program. The test
    // looks at the pass's own program and not at the chosen variant.
    if (lighting || programs[kShaderVertex] != nullptr)
        GraphicsHelper::SetMaterial(ambient, diffuse, specular, emission, shininess, sheet);
    GraphicsHelper::SetColor(color, sheet);

    // The caller's key cannot be relied on when the defaults lack a property this pass reads, so a
    // key is hashed from the pass's own properties and its entry is made on demand.
    if (needsPropertyKey)
    {
        key = int(Pass::ComputeFloatsHash(stateProperties, sheet));
        GetStateObjects(key, sheet);
    }
    // The pointer is taken after the insertion above, because appending may move the entries.
    const ShaderStateObjects* entry = nullptr;
    for (const ShaderStateObjects& candidate : stateObjects)
    {
        if (candidate.key == key)
        {
            entry = &candidate;
            break;
        }
    }
    // An unknown key falls back to the first entry. A state that was never converted has none, so
    // its key-0 entry is made here from the construction values.
    if (entry == nullptr)
        entry = stateObjects.Empty() ? &GetStateObjects(0, GetGlobalProperties()) : &stateObjects[0];

    GraphicsHelper::SetBlendState(entry->blend, alphaTestRef, sheet);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    // The reference value travels beside the state object, so a material can change it without a
    // new cache entry.
    if (gPassStencilEnabled)
        device.SetStencilState(entry->stencil, ResolveInt(stencilRef, sheet));

    // After a switch to the error shader these are the bindings of its vertex program and not of
    // the pass's own.
    return chosen[kShaderVertex] != nullptr ? &chosen[kShaderVertex]->GetChannels() : nullptr;
}

void ShaderState::ReleasePrograms()
{
    // Iterates by reference so that the slots themselves become null; a second call, such as the
    // destructor's after an explicit Release, then finds nothing to release.
    for (Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void ShaderState::Release()
{
    ReleasePrograms();
    stateProperties.FreeAndReset();
    stateObjects.FreeAndReset();
}

// Call it once per state: a second conversion without Release would find the key-0 entry already
// present and keep the objects of the first one.
void ConvertParserState(const ParserShaderState& parsed, ShaderState& state,
                        DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet)
{
    state.zTest = ConvertValue(parsed.zTest);
    state.zWrite = ConvertValue(parsed.zWrite);
    state.alphaTestFunc = ConvertValue(parsed.alphaTestFunc);
    state.alphaTestRef = ConvertValue(parsed.alphaTestRef);
    state.shininess = ConvertValue(parsed.shininess);
    state.cull = ConvertValue(parsed.cull);
    state.offsetFactor = ConvertValue(parsed.offsetFactor);
    state.offsetUnits = ConvertValue(parsed.offsetUnits);
    state.alphaToMask = ConvertValue(parsed.alphaToMask);
    state.blendSrc = ConvertValue(parsed.blendSrc);
    state.blendDst = ConvertValue(parsed.blendDst);
    state.blendSrcAlpha = ConvertValue(parsed.blendSrcAlpha);
    state.blendDstAlpha = ConvertValue(parsed.blendDstAlpha);
    state.blendOp = ConvertValue(parsed.blendOp);
    state.blendOpAlpha = ConvertValue(parsed.blendOpAlpha);
    state.colorMask = ConvertValue(parsed.colorMask);
    state.color = ConvertParserColor(parsed.color);
    state.diffuse = ConvertParserColor(parsed.diffuse);
    state.ambient = ConvertParserColor(parsed.ambient);
    state.specular = ConvertParserColor(parsed.specular);
    state.emission = ConvertParserColor(parsed.emission);
    state.stencilReadMask = ConvertValue(parsed.stencilReadMask);
    state.stencilWriteMask = ConvertValue(parsed.stencilWriteMask);
    state.stencilRef = ConvertValue(parsed.stencilRef);
    state.fogStart = ConvertValue(parsed.fogStart);
    state.fogEnd = ConvertValue(parsed.fogEnd);
    state.fogDensity = ConvertValue(parsed.fogDensity);
    state.fogColor = ConvertParserColor(parsed.fogColor);
    state.lighting = parsed.lighting;
    state.separateSpecular = parsed.separateSpecular;
    state.fogMode = parsed.fogMode;
    state.colorMaterial = parsed.colorMaterial;

    // These are the values that Apply passes on with the sheet. Those baked into state objects are
    // missing on purpose, because CollectStateObjectProperties gathers them.
    const ShaderStateValue* floats[] = {&state.shininess,  &state.fogStart,     &state.fogEnd,
                                        &state.fogDensity, &state.alphaTestRef, &state.stencilRef};
    for (const ShaderStateValue* value : floats)
        RegisterStateProperty(subShaderList, passSet, value->propertyID, 4);
    const ShaderStateColor* colors[] = {&state.color,    &state.diffuse,  &state.ambient,
                                        &state.specular, &state.emission, &state.fogColor};
    for (const ShaderStateColor* value : colors)
        RegisterStateColor(subShaderList, passSet, *value);

    state.stencil =
        ConvertStencil(parsed.stencilPass, parsed.stencilFail, parsed.stencilZFail, parsed.stencilComp);
    state.stencilFront = ConvertStencil(parsed.stencilPassFront, parsed.stencilFailFront,
                                        parsed.stencilZFailFront, parsed.stencilCompFront);
    state.stencilBack = ConvertStencil(parsed.stencilPassBack, parsed.stencilFailBack,
                                       parsed.stencilZFailBack, parsed.stencilCompBack);

    // Comes last because it resolves the values assigned above, the stencil groups included.
    state.GetStateObjects(0, GetGlobalProperties());
}
} // namespace ShaderLab
