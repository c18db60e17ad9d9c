/*
 * Encodes a block of RGBA pixels as a PNG through libpng. It sweeps the leftovers of earlier
 * writes, opens an atomic writer, points a row table into the caller's pixels and lets libpng
 * write to the writer's FILE. The commit comes only after the last libpng call, so a failed encode
 * never reaches it.
 */
#include "Host/app/PngWriter.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Host/app/AtomicFile.h"

namespace
{
void Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}
} // namespace

bool WritePngFile(const std::string& path, const void* pixels, int width, int height, bool bottomUp,
                  std::string* error)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        Fail(error, "no pixels to write");
        return false;
    }
    // Leftovers of writers of the same file killed before their rename: nothing else would
    // ever remove them from a folder outside the sandbox.
    const size_t slash = path.rfind('/');
    // Splits the path into folder and name: "/tmp/a.png" gives "/tmp" and "a.png", while "a.png"
    // gives the folder "." and "/a.png" the folder "/".
    SweepAtomicWriteLeftovers(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)),
                              slash == std::string::npos ? path : path.substr(slash + 1));
    AtomicFileWriter writer;
    if (!writer.Open(path, error))
        return false;
    FILE* file = writer.File();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        Fail(error, "libpng could not start");
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const png_bytep bytes = static_cast<png_bytep>(const_cast<void*>(pixels));
    for (int y = 0; y < height; ++y)
    {
        // With three rows stored bottom first, y 0 takes source row 2, so libpng gets the top row
        // first.
        const int source = bottomUp ? height - 1 - y : y;
        rows[size_t(y)] = bytes + size_t(source) * size_t(width) * 4;
    }
    // libpng reports an error by jumping back here, so this must stand before the first write
    // call. The rows vector is built earlier, so the jump does not skip its destructor.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        writer.Abandon();
        Fail(error, path + ": libpng failed to write");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return writer.Commit(error);
}
