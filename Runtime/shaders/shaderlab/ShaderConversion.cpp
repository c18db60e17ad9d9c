/*
 * Turns shader text into a runtime shader: the text is parsed into a tree, and the tree is
 * converted from the top down into a default property sheet, subshaders, passes, programs and
 * sub-programs. While a pass is converted, the properties its state, stages and programs use are
 * gathered in the pass's own set, and those of state and stages also in a list of the subshader.
 * Programs are sorted by keyword mask, and those the device cannot run are kept only where a mask
 * has nothing better. The dependency list is handed through all levels, because UsePass, fallback
 * and dependencies refer to other shaders. Failures go to the shared error object, and a shader
 * left without subshaders is not returned.
 */
#include "Runtime/shaders/shaderlab/ShaderConversion.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"

namespace ShaderLab
{
namespace
{
// The renderer that accepts every program text.
const int kRendererAcceptingEveryProgram = 4;
// Longer shader parts of a UsePass name name no shader.
const size_t kMaxUsePassShaderNameLength = 255;

int PropertyID(const core::string& name)
{
    FastPropertyName id;
    id.Init(name.c_str());
    return id.index;
}

int ShadowsNativeKeywordIndex()
{
    // Looked up on the first call only; later calls reuse the index.
    static const int s_Index = GetShaderKeywordIndex("SHADOWS_NATIVE");
    return s_Index;
}

bool DeviceAcceptsEveryProgram()
{
    // The existence test comes first so that the device is not asked for its renderer when there
    // is none.
    return GfxDeviceExists() && GetGfxDevice().GetRenderer() == kRendererAcceptingEveryProgram;
}

void BuildDefaultSheet(const ParserShader& tree, PropertySheet& sheet)
{
    for (const ParserProperty& property : tree.properties)
    {
        const FastPropertyName id(property.name.c_str());
        const float* v = property.defaultValue;
        switch (property.type)
        {
        case kParserPropColor:
            // A color is announced as such besides getting its four values; a plain vector gets
            // only the values.
            sheet.AddColorProperty(id);
            sheet.SetVectorValues(id, v[0], v[1], v[2], v[3]);
            break;
        case kParserPropVector:
            sheet.SetVectorValues(id, v[0], v[1], v[2], v[3]);
            break;
        case kParserPropFloat:
        case kParserPropRange:
            sheet.SetFloat(id, v[0]);
            break;
        case kParserPropTexture:
            // If the sheet gives no entry, the texture property is left out and the remaining ones
            // are still added.
            if (PropertySheet::TexEnvEntry* entry = sheet.GetOrCreateTexEnv(id))
                entry->texEnv->InitFromProperty(property);
            break;
        default:
            break;
        }
    }
}

// Appends the passes a UsePass names; false when it names none.
bool ResolveUsePass(const ParserUsePass& usePass, SubShader& subShader, ShaderDependencyList& dependencies,
                    bool dependenciesComplete, ShaderErrors& errors)
{
    const core::string& name = usePass.name;
    // Splits at the last slash, as shader names may contain slashes themselves:
    // "Effects/Blur/BASE" means pass "BASE" of shader "Effects/Blur". A slash at position 0 would
    // leave the shader name empty and is refused.
    const size_t slash = name.rfind('/');
    if (slash == core::string::npos || slash == 0)
    {
        errors.AddShaderError(("UsePass: unable to separate shader/passname part in '" + name + "'").c_str(),
                              -1, false);
        return false;
    }
    const core::string shaderName = name.substr(0, slash);
    const core::string passName = name.substr(slash + 1);
    if (shaderName.size() > kMaxUsePassShaderNameLength)
        return false;
    Shader* shader = FindShaderForShaderLab(shaderName, dependencies, dependenciesComplete);
    IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // A shader that is not found or has no subshaders fails without a message; the caller then
    // drops the whole subshader.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    std::vector<Pass*> found;
    // Only the first subshader of the other shader is searched. Several passes may share the name,
    // and all of them are added, as the same objects and not as copies.
    runtime->GetSubShader(0).FindPassesByName(passName, found);
    for (Pass* pass : found)
        subShader.AddPass(pass);
    return !found.empty();
}

// The sizes the packed values of a program's parameters take, entered into the pass's set.
void AddProgramParametersToSet(GpuProgramParameters& params, PropertyNamesSet& passSet)
{
    for (const GpuProgramParameters::ValueParameter& value : params.GetValueParams())
    {
        // A value with more than one row is entered with 64 bytes whatever its row count, so three
        // rows also count as 64 and not 48. A single row takes 16. Names that are not user
        // properties are left out.
        if (IsUserPropertyID(value.nameID))
            passSet.Add(value.nameID, value.rowCount > 1 ? 64 : 16);
    }
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        if (IsUserPropertyID(texture.nameID))
            passSet.Add(texture.nameID, 80);
    }
}
} // namespace

void ConvertChannelBindings(const ParserChannelBindings& parsed, VertexChannelBindings& runtime)
{
    for (int target = 0; target < ParserChannelBindings::kTargetCount; ++target)
    {
        const int source = parsed.source[target];
        // A source that is negative or above 254 does not fit the byte table and is stored as
        // kNoSource.
        runtime.sourceForTarget[target] =
            source < 0 || source > 254 ? uint8_t(VertexChannelBindings::kNoSource) : uint8_t(source);
    }
    runtime.targetMask = uint32_t(parsed.targetMask);
    runtime.sourceMask = uint32_t(parsed.sourceMask);
    // Comes last, once the sources and both masks are in place.
    runtime.RecomputeDirect();
}

// Builds one sub-program and fills its parameters from the parsed lists, entering the names in the
// pass's set. The result may still be unsupported; CreateProgramFromParser sorts that out.
SubProgram* CreateSubProgramFromParser(const ParserSubProgram& parsed, ShaderErrors&,
                                       PropertyNamesSet& passSet)
{
    // The program's own parameters join the set with their sizes below; the copy the
    // sub-program makes of them is not the pass's.
    PropertyNamesSet programProperties;
    SubProgram* subProgram = new SubProgram(parsed.source, &programProperties);
    if (subProgram == nullptr)
        return nullptr;

    VertexChannelBindings& channels = subProgram->GetChannels();
    // Channels the sub-program already has take precedence, then the parsed ones. If both are
    // empty, the vertex position is bound, so that the target mask does not stay empty.
    if (channels.GetTargetMask() == 0)
        ConvertChannelBindings(parsed.channels, channels);
    if (channels.GetTargetMask() == 0)
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    GpuProgramParameters* params = subProgram->GetParams(0);
    // Without a parameter block there is nothing to fill, and the sub-program is returned as it
    // is.
    if (params == nullptr)
        return subProgram;
    AddProgramParametersToSet(*params, passSet);
    // Number -1 places the parameter outside every constant buffer; the loops further down pass
    // the buffer's index instead.
    for (const ParserVectorParam& vector : parsed.vectorParams)
        params->AddVectorParam(vector.index, vector.type, vector.count, vector.name.c_str(), -1, &passSet);
    for (const ParserMatrixParam& matrix : parsed.matrixParams)
        params->AddMatrixParam(matrix.index, matrix.name.c_str(), matrix.rows, 4, -1, &passSet);

    if (!parsed.constantBuffers.empty())
    {
        GpuProgramParameters::ConstantBufferList& buffers = params->GetConstantBuffers();
        buffers.reserve(buffers.size() + parsed.constantBuffers.size());
        for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
        {
            const ParserConstantBuffer& source = parsed.constantBuffers[i];
            GpuProgramParameters::ConstantBuffer buffer;
            buffer.nameID = PropertyID(source.name);
            // Negative sizes from a broken text count as empty.
            const int declared = source.size > 0 ? source.size : 0;
            // Rounds up to a multiple of 16: 20 becomes 32, 16 stays 16 and 0 stays 0. The cap is
            // itself such a multiple and keeps the addition of 15 from overflowing an int.
            buffer.size = declared > 0x7FFFFFF0 ? 0x7FFFFFF0 : (declared + 15) & ~15;
            // Stays -1 when no binding carries the buffer's name; if several do, the last one
            // counts.
            buffer.bindIndex = -1;
            for (const ParserBufferBinding& binding : parsed.constantBufferBindings)
            {
                if (binding.name == source.name)
                    buffer.bindIndex = binding.index;
            }
            buffers.push_back(buffer);
            // Without a device the buffer is still described in the parameters, only no device
            // buffer is made.
            if (GfxDeviceExists())
                GetGfxDevice().CreateConstantBuffer(buffer.nameID, buffer.size);
            // Index in the full list, not in the parsed one: if the program brought two buffers of
            // its own, the first parsed buffer gets number 2. It is therefore taken after the
            // push.
            const int number = int(buffers.size()) - 1;
            for (const ParserVectorParam& vector : source.vectorParams)
                params->AddVectorParam(vector.index, vector.type, vector.count, vector.name.c_str(), number,
                                       &passSet);
            for (const ParserMatrixParam& matrix : source.matrixParams)
                params->AddMatrixParam(matrix.index, matrix.name.c_str(), matrix.rows, 4, number, &passSet);
        }
    }

    // Called when all vector and matrix parameters, including those in buffers, have been added;
    // textures and plain buffers follow it.
    params->MakeReady();
    for (const ParserTextureParam& texture : parsed.textureParams)
        params->AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension,
                                &passSet);
    GpuProgramGL* gl = dynamic_cast<GpuProgramGL*>(subProgram->GetGpuProgram());
    // Checked after the parsed textures were added, so that they count too. A program over the
    // limit is marked and not deleted, which lets the caller still use it if its keyword mask has
    // no supported one.
    if (gl != nullptr && params->GetTextureParamCount() > gGraphicsCaps.maxTexUnits)
        gl->SetNotSupported();
    for (const ParserBufferBinding& buffer : parsed.bufferParams)
        params->AddBufferParam(buffer.index, buffer.name.c_str(), &passSet);
    return subProgram;
}

// Groups the sub-programs by keyword mask, in the order the masks first appear, and then picks one
// group per mask. The caller receives the program and has to release its reference.
Program* CreateProgramFromParser(const ParserProgram& parsed, int kind, int gpuProgramID,
                                 ShaderErrors& errors, PropertyNamesSet& passSet)
{
    const int shadowsNative = ShadowsNativeKeywordIndex();
    // An index past the last keyword bit gives 0, which switches the filter below off and avoids
    // shifting too far.
    const uint64_t shadowsNativeBit = shadowsNative < kMaxShaderKeywords ? uint64_t(1) << shadowsNative : 0;
    const bool keepShadowsNative = DeviceAcceptsEveryProgram() || gGraphicsCaps.hasNativeShadowMap;

    struct Variant
    {
        uint64_t mask;
        std::vector<SubProgram*> supported;
        std::vector<SubProgram*> unsupported;
    };
    std::vector<Variant> variants;
    for (const ParserSubProgram* source : parsed.subPrograms)
    {
        const uint64_t mask = source->keywordMask.GetMask();
        size_t number = 0;
        while (number < variants.size() && variants[number].mask != mask)
            ++number;
        // The mask gets its entry before the filters run, so an entry can stay empty; it then adds
        // no sub-program and nothing to the count.
        if (number == variants.size())
            variants.push_back(Variant{mask, {}, {}});
        // Skipped before creation, so no sub-program is built for native shadows on a device that
        // lacks them.
        if ((mask & shadowsNativeBit) != 0 && !keepShadowsNative)
            continue;
        if (!IsGpuProgramTextSupported(source->source))
            continue;
        SubProgram* subProgram = CreateSubProgramFromParser(*source, errors, passSet);
        if (subProgram == nullptr)
            continue;
        const GpuProgram* gpu = subProgram->GetGpuProgram();
        (gpu != nullptr && gpu->IsSupported() ? variants[number].supported : variants[number].unsupported)
            .push_back(subProgram);
    }

    // The count has to match the sub-programs added below, so it uses the same choice. A mask with
    // two supported and one unsupported counts 2, a mask with only one unsupported counts 1, and
    // the program is made for 3.
    int count = 0;
    for (const Variant& variant : variants)
        count += int(!variant.supported.empty() ? variant.supported.size() : variant.unsupported.size());
    Program* program = new Program(count, kind);
    for (Variant& variant : variants)
    {
        // Unsupported sub-programs are used only if the mask has no supported one, so the mask is
        // still represented in the program.
        std::vector<SubProgram*>& chosen =
            !variant.supported.empty() ? variant.supported : variant.unsupported;
        std::vector<SubProgram*>& dropped =
            !variant.supported.empty() ? variant.unsupported : variant.supported;
        for (SubProgram* subProgram : dropped)
        {
            // Sub-programs that are not handed to the program are disposed of here, through the
            // device while one exists and directly otherwise.
            if (GfxDeviceExists())
                GetGfxDevice().DestroySubProgram(subProgram);
            else
                delete subProgram;
        }
        ShaderKeywordSet keywords;
        keywords.SetMask(variant.mask);
        for (SubProgram* subProgram : chosen)
        {
            if (program != nullptr)
                program->AddSubProgram(subProgram, keywords);
            else if (GfxDeviceExists())
                GetGfxDevice().DestroySubProgram(subProgram);
            else
                delete subProgram;
        }
    }
    if (program != nullptr)
        program->SetGpuProgramID(gpuProgramID);
    return program;
}

Pass* ConvertParserPass(const ParserPass& parsed, ShaderErrors& errors, DynamicArray<int32_t>& subShaderList,
                        Shader*)
{
    Pass* pass = new Pass(kPassNormal);
    if (pass == nullptr)
        return nullptr;
    // Each step below adds to this one set, so in the end it covers the state, the programs and
    // the texture stages of the pass.
    PropertyNamesSet& passSet = pass->GetStatePropertySet();
    ConvertParserState(parsed.state, pass->GetState(), subShaderList, passSet);
    ConvertChannelBindings(parsed.state.channels, pass->GetChannels());
    for (const std::pair<const int, int>& tag : parsed.state.tags)
        pass->GetTags()[tag.first] = tag.second;
    pass->SetName(parsed.state.name);

    for (int kind = 0; kind < kParserProgramKindCount; ++kind)
    {
        const ParserProgram* source = parsed.programs[kind];
        // A pass need not have a program of every kind; missing kinds are skipped.
        if (source == nullptr)
            continue;
        Program* program = CreateProgramFromParser(*source, kind, parsed.state.gpuProgramID, errors, passSet);
        if (program == nullptr)
            continue;
        pass->AddProgramChannels(pass->GetState().SetProgram(kind, program));
        // Gives up this function's reference after the state has received the program, so the
        // pointer must not be used past this line.
        program->Release();
    }

    std::vector<TextureStage>& stages = pass->GetTextureStages();
    stages.resize(parsed.texEnvs.size());
    // Stages keep the order and number of the parsed ones. The texture and matrix ids are
    // registered for the pass and the subshader alike, so both know what the stage reads.
    for (size_t i = 0; i < parsed.texEnvs.size(); ++i)
    {
        const ParserTexEnv& source = parsed.texEnvs[i];
        TextureStage& stage = stages[i];
        stage.textureProperty = source.textureId;
        RegisterStateProperty(subShaderList, passSet, source.textureId, 80);
        stage.matrixProperty = source.matrixId;
        RegisterStateProperty(subShaderList, passSet, source.matrixId, 64);
        stage.colorCombiner = source.colorCombiner;
        stage.alphaCombiner = source.alphaCombiner;
        // The color property is registered only if a constant color was given, so other stages do
        // not claim one.
        if (source.hasConstantColor)
        {
            ParserColorValue color;
            color.r = source.constantColor[0];
            color.g = source.constantColor[1];
            color.b = source.constantColor[2];
            color.a = source.constantColor[3];
            color.propertyId = source.constantColorId;
            stage.constantColor = ConvertParserColor(color);
            RegisterStateColor(subShaderList, passSet, stage.constantColor);
            stage.hasConstantColor = 1;
        }
    }
    return pass;
}

Pass* ConvertParserGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kPassGrab);
    if (pass == nullptr)
        return nullptr;
    pass->SetName(parsed.name);
    for (const std::pair<const int, int>& tag : parsed.tags)
        pass->GetTags()[tag.first] = tag.second;
    // With no texture name the pass's grab name is left as its constructor set it, instead of
    // becoming the id of an empty text.
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(PropertyID(parsed.textureName));
    return pass;
}

// Passes are added in their parsed order, and those a UsePass brings in take the place of that
// entry. Null means the subshader cannot be used.
SubShader* ConvertParserSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies,
                                  bool dependenciesComplete, ShaderErrors& errors, Shader* owner)
{
    SubShader* subShader = new SubShader();
    if (subShader == nullptr)
        return nullptr;
    for (const ParserBasePass* base : parsed.passes)
    {
        switch (base->type)
        {
        case kParserPassNormal:
            subShader->AddPass(ConvertParserPass(static_cast<const ParserPass&>(*base), errors,
                                                 subShader->GetStatePropertyIDs(), owner));
            break;
        case kParserPassGrab:
            subShader->AddPass(ConvertParserGrabPass(static_cast<const ParserGrabPass&>(*base)));
            break;
        case kParserPassUse:
            // One unresolved UsePass discards the whole subshader, including passes converted
            // before it, so that it never runs with a pass missing.
            if (!ResolveUsePass(static_cast<const ParserUsePass&>(*base), *subShader, dependencies,
                                dependenciesComplete, errors))
            {
                delete subShader;
                return nullptr;
            }
            break;
        default:
            break;
        }
    }
    for (const std::pair<const int, int>& tag : parsed.tags)
        subShader->GetTags()[tag.first] = tag.second;
    subShader->SetLOD(parsed.lod);
    return subShader;
}

IntShader* ConvertParserShader(const ParserShader& tree, ShaderDependencyList& dependencies,
                               bool dependenciesComplete, ShaderErrors& errors, Shader* owner)
{
    // An incomplete list is emptied and then passed to every lookup below; a complete one is taken
    // as it stands.
    if (!dependenciesComplete)
        dependencies.clear();
    IntShader* shader = new IntShader();
    if (shader == nullptr)
        return nullptr;

    // A shader may not fall back to itself: the error is recorded and no fallback name is set, but
    // the conversion goes on. The test for empty comes first, so a nameless shader without a
    // fallback raises no error.
    if (tree.fallback.empty() || tree.fallback != tree.name)
        shader->SetFallbackName(tree.fallback);
    else
        errors.AddShaderError(
            FormatString("can't fallback to the same shader name '%s'", tree.name.c_str()).c_str(), 0, true);
    shader->SetCustomEditorName(tree.customEditor);
    for (const std::pair<core::string, core::string>& dependency : tree.dependencies)
        shader->GetDependencies().push_back(dependency);

    PropertySheet* sheet = new PropertySheet();
    if (sheet != nullptr)
        BuildDefaultSheet(tree, *sheet);
    shader->SetDefaultSheet(sheet);

    for (const ParserSubShader* parsed : tree.subShaders)
    {
        // A subshader that could not be converted is left out and the others are still tried, so
        // the finished shader may have none. CreateShaderFromText checks for that.
        if (SubShader* subShader =
                ConvertParserSubShader(*parsed, dependencies, dependenciesComplete, errors, owner))
            shader->AddSubShader(subShader);
    }
    shader->ResolveFallback(dependencies, dependenciesComplete);
    shader->ResolveDependencies(dependencies, dependenciesComplete);
    return shader;
}

// Returns null on failure. The tree stays in treeOut even then, whenever the parser produced one,
// and is not deleted here, so the caller has to deal with it in both cases.
IntShader* CreateShaderFromText(const char* text, int length, ShaderDependencyList& dependencies,
                                bool dependenciesComplete, ParserShader*& treeOut, ShaderErrors& errors,
                                int renderer, Shader* owner)
{
    errors.Clear();
    treeOut = ParseShaderText(text, length, renderer, errors);
    // Parse errors stop here even if a tree exists. Errors added during the conversion are not
    // tested again; from then on only the number of subshaders decides.
    if (treeOut == nullptr || errors.HasErrors())
        return nullptr;
    IntShader* shader = ConvertParserShader(*treeOut, dependencies, dependenciesComplete, errors, owner);
    if (shader == nullptr)
        return nullptr;
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // A shader that switched its fallback off fails without a message of its own; the caller still
    // gets null.
    if (!treeOut->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}
} // namespace ShaderLab
