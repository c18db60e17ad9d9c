/*
 * Prints what the renderer does as console text, through callbacks set into the engine's trace
 * hooks. InstallPassTrace hands each hook a printer or null according to the host options, and
 * BeginPassTraceFrame repeats that before each frame when only listed frames are traced. The
 * printers format the data the engine passes them, but PrintLights builds its light split itself,
 * and PrintDraw, through SpritesOf, can load sprites from a texture's file. Two things outlive a
 * call: the sprite cache in SpritesOf, and the last frame and camera in PrintDraw, which decide
 * when a heading is due.
 */
#include "Classes/PassTrace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Host/app/HostOptions.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/Remapper.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
// Walks the pass records in their given order and looks each object up by objectIndex, so an
// object with several passes appears once per record. The layout must belong to the loop that
// packed the records, because it says which bits mark the first pass and many passes.
void PrintPasses(const Camera& camera, bool isOpaque, const RenderPassRecordLayout& layout,
                 const RenderObjectData* objects, const RenderPassRecord* passes, int count)
{
    const Velto::GameObject* cameraObject = camera.GetGameObject();
    ConsolePrintf("passes camera=\"%s\" list=%s count=%d loop=%s\n",
                  cameraObject != nullptr ? cameraObject->GetName() : "", isOpaque ? "opaque" : "transparent",
                  count, layout.loopName);
    for (int i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[passes[i].objectIndex];
        const BaseRenderer* renderer = object.node->renderer;
        // Two signed 16-bit numbers share this value: the layer in the low half and the order in
        // the high half. The casts to int16_t restore the sign, so 0xFFFF0002 prints as layer=2
        // order=-1.
        const int sortingValue = object.sortingValue;
        const uint32_t packed = passes[i].packed;
        std::string lightMode;
        // The low byte of packed is the pass number in either layout, but bits 8 to 15 are read as
        // a light mode only when the layout has one. A packed value of 0x0302 then gives pass=2
        // and the name of light mode 3; otherwise the field is left out of the line.
        if (layout.hasLightMode)
        {
            const char* name = ShaderLab::GetLightModeName(int((packed >> 8) & 0xff));
            lightMode = std::string(" lightmode=") + (name != nullptr ? name : "");
        }
        ConsolePrintf("  pass %d renderer=\"%s\" material=\"%s\" queue=%d layer=%d order=%d distance=%.3f "
                      "pass=%u%s first=%d many=%d\n",
                      i, renderer != nullptr ? renderer->GetRendererName() : "",
                      object.material != nullptr ? object.material->GetName() : "", int(object.queue),
                      int(int16_t(uint32_t(sortingValue) & 0xffffu)),
                      int(int16_t(uint32_t(sortingValue) >> 16)), double(object.distance), packed & 0xffu,
                      lightMode.c_str(), (packed & layout.firstPassBit) != 0 ? 1 : 0,
                      (packed & layout.manyPassBit) != 0 ? 1 : 0);
    }
}
// A null light and a light without a game object both give an empty name, so callers can pass a
// pointer unchecked. PrintLights prints "none" for a missing main light, which keeps that case
// apart from an unnamed one.
const char* LightName(const Light* light)
{
    const Velto::GameObject* gameObject = light != nullptr ? light->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// The active-light order with the main light, rectangles and fades, then each visible object's
// split into pixel, vertex and spherical-harmonics lights under the quality level's budget.
void PrintLights(const Camera& camera, const CullResults& results)
{
    const Velto::GameObject* cameraObject = camera.GetGameObject();
    const ActiveLights& set = results.activeLights;
    static const char* const kTypes[] = {"spot", "directional", "point", "area"};
    // The main light, when there is one, is entry 0 of the active lights. hasMainLight is tested
    // first, so an empty list is not indexed.
    ConsolePrintf("lights camera=\"%s\" count=%u main=%s\n",
                  cameraObject != nullptr ? cameraObject->GetName() : "", set.lights.Size(),
                  set.hasMainLight ? LightName(set.lights[0].light) : "none");
    for (uint32_t i = 0; i < set.lights.Size(); ++i)
    {
        // The mask with 3 keeps the type index inside the four names of kTypes.
        const ActiveLight& active = set.lights[i];
        ConsolePrintf("  light %u \"%s\" type=%s onscreen=%d rect=(%.3f, %.3f, %.3f, %.3f) fade=%.3f\n", i,
                      LightName(active.light), kTypes[active.lightType & 3], active.onScreen ? 1 : 0,
                      double(active.screenRect.x), double(active.screenRect.y),
                      double(active.screenRect.width), double(active.screenRect.height), double(active.fade));
    }
    // The pixel light budget is the same for the whole camera, while the layer mask is set again
    // for each object in the loop.
    ForwardLightsSettings settings;
    settings.pixelLightBudget = GetRenderQuality().pixelLightCount;
    DynamicArray<uint8_t> buffer(kMemTempAlloc);
    for (const VisibleNode& node : results.visibleNodes)
    {
        if (node.renderer == nullptr)
            continue;
        settings.layerMask = LayerToMask(node.renderer->GetLayer());
        // One buffer serves all the objects. It is emptied before each build because the cast
        // below reads the block from the buffer's first byte, and the block reference is good only
        // until the next turn of the loop.
        buffer.Clear();
        // Each node owns a slice of the shared index array: an offset of 5 with a count of 3 hands
        // over entries 5 to 7.
        BuildForwardLightsBlock(buffer, results.lightIndices.Data() + node.lightsOffset,
                                int(node.lightsCount), set, node, settings);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.Data());
        ConsolePrintf("  object \"%s\" main=%s pixel=%d vertex=%d pixelfade=%.6f vertexfade=%.6f sh0=%.4f\n",
                      node.renderer->GetRendererName(),
                      block.mainLight != nullptr ? LightName(block.mainLight->light) : "none",
                      block.pixelLightCount, block.vertexLightCount, double(block.lastPixelLightFade),
                      double(block.lastVertexLightFade), double(block.sh[0]));
    }
}

// Each shadow map as it is drawn: its light, size, format, cascades and casters, the shadow
// keywords on for the light, then the split distances and the world-to-shadow matrices.
void PrintShadowMap(const ShadowMapTraceInfo& info)
{
    static const char* const kTypes[] = {"spot", "directional", "point", "area"};
    // The order must match the numbers GetShadowKeywordIndex takes, since the loop below uses one
    // index for both. If kShadowKeywordCount grew without a new name here, the last entry would be
    // null and could not be appended to the string.
    static const char* const kKeywords[kShadowKeywordCount] = {
        "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
        "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    // The keywords are read from the global state at the moment of the call, not from info, so the
    // line is right only while the keywords set for this light are still in force.
    std::string keywords;
    for (int i = 0; i < kShadowKeywordCount; ++i)
    {
        if (!GlobalShaderKeywords.IsEnabled(GetShadowKeywordIndex(i)))
            continue;
        if (!keywords.empty())
            keywords += ",";
        keywords += kKeywords[i];
    }
    ConsolePrintf(
        "shadows light=\"%s\" type=%s size=%dx%d format=%d cube=%d cascades=%d casters=%d keywords=%s\n",
        LightName(info.light), kTypes[info.lightType & 3], info.width, info.height, info.format,
        info.cube ? 1 : 0, info.cascadeCount, info.casterCount, keywords.c_str());
    // All five distances are printed whatever cascadeCount is.
    ConsolePrintf("  splits=(%.4f, %.4f, %.4f, %.4f, %.4f)\n", double(info.splitDistances[0]),
                  double(info.splitDistances[1]), double(info.splitDistances[2]),
                  double(info.splitDistances[3]), double(info.splitDistances[4]));
    // A cube shadow map prints no matrices; other maps print one per cascade.
    const int matrices = info.cube ? 0 : info.cascadeCount;
    for (int c = 0; c < matrices; ++c)
    {
        // The matrix is stored column by column, so a row is gathered in steps of four: elements
        // 0, 4, 8 and 12 make the first printed row.
        const float* m = info.worldToShadow[c].GetPtr();
        ConsolePrintf(
            "  worldToShadow[%d] rows=(%.4f %.4f %.4f %.4f | %.4f %.4f %.4f %.4f | %.4f %.4f %.4f %.4f | "
            "%.4f %.4f %.4f %.4f)\n",
            c, double(m[0]), double(m[4]), double(m[8]), double(m[12]), double(m[1]), double(m[5]),
            double(m[9]), double(m[13]), double(m[2]), double(m[6]), double(m[10]), double(m[14]),
            double(m[3]), double(m[7]), double(m[11]), double(m[15]));
    }
}
const char* ObjectName(const Velto::Component& component)
{
    const Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// Each camera as its pass reaches it: order, depth, viewport and pixel rectangles, target, clear.
void PrintCamera(const Camera& camera, bool offscreen, int order)
{
    const Rectf& viewport = camera.GetNormalizedViewportRect();
    const Rectf pixels = camera.GetPixelRect();
    // This stays the plain word screen when the camera has no target texture. A texture's name is
    // put in quotes and followed by its size, as in "Mirror" 256x128, so a texture that is itself
    // called screen can still be told apart.
    std::string target = "screen";
    if (const RenderTexture* texture = camera.GetTargetTexture())
        target = FormatString("\"%s\" %dx%d", texture->GetName(), texture->GetWidth(), texture->GetHeight());
    ConsolePrintf("cameras %s order=%d camera=\"%s\" depth=%g rect=(%.3f, %.3f, %.3f, %.3f) "
                  "pixels=(%.0f, %.0f, %.0f, %.0f) target=%s clear=%d\n",
                  offscreen ? "offscreen" : "onscreen", order, ObjectName(camera), double(camera.GetDepth()),
                  double(viewport.x), double(viewport.y), double(viewport.width), double(viewport.height),
                  double(pixels.x), double(pixels.y), double(pixels.width), double(pixels.height),
                  target.c_str(), camera.GetClearFlags());
}

// The visible counts of each kind and each LOD group's mask and fade (entry 0 stands for "no
// group" and is left out).
void PrintCull(const Camera& camera, const CullResults& results)
{
    // Entry 0 is not a group, so five entries print as lodgroups=4. The test for zero below
    // matters because the count is unsigned, and 0 - 1 would wrap to 4294967295.
    const uint32_t entries = results.lodMasks.Size();
    ConsolePrintf("cull camera=\"%s\" visible=%u static=%u dynamic=%u lodgroups=%u\n", ObjectName(camera),
                  results.visibleNodes.Size(), results.visible[kCullStaticNodes].Size(),
                  results.visible[kCullDynamicNodes].Size(), entries > 0 ? entries - 1 : 0u);
    LODGroupManager* lods = GetLODGroupManager();
    for (uint32_t i = 1; i < entries; ++i)
    {
        // Mask i is matched with record i of the LOD group manager. If the manager is absent or
        // has fewer records, only the name is left empty; the mask and fade are still printed.
        const LODGroup* group =
            lods != nullptr && int(i) < lods->GetRecordCount() ? lods->GetRecord(int(i)).group : nullptr;
        ConsolePrintf("  lod %u group=\"%s\" mask=0x%02x fade=%.3f\n", i,
                      group != nullptr ? ObjectName(*group) : "", unsigned(results.lodMasks[i]),
                      double(results.lodFades[i]));
    }
}

// Shares the "cull" prefix with PrintCull, and InstallPassTrace switches the two on and off
// together.
void PrintVisibility(const BaseRenderer& renderer, bool visible)
{
    ConsolePrintf("cull %s renderer=\"%s\"\n", visible ? "became-visible" : "became-invisible",
                  renderer.GetRendererName());
}

// A sprite's name and rectangle in texture pixels, kept by value: the sprite may be unloaded later.
struct SheetCell
{
    std::string name;
    Rectf rect;
};

// The sprites cut from a texture, found once among the objects of the texture's file.
const std::vector<SheetCell>& SpritesOf(const Texture& texture)
{
    // Keyed by instance ID and never emptied. Inserting into a std::map does not move its other
    // entries, so a reference returned earlier stays valid while more textures are added.
    static std::map<int, std::vector<SheetCell>> s_Sprites;
    const int textureID = texture.GetInstanceID();
    auto found = s_Sprites.find(textureID);
    if (found != s_Sprites.end())
        return found->second;
    // The entry is made before the search, so a texture with no file location or no sprites is
    // remembered as an empty list and not searched for again at its next draw.
    std::vector<SheetCell>& sprites = s_Sprites[textureID];
    PersistentManager& manager = GetPersistentManager();
    ObjectFileLocation location;
    if (!manager.GetRemapper().InstanceIDToLocation(textureID, location))
        return sprites;
    const core::string path = manager.FileIndexToPathName(location.serializedFileIndex);
    const int32_t highest = manager.GetHighestLocalID(location.serializedFileIndex);
    // Walks all the local IDs of the file. The class is checked before LoadObject, so only sprites
    // are loaded for this, and the cost falls on the first lookup of each texture.
    for (int32_t localID = 1; localID <= highest; ++localID)
    {
        if (manager.GetClassIDFromPathAndLocalID(path, localID) != kClassIDSprite)
            continue;
        const Sprite* sprite = DynamicObjectCast<Sprite>(
            manager.LoadObject(manager.GetInstanceIDFromPathAndLocalID(path, localID)));
        // The same file can hold sprites cut from other textures; those are dropped here. A failed
        // load or cast gives null and is skipped.
        if (sprite != nullptr && sprite->GetRenderData().texture.GetInstanceID() == textureID)
            sprites.push_back(SheetCell{sprite->GetName(), sprite->GetRect()});
    }
    return sprites;
}

// The name of the sprite whose rectangle holds a texture pixel; empty when none does.
const char* SpriteAt(const std::vector<SheetCell>& sprites, float x, float y)
{
    // The first match wins, so where rectangles overlap the sprite with the lower local ID is
    // named. The returned pointer belongs to the list and lasts as long as its cell does.
    for (const SheetCell& sprite : sprites)
    {
        const Rectf& rect = sprite.rect;
        // The left and bottom edges count as inside and the far edges do not, so neighbouring
        // cells never share a pixel: with cells 0 to 64 and 64 to 128, x = 64 belongs to the
        // second.
        if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height)
            return sprite.name.c_str();
    }
    return "";
}

// Grows a bounding box in screen coordinates around the world points given to Add.
struct ScreenRect
{
    // The box starts inside out, so the first point sets all four sides, and a box that received
    // no point counts as empty. A NaN coordinate compares false in std::min and std::max and
    // leaves the sides as they were.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void Add(const Camera& camera, const Vector3f& world)
    {
        const Vector3f p = camera.WorldToScreenPoint(world);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Both sides must reach half a unit: a box 10 wide and 0.3 high is empty.
    bool Empty() const { return !(x1 - x0 >= 0.5f && y1 - y0 >= 0.5f); }
    // Gives the corner and the size, not two corners: 10, 20 to 50, 36 becomes rect=(10, 20, 40,
    // 16).
    std::string Text() const
    {
        return FormatString("rect=(%.0f, %.0f, %.0f, %.0f)", double(x0), double(y0), double(x1 - x0),
                            double(y1 - y0));
    }
};

// Each quad (six indices) of a mesh drawn from a sprite sheet, with the sprite its texture
// coordinates fall in and its screen rectangle; quads folded to nothing are left out.
void PrintSheetQuads(const Camera& camera, const Mesh& mesh, int submesh, const Matrix4x4f& world,
                     const Texture& texture, const std::vector<SheetCell>& sprites)
{
    const uint32_t count = mesh.GetVertexCount();
    // A negative submesh turns into a very large number in the unsigned cast and fails the range
    // check too.
    if (count == 0 || !mesh.GetVertexData().HasChannel(kShaderChannelTexCoord0) ||
        uint32_t(submesh) >= mesh.GetSubMeshCount())
        return;
    std::vector<Vector3f> positions(count);
    std::vector<Vector2f> uvs(count);
    // Opaque white stands in for vertex colours, so a mesh without a colour channel prints
    // tint=FFFFFFFF.
    std::vector<ColorRGBAByte> colours(count, ColorRGBAByte(255, 255, 255, 255));
    mesh.GetVertices(positions.data());
    mesh.GetUV(0, uvs.data());
    if (mesh.GetVertexData().HasChannel(kShaderChannelColor))
        mesh.GetColors32(colours.data());
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles, uint32_t(submesh));
    const float width = float(texture.GetDataWidth()), height = float(texture.GetDataHeight());
    int quad = 0;
    // The test is written as i + 6 because Size() - 6 would wrap for fewer than six indices; a
    // remainder shorter than six is ignored. Skipped quads are still counted, so the printed
    // number gives the place in the index list: quad 3 starts at index 18.
    for (uint32_t i = 0; i + 6 <= triangles.Size(); i += 6, ++quad)
    {
        ScreenRect rect;
        Vector2f uv(0, 0);
        int tint[4] = {0, 0, 0, 0};
        bool inside = true;
        for (uint32_t k = 0; k < 6; ++k)
        {
            const uint32_t index = triangles[i + k];
            // The index is checked before it is used on the three arrays, and one bad index drops
            // the whole quad.
            inside = inside && index < count;
            if (!inside)
                break;
            rect.Add(camera, world.MultiplyPoint3(positions[index]));
            uv += uvs[index];
            tint[0] += colours[index].r;
            tint[1] += colours[index].g;
            tint[2] += colours[index].b;
            tint[3] += colours[index].a;
        }
        if (!inside || rect.Empty())
            continue;
        // The mean of the six coordinates lands in the middle of a rectangular quad, even though
        // the two vertices on the diagonal count twice. With u values 0, 0, 0.5, 0.5, 0.5, 0 the
        // mean is 0.25, which is pixel 64 of a 256 wide texture. A corner would lie on a cell's
        // edge and could name the neighbour.
        uv *= 1.0f / 6.0f;
        ConsolePrintf("    quad %d cell=\"%s\" %s tint=%02X%02X%02X%02X\n", quad,
                      SpriteAt(sprites, uv.x * width, uv.y * height), rect.Text().c_str(), tint[0] / 6,
                      tint[1] / 6, tint[2] / 6, tint[3] / 6);
    }
}

// Each draw the loops hand over, under a line per frame and camera: the object, its material,
// shader and texture; a sprite renderer's sprite and screen rectangle; a sprite sheet mesh's quads.
void PrintDraw(const Camera& camera, const RenderObjectData& object)
{
    static int s_Frame = -1;
    static const Camera* s_Camera = nullptr;
    const int frame = GetTimeManager().GetFrameCount();
    // A heading is due whenever the frame or camera differs from the previous draw's, so a camera
    // that draws, gives way to another and draws again in one frame gets two headings. The stored
    // camera pointer is only compared, never followed.
    if (frame != s_Frame || &camera != s_Camera)
    {
        ConsolePrintf("draws frame=%d camera=\"%s\"\n", frame, ObjectName(camera));
        s_Frame = frame;
        s_Camera = &camera;
    }
    const BaseRenderer* renderer = object.node->renderer;
    const Velto::Material* material = object.material;
    // A shader set on the draw itself takes precedence over the material's.
    const Shader* shader = object.shader != nullptr ? object.shader
                           : material != nullptr    ? material->GetShader()
                                                    : nullptr;
    // dynamic_cast of a null renderer gives null, so a draw without a renderer needs no test of
    // its own here.
    const SpriteRenderer* spriteRenderer = dynamic_cast<const SpriteRenderer*>(renderer);
    const Sprite* sprite = spriteRenderer != nullptr ? spriteRenderer->GetSprite() : nullptr;
    const Texture* texture = nullptr;
    // A sprite brings its own texture. A sprite renderer without a sprite falls through to the
    // material's main texture, as other renderers do.
    if (sprite != nullptr)
        texture = sprite->GetRenderData().texture;
    else if (material != nullptr)
        texture = const_cast<Velto::Material*>(material)->GetTexture(ShaderLab::FastPropertyName("_MainTex"));
    std::string extra;
    const Matrix4x4f& world = object.node->transformInfo.worldMatrix;
    if (sprite != nullptr)
    {
        Vector3f center, extents;
        sprite->GetBounds(center, extents);
        ScreenRect rect;
        // Bit 0 of corner picks the side in x and bit 1 the side in y, so 0 to 3 visit all four
        // corners. The depth stays at the centre, as the extent in z is not used.
        for (int corner = 0; corner < 4; ++corner)
            rect.Add(camera, world.MultiplyPoint3(Vector3f(center.x + (corner & 1 ? extents.x : -extents.x),
                                                           center.y + (corner & 2 ? extents.y : -extents.y),
                                                           center.z)));
        // Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 128, printed as
        // 80.
        const ColorRGBAf tint = spriteRenderer->GetColor();
        extra = FormatString(" sprite=\"%s\" %s tint=%02X%02X%02X%02X", sprite->GetName(),
                             rect.Text().c_str(), int(tint.r * 255 + 0.5f), int(tint.g * 255 + 0.5f),
                             int(tint.b * 255 + 0.5f), int(tint.a * 255 + 0.5f));
    }
    ConsolePrintf("  draw object=\"%s\" material=\"%s\" shader=\"%s\" texture=\"%s\"%s\n",
                  renderer != nullptr ? renderer->GetRendererName() : "",
                  material != nullptr ? material->GetName() : "", shader != nullptr ? shader->GetName() : "",
                  texture != nullptr ? texture->GetName() : "", extra.c_str());
    // Sprite renderers have their rectangle already, so only mesh renderers with a texture go on
    // to the quads.
    const MeshRenderer* meshRenderer = dynamic_cast<const MeshRenderer*>(renderer);
    if (meshRenderer == nullptr || texture == nullptr)
        return;
    const Mesh* mesh = meshRenderer->GetSharedMesh();
    const std::vector<SheetCell>& sprites = SpritesOf(*texture);
    // A sheet is a texture several sprites are cut from; a surface texture with one is not. A font's
    // glyph quads show where each text is, with an empty cell.
    const bool text =
        sprites.empty() && shader != nullptr && std::strcmp(shader->GetName(), "GUI/Text Shader") == 0;
    // In the text case the list is empty, so SpriteAt finds no cell and the rectangles are what
    // the lines tell.
    if (mesh != nullptr && (sprites.size() >= 2 || text))
        PrintSheetQuads(camera, *mesh, object.subsetIndex, world, *texture, sprites);
}

// Allows for a search made while there is no time manager, and prints frame -1 then.
void PrintSearch(ScriptingClassPtr klass, bool firstOnly)
{
    const TimeManager* time = GetTimeManagerOrNull();
    ConsolePrintf("find %s%s frame %d\n", firstOnly ? "" : "all ", ScriptingClassGetName(klass),
                  time != nullptr ? time->GetFrameCount() : -1);
}
} // namespace

void InstallPassTraceFromHostOptions()
{
    // With a list of capture frames this passes false, which clears the hooks until
    // BeginPassTraceFrame reaches a listed frame.
    InstallPassTrace(GetHostOptions().captureFrames.empty());
}

void InstallPassTrace(bool on)
{
    const HostOptions& options = GetHostOptions();
    // Every hook is set on every call, to its printer or to null, so a call replaces the whole
    // earlier choice and InstallPassTrace(false) turns all of them off.
    SetRenderPassTraceFunction(on && options.IsTracing("passes") ? &PrintPasses : nullptr);
    SetLightTraceFunction(on && options.IsTracing("lights") ? &PrintLights : nullptr);
    SetShadowMapTraceFunction(on && options.IsTracing("shadows") ? &PrintShadowMap : nullptr);
    SetCameraTraceFunction(on && options.IsTracing("cameras") ? &PrintCamera : nullptr);
    SetRenderDrawTraceFunction(on && options.IsTracing("draws") ? &PrintDraw : nullptr);
    SetObjectSearchTraceFunction(on && options.IsTracing("finds") ? &PrintSearch : nullptr);
    CullTraceFunctions cull;
    if (on && options.IsTracing("cull"))
    {
        cull.culled = &PrintCull;
        cull.visibility = &PrintVisibility;
    }
    SetCullTraceFunctions(cull);
}

void BeginPassTraceFrame(int frame)
{
    const HostOptions& options = GetHostOptions();
    // Without listed frames or without traces the hooks are left as they are, so printers
    // installed at the start stay on. With frames 3 and 5 listed, they are on for 3, off for 4 and
    // on again for 5.
    if (!options.captureFrames.empty() && !options.traces.empty())
        InstallPassTrace(options.IsCaptureFrame(frame));
}
