#include "Host/app/PngWriter.h"

#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
void Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// "<file>.tmp<pid>" of writers of the same file that died before their rename: nothing else
// would ever remove them. Files of live writers are left alone.
void RemoveStaleTemporaries(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const char* digits = name + prefix.size();
        char* end = nullptr;
        const long pid = strtol(digits, &end, 10);
        if (digits[0] < '0' || digits[0] > '9' || *end != '\0' || pid <= 0 || pid == long(getpid()))
            continue;
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            unlink((folder + (slash == std::string::npos ? "/" : "") + name).c_str());
    }
    closedir(dir);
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
    RemoveStaleTemporaries(path);
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        Fail(error, path + ": " + strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        fclose(file);
        unlink(temporary.c_str());
        Fail(error, "libpng could not start");
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const png_bytep bytes = static_cast<png_bytep>(const_cast<void*>(pixels));
    for (int y = 0; y < height; ++y)
    {
        const int source = bottomUp ? height - 1 - y : y;
        rows[size_t(y)] = bytes + size_t(source) * size_t(width) * 4;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        unlink(temporary.c_str());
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
    const bool written = fflush(file) == 0 && ferror(file) == 0;
    if (fclose(file) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        Fail(error, path + ": " + strerror(errno != 0 ? errno : EIO));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
