#pragma once
// A byte image with libsndfile's virtual I/O, for writing and reading sound files in memory.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace audio_test
{
struct Image
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

inline sf_count_t ImageLength(void* user)
{
    return sf_count_t(static_cast<Image*>(user)->bytes.size());
}
inline sf_count_t ImageSeek(sf_count_t offset, int whence, void* user)
{
    Image* image = static_cast<Image*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? image->position
                            : whence == SEEK_END ? sf_count_t(image->bytes.size())
                                                 : 0;
    image->position = base + offset;
    return image->position;
}
inline sf_count_t ImageRead(void* data, sf_count_t count, void* user)
{
    Image* image = static_cast<Image*>(user);
    const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(image->bytes.size()) - image->position);
    const sf_count_t n = std::min(count, left);
    memcpy(data, image->bytes.data() + image->position, size_t(n));
    image->position += n;
    return n;
}
inline sf_count_t ImageWrite(const void* data, sf_count_t count, void* user)
{
    Image* image = static_cast<Image*>(user);
    if (size_t(image->position + count) > image->bytes.size())
        image->bytes.resize(size_t(image->position + count));
    memcpy(image->bytes.data() + image->position, data, size_t(count));
    image->position += count;
    return count;
}
inline sf_count_t ImageTell(void* user)
{
    return static_cast<Image*>(user)->position;
}

// The virtual I/O over an Image, for sf_open_virtual.
inline SF_VIRTUAL_IO* ImageIO()
{
    static SF_VIRTUAL_IO io = {&ImageLength, &ImageSeek, &ImageRead, &ImageWrite, &ImageTell};
    return &io;
}

// A sound file of the given format (SF_FORMAT_...) written into image; nullptr where libsndfile
// refuses it (sf_strerror(nullptr) says why).
inline SNDFILE* OpenImageForWriting(Image& image, int sampleRate, int channels, int fileFormat)
{
    SF_INFO format = {};
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = fileFormat;
    return sf_open_virtual(ImageIO(), SFM_WRITE, &format, &image);
}
} // namespace audio_test
