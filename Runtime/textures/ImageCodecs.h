#pragma once
// PNG and JPEG: decoding into a Texture2D (with the question-mark picture for data that is
// neither) and encoding images into bytes. Over libpng and libjpeg; a library error returns to
// the call's own recovery point and never ends the process.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

class ImageRef;
class Texture2D;

// JPEG, then PNG, then the 8 × 8 failure picture; false for a picture larger than the device
// takes (the failure picture is shown then too) and for a compressed result, which this system
// never produces. makeNoLongerReadable drops the CPU copy after the upload.
bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t length, bool compressRequest,
                          bool makeNoLongerReadable);
// The two decoders. temporaryBuffer (RGBA32 pixels) is only made when compressing; the caller
// frees it with FreeWithLabel(.., kMemTexture).
bool LoadJPEGIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress,
                         uint8_t** temporaryBuffer);
bool LoadPNGIntoTexture(Texture2D& texture, const void* data, size_t length, bool compress,
                        uint8_t** temporaryBuffer);

// True when bytes were written.
bool EncodeImageToPNG(const ImageRef& image, DynamicArray<uint8_t>& output);
// quality 0 to 100; false when the library fails.
bool EncodeImageToJPEG(const ImageRef& image, DynamicArray<uint8_t>& output, int quality);
// Encodes and writes the file through a temporary name.
bool SaveImageAsPNG(const ImageRef& image, const core::string& path);

// The picture a failed load shows: RGB24, 8 × 8, memory row 0 first.
const uint8_t* GetFailureImagePixels();
