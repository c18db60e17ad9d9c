// The generated fixed-function texts, character for character. The device caches programs by key
// and the compiler sees exactly these texts, so whole texts are compared where they are short and
// exact lines where they are long.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/gfx/gles/FixedFunctionGLSL.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/fixedfunction/FixedFunctionTestKeys.h"

namespace
{
// The generator reads useGLSL300 from the capability record; the ES 3 device sets it.
class FixedFunctionTextTest : public ::testing::Test
{
protected:
    // The capability record is global, so without this the version used last by one test would
    // leak into whatever runs next in the process.
    void TearDown() override { gGraphicsCaps.useGLSL300 = m_SavedUseGLSL300; }

    // Sets the capability flag before generating, so that flag and version argument agree. Since
    // each call sets it anew, a test may mix versions freely, for example a vertex text at 300
    // followed by a fragment text at 200.
    std::string Vertex(const FixedFunctionStateGLES& key, int version)
    {
        gGraphicsCaps.useGLSL300 = version >= 300;
        return GenerateFixedFunctionVertexShader(key, version).c_str();
    }
    // Fragment counterpart of Vertex, setting the flag in the same way and not relying on an
    // earlier Vertex call.
    std::string Fragment(const FixedFunctionStateGLES& key, int version)
    {
        gGraphicsCaps.useGLSL300 = version >= 300;
        return GenerateFixedFunctionFragmentShader(key, version).c_str();
    }

    // The initializer runs when the fixture is constructed, ahead of the test body, so it captures
    // the value from before the first Vertex or Fragment call.
    bool m_SavedUseGLSL300 = gGraphicsCaps.useGLSL300;
};

// The position of the match is ignored. A piece made of several lines therefore checks that those
// lines are adjacent and in order, which separate single-line pieces would not.
bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// The text of one unit's combiner lines in a fragment text of a single-unit key.
std::string CombinerLines(const std::string& fragment)
{
    // Unit 0 starts from v_color, while later units write "prev = color". The helper therefore
    // finds the lines of unit 0 and cannot be used to look at a later one.
    const std::string head = "        lowp vec4 prev = v_color;\n";
    const size_t begin = fragment.find(head);
    // When the head is missing, begin is npos and this search fails as well. The marker returned
    // below then shows up in the failed comparison, where substr would have thrown.
    const size_t end = fragment.find("    }\n", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return "<no combiner block>";
    return fragment.substr(begin + head.size(), end - begin - head.size());
}
} // namespace

TEST_F(FixedFunctionTextTest, PlainKeyGivesTheShortestTextsAtBothVersions)
{
    const FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // At version 200 there is no version directive. The normal attribute is declared even though
    // this key has no lighting and main does not read it.
    EXPECT_EQ("    uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "attribute lowp vec4 _glesColor;\n"
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n",
              Vertex(key, 200));
    EXPECT_EQ("varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n"
              "}\n",
              Fragment(key, 200));
    // The body of main is the same as at 200. What changes is the version line, the matrix moving
    // into the _ffTransform block, and "in" and "out" replacing "attribute" and "varying".
    EXPECT_EQ("#version 300 es\n"
              "uniform _ffTransform {\n"
              "     highp mat4 glstate_matrix_mvp;\n"
              "};\n"
              "in highp vec4 _glesVertex;\n"
              "in mediump vec3 _glesNormal;\n"
              "in lowp vec4 _glesColor;\n"
              "out lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n",
              Vertex(key, 300));
    // GLSL ES 3.00 has no gl_FragColor, so the text declares its own output variable and writes to
    // that.
    EXPECT_EQ("#version 300 es\n"
              "in lowp vec4 v_color;\n"
              "out lowp vec4 _glesFragColor;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    _glesFragColor = color;\n"
              "}\n",
              Fragment(key, 300));
}

TEST_F(FixedFunctionTextTest, TexturedFoggedAlphaTestedKeyGivesExactTexts)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    key.fogMode = 1;
    key.alphaFunc = 5;
    // The texture coordinate attribute is mediump here because the unit has neither a texture
    // matrix nor coordinate generation; units with a matrix get highp, as the coordinate
    // generation test shows. Fog declarations come before those of the texture unit, and the fog
    // lines run after gl_Position is written because they read its z.
    EXPECT_EQ(
        "    uniform highp mat4 glstate_matrix_mvp;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "attribute lowp vec4 _glesColor;\n"
        "varying lowp vec4 v_color;\n"
        "uniform highp vec4 _glesFogParams;\n"
        "uniform lowp vec4 _glesFogColor;\n"
        "varying lowp vec4 _glesFogColorPreMul;\n"
        "varying lowp vec4 _glesFogVar;\n"
        "attribute mediump vec4 _glesMultiTexCoord0;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "\nvoid main()\n"
        "{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesColor;\n"
        "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
        "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
        "_glesFogVar.a = 1.0;\n"
        "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"
        "    v_color = vertexColor;\n"
        "}\n",
        Vertex(key, 200));
    // The discard test reads color.a, the alpha before fog. Fog would not change it anyway:
    // _glesFogVar.a is 1, so the premultiplied fog colour has alpha 0 and the result is a * 1 + 0.
    // For the colour channels a factor of 0.25 gives a quarter of the surface colour plus three
    // quarters of the fog colour.
    EXPECT_EQ("varying lowp vec4 v_color;\n"
              "uniform lowp float _glesAlphaTestReference;\n"
              "varying lowp vec4 _glesFogColorPreMul;\n"
              "varying lowp vec4 _glesFogVar;\n"
              "varying mediump vec2 v_texCoord0;\n"
              "uniform sampler2D u_sampler0;\n"
              "uniform lowp vec4 _glesTextureEnvColor0;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    {\n"
              "        /* Combiner 0 */\n"
              "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
              "        lowp vec4 prev = v_color;\n"
              "        color = (texture).rgba * (v_color).rgba;\n"
              "    }\n"
              "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
              "    if (color.a <=_glesAlphaTestReference)\n"
              "        discard;\n"
              "}\n",
              Fragment(key, 200));

    const std::string fragment3 = Fragment(key, 300);
    EXPECT_TRUE(Contains(fragment3, "in mediump vec2 v_texCoord0;\n"
                                    "uniform sampler2D u_sampler0;\n"
                                    "uniform lowp vec4 _glesTextureEnvColor0;\n"
                                    "out lowp vec4 _glesFragColor;\n"));
    // The local variable has the same name as the built-in function. This is legal because the
    // scope of a GLSL variable starts after its initializer, so the call still reaches the
    // function and the combiner line below it reads the variable.
    EXPECT_TRUE(Contains(fragment3, "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"));
    EXPECT_TRUE(Contains(fragment3, "    _glesFragColor = color * _glesFogVar + _glesFogColorPreMul;\n"));
}

TEST_F(FixedFunctionTextTest, TwoDirectionalLightsNeedNoEyePositionButDeclareFourLights)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    SetLights(key, {1, 1});
    for (int version : {200, 300})
    {
        const std::string vertex = Vertex(key, version);
        // The two spaces before the equals sign are part of the generated text. With a single
        // space the piece could not match that line, and the check would pass whatever the
        // generator wrote.
        EXPECT_FALSE(Contains(vertex, "eyePosition  =")) << version;
        EXPECT_FALSE(Contains(vertex, "glstate_matrix_modelview0")) << version;
        EXPECT_TRUE(Contains(vertex, "    color += computeDirLight(light0, eyeNormal, vertexColor);\n"));
        EXPECT_TRUE(Contains(vertex, "    color += computeDirLight(light1, eyeNormal, vertexColor);\n"));
        // The semicolon matters: it matches the declaration of a local light2 but not uniforms
        // such as glstate_light2_diffuse, which are expected to be present.
        EXPECT_FALSE(Contains(vertex, "light2;")) << version;
        // The uniforms do not follow the light count. All four lights have their four vectors
        // declared although this key uses two, which makes 16 declarations to find.
        for (int light = 0; light < 4; ++light)
        {
            const std::string prefix = "uniform vec4 glstate_light" + std::to_string(light);
            for (const char* part : {"_diffuse;\n", "_position;\n", "_spotDirection;\n", "_attenuation;\n"})
                EXPECT_TRUE(Contains(vertex, prefix + part)) << prefix << part;
        }
        EXPECT_TRUE(Contains(vertex, "uniform vec4 glstate_lightmodel_ambient;\n"
                                     "uniform vec4 glstate_light0_diffuse;\n"));
        // The uniforms are all vec4, so the spot direction is narrowed with .xyz when it is copied
        // into the local structure.
        EXPECT_TRUE(Contains(vertex, "    LightSourceParameters light1;\n"
                                     "    light1.diffuse = glstate_light1_diffuse;\n"
                                     "    light1.position = glstate_light1_position;\n"
                                     "    light1.spotDirection = glstate_light1_spotDirection.xyz;\n"
                                     "    light1.atten = glstate_light1_attenuation;\n"));
        // This is the starting colour, emission plus ambient, to which the light calls are added.
        // The normal is brought to eye space once, before the first call needs it.
        EXPECT_TRUE(Contains(vertex,
                             "    vec3 color        = _glesFrontMaterial.emission.rgb + "
                             "_glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;\n"
                             "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n"));
        // The lights contribute rgb only. Alpha comes from the material's diffuse colour, and the
        // closing brace in the piece shows that nothing follows the final write.
        EXPECT_TRUE(Contains(vertex, "    float alpha = _glesFrontMaterial.diffuse.a;\n"
                                     "    v_color = vec4(color, alpha);\n"
                                     "}\n"));
    }
}

TEST_F(FixedFunctionTextTest, SpotAndPointLightsUseTheEyePositionAndOnlyFourAreEvaluated)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // Kind 0 gives a spot light, 1 a directional and 2 a point light. Six lights are set, so the
    // last two exceed the limit of four and must leave no trace in the text.
    SetLights(key, {0, 2, 1, 7, 2, 0});
    const std::string vertex2 = Vertex(key, 200);
    EXPECT_TRUE(Contains(vertex2, "    uniform highp mat4 glstate_matrix_mvp;\n"
                                  "    uniform highp mat4 glstate_matrix_modelview0;\n"
                                  "attribute highp vec4 _glesVertex;\n"));
    // The eye position has to be computed before the light calls below, which take it as an
    // argument.
    EXPECT_TRUE(Contains(vertex2,
                         "    vec4 vertexColor = _glesColor;\n"
                         "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"));
    EXPECT_TRUE(
        Contains(vertex2, "    color += computeSpotLight(light0, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(
        Contains(vertex2, "    color += computePointLight(light1, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(vertex2, "    color += computeDirLight(light2, eyeNormal, vertexColor);\n"));
    // Any kind other than spot and directional is a point light.
    EXPECT_TRUE(
        Contains(vertex2, "    color += computePointLight(light3, eyePosition, eyeNormal, vertexColor);\n"));
    // The bare name covers uniforms, locals and calls at once, so the fifth light may not appear
    // in any form.
    EXPECT_FALSE(Contains(vertex2, "light4"));
    // At version 300 the modelview matrix joins the same uniform block, after the mvp matrix.
    // Member order is part of the expected text.
    EXPECT_TRUE(Contains(Vertex(key, 300), "uniform _ffTransform {\n"
                                           "     highp mat4 glstate_matrix_mvp;\n"
                                           "     highp mat4 glstate_matrix_modelview0;\n"
                                           "};\n"));
}

TEST_F(FixedFunctionTextTest, LightingFunctionsFollowSpecularAndColorMaterial)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // The single light is a point light, yet the spot function is looked up below: the lighting
    // functions are written whether or not a light of their kind is present.
    SetLights(key, {2});
    const std::string plain = Vertex(key, 200);
    EXPECT_TRUE(Contains(
        plain, "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, "
               "vec4 vertexColor)\n"
               "{\n"
               "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
               "    vec3 color = NdotL * _glesFrontMaterial.diffuse.rgb * light.diffuse.rgb;\n"
               "    return color;\n"
               "}\n"));
    // The squared distance is taken before the direction is normalized, as it would be 1
    // afterwards. With atten.z = 0.25 and a distance of 2, att is 1 / (1 + 0.25 * 4) = 0.5. With
    // atten.x = 0.5 and atten.y = 2, a rho of 0.75 gives a spot factor of 0.5, and a rho of 0.5 or
    // less gives 0.
    EXPECT_TRUE(Contains(
        plain, "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, "
               "vec4 vertexColor)\n"
               "{\n"
               "    vec3 dirToLight = direction(eyePosition, light.position);\n"
               "    float distSqr = dot(dirToLight, dirToLight);\n"
               "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
               "    dirToLight *= inversesqrt(distSqr);\n"
               "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
               "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
               "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
               "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, "
               "vertexColor), 0.0, 1.0);\n"
               "}\n"));

    key.flags |= kFFSeparateSpecular | kFFColorMaterialAmbientDiffuse;
    const std::string specular = Vertex(key, 200);
    // Specular is added only where the surface faces the light. The half vector uses a fixed view
    // direction of +z, so it does not depend on the vertex position. The tabs in the HdotN line
    // belong to the generated text and must not be turned into spaces.
    EXPECT_TRUE(Contains(specular, "    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n"
                                   "    if (NdotL > 0.0)\n"
                                   "    {\n"
                                   "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
                                   "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                                   "        color += pow(HdotN, _glesFrontMaterial.shininess) * "
                                   "_glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
                                   "    }\n"
                                   "    return color;\n"));
    // With ambient and diffuse colour material, the vertex colour replaces the material in three
    // places: the diffuse term above, the ambient term here, and the alpha checked next.
    EXPECT_TRUE(Contains(specular,
                         "    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * "
                         "_glesLightModel.ambient.rgb;\n"));
    EXPECT_TRUE(Contains(specular, "    float alpha = vertexColor.a;\n"));

    // The old colour material flag is cleared first so that one mode is tested at a time. The
    // vertex colour now stands in for emission, and ambient goes back to the material.
    key.flags &= ~kFFColorMaterialAmbientDiffuse;
    key.flags |= kFFColorMaterialEmission;
    EXPECT_TRUE(Contains(Vertex(key, 200),
                         "    vec3 color        = vertexColor.rgb + _glesFrontMaterial.ambient.rgb * "
                         "_glesLightModel.ambient.rgb;\n"));
}

TEST_F(FixedFunctionTextTest, LightingWithoutLightsHasOnlyTheMaterialTerms)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // Plain assignment replaces whatever flags the key had, leaving lighting switched on without
    // any light.
    key.flags = kFFLighting | kFFAllLightsDirectional;
    const std::string vertex = Vertex(key, 200);
    // The material uniform is followed directly by main, so no lighting function is written
    // between them.
    EXPECT_TRUE(Contains(vertex, "uniform LightModelParameters _glesLightModel;\n"
                                 "uniform MaterialParameters _glesFrontMaterial;\n"
                                 "\nvoid main()\n"));
    EXPECT_FALSE(Contains(vertex, "LightSourceParameters"));
    // The name is also a parameter of the lighting functions, so its absence shows that both the
    // normal computation and those functions are gone.
    EXPECT_FALSE(Contains(vertex, "eyeNormal"));
    // The alpha line comes straight after the ambient term, with no light call in between.
    EXPECT_TRUE(Contains(vertex, "_glesLightModel.ambient.rgb;\n"
                                 "    float alpha = _glesFrontMaterial.diffuse.a;\n"));
}

TEST_F(FixedFunctionTextTest, PointsAndMissingVertexColors)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    key.flags = kFFPoints | kFFNoVertexColors;
    const std::string vertex = Vertex(key, 300);
    // The uniform takes the place of the colour attribute, right after the normal. The rest of
    // main is unaffected because it reads vertexColor, which is filled from one or the other.
    EXPECT_TRUE(Contains(vertex, "in mediump vec3 _glesNormal;\n"
                                 "uniform lowp vec4 _glesFFColor;\n"
                                 "out lowp vec4 v_color;\n"));
    // The name _glesFFColor does not contain this string, so the check is not upset by the
    // replacement uniform.
    EXPECT_FALSE(Contains(vertex, "_glesColor"));
    // A point size is written because GL leaves the size of rasterized points undefined when the
    // shader does not set it.
    EXPECT_TRUE(Contains(vertex, "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                 "    gl_PointSize = 1.0;\n"
                                 "    vec4 vertexColor = _glesFFColor;\n"));
}

TEST_F(FixedFunctionTextTest, FogModesWriteTheirFactorLines)
{
    struct Case
    {
        int mode;
        const char* lines;
    };
    // Mode 1 is linear: with z = -0.1 and w = 1.5 a depth of 10 gives 0.5, and a depth of 15 or
    // more gives 0. Mode 2 is exponential: with y = 0.5 a depth of 4 gives exp2(-2) = 0.25. Mode 3
    // squares the product first: with x = 0.5 the same depth gives exp2(-4) = 0.0625. A factor of
    // 1 means no fog.
    const Case cases[] = {
        {1, "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
            "_glesFogVar.a = 1.0;\n"
            "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"},
        {2, "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"
            "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
            "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"},
        {3, "    float _patchFog = _glesFogParams.x * gl_Position.z;\n"
            "    _patchFog = _patchFog * _patchFog;\n"
            "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
            "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"},
    };
    for (const Case& c : cases)
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        key.fogMode = int8_t(c.mode);
        const std::string vertex = Vertex(key, 300);
        // The lines are framed by their neighbours on both sides, so an extra or missing statement
        // in the fog section fails as well.
        EXPECT_TRUE(Contains(vertex, std::string("    vec4 vertexColor = _glesColor;\n") + c.lines +
                                         "    v_color = vertexColor;\n"))
            << "fog mode " << c.mode << "\n"
            << vertex;
        EXPECT_TRUE(Contains(vertex, "out lowp vec4 v_color;\n"
                                     "uniform highp vec4 _glesFogParams;\n"
                                     "uniform lowp vec4 _glesFogColor;\n"
                                     "out lowp vec4 _glesFogColorPreMul;\n"
                                     "out lowp vec4 _glesFogVar;\n"));
        // The fragment side gets the same two varyings in each mode, since the choice of formula
        // stays in the vertex text.
        EXPECT_TRUE(Contains(Fragment(key, 200), "varying lowp vec4 _glesFogColorPreMul;\n"
                                                 "varying lowp vec4 _glesFogVar;\n"));
    }
}

TEST_F(FixedFunctionTextTest, AlphaTestFunctionsDiscardWhereTheComparisonFails)
{
    // Each function names the comparison that lets a pixel pass, and the text holds its negation.
    // Function 5 passes on greater, so the text discards on <=: with a reference of 0.5, an alpha
    // of 0.5 is dropped and 0.6 is kept. The missing space after the operator is part of the
    // generated text.
    const struct
    {
        int function;
        const char* test;
    } cases[] = {
        {2, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
        {3, "    if (color.a !=_glesAlphaTestReference)\n        discard;\n"},
        {4, "    if (color.a >_glesAlphaTestReference)\n        discard;\n"},
        {5, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n"},
        {6, "    if (color.a ==_glesAlphaTestReference)\n        discard;\n"},
        {7, "    if (color.a <_glesAlphaTestReference)\n        discard;\n"},
        // Never passes: discards unconditionally.
        {1, "        discard;\n"},
    };
    for (const auto& c : cases)
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        key.alphaFunc = int8_t(c.function);
        const std::string fragment = Fragment(key, 200);
        // The reference uniform is declared for function 1 too, although its unconditional discard
        // does not read it.
        EXPECT_TRUE(
            Contains(fragment, "varying lowp vec4 v_color;\nuniform lowp float _glesAlphaTestReference;\n"));
        // The piece runs from the colour write to the closing brace, which fixes the test as the
        // last thing in main.
        EXPECT_TRUE(Contains(fragment, std::string("    gl_FragColor = color;\n") + c.test + "}\n"))
            << c.function << "\n"
            << fragment;
    }
    // Function 0 and function 8 both let all pixels pass, so neither the uniform nor a discard may
    // be written.
    for (int function : {0, 8})
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        key.alphaFunc = int8_t(function);
        const std::string fragment = Fragment(key, 200);
        EXPECT_FALSE(Contains(fragment, "_glesAlphaTestReference")) << function;
        EXPECT_FALSE(Contains(fragment, "discard")) << function;
    }
}

TEST_F(FixedFunctionTextTest, CombinerLines)
{
    using W = uint32_t;
    const int kPrev = kCombinerSourcePrevious, kTex = kCombinerSourceTexture,
              kConst = kCombinerSourceConstant, kColor = kCombinerSourcePrimaryColor;
    // The same word serves colour and alpha here, so one line writes the whole vec4. The lerp
    // arguments look swapped because mix(x, y, w) yields y at weight 1: a weight of 0.25 gives a
    // quarter of operand A and three quarters of B. A C modifier passed as 0 reads alpha, and one
    // passed as 2 reads one minus alpha.
    const struct
    {
        W word;
        const char* line;
    } cases[] = {
        {CombinerWord(kCombinerReplace, kTex, 0, kPrev, 0), "        color = (texture).rgba;\n"},
        {CombinerWord(kCombinerModulate, kTex, 0, kColor, 0),
         "        color = (texture).rgba * (v_color).rgba;\n"},
        {CombinerWord(kCombinerModulate, kTex, 0, kPrev, 0, 2),
         "        color = (texture).rgba * (prev).rgba * float(2.0);\n"},
        {CombinerWord(kCombinerAdd, kTex, 0, kConst, 0, 4),
         "        color = ((texture).rgba + (_glesTextureEnvColor0).rgba) * float(4.0);\n"},
        {CombinerWord(kCombinerAddSigned, kPrev, 0, kTex, 0),
         "        color = ((prev).rgba + (texture).rgba - vec4(0.5));\n"},
        {CombinerWord(kCombinerSubtract, kTex, 0, kPrev, 0),
         "        color = ((texture).rgba - (prev).rgba);\n"},
        // Two-operand lerp takes its weight from the word's operand C bits: the texture's alpha.
        {CombinerWord(kCombinerLerp, kTex, 0, kPrev, 0),
         "        color = mix((prev).rgba, (texture).rgba, (texture).a);\n"},
        {CombinerWord(kCombinerDot3, kTex, 0, kColor, 0),
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), "
         "(texture).a);\n"},
        {CombinerWord(kCombinerDot3RGBA, kTex, 0, kPrev, 0),
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        // Modifiers: alpha replicated, one minus, one minus alpha, and above 3 no swizzle.
        {CombinerWord(kCombinerModulate, kTex, kCombinerModifierAlpha, kPrev, kCombinerModifierOneMinus),
         "        color = (texture).aaaa * (vec4(1.0) - prev).rgba;\n"},
        {CombinerWord(kCombinerReplace, kConst, kCombinerModifierOneMinusAlpha, kPrev, 0),
         "        color = (vec4(1.0) - _glesTextureEnvColor0).aaaa;\n"},
        {CombinerWord(kCombinerReplace, kTex, 4, kPrev, 0), "        color = (texture);\n"},
        // Three-operand forms; C's modifier is ((word >> 10) & 6) | 1.
        {CombinerWord3(0, kTex, 0, kPrev, 0, kColor, 0),
         "        color = mix((prev).rgba, (texture).rgba, (v_color).a);\n"},
        {CombinerWord3(1, kTex, 0, kPrev, 0, kConst, 2),
         "        color = ((texture).rgba * (vec4(1.0) - _glesTextureEnvColor0).aaaa + (prev).rgba);\n"},
        {CombinerWord3(3, kTex, 0, kPrev, 0, kColor, 0),
         "        color = ((texture).rgba * (v_color).aaaa - (prev).rgba);\n"},
    };
    for (const auto& c : cases)
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        AddTextureUnit(key, c.word, c.word);
        // The capture has to exist before Fragment runs, as the messages are logged during
        // generation. An empty log proves that none of these words took the fallback for
        // unsupported combiners.
        LogCapture quiet;
        EXPECT_EQ(c.line, CombinerLines(Fragment(key, 200))) << std::hex << c.word;
        EXPECT_EQ("", quiet.Text());
    }
}

TEST_F(FixedFunctionTextTest, DifferentColorAndAlphaWordsWriteTwoLines)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // Each word keeps its own scale, so the factor of 2 appears in the colour line alone. Operands
    // and constants shrink to the width written: the alpha modifier becomes .aaa for rgb, and the
    // alpha line works on single components.
    AddTextureUnit(key,
                   CombinerWord(kCombinerAddSigned, kCombinerSourceTexture, kCombinerModifierAlpha,
                                kCombinerSourcePrevious, 0, 2),
                   CombinerWord(kCombinerLerp, kCombinerSourcePrimaryColor, kCombinerModifierOneMinus,
                                kCombinerSourceConstant, 0));
    EXPECT_EQ("        color.rgb = ((texture).aaa + (prev).rgb - vec3(0.5)) * float(2.0);\n"
              "        color.a = mix((_glesTextureEnvColor0).a, (vec4(1.0) - v_color).a, (texture).a);\n",
              CombinerLines(Fragment(key, 200)));

    // A dot3 colour word writes the whole colour; a dot3 alpha word writes nothing.
    FixedFunctionStateGLES dot3 = MakeFixedFunctionKey();
    // The order of the two lines matters. The dot3 line writes all four channels, and the alpha
    // line then overwrites its alpha; the other way round the alpha word would be lost.
    AddTextureUnit(dot3, CombinerWord(kCombinerDot3, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0),
                   CombinerWord(kCombinerReplace, kCombinerSourcePrevious, 0, kCombinerSourcePrevious, 0));
    EXPECT_EQ("        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), "
              "(texture).a);\n"
              "        color.a = (prev).a;\n",
              CombinerLines(Fragment(dot3, 200)));
    FixedFunctionStateGLES dot3Alpha = MakeFixedFunctionKey();
    // As nothing writes alpha in this block, color.a keeps its earlier value, which for unit 0 is
    // the alpha of v_color.
    AddTextureUnit(dot3Alpha,
                   CombinerWord(kCombinerReplace, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0),
                   CombinerWord(kCombinerDot3RGBA, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0));
    EXPECT_EQ("        color.rgb = (texture).rgb;\n", CombinerLines(Fragment(dot3Alpha, 200)));
}

TEST_F(FixedFunctionTextTest, UnsupportedCombinersAreReportedAndReplaced)
{
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        // Form 2 falls back to a lerp, so the expected line is the same as the one for form 0 with
        // these operands.
        const uint32_t word = CombinerWord3(2, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0,
                                            kCombinerSourcePrimaryColor, 0);
        AddTextureUnit(key, word, word);
        LogCapture log;
        EXPECT_EQ("        color = mix((prev).rgba, (texture).rgba, (v_color).a);\n",
                  CombinerLines(Fragment(key, 200)));
        EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    }
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        // Two different unknown operations show that both words are reported. Each is replaced by
        // 1.0 in the width of its line, and the scale of 2 on the alpha word is still applied.
        const uint32_t colorWord = CombinerWord(9, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0);
        const uint32_t alphaWord = CombinerWord(42, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0, 2);
        AddTextureUnit(key, colorWord, alphaWord);
        LogCapture log;
        EXPECT_EQ("        color.rgb = vec3(1.0);\n"
                  "        color.a = float(1.0) * float(2.0);\n",
                  CombinerLines(Fragment(key, 200)));
        EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 9\n"));
        EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 42\n"));
    }
}

TEST_F(FixedFunctionTextTest, LaterUnitsCombineWithThePreviousColor)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    // This word reads the constant and the previous colour but not the texture. The sampling line
    // is written all the same.
    const uint32_t word =
        CombinerWord(kCombinerModulate, kCombinerSourceConstant, 0, kCombinerSourcePrevious, 0);
    AddTextureUnit(key, word, word);
    // The previous value is now color, the result of unit 0, where the first unit starts from
    // v_color. The whole block is compared because CombinerLines would return the lines of unit 0.
    EXPECT_TRUE(Contains(Fragment(key, 200),
                         "    {\n"
                         "        /* Combiner 1 */\n"
                         "        lowp vec4 texture = texture2D(u_sampler1, v_texCoord1);\n"
                         "        lowp vec4 prev = color;\n"
                         "        color = (_glesTextureEnvColor1).rgba * (prev).rgba;\n"
                         "    }\n"
                         "    gl_FragColor = color;\n"));
}

TEST_F(FixedFunctionTextTest, TextureCoordinateGeneration)
{
    const uint32_t word = ModulateTextureByVertexColor();
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // Six units with different setups share one key, so the numbering of names and the order of
    // declarations are tested along with each mode. Units 0 to 4 use a texture matrix in the
    // expected text; unit 5 is plain and has none.
    AddTextureUnit(key, word, word, kTexGenSphereMap);
    AddTextureUnit(key, word, word, kTexGenObject);
    AddTextureUnit(key, word, word, kTexGenCubeReflect, true);
    AddTextureUnit(key, word, word, kTexGenNone, false, true, true);
    AddTextureUnit(key, word, word, kTexGenEyeLinear, false, true);
    AddTextureUnit(key, word, word);

    const std::string vertex2 = Vertex(key, 200);
    // Sphere mapping and cube reflection need the modelview matrix for the eye position. The
    // inverse transpose is there for the sphere map, which uses it to transform the normal.
    EXPECT_TRUE(Contains(vertex2, "    uniform highp mat4 glstate_matrix_mvp;\n"
                                  "    uniform highp mat4 glstate_matrix_modelview0;\n"
                                  "    uniform highp mat4 glstate_matrix_invtrans_modelview0;\n"));
    // Units with a matrix read highp coordinates, and the plain unit 5 stays mediump. The object
    // unit passes all four components on as v_texGenObjCoord1, since its division by w happens in
    // the fragment text.
    EXPECT_TRUE(Contains(vertex2, "attribute highp vec4 _glesMultiTexCoord0;\n"
                                  "varying mediump vec2 v_texCoord0;\n"
                                  "attribute highp vec4 _glesMultiTexCoord1;\n"
                                  "varying highp vec4 v_texGenObjCoord1;\n"
                                  "attribute highp vec4 _glesMultiTexCoord2;\n"
                                  "varying highp vec3 v_texCoord2;\n"
                                  "attribute highp vec4 _glesMultiTexCoord3;\n"
                                  "varying mediump vec2 v_texCoord3;\n"
                                  "attribute highp vec4 _glesMultiTexCoord4;\n"
                                  "varying mediump vec2 v_texCoord4;\n"
                                  "attribute mediump vec4 _glesMultiTexCoord5;\n"
                                  "varying mediump vec2 v_texCoord5;\n"
                                  "uniform highp mat4 glstate_matrix_texture0;\n"
                                  "uniform highp mat4 glstate_matrix_texture1;\n"
                                  "uniform highp mat4 glstate_matrix_texture2;\n"
                                  "uniform highp mat4 glstate_matrix_texture3;\n"
                                  "uniform highp mat4 glstate_matrix_texture4;\n"
                                  "\nvoid main()\n"));
    // Sphere map example: a reflection of (0, 0, 1) becomes (0, 0, 2) after the added z, m is 1 /
    // (2 * 2) = 0.25, and the coordinate is the centre (0.5, 0.5). The braces give units 0 and 2
    // separate scopes, as both declare n; the unbraced temporaries carry the unit number instead.
    // Unit 3 is projected and divides by w here, while unit 4 drops w.
    EXPECT_TRUE(Contains(vertex2,
                         "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"
                         "{\n"
                         "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord0);\n"
                         "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
                         "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                         "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
                         "    v_texCoord0 = vec2(glstate_matrix_texture0 * vec4(texCoord, 0,0));\n"
                         "}\n"
                         "    v_texGenObjCoord1 = (glstate_matrix_texture1 * _glesMultiTexCoord1).xyzw;\n"
                         "    v_texCoord2 = vec3(glstate_matrix_texture2 * _glesMultiTexCoord2);\n"
                         "{\n"
                         "    vec3 n = v_texCoord2.xyz;\n"
                         "    v_texCoord2 = reflect(eyePosition.xyz * eyePosition.w, n);\n"
                         "}\n"
                         "    vec4 tmpTexCoord3 = (glstate_matrix_texture3 * _glesMultiTexCoord3).xyzw;\n"
                         "    v_texCoord3 = tmpTexCoord3.xy / tmpTexCoord3.w;\n"
                         "    vec4 tmpTexCoord4 = (glstate_matrix_texture4 * _glesMultiTexCoord4).xyzw;\n"
                         "    v_texCoord4 = tmpTexCoord4.xy;\n"
                         "    v_texCoord5 = _glesMultiTexCoord5.xy;\n"
                         "    v_color = vertexColor;\n"));

    // At version 300 the texture matrices form a block of their own, and the plain unit 5 again
    // contributes no member.
    EXPECT_TRUE(Contains(Vertex(key, 300), "uniform _ffUVTransform {\n"
                                           " highp mat4 glstate_matrix_texture0;\n"
                                           " highp mat4 glstate_matrix_texture1;\n"
                                           " highp mat4 glstate_matrix_texture2;\n"
                                           " highp mat4 glstate_matrix_texture3;\n"
                                           " highp mat4 glstate_matrix_texture4;\n"
                                           "};\n"));

    const std::string fragment2 = Fragment(key, 200);
    EXPECT_TRUE(Contains(fragment2, "varying highp vec4 v_texGenObjCoord1;\n"
                                    "uniform sampler2D u_sampler1;\n"
                                    "uniform lowp vec4 _glesTextureEnvColor1;\n"
                                    "varying highp vec3 v_texCoord2;\n"
                                    "uniform samplerCube u_sampler2;\n"));
    // The division is done per fragment and ahead of the combiner blocks. The result is a local
    // named v_texCoord1, so the sampling line of this unit can look like that of any other
    // two-dimensional unit.
    EXPECT_TRUE(Contains(fragment2, "    lowp vec4 color = v_color;\n"
                                    "\thighp vec2 v_texCoord1 = v_texGenObjCoord1.xy / v_texGenObjCoord1.w;\n"
                                    "    {\n"));
    // Version 200 needs a separate function for cube maps. At 300 the texture function is
    // overloaded on the sampler type, so the same call serves both kinds.
    EXPECT_TRUE(Contains(fragment2, "        lowp vec4 texture = textureCube(u_sampler2, v_texCoord2);\n"));
    EXPECT_TRUE(
        Contains(Fragment(key, 300), "        lowp vec4 texture = texture(u_sampler2, v_texCoord2);\n"));
}

TEST_F(FixedFunctionTextTest, CubeUnitWithoutTextureMatrixUsesItsCoordinatesDirectly)
{
    // No matrix is declared for such a unit, so none may be used.
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor(), kTexGenNone, true);
    const std::string vertex = Vertex(key, 200);
    // The vec3 constructor keeps xyz and drops w, giving the three components that a cube lookup
    // takes.
    EXPECT_TRUE(Contains(vertex, "    v_texCoord0 = vec3(_glesMultiTexCoord0);\n"));
    EXPECT_FALSE(Contains(vertex, "glstate_matrix_texture0"));
}

TEST_F(FixedFunctionTextTest, UnitsAboveEightAreIgnored)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    for (int i = 0; i < 8; ++i)
        AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    // The count is raised by hand while just eight units were filled in, so the generator has to
    // apply the limit itself and must not trust the key.
    key.texUnitCount = 200;
    const std::string fragment = Fragment(key, 300);
    EXPECT_TRUE(Contains(fragment, "/* Combiner 7 */"));
    // Units count from 0, so 7 is the last one allowed. The check below makes sure that the vertex
    // text stops at the same unit as the fragment text.
    EXPECT_FALSE(Contains(fragment, "/* Combiner 8 */"));
    EXPECT_FALSE(Contains(Vertex(key, 300), "_glesMultiTexCoord8"));
}
