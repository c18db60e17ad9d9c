/*
 * Assembles ShaderLab source from string pieces and creates the objects that use it, so a test
 * gets a whole scene from Build and gives it back with Destroy. LitShaderText joins the passes,
 * LitPass adds the keyword variants of a pass, and ProgramText writes the GLSL of one variant. The
 * ShadowSource values tie these together, since they choose the GLSL and also index LitPass's
 * keyword table. The helpers that create things append them to the two vectors of a Scene, and
 * Destroy works from those vectors alone. Build leaves the camera disabled, so the caller has to
 * ask for an image.
 */
#pragma once
// The shadow scene shared by the camera tests and the Player's start-up test: a red cube on a grey
// plane under a directional light and a spot light, both casting hard shadows, seen by a camera
// that renders into a 64 x 64 render texture. The shaders darken what a light's shadow map says is
// shadowed, with one variant for hardware depth comparison and one that compares by hand.
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/RenderTexture.h"

namespace shadow_scene
{
// The layer is a bit number: the lights and the camera turn it into the culling mask 1u << 21,
// which is 0x200000.
enum
{
    kImageSize = 64,
    kSceneLayer = 21,
};

// The order matters: LitPass uses the same numbers as indices into its variants array, so a value
// added or moved here needs the same change there.
enum ShadowSource
{
    kNoShadows = 0,
    kDepthMap,     // compared by hand
    kNativeMap,    // hardware comparison
    kScreenShadow, // the collected screen-space texture holds the lit value
};

// Selects the last statement of the fragment in ProgramText and, in LitPass, which shadow sources
// a pass gets variants for.
enum PassOutput
{
    kBaseOutput = 0,  // ambient plus the main light
    kAddOutput,       // the spot light's term, lit only inside its frustum
    kCollectorOutput, // the lit value itself
};

// One program text of a pass: the fragment darkens by _ShadowMapTexture as the source says.
inline std::string ProgramText(bool es3, int source, int output)
{
    // GLSL ES 3.00 replaced attribute and varying with in and out. A varying is then out in the
    // vertex stage but in in the fragment stage, hence three words.
    const std::string in = es3 ? "in" : "attribute", out = es3 ? "out" : "varying",
                      fin = es3 ? "in" : "varying";
    // GLSL ES 3.00 has no gl_FragColor, so that text writes to an output variable declared at the
    // start of its fragment section.
    const std::string frag = es3 ? "_glesFragColor" : "gl_FragColor";
    // The text brings its own opening quote and the last append closes it, so no double quote may
    // stand in between. The #version line must come first in the GLSL, which is why it directly
    // follows the !!GLES3 marker.
    std::string text = es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n";
    // Shadow samplers are built into ES 3.00 but are an extension in ES 2, and the directive has
    // to stand before any declaration.
    if (!es3 && source == kNativeMap)
        text += "#extension GL_EXT_shadow_samplers : require\n";
    text += "#ifdef VERTEX\n" + in +
            " highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 "
            "_Object2World;\n"
            "uniform highp mat4 _World2Shadow;\n" +
            out +
            " highp vec4 shadowCoord;\nvoid main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    // Clip space becomes texture space without dividing yet: x = -w gives 0 and x = w gives w, so
    // the fragment's division yields 0 to 1. Dividing per fragment keeps the interpolation right
    // in perspective.
    if (source == kScreenShadow)
        text += "    shadowCoord = vec4((gl_Position.xy + gl_Position.ww) * 0.5, 0.0, gl_Position.w);\n";
    else
        text += "    shadowCoord = _World2Shadow * (_Object2World * _glesVertex);\n";
    text += "}\n#endif\n#ifdef FRAGMENT\n";
    if (es3)
        text += "out lowp vec4 _glesFragColor;\n";
    text += "uniform lowp vec4 _Color;\nuniform highp vec4 _LightShadowData;\n" + fin +
            " highp vec4 shadowCoord;\n";
    if (source == kNativeMap)
        text += "uniform highp sampler2DShadow _ShadowMapTexture;\n";
    else if (source != kNoShadows)
        text += "uniform highp sampler2D _ShadowMapTexture;\n";
    const std::string sample = es3 ? "texture" : "texture2D";
    // lit starts at 1, so the variant without shadows needs no further code. That variant still
    // needs the divided coordinate, because the spot light's frustum test below reads it.
    text +=
        "void main() {\n    highp vec3 c = shadowCoord.xyz / shadowCoord.w;\n    highp float lit = 1.0;\n";
    if (source == kDepthMap || source == kNativeMap)
    {
        // The bias keeps a surface from shadowing itself. With 0.50 stored and a receiver at 0.51,
        // z is 0.49 and the point stays lit; with 0.40 stored it is shadowed.
        text += "    highp float z = c.z - 0.02;\n";
        // A shadow sampler takes the reference depth as the third coordinate and returns the
        // result of the comparison, while the plain sampler returns the stored depth and the text
        // compares it itself.
        if (source == kNativeMap)
            text += es3 ? "    lit = texture(_ShadowMapTexture, vec3(c.xy, z));\n"
                        : "    lit = shadow2DEXT(_ShadowMapTexture, vec3(c.xy, z));\n";
        else
            text += "    lit = " + sample + "(_ShadowMapTexture, c.xy).r < z ? 0.0 : 1.0;\n";
        // _LightShadowData.x is the brightness left in full shadow: at 0.25 a shadowed point gets
        // 0.25 and a lit one 1.
        text += "    lit = _LightShadowData.x + lit * (1.0 - _LightShadowData.x);\n";
    }
    else if (source == kScreenShadow)
    {
        // No mixing with _LightShadowData here: the collector pass has already applied it to the
        // value it wrote, and a second time would make the shadow too light.
        text += "    lit = " + sample + "(_ShadowMapTexture, c.xy).r;\n";
    }
    // The test on w rejects points behind the light, where dividing by a negative w can land
    // inside 0 to 1: x = -1 and w = -2 give 0.5. The base pass ranges from 0.35 in shadow to 0.80
    // when lit, so a shadow stays distinct from black.
    if (output == kAddOutput)
        text += "    highp float inside = step(0.0, shadowCoord.w) * step(0.0, c.x) * step(c.x, 1.0) * "
                "step(0.0, c.y) *"
                " step(c.y, 1.0);\n    " +
                frag + " = vec4(_Color.rgb * (0.4 * inside * lit), 1.0);\n";
    else if (output == kCollectorOutput)
        text += "    " + frag + " = vec4(lit, lit, lit, 1.0);\n";
    else
        text += "    " + frag + " = vec4(_Color.rgb * (0.35 + 0.45 * lit), 1.0);\n";
    text += "}\n#endif\n\"\n";
    return text;
}

// A pass with its variants: no shadows, a depth map compared by hand, a native shadow map, and
// (for the main light) the collected screen-space texture.
inline std::string LitPass(const char* lightMode, const char* state, int output)
{
    // Both program blocks grow in the same loop, so their subprograms agree in number, order and
    // keywords.
    std::string vp = "        Program \"vp\" {\n";
    std::string fp = "        Program \"fp\" {\n";
    const char* const variants[4] = {"", "Keywords { \"SHADOWS_DEPTH\" } ",
                                     "Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } ",
                                     "Keywords { \"SHADOWS_SCREEN\" } "};
    // Only the main light's pass reads the screen-space texture, which is the last variant. The
    // counts per shader level are 4 for the base pass, 3 for the additive one and 2 for the
    // collector.
    const int variantCount = output == kBaseOutput ? 4 : 3;
    for (int level = 0; level < 2; ++level)
    {
        const bool es3 = level == 1;
        // The collector starts at 1 because its whole output is the shadow value, so a variant
        // without shadows would have nothing to collect.
        for (int v = output == kCollectorOutput ? 1 : 0; v < variantCount; ++v)
        {
            vp += std::string("            SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                  variants[v] + ProgramText(es3, v, output) + "            }\n";
            // The vertex entry already holds both stages behind #ifdef VERTEX and #ifdef FRAGMENT,
            // so the fragment entry carries just the marker and the keywords.
            fp += std::string("            SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                  variants[v] + (es3 ? "\"!!GLES3\"" : "\"!!GLES\"") + " }\n";
        }
    }
    return std::string("    Pass {\n        Tags { \"LightMode\"=\"") + lightMode + "\" }\n" + state + vp +
           "        }\n" + fp + "        }\n    }\n";
}

inline std::string CasterPass()
{
    // Depth is what this pass is for, so the colour is a constant. Cull Off lets both sides of a
    // surface cast, whatever their winding.
    std::string text = "    Pass {\n        Tags { \"LightMode\"=\"ShadowCaster\" }\n        Cull Off\n"
                       "        Program \"vp\" {\n";
    for (int level = 0; level < 2; ++level)
    {
        const bool es3 = level == 1;
        const std::string in = es3 ? "in" : "attribute";
        text += std::string("            SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n") + "#ifdef VERTEX\n" + in +
                " highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" +
                (es3 ? "out lowp vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(1.0); }\n"
                     : "void main() { gl_FragColor = vec4(1.0); }\n") +
                "#endif\n\"\n            }\n";
    }
    text += "        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles3 \" { "
            "\"!!GLES3\" } }\n"
            "    }\n";
    return text;
}

// withCaster false leaves out the caster pass: such materials throw no shadow.
inline std::string LitShaderText(bool withCaster = true, const char* name = "Test/ShadowLit")
{
    // Fallback Off matters for withCaster: a fallback shader could supply a caster pass, and the
    // material would throw a shadow after all.
    return std::string("Shader \"") + name +
           "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\nSubShader {\n    Tags { "
           "\"Queue\"=\"Geometry\" }\n" +
           LitPass("ForwardBase", "        Cull Off\n", kBaseOutput) +
           LitPass("ForwardAdd", "        Cull Off\n        ZWrite Off\n        Blend One One\n",
                   kAddOutput) +
           LitPass("ShadowCollector", "        Cull Off\n", kCollectorOutput) +
           (withCaster ? CasterPass() : std::string()) + "}\nFallback Off\n}\n";
}

inline Mesh* NewBoxMesh(std::vector<Object*>& objects)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const Vector3f corners[8] = {Vector3f(-0.5F, -0.5F, -0.5F), Vector3f(0.5F, -0.5F, -0.5F),
                                 Vector3f(0.5F, 0.5F, -0.5F),   Vector3f(-0.5F, 0.5F, -0.5F),
                                 Vector3f(-0.5F, -0.5F, 0.5F),  Vector3f(0.5F, -0.5F, 0.5F),
                                 Vector3f(0.5F, 0.5F, 0.5F),    Vector3f(-0.5F, 0.5F, 0.5F)};
    mesh->SetVertices(corners, 8);
    // Two triangles for each face, in the order back, front, bottom, top, left and right along the
    // axes, which makes 12 * 3 = 36 indices over the eight shared corners.
    const uint32_t triangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    mesh->SetTriangles(triangles, 36, 0);
    objects.push_back(mesh);
    return mesh;
}

inline Mesh* NewPlaneMesh(std::vector<Object*>& objects)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const Vector3f corners[4] = {Vector3f(-0.5F, 0.0F, -0.5F), Vector3f(0.5F, 0.0F, -0.5F),
                                 Vector3f(0.5F, 0.0F, 0.5F), Vector3f(-0.5F, 0.0F, 0.5F)};
    mesh->SetVertices(corners, 4);
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(triangles, 6, 0);
    objects.push_back(mesh);
    return mesh;
}

inline Velto::GameObject* NewObject(const char* name, std::vector<Velto::GameObject*>& gameObjects)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObject->SetLayer(kSceneLayer);
    gameObjects.push_back(gameObject);
    return gameObject;
}

inline MeshRenderer* NewMeshObject(const char* name, Mesh* mesh, Velto::Material* material,
                                   const Vector3f& position, const Vector3f& scale,
                                   std::vector<Velto::GameObject*>& gameObjects)
{
    // The nullptr ends the variable-length list of component names and must not be dropped.
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponents(name, "MeshFilter", "MeshRenderer", nullptr);
    gameObject->SetLayer(kSceneLayer);
    gameObjects.push_back(gameObject);
    gameObject->GetTransform()->SetPosition(position);
    gameObject->GetTransform()->SetLocalScale(scale);
    static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))->SetSharedMesh(mesh);
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(material, 0);
    renderer->SetCastShadows(true);
    renderer->SetReceiveShadows(true);
    return renderer;
}

inline Light* NewShadowLight(const char* name, int type, const Vector3f& position, const Vector3f& euler,
                             std::vector<Velto::GameObject*>& gameObjects)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Light", nullptr);
    gameObject->SetLayer(kSceneLayer);
    gameObjects.push_back(gameObject);
    gameObject->GetTransform()->SetPosition(position);
    gameObject->GetTransform()->SetLocalEulerAngles(euler);
    Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
    light->SetType(type);
    light->SetShadows(1);
    light->SetShadowStrength(1.0F);
    light->SetCullingMask(1u << kSceneLayer);
    light->SetRenderMode(kLightRenderModeImportant);
    // Comes after position and angles are set, so the light is told of its final pose and not of
    // an earlier one.
    light->OnTransformChanged();
    return light;
}

// The named pointers are shortcuts for the tests; the vectors decide what gets destroyed. spot
// stays null when Build is called with withSpot false.
struct Scene
{
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    Light* directional = nullptr;
    Light* spot = nullptr;
    MeshRenderer* cube = nullptr;
    MeshRenderer* plane = nullptr;
    Shader* shader = nullptr;
    Mesh* box = nullptr;
    std::vector<Velto::GameObject*> gameObjects;
    std::vector<Object*> objects;
};

// Lights and objects on layer 21 only, so a scene already loaded does not take part.
inline void Build(Scene& scene, bool withSpot = true)
{
    scene.shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    scene.shader->SetScriptText(LitShaderText().c_str());
    scene.objects.push_back(scene.shader);
    // Both materials share the one shader and differ in _Color alone, so the shader text has to be
    // set before they are created.
    Velto::Material* grey = Velto::Material::CreateMaterial(*scene.shader, 0);
    grey->SetColor(ShaderLab::FastPropertyName("_Color"), ColorRGBAf(0.8F, 0.8F, 0.8F, 1.0F));
    Velto::Material* red = Velto::Material::CreateMaterial(*scene.shader, 0);
    red->SetColor(ShaderLab::FastPropertyName("_Color"), ColorRGBAf(0.9F, 0.2F, 0.2F, 1.0F));
    scene.objects.push_back(grey);
    scene.objects.push_back(red);
    Mesh* box = scene.box = NewBoxMesh(scene.objects);
    Mesh* plane = NewPlaneMesh(scene.objects);
    scene.plane = NewMeshObject("Plane", plane, grey, Vector3f(0.0F, 0.0F, 0.0F),
                                Vector3f(10.0F, 1.0F, 10.0F), scene.gameObjects);
    // A unit box scaled by 1.5 reaches 0.75 below its centre, so at height 0.75 it stands exactly
    // on the plane.
    scene.cube = NewMeshObject("Cube", box, red, Vector3f(0.0F, 0.75F, 0.0F), Vector3f(1.5F, 1.5F, 1.5F),
                               scene.gameObjects);
    scene.directional = NewShadowLight("Sun", kLightDirectional, Vector3f(0.0F, 5.0F, 0.0F),
                                       Vector3f(50.0F, 30.0F, 0.0F), scene.gameObjects);
    if (withSpot)
    {
        // Pitched down by 70 degrees from a height of 4, the axis would meet the plane after 4 /
        // sin 70 = 4.26 units, well inside the range of 12 and under the cube.
        scene.spot = NewShadowLight("Spot", kLightSpot, Vector3f(-2.0F, 4.0F, 1.0F),
                                    Vector3f(70.0F, 120.0F, 0.0F), scene.gameObjects);
        scene.spot->SetRange(12.0F);
        scene.spot->SetSpotAngle(70.0F);
    }

    scene.target = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    scene.target->SetWidth(kImageSize);
    scene.target->SetHeight(kImageSize);
    scene.target->SetDepthFormat(2);
    scene.objects.push_back(scene.target);

    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Shadow Camera", "Camera", nullptr);
    scene.gameObjects.push_back(cameraObject);
    // From height 5, a view pitched down by 35 degrees meets the plane 5 / tan 35 = 7.14 units
    // ahead, at about z = 0.14, so the cube sits near the middle of the image.
    cameraObject->GetTransform()->SetPosition(Vector3f(0.0F, 5.0F, -7.0F));
    cameraObject->GetTransform()->SetLocalEulerAngles(Vector3f(35.0F, 0.0F, 0.0F));
    scene.camera = static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    scene.camera->SetClearFlags(kCameraClearSolidColor);
    // More blue than red, unlike the grey and the red material, so a background pixel can be told
    // from a surface.
    scene.camera->SetBackgroundColor(ColorRGBAf(0.1F, 0.1F, 0.3F, 1.0F));
    scene.camera->SetCullingMask(1u << kSceneLayer);
    scene.camera->SetFar(40.0F);
    scene.camera->SetRenderingPath(1);
    scene.camera->SetTargetTexture(scene.target);
    // Rendered on request only.
    scene.camera->SetEnabled(false);
    // The renderers join the renderer scene now rather than at the next frame.
    UpdateAllRenderers();
}

inline void Destroy(Scene& scene)
{
    // Game objects go first, because their components still refer to the meshes, materials and
    // render texture destroyed below.
    for (Velto::GameObject* gameObject : scene.gameObjects)
        DestroyObjectChecked(gameObject);
    // Reverse order of creation destroys the materials before the shader they were made from.
    for (auto it = scene.objects.rbegin(); it != scene.objects.rend(); ++it)
        DestroyObjectChecked(*it);
    // Emptying the lists makes a second Destroy do nothing and lets Build fill the same Scene
    // again.
    scene.gameObjects.clear();
    scene.objects.clear();
}
} // namespace shadow_scene
