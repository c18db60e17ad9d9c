/*
 * Decodes JPEG and PNG bytes into a Texture2D and encodes images to either format.
 * LoadImageIntoTexture tries JPEG, then PNG, then falls back to a small failure picture, and ends
 * in UpdateImageData. Files store the top row first and textures the bottom row first, so decoders
 * fill memory from the last row and encoders read it from there. A library error jumps to the
 * setjmp of the running codec function, which frees by hand what it holds. Encoded bytes pass
 * through AppendBytes into the caller's array.
 */
#include "Runtime/textures/ImageCodecs.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// After jpeglib.h: the warning codes and macros.
#include <jerror.h>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
const int kJpegStagingSize = 65535;

// 8 × 8 RGB24, memory row 0 first: a red question mark on white.
const uint8_t kFailureRedColumns[8] = {
    0x18, // row 0: 3, 4
    0x18, // row 1: 3, 4
    0x00, // row 2
    0x18, // row 3: 3, 4
    0x30, // row 4: 4, 5
    0x66, // row 5: 1, 2, 5, 6
    0x66, // row 6: 1, 2, 5, 6
    0x3C, // row 7: 2, 3, 4, 5
};

struct FailurePicture
{
    uint8_t pixels[8 * 8 * 3];
    FailurePicture()
    {
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
            {
                uint8_t* p = pixels + (row * 8 + column) * 3;
                const bool red = (kFailureRedColumns[row] >> column) & 1;
                p[0] = 255;
                p[1] = red ? 0 : 255;
                p[2] = red ? 0 : 255;
            }
    }
};

// Appends with the growth rule of the encoders: double when that is enough, else exactly.
bool AppendBytes(DynamicArray<uint8_t>& output, const void* bytes, size_t count)
{
    const size_t needed = size_t(output.Size()) + count;
    // Keeps the array below 2 GiB. It also bounds the growth below: a capacity smaller than
    // `needed` doubles to less than 2^32, so the cast to uint32_t loses nothing.
    if (needed > 0x7FFFFFFFu)
        return false;
    if (needed > output.Capacity())
    {
        // With capacity 4096 and 4000 bytes held, 200 more reserve 8192, while 10000 more pass the
        // double and reserve exactly 14000.
        const size_t doubled = size_t(output.Capacity()) * 2;
        if (!output.Reserve(uint32_t(doubled >= needed ? doubled : needed)))
            return false;
    }
    const uint32_t start = output.Size();
    output.ResizeFill(uint32_t(needed), 0);
    std::memcpy(output.Data() + start, bytes, count);
    return true;
}

// Set when a decoder refused a picture for its size during the current LoadImageIntoTexture.
thread_local bool t_RefusedForSize = false;

// A decoded picture must fit the device as well as the texture limits.
bool CheckPictureSize(uint32_t width, uint32_t height, const char* kind)
{
    // A device limit of zero or less becomes 0, and any picture with a texel in it is then
    // refused.
    const uint32_t limit = uint32_t(gGraphicsCaps.maxTextureSize > 0 ? gGraphicsCaps.maxTextureSize : 0);
    if (width <= limit && height <= limit && width <= uint32_t(kTextureMaxDataSize) &&
        height <= uint32_t(kTextureMaxDataSize))
        return true;
    const std::string message =
        FormatString("Cannot load %s image of %u x %u into a texture (maximum size %u)", kind, width, height,
                     limit < uint32_t(kTextureMaxDataSize) ? limit : uint32_t(kTextureMaxDataSize));
    VELTO_LOG_ERROR(message.c_str());
    // The decoders return false for a refused size and for a broken file alike; this flag lets
    // LoadImageIntoTexture tell them apart.
    t_RefusedForSize = true;
    return false;
}

// The texture holds exactly the picture's size and format, or the decode stops.
bool PrepareTarget(Texture2D& texture, int width, int height, int format, ImageRef& target)
{
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != format || !texture.GetRawImageData())
    {
        const int flags = texture.HasMipMap() ? kTextureCreateMipMap : 0;
        if (!texture.InitTexture(width, height, format, flags, 1, 0))
            return false;
    }
    if (!texture.GetImageRef(target, 0, 0))
        return false;
    return target.GetWidth() == width && target.GetHeight() == height && target.GetFormat() == format;
}

// An RGBA32 buffer for the compressor; null when its size overflows.
uint8_t* AllocateCompressBuffer(int width, int height, bool mipMap)
{
    const int size = mipMap ? ComputeFullMipChainByteSize(width, height, kTexFormatRGBA32)
                            : ComputeImageByteSize(width, height, kTexFormatRGBA32);
    if (size <= 0 || size == INT32_MAX)
        return nullptr;
    return static_cast<uint8_t*>(MallocWithLabel(size_t(size), 16, kMemTexture, 0, __FILE__, __LINE__));
}

// ---- JPEG

struct JpegErrorManager
{
    // Has to stay first: the library holds a pointer to `base`, and JpegErrorExit casts it back to
    // the whole struct.
    jpeg_error_mgr base;
    jmp_buf recovery;
};

void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // The library does not expect error_exit to return, so control leaves through the recovery
    // point that the codec function set before creating its JPEG object.
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->recovery, 1);
}

struct JpegMemorySource
{
    jpeg_source_mgr base;
    // Kept in the struct because the library reads these bytes after JpegFillInputBuffer has
    // returned.
    JOCTET endOfImage[2];
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// The whole file is given to the library at once, so a call here means that it wants more bytes
// than there are. TRUE lets it go on with the marker rather than suspend.
boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    // Premature end: a warning, then an end-of-image marker so that the picture ends there.
    WARNMS(info, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->base.next_input_byte = source->endOfImage;
    source->base.bytes_in_buffer = 2;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // A skip past the end is served from the two marker bytes, refilled as often as needed.
    // Skipping 10 with 4 left takes the count through 10, 6, 4 and 2 and ends with an empty
    // buffer, which the next read refills.
    while (count > long(source->bytes_in_buffer))
    {
        count -= long(source->bytes_in_buffer);
        JpegFillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void InstallJpegMemorySource(j_decompress_ptr info, const uint8_t* data, size_t length)
{
    // Allocated once per decompressor in the permanent pool, so jpeg_destroy_decompress releases
    // it.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    jpeg_source_mgr* source = info->src;
    source->init_source = JpegInitSource;
    source->fill_input_buffer = JpegFillInputBuffer;
    source->skip_input_data = JpegSkipInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JpegTermSource;
    // The bytes are not copied and must stay valid until decoding ends.
    source->next_input_byte = data;
    source->bytes_in_buffer = length;
}

struct JpegMemoryDestination
{
    // First member, so that the callbacks can cast info->dest back to this struct.
    jpeg_destination_mgr base;
    uint8_t* staging;
    size_t lastChunk;
    DynamicArray<uint8_t>* output;
    bool failed;
};

void JpegInitDestination(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    destination->base.next_output_byte = destination->staging;
    destination->base.free_in_buffer = kJpegStagingSize;
}

// Called when the staging block is full, so all of it is appended whatever the counters say. A
// failed append is only noted; encoding runs to its end and EncodeJPEGRows reports the failure.
boolean JpegEmptyOutputBuffer(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    if (!AppendBytes(*destination->output, destination->staging, kJpegStagingSize))
        destination->failed = true;
    destination->base.next_output_byte = destination->staging;
    destination->base.free_in_buffer = kJpegStagingSize;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr info)
{
    JpegMemoryDestination* destination = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    // The bytes still staged: 65000 free out of 65535 leave 535, which EncodeJPEGRows appends
    // after the library has finished.
    destination->lastChunk = kJpegStagingSize - destination->base.free_in_buffer;
}

// ---- PNG

struct PngMemoryReader
{
    const uint8_t* next;
    size_t left;
};

// Copies what is left even when the request is longer, then raises the error, which jumps to the
// recovery point and does not return.
void PngReadFromMemory(png_structp png, png_bytep destination, png_size_t count)
{
    PngMemoryReader* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    const size_t copied = count < reader->left ? count : reader->left;
    std::memcpy(destination, reader->next, copied);
    reader->next += copied;
    reader->left -= copied;
    if (copied < count)
        png_error(png, "Read beyond the end of the data");
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngWriteToArray(png_structp png, png_bytep data, png_size_t count)
{
    DynamicArray<uint8_t>* output = static_cast<DynamicArray<uint8_t>*>(png_get_io_ptr(png));
    if (!AppendBytes(*output, data, count))
        png_error(png, "Out of memory for the encoded image");
}

void PngFlush(png_structp) {}
} // namespace

// The picture is built on the first call and lives until the program ends, so callers must not
// free the pointer. It holds 8 * 8 * 3 = 192 bytes without row padding.
const uint8_t* GetFailureImagePixels()
{
    static const FailurePicture s_Picture;
    return s_Picture.pixels;
}

// Nothing with a destructor lives in the codec functions: a library error jumps back to their
// recovery points.
bool LoadJPEGIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress,
                         uint8_t** temporaryBuffer)
{
    if (data == nullptr || length == 0)
        return false;
    jpeg_decompress_struct info;
    JpegErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    // Set before jpeg_create_decompress, which can fail itself. A library error arrives here with
    // a nonzero value, and destroying the decompressor frees its pools, with the source struct and
    // the scanline in them.
    if (setjmp(error.recovery))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    InstallJpegMemorySource(&info, static_cast<const uint8_t*>(data), length);
    jpeg_read_header(&info, TRUE);
    if (!CheckPictureSize(info.image_width, info.image_height, "JPEG"))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);

    const uint64_t stride = uint64_t(info.output_width) * uint64_t(info.output_components);
    const int components = info.output_components;
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    // One component is grey and three are RGB; a four-component CMYK picture ends here.
    if (stride == 0 || stride > 0x7FFFFFFF || (components != 1 && components != 3) || height < 1)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY scanline =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(stride), 1);

    uint8_t* rows = nullptr;
    int rowBytes = 0;
    int pixelBytes = 3;
    if (compress)
    {
        if (!texture.InitTexture(width, height, kTexFormatDXT1,
                                 texture.HasMipMap() ? kTextureCreateMipMap : 0, 1, 0))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        *temporaryBuffer = AllocateCompressBuffer(width, height, texture.HasMipMap());
        // Handed out through the caller's pointer, so that LoadImageIntoTexture can free it even
        // after an error has jumped out of the decoding loop.
        rows = *temporaryBuffer;
        rowBytes = width * 4;
        pixelBytes = 4;
    }
    else
    {
        ImageRef target;
        if (PrepareTarget(texture, width, height, kTexFormatRGB24, target))
        {
            rows = target.GetImageData();
            rowBytes = target.GetRowBytes();
        }
    }
    if (rows == nullptr)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }

    // With height 4, scanline 0 of the file goes to memory row 3 and the last one to row 0.
    int row = height - 1;
    while (info.output_scanline < info.output_height && row >= 0)
    {
        jpeg_read_scanlines(&info, scanline, 1);
        const uint8_t* source = scanline[0];
        uint8_t* destination = rows + int64_t(row) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            // This library keeps scanlines in red, green, blue order.
            const uint8_t* p = source + x * components;
            destination[0] = p[0];
            destination[1] = components == 3 ? p[1] : p[0];
            destination[2] = components == 3 ? p[2] : p[0];
            if (pixelBytes == 4)
                destination[3] = 255;
            destination += pixelBytes;
        }
        --row;
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool LoadPNGIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress,
                        uint8_t** temporaryBuffer)
{
    if (data == nullptr || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    // With no error callback given, libpng's default one jumps to png_jmpbuf, so each png_error
    // below ends at the recovery point.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop pngInfo = png_create_info_struct(png);
    // Freed at the recovery point as well.
    png_bytep* volatile rowPointers = nullptr;
    // A null pngInfo goes straight into the cleanup without setting the jump. rowPointers is
    // assigned after setjmp and read after a jump; without volatile its value would then be
    // indeterminate.
    if (pngInfo == nullptr || setjmp(png_jmpbuf(png)))
    {
        if (rowPointers)
            FreeWithLabel(rowPointers, kMemTempAlloc);
        png_destroy_read_struct(&png, pngInfo ? &pngInfo : nullptr, nullptr);
        return false;
    }
    PngMemoryReader reader = {static_cast<const uint8_t*>(data), length};
    png_set_read_fn(png, &reader, PngReadFromMemory);
    png_read_info(png, pngInfo);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pngInfo, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // A refused size leaves through png_error too, to share the cleanup. The height bound keeps
    // the byte size of the row pointer table within size_t where pointers take four bytes.
    if (!CheckPictureSize(width, height, "PNG") || height >= (1u << 30))
        png_error(png, "Image too large");

    // From here to the filler the transforms bring every colour type to four bytes a pixel:
    // samples become 8 bits, palette and grey become RGB, a tRNS chunk becomes alpha, and pictures
    // with no alpha of either kind get 255. The row size check below relies on it.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTRNS = png_get_valid(png, pngInfo, PNG_INFO_tRNS) != 0;
    if (hasTRNS)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The uncompressed target is ARGB32, so alpha moves in front of the colours and the filler
    // goes there as well; the compressor's RGBA32 buffer keeps it behind.
    if (!compress)
        png_set_swap_alpha(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTRNS)
        png_set_filler(png, 0xFF, compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Only a picture with a gAMA chunk is corrected, for a display exponent of 2.0. A stored 0.5
    // gives 2.0 * 0.5 = 1 and so no change.
    if (png_get_gAMA(png, pngInfo, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    // Brings pngInfo in line with the transforms requested above; before this call
    // png_get_rowbytes would still give the file's own row size.
    png_read_update_info(png, pngInfo);
    if (png_get_rowbytes(png, pngInfo) != png_size_t(width) * 4)
        png_error(png, "Unexpected row size");

    uint8_t* rows = nullptr;
    int rowBytes = 0;
    if (compress)
    {
        if (!texture.InitTexture(int(width), int(height), kTexFormatDXT5,
                                 texture.HasMipMap() ? kTextureCreateMipMap : 0, 1, 0))
            png_error(png, "Texture initialisation failed");
        *temporaryBuffer = AllocateCompressBuffer(int(width), int(height), texture.HasMipMap());
        rows = *temporaryBuffer;
        rowBytes = int(width) * 4;
    }
    else
    {
        ImageRef target;
        if (PrepareTarget(texture, int(width), int(height), kTexFormatARGB32, target))
        {
            rows = target.GetImageData();
            rowBytes = target.GetRowBytes();
        }
    }
    if (rows == nullptr)
        png_error(png, "No image memory");

    rowPointers = static_cast<png_bytep*>(MallocWithLabel(sizeof(png_bytep) * height, alignof(png_bytep),
                                                          kMemTempAlloc, 0, __FILE__, __LINE__));
    if (rowPointers == nullptr)
        png_error(png, "Out of memory");
    // The flip is done in the table: with height 4, entry 0 points at memory row 3. An interlaced
    // picture needs the whole table, since png_read_image goes over the rows once per pass.
    for (png_uint_32 i = 0; i < height; ++i)
        rowPointers[i] = rows + int64_t(height - 1 - i) * rowBytes;
    png_read_image(png, rowPointers);
    // A file cut off right after its pixels still fails here, since the end chunk is read too.
    png_read_end(png, nullptr);
    FreeWithLabel(rowPointers, kMemTempAlloc);
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return true;
}

bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t length, bool compressRequest,
                          bool makeNoLongerReadable)
{
    // No device here compresses on load.
    const bool compress = false && compressRequest;
    uint8_t* buffer = nullptr;
    // The flag outlives a call, so without this reset an earlier refusal on the same thread would
    // make this load return false.
    t_RefusedForSize = false;
    bool loaded = LoadJPEGIntoTexture(texture, data, length, compress, &buffer);
    if (!loaded)
    {
        // Releases what the JPEG attempt may have allocated before the pointer is reused for PNG.
        FreeWithLabel(buffer, kMemTexture);
        buffer = nullptr;
        loaded = LoadPNGIntoTexture(texture, data, length, compress, &buffer);
    }
    if (!loaded)
    {
        // The texture is made over as 8 × 8 RGB24 without mipmaps, the layout of the failure
        // picture, so that one copy fills it.
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
            std::memcpy(texture.GetRawImageData(), GetFailureImagePixels(), 8 * 8 * 3);
    }
    FreeWithLabel(buffer, kMemTexture);
    const int format = texture.GetTextureFormat();
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    if (makeNoLongerReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.UpdateImageData();
    // Bytes that are neither format keep the stored-file contract (the failure picture, true); a
    // picture too large for the device is refused.
    return !t_RefusedForSize;
}

// ---- Encoding

namespace
{
bool EncodePNGRows(const uint8_t* pixels, int width, int height, int rowBytes, bool alpha,
                   DynamicArray<uint8_t>& output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop pngInfo = png_create_info_struct(png);
    if (pngInfo == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, pngInfo ? &pngInfo : nullptr);
        return false;
    }
    output.Reserve(4096);
    png_set_write_fn(png, &output, PngWriteToArray, PngFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, pngInfo, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, pngInfo);
    // Memory holds the bottom row first, so the last row is written first, as the top of the file.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(pixels + int64_t(row) * rowBytes));
    png_write_end(png, pngInfo);
    png_destroy_write_struct(&png, &pngInfo);
    return true;
}

bool EncodeJPEGRows(const uint8_t* pixels, int width, int height, int rowBytes, int quality,
                    DynamicArray<uint8_t>& output)
{
    jpeg_compress_struct info;
    JpegErrorManager error;
    // Assigned after setjmp and read in the recovery branch, hence volatile; it starts null for an
    // error that comes before the allocation.
    uint8_t* volatile staging = nullptr;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    if (setjmp(error.recovery))
    {
        jpeg_destroy_compress(&info);
        FreeWithLabel(staging, kMemTempAlloc);
        return false;
    }
    jpeg_create_compress(&info);
    staging =
        static_cast<uint8_t*>(MallocWithLabel(kJpegStagingSize, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    if (staging == nullptr)
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    // Lives in the library's permanent pool, which jpeg_destroy_compress frees; nothing may read
    // it after that call.
    JpegMemoryDestination* destination = static_cast<JpegMemoryDestination*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JpegMemoryDestination)));
    destination->base.init_destination = JpegInitDestination;
    destination->base.empty_output_buffer = JpegEmptyOutputBuffer;
    destination->base.term_destination = JpegTermDestination;
    destination->staging = staging;
    destination->lastChunk = 0;
    destination->output = &output;
    destination->failed = false;
    info.dest = &destination->base;

    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space set first, because the defaults are chosen from it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    for (int row = height - 1; row >= 0; --row)
    {
        JSAMPROW line = const_cast<JSAMPROW>(pixels + int64_t(row) * rowBytes);
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // jpeg_finish_compress has set lastChunk through JpegTermDestination. The destination and the
    // staging block are both still needed here, so the cleanup comes after; the partial block is
    // skipped when an earlier append failed.
    bool ok = !destination->failed && AppendBytes(output, staging, destination->lastChunk);
    jpeg_destroy_compress(&info);
    FreeWithLabel(staging, kMemTempAlloc);
    return ok;
}
} // namespace

bool EncodeImageToPNG(const ImageRef& image, DynamicArray<uint8_t>& output)
{
    const int format = image.GetFormat();
    // These formats are written as RGB; every other one is converted to RGBA32 and written with an
    // alpha channel.
    const bool rgb = format == kTexFormatRGB24 || format == kTexFormatRGB565 || format == kTexFormatBGR24;
    // The copy lives here rather than in EncodePNGRows, where a jump could skip its destructor.
    Image copy(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (!copy.IsValid() || !image.IsValid())
        return false;
    copy.BlitImage(image, kBlitScaleNone);
    EncodePNGRows(copy.GetImageData(), copy.GetWidth(), copy.GetHeight(), copy.GetRowBytes(), !rgb, output);
    return !output.Empty();
}

bool EncodeImageToJPEG(const ImageRef& image, DynamicArray<uint8_t>& output, int quality)
{
    // RGB24 drops any alpha, which the JPEG encoder is not given.
    Image copy(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    if (!copy.IsValid() || !image.IsValid())
        return false;
    copy.BlitImage(image, kBlitScaleNone);
    // A quality out of range moves to the nearest end: -5 becomes 0 and 150 becomes 100.
    quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
    return EncodeJPEGRows(copy.GetImageData(), copy.GetWidth(), copy.GetHeight(), copy.GetRowBytes(), quality,
                          output);
}

// The picture is fully encoded in memory before the write begins, so a failed encode leaves an
// existing file as it was. The error text of the write is dropped and only the result comes back.
bool SaveImageAsPNG(const ImageRef& image, const core::string& path)
{
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    // Relative paths are the engine's, as for every file it opens.
    std::string error;
    return WriteFileAtomically(MakeAbsolutePath(path).c_str(), bytes.Data(), bytes.Size(), &error);
}

static bool EncodeTexture(Texture2D& texture, DynamicArray<uint8_t>& output, bool png, int quality)
{
    if (IsAnyCompressedTextureFormat(texture.GetTextureFormat()))
    {
        ReportTextureError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8",
                           &texture);
        return false;
    }
    // Image 0 at mip level 0; smaller levels are not encoded.
    ImageRef image;
    if (!texture.GetImageRef(image, 0, 0))
    {
        ReportTextureError("Unable to retrieve image reference", &texture);
        return false;
    }
    const bool ok = png ? EncodeImageToPNG(image, output) : EncodeImageToJPEG(image, output, quality);
    if (!ok)
        ReportTextureError(FormatString("Failed to encode to %s", png ? "PNG" : "JPG").c_str(), &texture);
    return ok;
}

bool Texture2D::EncodeToPNG(DynamicArray<uint8_t>& output)
{
    return EncodeTexture(*this, output, true, 0);
}

bool Texture2D::EncodeToJPG(DynamicArray<uint8_t>& output, int quality)
{
    return EncodeTexture(*this, output, false, quality < 0 ? 0 : (quality > 100 ? 100 : quality));
}
