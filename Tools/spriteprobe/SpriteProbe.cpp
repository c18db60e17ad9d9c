// spriteprobe PICTURE.png [--rect x,y,w,h] [--tight] [--detail D] [--tolerance A] [--extrude E]
//             [--no-holes] [--out MESH.png]
// Traces the alpha of a rectangle of a PNG picture the way sprites do. It prints the outline paths
// (window pixels) and the triangle count of the tight mesh, and can write a picture of the mesh
// edges (red) and paths (green) over the alpha (grey). --tight takes the settings Sprite uses for
// a tight mesh (automatic detail, tolerance 0, holes on); otherwise the detail defaults to 0.5.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteOutline.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolInput.h"
#include "Tools/ToolUsage.h"

namespace
{
const char kUsage[] =
    "usage: spriteprobe PICTURE.png [--rect x,y,w,h] [--tight] [--detail D] [--tolerance A]\n"
    "                   [--extrude E] [--no-holes] [--out MESH.png]\n";

// RGBA rows with row 0 at the bottom, as textures hold them.
bool ReadPicture(const char* path, int& width, int& height, std::vector<ColorRGBAByte>& pixels)
{
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // Set between the two read calls, this makes libpng convert whatever the file holds, palette
    // or grey included, to four bytes a pixel, which the stride below counts on.
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    // The limit also keeps the int arithmetic in range: 8192 x 8192 x 4 is 268435456 bytes. Giving
    // up between begin and finish leaves libpng's state allocated, hence the free.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    {
        png_image_free(&image);
        return false;
    }
    pixels.resize(size_t(width) * size_t(height));
    // A negative stride stores the last PNG row first.
    const png_int_32 stride = -png_int_32(width * 4);
    // The buffer's lowest address is passed even with a negative stride; libpng itself moves to
    // the last row. The call also releases the image's state, whether it succeeds or not.
    return png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr) != 0;
}

// X,Y,W,H, the whole argument, with a size of at least 0.
bool ParseRect(const char* text, Rectf& rect)
{
    const float most = std::numeric_limits<float>::max();
    float values[4];
    // Negative sizes are turned down, so a negative width in main can only mean that no --rect was
    // given. A size of 0 passes.
    if (!tool_usage::ParseFloatList(text, 4, -most, most, values) || values[2] < 0.0F || values[3] < 0.0F)
        return false;
    rect = Rectf(values[0], values[1], values[2], values[3]);
    return true;
}

void DrawLine(std::vector<uint8_t>& rgba, int width, int height, float x0, float y0, float x1, float y1,
              const uint8_t color[3])
{
    // About two samples per pixel along the longer axis, so the line has no gaps. From (0,0) to
    // (3,1) that is 3 * 2 + 1 = 7 steps, 3/7 of a pixel apart in x. The + 1 also keeps steps above
    // 0 for a line of no length, which the division below needs.
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2.0F) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        // Floor, not a plain cast: -0.5 must land in pixel -1 and be skipped, where a cast would
        // pull it into pixel 0.
        const int x = int(std::floor(x0 + (x1 - x0) * t)), y = int(std::floor(y0 + (y1 - y0) * t));
        // Points outside are dropped one at a time, so a line that leaves the picture keeps its
        // visible part.
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        std::memcpy(p, color, 3);
        p[3] = 255;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    if (argc < 2 || !tool_usage::IsPath(argv[1]))
        return tool_usage::Wrong(
            kUsage, argc < 2 ? tool_usage::Missing("the picture")
                             : tool_usage::BadValue("the picture", argv[1], tool_usage::kPathAllowed));
    const char* input = argv[1];
    // The negative size marks "no rectangle given"; it is replaced once the picture's size is
    // known.
    Rectf rect(0, 0, -1, -1);
    float detail = 0.5F;
    int tolerance = 0, extrude = 0;
    bool holes = true;
    const char* output = nullptr;
    tool_usage::Arguments args(kUsage, argc, argv, 2);
    // Options take effect in the order given, so a later one overrides an earlier one. An unknown
    // option and a known one with a bad value both end in args.Wrong().
    while (args.Next())
    {
        const char* value = nullptr;
        if (args.Is("--tight"))
        {
            // --detail accepts only 0 to 1, so the automatic setting, -1, is reached only through
            // --tight. As --tight sets all three values, "--no-holes --tight" traces with holes
            // and "--tight --no-holes" without.
            detail = -1.0F;
            tolerance = 0;
            holes = true;
        }
        else if (args.Is("--no-holes"))
            holes = false;
        else if (!((args.Is("--rect") && args.Text(value, "X,Y,W,H") &&
                    (ParseRect(value, rect) || args.Bad("X,Y,W,H, a size of at least 0"))) ||
                   (args.Is("--detail") && args.Float(0.0F, 1.0F, detail)) ||
                   (args.Is("--tolerance") && args.Int(0, 255, tolerance)) ||
                   (args.Is("--extrude") && args.Int(0, 128, extrude)) ||
                   (args.Is("--out") && args.Path(output))))
            return args.Wrong();
    }

    int width = 0, height = 0;
    std::vector<ColorRGBAByte> picture;
    if (tool_input::Refused("spriteprobe", input))
        return 1;
    if (!ReadPicture(input, width, height, picture))
    {
        std::fprintf(stderr, "spriteprobe: %s is not a PNG picture that can be read\n", input);
        return 1;
    }
    if (rect.width < 0.0F)
        rect = Rectf(0, 0, float(width), float(height));
    // The rectangle may have fractions; the window is in whole pixels. The copy below indexes the
    // picture without checks, so it relies on the window lying inside the picture.
    const SpritePixelWindow window = ComputeSpritePixelWindow(rect, width, height);
    std::vector<ColorRGBAByte> pixels(size_t(window.width) * size_t(window.height));
    // Packs the window's rows without gaps, since the outline call gets a width and height but no
    // stride. With a picture 64 wide and a window at 10,4, row 0 is copied from index 4 * 64 + 10
    // = 266.
    for (int y = 0; y < window.height; ++y)
        std::copy_n(&picture[size_t(window.y0 + y) * width + size_t(window.x0)], window.width,
                    &pixels[size_t(y) * window.width]);

    // Pivot at the window origin and one pixel a unit: the outputs are window pixels.
    std::vector<DynamicArray<Vector2f>> paths;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    // Holds only pointers to the locals above, which must outlive the call that fills them.
    SpriteOutlineOutputs outputs;
    outputs.paths = &paths;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.rect = &bounds;
    // For a 64 x 64 window that starts exactly at the rectangle's corner this is (-32, -32). A
    // rectangle at x 10.5 in a window from 10, 20 wide, gives -10 + 0.5 = -9.5.
    const Vector2f pivot(-window.width / 2.0F + (rect.x - window.x0),
                         -window.height / 2.0F + (rect.y - window.y0));
    const SpriteOutlineResult result =
        GenerateSpriteOutlineFromPixels(pixels.data(), window.width, window.height, window.x0, window.y0,
                                        1.0F, rect, pivot, detail, tolerance, holes, extrude, outputs);

    std::printf("window: %d,%d %dx%d\n", window.x0, window.y0, window.width, window.height);
    std::printf("paths: %zu\n", paths.size());
    for (size_t p = 0; p < paths.size(); ++p)
    {
        std::printf("  path %zu (%u points):", p, paths[p].Size());
        for (const Vector2f& point : paths[p])
            std::printf(" (%g, %g)", point.x, point.y);
        std::printf("\n");
    }
    std::printf("bounds: %g,%g %gx%g\n", bounds.x, bounds.y, bounds.width, bounds.height);
    std::printf("vertices: %zu\n", vertices.size());
    std::printf("triangles: %zu\n", indices.size() / 3);
    // Only a note: the run goes on to the picture and can still end with status 0.
    if (result == kSpriteOutlineTooManyVertices)
        std::printf("the mesh has more vertices than 16-bit indices address\n");

    // An empty window has nothing to draw, so --out is passed over without an error; the test also
    // keeps the division below from meeting a size of 0.
    if (output != nullptr && window.width > 0 && window.height > 0)
    {
        // Whole-number enlargement towards 512 pixels: 64 x 32 gets scale 8 and becomes 512 x 256.
        // For a window 600 wide the division gives 0, and max keeps the scale at 1.
        const int scale = std::max(1, 512 / std::max(window.width, window.height));
        const int w = window.width * scale, h = window.height * scale;
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The integer divisions repeat each window pixel as a scale x scale block.
                const uint8_t a = pixels[size_t(y / scale) * window.width + size_t(x / scale)].a;
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                // Half the alpha, so the grey ends at 127 and the coloured lines stand out even
                // over opaque parts.
                p[0] = p[1] = p[2] = uint8_t(a / 2);
                p[3] = 255;
            }
        const uint8_t red[3] = {255, 40, 40}, green[3] = {40, 255, 40};
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            for (int e = 0; e < 3; ++e)
            {
                const Vector3f& a = vertices[indices[i + size_t(e)]].pos;
                // The remainder closes the triangle: corners 0-1, 1-2, 2-0.
                const Vector3f& b = vertices[indices[i + size_t((e + 1) % 3)]].pos;
                DrawLine(rgba, w, h, a.x * scale, a.y * scale, b.x * scale, b.y * scale, red);
            }
        // Drawn after the mesh, so where an outline and a triangle edge coincide the green stays
        // visible.
        for (const DynamicArray<Vector2f>& path : paths)
            for (uint32_t i = 0; i < path.Size(); ++i)
            {
                const Vector2f& a = path[i];
                // Joins the last point back to the first. An empty path never enters the loop, so
                // there is no remainder by 0.
                const Vector2f& b = path[(i + 1) % path.Size()];
                DrawLine(rgba, w, h, a.x * scale, a.y * scale, b.x * scale, b.y * scale, green);
            }
        const ImageRef image(w, h, w * 4, kTexFormatRGBA32, rgba.data());
        if (!SaveImageAsPNG(image, output))
        {
            std::fprintf(stderr, "spriteprobe: could not write %s\n", output);
            return 1;
        }
        std::printf("wrote %s\n", output);
    }
    return 0;
}
