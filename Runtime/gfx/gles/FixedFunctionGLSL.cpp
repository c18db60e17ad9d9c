/*
 * Builds the GLSL ES source of a vertex and a fragment shader that reproduce a fixed-function
 * state: transform, lighting, texture coordinates, fog, texture combiners and alpha test. The two
 * public generators walk the same state object and append text to a string, leaving the pieces to
 * the helpers in the unnamed namespace. Nothing links the stages except names, so varyings must be
 * spelled and typed alike in both, which is why they share the unit count and the varying helper.
 * Order inside the generated text matters too: declarations and functions precede main, and main
 * writes gl_Position and eyePosition before the code that reads them.
 */
#include "Runtime/gfx/gles/FixedFunctionGLSL.h"

#include <algorithm>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/FastPropertyName.h"

namespace
{
void AppendInt(core::string& out, int value)
{
    out += std::to_string(value).c_str();
}

const char* PerDrawMatrixName(int index)
{
    return ShaderLab::GetBuiltinPerDrawMatrixParamName(index);
}

// Relies on the texture matrix constants being consecutive: unit 2 is looked up as
// kShaderInstanceMatTexture0 + 2.
const char* TextureMatrixName(int unit)
{
    return PerDrawMatrixName(ShaderLab::kShaderInstanceMatTexture0 + unit);
}

// Light 2 with part "position" gives glstate_light2_position. The declarations and main both build
// the name here, so they cannot drift apart.
void AppendLightUniformName(core::string& out, int light, const char* part)
{
    out += "glstate_light";
    AppendInt(out, light);
    out += "_";
    out += part;
}

// Both stages must loop over this clamped count; a stage using the raw texUnitCount could declare
// varyings that the other one lacks.
int UnitCount(const FixedFunctionStateGLES& state)
{
    return std::min<int>(state.texUnitCount, kFixedFunctionMaxTexUnits);
}

// "M * expr", or the expression alone for a unit without a texture matrix: its matrix would be
// the identity, and the vertex text declares no matrix for it.
void AppendTexMatrixProduct(core::string& out, const FixedFunctionStateGLES& state, int unit,
                            const char* expr, int exprUnit)
{
    if (state.HasTexMatrix(unit))
    {
        out += TextureMatrixName(unit);
        out += " * ";
    }
    out += expr;
    // A negative exprUnit means the expression is complete as passed. Otherwise the number is
    // glued to its end, so "_glesMultiTexCoord" with unit 1 reads _glesMultiTexCoord1.
    if (exprUnit >= 0)
        AppendInt(out, exprUnit);
}

// Writes precision, type and name, while the caller has already written in, out or varying. The
// cube test comes first, so a cube unit keeps a vec3 v_texCoord even with object texgen. Object
// texgen on other units passes all four components under another name, because its divide by w
// happens per fragment.
void AppendUnitVarying(core::string& out, const FixedFunctionStateGLES& state, int unit)
{
    if (state.IsCubeUnit(unit))
        out += "highp vec3 v_texCoord";
    else if (state.texGenMode[unit] == kTexGenObject)
        out += "highp vec4 v_texGenObjCoord";
    else
        out += "mediump vec2 v_texCoord";
    AppendInt(out, unit);
    out += ";\n";
}

// The diffuse argument is GLSL text pasted into the function body. It may be "vertexColor", which
// is why each lighting function takes a parameter of exactly that name. GLSL needs a function
// declared before its call, so direction and computeLighting must stay ahead of the three light
// functions.
void AppendLightingFunctions(core::string& out, const FixedFunctionStateGLES& state, const char* diffuse)
{
    out += "\nvec3 direction(vec4 from, vec4 to)\n";
    out += "{\n";
    out += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    out += "}\n";

    out += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 "
           "vertexColor)\n";
    out += "{\n";
    out += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    out += "    vec3 color = NdotL * ";
    out += diffuse;
    out += ".rgb * light.diffuse.rgb;\n";
    // The highlight uses the constant (0,0,1) as the direction to the viewer, so it needs no eye
    // position. The NdotL test in the generated text keeps highlights off surfaces that face away
    // from the light.
    if (state.flags & kFFSeparateSpecular)
    {
        out += "    if (NdotL > 0.0)\n";
        out += "    {\n";
        out += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        out += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        out +=
            "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
            "light.diffuse.rgb;\n";
        out += "    }\n";
    }
    out += "    return color;\n";
    out += "}\n";

    out += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    out += "{\n";
    // The position is used directly as the direction to the light and is not normalized, so NdotL
    // is a true cosine only when the uniform holds a unit vector.
    out += "    vec3 dirToLight = light.position.xyz;\n";
    out += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    out += "}\n";

    // Shared by point and spot lights. distSqr must be taken before dirToLight is scaled to unit
    // length, since attenuation needs the real distance: with atten.z = 0.25 and a distance of 2,
    // distSqr is 4 and att is 1 / (1 + 1) = 0.5.
    const char* const attenuatedDirection = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                            "    float distSqr = dot(dirToLight, dirToLight);\n"
                                            "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                            "    dirToLight *= inversesqrt(distSqr);\n";

    out += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
           "vertexColor)\n";
    out += "{\n";
    out += attenuatedDirection;
    out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    out += "}\n";

    out += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
           "vertexColor)\n";
    out += "{\n";
    out += attenuatedDirection;
    // spotDirection is compared with the direction towards the light, so it has to point back at
    // the light. The cone edge is a linear ramp that starts at atten.x with slope atten.y: for 0.5
    // and 4, a rho of 0.5 gives 0, 0.625 gives 0.5, and 0.75 or more gives 1.
    out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    out += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    out += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    out += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), "
           "0.0, 1.0);\n";
    out += "}\n";
}

// Emits the code in main that fills one unit's varying. The branches must pick the same case as
// AppendUnitVarying, cube first and then object texgen, or the assignment would not fit the
// declared type or name.
void AppendUnitTexCoords(core::string& out, const FixedFunctionStateGLES& state, int unit)
{
    const int texGen = state.texGenMode[unit];
    if (state.IsCubeUnit(unit))
    {
        out += "    v_texCoord";
        AppendInt(out, unit);
        out += " = vec3(";
        AppendTexMatrixProduct(out, state, unit, "_glesMultiTexCoord", unit);
        out += ");\n";
        if (texGen == kTexGenCubeReflect)
        {
            // The coordinate just written to the varying serves as the normal and is then
            // overwritten by the reflection. The braces give each unit its own n, and eyePosition
            // exists because the vertex generator requests it for this mode.
            out += "{\n";
            out += "    vec3 n = v_texCoord";
            AppendInt(out, unit);
            out += ".xyz;\n";
            out += "    v_texCoord";
            AppendInt(out, unit);
            out += " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
            out += "}\n";
        }
    }
    else if (texGen == kTexGenSphereMap)
    {
        // The incoming coordinate is treated as a normal and turned into eye space. A normal of
        // (0,0,1) seen along (0,0,-1) reflects to (0,0,1); adding (0,0,1) gives length 2, so m is
        // 0.25 and the result is the map's centre (0.5, 0.5). The braces let several units declare
        // the same local names.
        out += "{\n";
        out += "    vec3 n = vec3(";
        out += PerDrawMatrixName(ShaderLab::kShaderInstanceMatInvTransMV);
        out += " * _glesMultiTexCoord";
        AppendInt(out, unit);
        out += ");\n";
        out += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
        out += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
        out += "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
        out += "    v_texCoord";
        AppendInt(out, unit);
        out += " = vec2(";
        AppendTexMatrixProduct(out, state, unit, "vec4(texCoord, 0,0)", -1);
        out += ");\n";
        out += "}\n";
    }
    else if (texGen == kTexGenObject)
    {
        out += "    v_texGenObjCoord";
        AppendInt(out, unit);
        out += " = (";
        AppendTexMatrixProduct(out, state, unit, "_glesMultiTexCoord", unit);
        out += ").xyzw;\n";
    }
    else if (state.HasTexMatrix(unit))
    {
        // The full product is kept in a temporary because a projected unit also needs its w:
        // (2,4,0,2) becomes (1,2). This code has no braces of its own, so the unit number in the
        // name prevents a second declaration of the same local.
        out += "    vec4 tmpTexCoord";
        AppendInt(out, unit);
        out += " = (";
        AppendTexMatrixProduct(out, state, unit, "_glesMultiTexCoord", unit);
        out += ").xyzw;\n";
        out += "    v_texCoord";
        AppendInt(out, unit);
        out += " = tmpTexCoord";
        AppendInt(out, unit);
        if (state.IsProjected(unit))
        {
            out += ".xy / tmpTexCoord";
            AppendInt(out, unit);
            out += ".w;\n";
        }
        else
            out += ".xy;\n";
    }
    else
    {
        out += "    v_texCoord";
        AppendInt(out, unit);
        out += " = _glesMultiTexCoord";
        AppendInt(out, unit);
        out += ".xy;\n";
    }
}

// Must follow the gl_Position line, whose z it reads. _glesFogVar is the share of the surface
// colour that remains, 1 meaning no fog, and the fog colour is weighted by the rest. Forcing its
// alpha to 1 makes the fragment's alpha come out as a * 1 + fog.a * 0, so fog leaves it unchanged.
void AppendVertexFog(core::string& out, int fogMode)
{
    const char* const fogColorLine = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    const char* const expFogLine =
        "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    switch (fogMode)
    {
    case 3:
        // Squared exponential fog: a product of 2 is squared to 4 and leaves exp2(-4) = 1/16 of
        // the colour, where mode 2 would leave 1/4 for the same product.
        out += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
        out += "    _patchFog = _patchFog * _patchFog;\n";
        out += expFogLine;
        out += fogColorLine;
        break;
    case 2:
        out += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        out += expFogLine;
        out += fogColorLine;
        break;
    case 1:
        // Linear fog, with z as slope and w as offset: for -0.1 and 1.5, a position z of 10 leaves
        // 0.5 of the colour.
        out +=
            "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
            "_glesFogVar.a = 1.0;\n";
        out += fogColorLine;
        break;
    default:
        break;
    }
}

enum CombinerPart
{
    kPartRGBA,
    kPartRGB,
    kPartA,
};

// Operations beyond the two-operand codes, for the three-operand form.
enum
{
    // Two-operand codes are masked to 8 bits when read from the word, so values from 0x100 up
    // cannot collide with them.
    kCombinerMultiplyAdd = 0x100,
    kCombinerMultiplySubtract = 0x101,
};

// Writes one operand as a bracketed vec4 expression followed by a swizzle that fits the part being
// computed. One minus the texture alpha for an RGB line becomes (vec4(1.0) - texture).aaa; without
// the brackets the swizzle would bind to texture alone.
void AppendCombinerOperand(core::string& out, int source, int modifier, CombinerPart part, int unit)
{
    out += "(";
    if (modifier == kCombinerModifierOneMinus || modifier == kCombinerModifierOneMinusAlpha)
        out += "vec4(1.0) - ";
    switch (source)
    {
    case kCombinerSourcePrevious:
        out += "prev";
        break;
    case kCombinerSourceTexture:
        out += "texture";
        break;
    case kCombinerSourceConstant:
        out += "_glesTextureEnvColor";
        AppendInt(out, unit);
        break;
    case kCombinerSourcePrimaryColor:
        out += "v_color";
        break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ")";
    if (modifier > kCombinerModifierOneMinusAlpha)
        return;
    const bool alpha = modifier == kCombinerModifierAlpha || modifier == kCombinerModifierOneMinusAlpha;
    switch (part)
    {
    case kPartRGBA:
        out += alpha ? ".aaaa" : ".rgba";
        break;
    case kPartRGB:
        out += alpha ? ".aaa" : ".rgb";
        break;
    case kPartA:
        out += ".a";
        break;
    }
}

// Decodes one packed combiner word into one assignment to color, or to its .rgb or .a. With the
// three-operand bit set, a two-bit kind selects the operation and the operation field is not read.
void AppendCombinerLine(core::string& out, uint32_t word, CombinerPart part, int unit)
{
    int operation;
    if (word & kCombinerThreeOperandBit)
    {
        switch ((word >> kCombinerThreeOperandKindShift) & 3)
        {
        case 1:
            operation = kCombinerMultiplyAdd;
            break;
        case 3:
            operation = kCombinerMultiplySubtract;
            break;
        case 2:
            LogMessage("Combiner function not supported by OpenGLES, defaulting to LERP!", 0, "", __LINE__,
                       1);
            operation = kCombinerLerp;
            break;
        default:
            operation = kCombinerLerp;
            break;
        }
    }
    else
        operation = (word >> kCombinerOperationShift) & 0xFF;

    // A dot product fills all four channels from the colour word, so the RGB line is widened to
    // vec4 and a dot product in the alpha word adds no line. A different alpha operation still
    // takes effect, because the caller appends the alpha line after the colour line.
    if (operation == kCombinerDot3 || operation == kCombinerDot3RGBA)
    {
        if (part == kPartA)
            return;
        part = kPartRGBA;
    }

    const int sourceA = (word >> kCombinerSourceAShift) & 3;
    const int modifierA = (word >> kCombinerModifierAShift) & 0x3F;
    const int sourceB = (word >> kCombinerSourceBShift) & 3;
    const int modifierB = (word >> kCombinerModifierBShift) & 0x3F;
    const int sourceC = (word >> kCombinerSourceCShift) & 3;
    // Operand C has fewer usable modifier bits: bits 1 and 2 are kept and bit 0 is forced on, so a
    // stored 4 is used as 5.
    const int modifierC = ((word >> kCombinerModifierCShift) & 6) | 1;
    const int scale = int(word >> kCombinerScaleShift);

    const char* type = part == kPartRGBA ? "vec4" : (part == kPartRGB ? "vec3" : "float");

    out += "        color";
    out += part == kPartRGBA ? "" : (part == kPartRGB ? ".rgb" : ".a");
    out += " = ";

    switch (operation)
    {
    case kCombinerReplace:
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        break;
    case kCombinerModulate:
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        out += " * ";
        AppendCombinerOperand(out, sourceB, modifierB, part, unit);
        break;
    case kCombinerAdd:
    case kCombinerSubtract:
        out += "(";
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        out += operation == kCombinerAdd ? " + " : " - ";
        AppendCombinerOperand(out, sourceB, modifierB, part, unit);
        out += ")";
        break;
    case kCombinerAddSigned:
        out += "(";
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        out += " + ";
        AppendCombinerOperand(out, sourceB, modifierB, part, unit);
        out += " - ";
        // The bias needs the width of the part, for instance vec3(0.5) on an RGB line. Inputs of
        // 0.75 and 0.5 give 0.75.
        out += type;
        out += "(0.5))";
        break;
    case kCombinerLerp:
        // B comes first because mix returns its first argument at weight 0: A = 1, B = 0 and a C
        // alpha of 0.25 give 0.25. The weight is read as a single alpha whatever the part, which
        // mix accepts for vectors too.
        out += "mix(";
        AppendCombinerOperand(out, sourceB, modifierB, part, unit);
        out += ", ";
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        out += ", ";
        AppendCombinerOperand(out, sourceC, modifierC, kPartA, unit);
        out += ")";
        break;
    case kCombinerMultiplyAdd:
    case kCombinerMultiplySubtract:
        out += "(";
        // The operands are combined as A * C plus or minus B, so C is the factor and B the term,
        // not the order in which the word stores them.
        AppendCombinerOperand(out, sourceA, modifierA, part, unit);
        out += " * ";
        AppendCombinerOperand(out, sourceC, modifierC, part, unit);
        out += operation == kCombinerMultiplyAdd ? " + " : " - ";
        AppendCombinerOperand(out, sourceB, modifierB, part, unit);
        out += ")";
        break;
    case kCombinerDot3:
    case kCombinerDot3RGBA:
        out += type;
        // Operands hold signed vectors packed into 0..1, hence the 0.5 offsets and the factor 4:
        // (1, 0.5, 0.5) with itself gives 4 * 0.25 = 1. kCombinerDot3 puts the result in RGB and
        // takes alpha from operand A; the RGBA form spreads it over all four channels.
        out += operation == kCombinerDot3 ? "(vec3(4.0 * dot(" : "(4.0 * dot(";
        AppendCombinerOperand(out, sourceA, modifierA, kPartRGB, unit);
        out += " - vec3(0.5), ";
        AppendCombinerOperand(out, sourceB, modifierB, kPartRGB, unit);
        out += " - vec3(0.5))";
        if (operation == kCombinerDot3)
        {
            out += "), ";
            AppendCombinerOperand(out, sourceA, modifierA, kPartA, unit);
        }
        out += ")";
        break;
    default:
        LogMessage(FormatString("Error: Unsupported combiner operation %d\n", operation).c_str(), 0, "",
                   __LINE__, 1);
        // A constant of the right width keeps the generated shader compilable after an unknown
        // operation.
        out += type;
        out += "(1.0)";
        break;
    }

    // The scale is a plain multiplier, so a word must carry 1 to leave the result as it is; 2
    // appends " * float(2.0)".
    if (scale != 1)
    {
        out += " * float(";
        AppendInt(out, scale);
        out += ".0)";
    }
    out += ";\n";
}

// The comparison that fails the alpha test of a function, or null when the function has none.
const char* AlphaTestDiscardOperator(int alphaFunc)
{
    // Each operator is the negation of the pass condition. Code 5 passes on greater, so it
    // discards on "<=", and an alpha equal to the reference is dropped.
    switch (alphaFunc)
    {
    case 2:
        return ">=";
    case 3:
        return "!=";
    case 4:
        return ">";
    case 5:
        return "<=";
    case 6:
        return "==";
    case 7:
        return "<";
    default:
        return nullptr;
    }
}

// The vertex attributes, the colour and fog varyings, and each unit's coordinates in and out.
void AppendVertexInputs(core::string& out, const FixedFunctionStateGLES& state, int unitCount,
                        const char* attr, const char* vary)
{
    out += attr;
    out += "highp vec4 _glesVertex;\n";
    out += attr;
    out += "mediump vec3 _glesNormal;\n";
    // The uniform stands in for the missing attribute; main makes the same choice when it sets
    // vertexColor, so both tests must stay in step.
    if (state.flags & kFFNoVertexColors)
        out += "uniform lowp vec4 _glesFFColor;\n";
    else
    {
        out += attr;
        out += "lowp vec4 _glesColor;\n";
    }
    out += vary;
    out += "lowp vec4 v_color;\n";

    if (state.fogMode > 0)
    {
        out += "uniform highp vec4 _glesFogParams;\n";
        out += "uniform lowp vec4 _glesFogColor;\n";
        out += vary;
        out += "lowp vec4 _glesFogColorPreMul;\n";
        out += vary;
        out += "lowp vec4 _glesFogVar;\n";
    }

    for (int j = 0; j < unitCount; ++j)
    {
        out += attr;
        out += state.HasTexMatrix(j) ? "highp" : "mediump";
        out += " vec4 _glesMultiTexCoord";
        AppendInt(out, j);
        out += ";\n";
        out += vary;
        AppendUnitVarying(out, state, j);
    }
}

// The material and light model parameters; with lights, their uniforms and the functions that
// evaluate them.
void AppendLightingDeclarations(core::string& out, const FixedFunctionStateGLES& state, int lightCount,
                                const char* diffuse)
{
    out += "struct LightModelParameters {\n";
    out += "    vec4 ambient;\n";
    out += "};\n";
    out += "struct MaterialParameters {\n";
    out += "    vec4 emission;\n";
    out += "    vec4 ambient;\n";
    out += "    vec4 diffuse;\n";
    out += "    vec4 specular;\n";
    out += "    float shininess;\n";
    out += "};\n";
    out += "uniform LightModelParameters _glesLightModel;\n";
    out += "uniform MaterialParameters _glesFrontMaterial;\n";
    if (lightCount > 0)
    {
        out += "struct LightSourceParameters {\n";
        out += "    vec4 diffuse;\n";
        out += "    vec4 position;\n";
        out += "    vec3 spotDirection;\n";
        out += "    vec4 atten;\n";
        out += "};\n";
        out += "uniform vec4 ";
        out += ShaderLab::GetBuiltinVectorParamName(ShaderLab::kShaderVecLightModelAmbient);
        out += ";\n";
        static const char* const kLightParts[4] = {"diffuse", "position", "spotDirection", "attenuation"};
        // Uniforms are declared for the maximum number of lights, whatever lightCount says, while
        // main reads those of the evaluated lights.
        for (int j = 0; j < kFixedFunctionMaxLights; ++j)
        {
            for (const char* part : kLightParts)
            {
                out += "uniform vec4 ";
                AppendLightUniformName(out, j, part);
                out += ";\n";
            }
        }
        out += "uniform mat3 _glesNormalMatrix;\n";
        AppendLightingFunctions(out, state, diffuse);
    }
}

// main's lit colour: emission and ambient, then each evaluated light's term.
void AppendVertexLighting(core::string& out, const FixedFunctionStateGLES& state, int lightCount,
                          int evaluatedLights, const char* emission, const char* ambient, const char* diffuse)
{
    out += "    vec3 color        = ";
    out += emission;
    out += ".rgb + ";
    out += ambient;
    out += ".rgb * _glesLightModel.ambient.rgb;\n";
    if (lightCount > 0)
    {
        out += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
        for (int j = 0; j < evaluatedLights; ++j)
        {
            // The two tables run in parallel: struct field on the left of the assignment, uniform
            // suffix on the right. They differ in the last entry, atten against attenuation. Entry
            // 2 needs .xyz because the uniform is a vec4 and the field a vec3.
            static const char* const kFields[4] = {"diffuse", "position", "spotDirection", "atten"};
            static const char* const kNames[4] = {"diffuse", "position", "spotDirection", "attenuation"};
            out += "    LightSourceParameters light";
            AppendInt(out, j);
            out += ";\n";
            for (int f = 0; f < 4; ++f)
            {
                out += "    light";
                AppendInt(out, j);
                out += ".";
                out += kFields[f];
                out += " = ";
                AppendLightUniformName(out, j, kNames[f]);
                out += f == 2 ? ".xyz;\n" : ";\n";
            }
            const int kind = state.GetLightKind(j);
            if (kind == 0)
                out += "    color += computeSpotLight(light";
            else if (kind == 1)
                out += "    color += computeDirLight(light";
            else
                out += "    color += computePointLight(light";
            AppendInt(out, j);
            // Directional lights get no eyePosition argument, because a shader with only such
            // lights may not declare that variable.
            out += kind == 1 ? ", eyeNormal, vertexColor);\n" : ", eyePosition, eyeNormal, vertexColor);\n";
        }
    }
    // Alpha comes from the diffuse source alone; lights add to the RGB sum and do not touch it.
    out += "    float alpha = ";
    out += diffuse;
    out += ".a;\n";
    out += "    v_color = vec4(color, alpha);\n";
}
} // namespace

core::string GenerateFixedFunctionVertexShader(const FixedFunctionStateGLES& state, int glslVersion)
{
    const bool es3 = glslVersion >= 300;
    // With uniform blocks the block line carries the uniform keyword, so its members get a blank
    // prefix instead.
    const bool blocks = es3 && gGraphicsCaps.useGLSL300;
    const char* const attr = es3 ? "in " : "attribute ";
    const char* const vary = es3 ? "out " : "varying ";
    const char* const uniformPrefix = blocks ? " " : "uniform ";

    const int unitCount = UnitCount(state);
    const bool lighting = (state.flags & kFFLighting) != 0;
    const int lightCount = lighting ? state.lightCount : 0;
    const int evaluatedLights = std::min<int>(lightCount, kFixedFunctionMaxLights);

    // These flags decide both which matrices are declared and whether main computes eyePosition. A
    // new feature that reads eyePosition must set the flag here, or its generated code will use an
    // undeclared name.
    bool eyePosition = lightCount > 0 && !(state.flags & kFFAllLightsDirectional);
    // A light evaluated as spot or point always needs the eye position, whatever the flag says.
    for (int j = 0; j < evaluatedLights; ++j)
        eyePosition = eyePosition || state.GetLightKind(j) != 1;
    bool normalMatrix = false;
    bool anyTexMatrix = false;
    for (int j = 0; j < unitCount; ++j)
    {
        const int texGen = state.texGenMode[j];
        eyePosition = eyePosition || texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect;
        normalMatrix = normalMatrix || texGen == kTexGenSphereMap;
        anyTexMatrix = anyTexMatrix || state.HasTexMatrix(j);
    }

    const bool colorMaterialAD = (state.flags & kFFColorMaterialAmbientDiffuse) != 0;
    const char* const diffuse = colorMaterialAD ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const char* const ambient = colorMaterialAD ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* const emission =
        (state.flags & kFFColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";

    const char* const mvpName = PerDrawMatrixName(ShaderLab::kShaderInstanceMatMVP);
    const char* const modelViewName = PerDrawMatrixName(ShaderLab::kShaderInstanceMatMV);

    core::string out;
    out.reserve(4096);
    if (es3)
    {
        // GLSL requires the version directive ahead of every declaration, so this has to be the
        // first text appended.
        out += "#version ";
        AppendInt(out, glslVersion);
        out += " es\n";
    }

    if (blocks)
        out += "uniform _ffTransform {\n";
    // A null entry marks a matrix that this state does not need and is skipped below, so the
    // contents of the transform block vary with the state. The MVP matrix is present in every
    // variant.
    const char* transformNames[3] = {mvpName, eyePosition ? modelViewName : nullptr,
                                     normalMatrix ? PerDrawMatrixName(ShaderLab::kShaderInstanceMatInvTransMV)
                                                  : nullptr};
    for (const char* name : transformNames)
    {
        if (name == nullptr)
            continue;
        out += "    ";
        out += uniformPrefix;
        out += "highp mat4 ";
        out += name;
        out += ";\n";
    }
    if (blocks)
        out += "};\n";

    AppendVertexInputs(out, state, unitCount, attr, vary);

    // GLSL does not allow a uniform block without members, so the block is opened only when at
    // least one unit has a matrix.
    if (anyTexMatrix)
    {
        if (blocks)
            out += "uniform _ffUVTransform {\n";
        for (int j = 0; j < unitCount; ++j)
        {
            if (!state.HasTexMatrix(j))
                continue;
            out += uniformPrefix;
            out += "highp mat4 ";
            out += TextureMatrixName(j);
            out += ";\n";
        }
        if (blocks)
            out += "};\n";
    }

    if (lighting)
        AppendLightingDeclarations(out, state, lightCount, diffuse);

    out += "\nvoid main()\n";
    out += "{\n";
    out += "    gl_Position = ";
    out += mvpName;
    out += " * _glesVertex;\n";
    // In OpenGL ES the size of a point is undefined unless the vertex shader writes it.
    if (state.flags & kFFPoints)
        out += "    gl_PointSize = 1.0;\n";
    out += (state.flags & kFFNoVertexColors) ? "    vec4 vertexColor = _glesFFColor;\n"
                                             : "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
    {
        out += "    highp vec4 eyePosition  = ";
        out += modelViewName;
        out += " * _glesVertex;\n";
    }

    for (int j = 0; j < unitCount; ++j)
        AppendUnitTexCoords(out, state, j);

    AppendVertexFog(out, state.fogMode);

    if (lighting)
        AppendVertexLighting(out, state, lightCount, evaluatedLights, emission, ambient, diffuse);
    else
        out += "    v_color = vertexColor;\n";

    out += "}\n";
    return out;
}

core::string GenerateFixedFunctionFragmentShader(const FixedFunctionStateGLES& state, int glslVersion)
{
    const bool es3 = glslVersion >= 300;
    const char* const in = es3 ? "in " : "varying ";
    // GLSL ES 3.00 has no gl_FragColor, so the shader declares an output of its own under this
    // name.
    const char* const output = es3 ? "_glesFragColor" : "gl_FragColor";
    const int unitCount = UnitCount(state);
    // Codes 0 and 8 mean no test: neither the reference uniform nor a discard is emitted.
    const bool alphaTest = state.alphaFunc != 0 && state.alphaFunc != 8;
    const bool fog = state.fogMode > 0;

    core::string out;
    out.reserve(2048);
    if (es3)
    {
        out += "#version ";
        AppendInt(out, glslVersion);
        out += " es\n";
    }
    out += in;
    out += "lowp vec4 v_color;\n";
    if (alphaTest)
        out += "uniform lowp float _glesAlphaTestReference;\n";
    if (fog)
    {
        out += in;
        out += "lowp vec4 _glesFogColorPreMul;\n";
        out += in;
        out += "lowp vec4 _glesFogVar;\n";
    }
    for (int j = 0; j < unitCount; ++j)
    {
        out += in;
        AppendUnitVarying(out, state, j);
        out += state.IsCubeUnit(j) ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler";
        AppendInt(out, j);
        out += ";\n";
        out += "uniform lowp vec4 _glesTextureEnvColor";
        AppendInt(out, j);
        out += ";\n";
    }
    if (es3)
        out += "out lowp vec4 _glesFragColor;\n";

    out += "\nvoid main()\n";
    out += "{\n";
    out += "    lowp vec4 color = v_color;\n";
    for (int j = 0; j < unitCount; ++j)
    {
        if (state.IsCubeUnit(j) || state.texGenMode[j] != kTexGenObject)
            continue;
        // Object texgen units arrive as v_texGenObjCoord, which leaves the name v_texCoord free
        // for a local holding the divided coordinate. The combiner loop can then sample v_texCoord
        // for every unit alike.
        out += "\thighp vec2 v_texCoord";
        AppendInt(out, j);
        out += " = v_texGenObjCoord";
        AppendInt(out, j);
        out += ".xy / v_texGenObjCoord";
        AppendInt(out, j);
        out += ".w;\n";
    }

    for (int j = 0; j < unitCount; ++j)
    {
        // The braces are needed: the local named texture hides the ES 3 function of that name from
        // the end of its own initializer on, and closing the scope makes the function callable
        // again for the next unit.
        out += "    {\n        /* Combiner ";
        AppendInt(out, j);
        out += " */\n";
        out += "        lowp vec4 texture = ";
        out += es3 ? "texture" : (state.IsCubeUnit(j) ? "textureCube" : "texture2D");
        out += "(u_sampler";
        AppendInt(out, j);
        out += ", v_texCoord";
        AppendInt(out, j);
        out += ");\n";
        // prev is a copy because the RGB line may change color before the alpha line runs, and
        // both must read the preceding unit's result. Unit 0 starts from the vertex colour.
        out += j == 0 ? "        lowp vec4 prev = v_color;\n" : "        lowp vec4 prev = color;\n";
        // Equal words give the same operation for all channels, so one vec4 line replaces the
        // separate RGB and alpha lines.
        if (state.colorCombiner[j] == state.alphaCombiner[j])
            AppendCombinerLine(out, state.colorCombiner[j], kPartRGBA, j);
        else
        {
            AppendCombinerLine(out, state.colorCombiner[j], kPartRGB, j);
            AppendCombinerLine(out, state.alphaCombiner[j], kPartA, j);
        }
        out += "    }\n";
    }

    out += "    ";
    out += output;
    out += fog ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n";

    if (alphaTest)
    {
        // Code 1 never passes, so the discard is unconditional and needs no comparison. Discarding
        // after the output was written is fine, since the whole fragment is dropped.
        if (state.alphaFunc == 1)
            out += "        discard;\n";
        else if (const char* op = AlphaTestDiscardOperator(state.alphaFunc))
        {
            out += "    if (color.a ";
            out += op;
            out += "_glesAlphaTestReference)\n";
            out += "        discard;\n";
        }
    }

    out += "}\n";
    return out;
}
