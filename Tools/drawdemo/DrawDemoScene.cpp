/*
 * Draws a fixed 64x64 test frame through several drawing paths of the graphics device, reads it
 * back, and converts such pixels to and from PNG. DrawDemoFrame sets every matrix itself and keeps
 * view and projection at identity, so the placements are in clip space, where the frame runs from
 * -1 to 1. The pieces depend on state set by earlier ones, such as colour and lighting, so their
 * order is part of the picture. Pixel rows are bottom first in memory, and both PNG functions turn
 * them over.
 */
#include "Tools/drawdemo/DrawDemoScene.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GPUSkinningInfo.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"

namespace
{
// 16 bytes a vertex, three floats and then the colour at byte 12. ColoredQuadData gives these
// offsets as plain numbers, so a change here has to be made there too.
struct ColoredVertex
{
    float position[3];
    uint32_t color;
};

// On a little-endian machine the colour words lie in memory as R, G, B, A: 0xFF0000FF is the bytes
// FF 00 00 FF, opaque red.
const ColoredVertex kQuad[4] = {
    {{-1.0f, -1.0f, 0.0f}, 0xFF0000FFu}, // red
    {{1.0f, -1.0f, 0.0f}, 0xFF00FF00u},  // green
    {{1.0f, 1.0f, 0.0f}, 0xFFFF0000u},   // blue
    {{-1.0f, 1.0f, 0.0f}, 0xFF00FFFFu},  // yellow
};
// Two triangles that share the diagonal from corner 0 to corner 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The returned data points at kQuad rather than owning a copy, which works after the return
// because kQuad is static. The const_cast is there because the buffer field is not const.
VertexBufferData ColoredQuadData()
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(ColoredVertex);
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<ColoredVertex*>(kQuad));
    data.vertexCount = 4;
    return data;
}

// Column-major scale and offset: 0, 5 and 10 are the diagonal, 12 and 13 the translation.
// Placement(-0.5, 0.5, 0.4) takes the quad's corner (1, 1) to (-0.1, 0.9).
Matrix4x4f Placement(float x, float y, float scale)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[0] = scale;
    m.m_Data[5] = scale;
    m.m_Data[10] = scale;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    return m;
}

// Returns without drawing when the device gives no skinning info, so the rest of the frame is
// still usable. Otherwise the skinned positions are written into the strip's own vertex buffer,
// which is then drawn like an ordinary mesh.
void DrawSkinnedStrip(GfxDevice& device)
{
    GPUSkinningInfo* info = device.CreateGPUSkinningInfo();
    if (info == nullptr)
        return;
    // A strip of two bones: the left pair follows bone 0, the right pair bone 1.
    const float source[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    // With one bone a vertex the influence is just the bone's index, which is why an int array can
    // be passed as BoneInfluence. It has to agree with SetBonesPerVertex(1).
    const int32_t bones[4] = {0, 0, 1, 1};
    VBO* vbo = device.CreateVBO();
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(&source[0][0]));
    data.vertexCount = 4;
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    // Gives the destination buffer its contents and size, 4 vertices of 12 bytes, before the
    // skinning is pointed at it; the stride set on the skinning info is the same 12.
    vbo->UpdateVertexData(data);
    const uint16_t indices[4] = {0, 1, 2, 3};
    vbo->UpdateIndexData({indices, 4});

    info->SetVertexCount(4);
    info->SetChannelMap(kGPUSkinPosition);
    info->SetStride(12);
    info->SetDestVBO(vbo);
    info->SetBonesPerVertex(1);
    device.UpdateSkinSourceData(info, source, reinterpret_cast<const BoneInfluence*>(bones), true);
    // Bone 0 squeezes the left edge towards the centre, bone 1 lifts the right edge.
    float poses[2][16];
    // Bone 0 takes the left pair (-1, -1) and (-1, 1) to (-0.125, -0.125) and (-0.125, 0.125).
    // Bone 1 takes the right pair to (0.375, 0) and (0.375, 0.25).
    std::memcpy(poses[0], Placement(0.0f, 0.0f, 0.125f).m_Data, sizeof(poses[0]));
    std::memcpy(poses[1], Placement(0.25f, 0.125f, 0.125f).m_Data, sizeof(poses[1]));
    device.UpdateSkinBonePoses(info, 2, poses);
    device.SkinOnGPU(info, true);

    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    device.SetColor(magenta);
    // An identity matrix, because the poses have already placed the vertices; any other would move
    // them a second time.
    device.SetWorldMatrix(Placement(0.0f, 0.0f, 1.0f).m_Data);
    vbo->DrawVBO(channels, 0, 4, kPrimitiveTriangleStripDeprecated, 0, 4);
    // The skinning info refers to the buffer as its destination, so it is deleted first.
    device.DeleteGPUSkinningInfo(info);
    device.DeleteVBO(vbo);
}
} // namespace

bool DrawDemoFrame(GfxDevice& device, std::vector<uint8_t>& rgba)
{
    // The counters start again here, so what DescribeFrameStats prints afterwards covers this
    // frame alone.
    device.ResetFrameStats();
    device.SetViewport(0, 0, kDrawDemoSize, kDrawDemoSize);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity.m_Data);
    device.SetViewMatrix(identity.m_Data);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.SetColor(white);
    device.SetLightingMode(false, false, 0);
    device.DisableLights(0);

    VertexChannelBindings colored;
    colored.Bind(kShaderChannelVertex, kVertexCompVertex);
    colored.Bind(kShaderChannelColor, kVertexCompColor);

    // Top left: the mesh through a vertex buffer.
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(ColoredQuadData());
    vbo->UpdateIndexData({kQuadIndices, 6});
    device.SetWorldMatrix(Placement(-0.5f, 0.5f, 0.4f).m_Data);
    vbo->DrawVBO(colored, 0, 6, kPrimitiveTriangles, 0, 4);
    device.DeleteVBO(vbo);

    // Top right: two smaller copies in one dynamic batch.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Room for 8 vertices and 12 indices is exactly two quads of 4 and 6. If the batch can't
    // begin, both copies are left out and the frame goes on.
    if (device.BeginDynamicBatching(colored, mask, 8, 12, kPrimitiveTriangles))
    {
        const VertexBufferData data = ColoredQuadData();
        device.DynamicBatchMesh(Placement(0.3f, 0.7f, 0.2f).m_Data, data, 0, 4, {kQuadIndices, 6}, 0, 6);
        device.DynamicBatchMesh(Placement(0.7f, 0.3f, 0.2f).m_Data, data, 0, 4, {kQuadIndices, 6}, 0, 6);
        device.EndDynamicBatching(0);
    }

    // Bottom left: an immediate-mode cube, turned so that it shows three faces, and two lines.
    Matrix4x4f cube;
    cube.SetIdentity();
    const float c = 0.8660254f, s = 0.5f;
    // Column-major, with c and s the cosine and sine of 30 degrees: a turn of 30 degrees about the
    // y axis, then one of 30 about x, and last the translation to (-0.5, -0.5).
    const float turn[16] = {c, -s * s, s * c, 0, 0, c, s, 0, -s, -s * c, c * c, 0, -0.5f, -0.5f, 0, 1};
    std::memcpy(cube.m_Data, turn, sizeof(turn));
    // Scales the upper 3x3 part only; scaling the last column as well would pull the cube's centre
    // towards the middle of the frame.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cube.m_Data[i * 4 + j] *= 0.2f;
    device.SetWorldMatrix(cube.m_Data);
    device.ImmediateColor(0.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 0);
    // Back to identity, so that the four line vertices are plain clip-space positions, two for
    // each line.
    device.SetWorldMatrix(identity.m_Data);
    device.ImmediateBegin(kPrimitiveLines);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateVertex(-0.95f, -0.05f, 0.0f);
    device.ImmediateVertex(-0.05f, -0.95f, 0.0f);
    device.ImmediateVertex(-0.95f, -0.95f, 0.0f);
    device.ImmediateVertex(-0.05f, -0.05f, 0.0f);
    device.ImmediateEnd();

    // Bottom right: a dodecahedron lit by the fixed-function ambient and emission terms.
    const float ambient[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float emission[4] = {0.25f, 0.25f, 0.5f, 1.0f};
    const float sceneAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.SetAmbient(sceneAmbient);
    device.SetMaterial(ambient, diffuse, none, emission, 0.0f);
    // Lighting is on for this one shape and is switched off again below, as the strip takes its
    // colour from SetColor. Ambient times scene ambient plus emission gives (0.75, 0.5, 0.5).
    device.SetLightingMode(true, false, 0);
    device.SetWorldMatrix(Placement(0.5f, -0.5f, 0.3f).m_Data);
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 1);
    device.SetLightingMode(false, false, 0);

    // Centre (ES 3.0): a strip skinned by transform feedback.
    DrawSkinnedStrip(device);

    // The read-back writes through a raw pointer, so the vector must have its full 64 * 64 * 4 =
    // 16384 bytes beforehand.
    rgba.assign(size_t(kDrawDemoSize) * kDrawDemoSize * 4, 0);
    return device.CaptureScreenshot(0, 0, kDrawDemoSize, kDrawDemoSize, rgba.data());
}

std::string DescribeFrameStats(const GfxDevice& device)
{
    const GfxDeviceStats::Counters& c = device.GetFrameStats().counters;
    char text[512];
    // The labels and line breaks take under 150 characters and nine ints at most 99, so 512 holds
    // the text with room to spare.
    std::snprintf(text, sizeof(text),
                  "drawCalls %d\nprimitives %d\nvertices %d\nbatches %d\nbatchedDrawCalls %d\n"
                  "batchedPrimitives %d\nbatchedVertices %d\nvertexBufferUploads %d\nindexBufferUploads %d\n",
                  c.drawCalls, c.primitives, c.vertices, c.batches, c.batchedDrawCalls, c.batchedPrimitives,
                  c.batchedVertices, c.vertexBufferUploads, c.indexBufferUploads);
    return text;
}

namespace
{
// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
bool WritePngRows(FILE* file, const uint8_t* rgba, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back to this setjmp, which then returns non-zero, so
    // this one branch cleans up after every failure. It has to be set before the first call that
    // can fail in that way.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG wants the top row first and memory has the bottom one first. For 64x64 the first row
    // written starts at byte 63 * 64 * 4 = 16128.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, rgba + size_t(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool WriteRGBAPng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    // Widening the width first makes the product a size_t, so large dimensions don't overflow an
    // int. A buffer larger than needed is accepted.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4)
        return false;
    const std::string temporary = path + ".tmp";
    // Writing beside the target and renaming at the end means that a failure on the way leaves an
    // existing image at `path` as it was.
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = WritePngRows(file, rgba.data(), width, height);
    // fclose stands first in the expression, so the file is closed even when the rows failed. Its
    // result counts because buffered data may be written only then, for instance to a full disk.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// On failure the outputs may have changed already: the size is stored before it is checked, and
// the pixels are allocated before they are decoded.
bool ReadRGBAPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format has to be set before the size and stride macros below, which work out the bytes
    // per pixel from it.
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    // The limit is applied before the allocation, so an image takes at most 4096 * 4096 * 4 bytes,
    // 64 MiB, whatever its header claims.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
    {
        png_image_free(&image);
        return false;
    }
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A negative stride stores the file's top row last: rows bottom first, as GL reads them.
    const int stride = -int(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}
