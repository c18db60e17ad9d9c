/*
 * Reads back and judges the framebuffer GL has bound, and records the arguments of selected
 * framebuffer calls. The pixel helpers work together: one returns tightly packed RGBA8 bytes, the
 * other compares them with a float colour. The capture overwrites entries in an installed
 * recorder's dispatch table, stores the arguments and passes each call on, so rendering still
 * takes place. It relies on the recorder for both tables and therefore has to live within the
 * recorder's lifetime.
 */
#pragma once
// Helpers of the render-surface and framebuffer tests: reading the bound target back and
// capturing the arguments of a few GL calls while a recorder is installed.
#include <cstdint>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

enum
{
    kSurfaceTestSize = 64,
};

// Every pixel of the bound framebuffer's colour 0 as RGBA8.
inline std::vector<uint8_t> ReadBoundPixels(int width = kSurfaceTestSize, int height = kSurfaceTestSize)
{
    // The cast comes first so the whole product is computed in size_t; 64 x 64 gives 16384 bytes.
    // The zero fill means a read that fails does not match an opaque colour.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    GetGLDispatch().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Number of pixels farther than the tolerance from the colour (0..1 floats) in any channel.
inline int CountPixelsOff(const std::vector<uint8_t>& pixels, const float color[4], int tolerance = 2)
{
    int off = 0;
    // Stops before an incomplete last pixel. An empty vector gives 0, the same as a perfect match.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        for (int c = 0; c < 4; ++c)
        {
            // Rounds to the nearest byte: 0.5 becomes 128, and the default tolerance then accepts
            // 126 to 130.
            const int expected = static_cast<int>(color[c] * 255.0f + 0.5f);
            const int delta = static_cast<int>(pixels[i + c]) - expected;
            if (delta > tolerance || delta < -tolerance)
            {
                ++off;
                // A pixel counts once, however many of its channels are off.
                break;
            }
        }
    }
    return off;
}

inline GLint GetBoundFramebuffer()
{
    GLint name = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

// Arguments of the framebuffer calls made while it lives; the calls go on to GL.
struct FramebufferCallCapture
{
    struct Attach
    {
        GLenum attachment;
        GLenum target; // texture target, or GL_RENDERBUFFER
        GLuint name;
    };

    // The table holds plain function pointers, so the lambdas cannot capture an object and find it
    // through this pointer instead. Only one capture can be in use at a time.
    static FramebufferCallCapture* active;

    explicit FramebufferCallCapture(GLCallRecorder& recorder) : forward(&recorder.Forward())
    {
        active = this;
        GLDispatch& table = recorder.Table();
        // The attachment list is copied before forwarding, as the pointer belongs to the caller
        // and is good only during the call.
        table.InvalidateFramebuffer = [](GLenum target, GLsizei count, const GLenum* attachments)
        {
            active->invalidated.push_back(std::vector<GLenum>(attachments, attachments + count));
            active->forward->InvalidateFramebuffer(target, count, attachments);
        };
        table.DrawBuffers = [](GLsizei count, const GLenum* buffers)
        {
            active->drawBuffers.push_back(std::vector<GLenum>(buffers, buffers + count));
            active->forward->DrawBuffers(count, buffers);
        };
        // Texture and renderbuffer attachments go into the same list, which keeps their order
        // relative to each other.
        table.FramebufferTexture2D =
            [](GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
        {
            active->attached.push_back({attachment, textarget, texture});
            active->forward->FramebufferTexture2D(target, attachment, textarget, texture, level);
        };
        table.FramebufferRenderbuffer =
            [](GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer)
        {
            active->attached.push_back({attachment, rbTarget, renderbuffer});
            active->forward->FramebufferRenderbuffer(target, attachment, rbTarget, renderbuffer);
        };
        table.DiscardFramebufferEXT = [](GLenum target, GLsizei count, const GLenum* attachments)
        {
            active->discarded.push_back(std::vector<GLenum>(attachments, attachments + count));
            active->forward->DiscardFramebufferEXT(target, count, attachments);
        };
        table.Clear = [](GLbitfield mask)
        {
            active->clears.push_back(mask);
            active->forward->Clear(mask);
        };
    }
    // The replaced entries stay in the table, so declare the capture after its recorder and make
    // no more of these calls through that table once it has ended.
    ~FramebufferCallCapture() { active = nullptr; }

    // Points into the recorder and is not owned.
    const GLDispatch* forward;
    std::vector<std::vector<GLenum>> invalidated;
    std::vector<std::vector<GLenum>> drawBuffers;
    std::vector<std::vector<GLenum>> discarded;
    std::vector<Attach> attached;
    std::vector<GLbitfield> clears;
};
inline FramebufferCallCapture* FramebufferCallCapture::active = nullptr;
