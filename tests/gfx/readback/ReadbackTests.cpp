// Screenshots, read-back into images and grabs into render textures on both API levels.
#include <gtest/gtest.h>

#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "tests/gfx/surfaces/SurfaceTestSupport.h"

namespace
{
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Red, green and blue all differ here, so any swap of these channels changes the pixel.
const float kOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};

const int kSize = kSurfaceTestSize;

// Arguments of the read and copy calls; the calls go on to GL unless told otherwise.
struct ReadCapture
{
    struct Read
    {
        GLint x, y;
        GLsizei width, height;
        GLenum format, type;
        // Kept to compare addresses, which shows whether a read went straight into the caller's
        // image.
        void* pixels;
    };
    struct Blit
    {
        // Two corners as glBlitFramebuffer takes them, x0, y0, x1, y1, not an origin and a size.
        GLint src[4];
        GLint dst[4];
    };

    // The table holds plain function pointers, so the lambdas below can't capture anything and
    // find their object through this pointer. Only one capture can be in use at a time.
    static ReadCapture* active;

    // Replaces entries in the recorder's table and passes calls on through its forward table. The
    // recorder must outlive the capture, so tests declare it first.
    explicit ReadCapture(GLCallRecorder& recorder, bool forwardReads = true)
        : forward(&recorder.Forward()), forwardReads(forwardReads)
    {
        active = this;
        GLDispatch& table = recorder.Table();
        table.ReadPixels =
            [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)
        {
            active->reads.push_back({x, y, w, h, format, type, pixels});
            // When reads are not forwarded the destination keeps its old bytes, and a test can
            // then check only the arguments.
            if (active->forwardReads)
                active->forward->ReadPixels(x, y, w, h, format, type, pixels);
        };
        table.BlitFramebuffer = [](GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0,
                                   GLint dx1, GLint dy1, GLbitfield mask, GLenum filter)
        {
            active->blits.push_back({{sx0, sy0, sx1, sy1}, {dx0, dy0, dx1, dy1}});
            active->forward->BlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
        };
        table.GetIntegerv = [](GLenum name, GLint* value)
        {
            // Only the two implementation read queries can be faked, and only while their override
            // is not 0; all other queries reach GL.
            if (name == GL_IMPLEMENTATION_COLOR_READ_FORMAT && active->readFormat != 0)
                *value = GLint(active->readFormat);
            else if (name == GL_IMPLEMENTATION_COLOR_READ_TYPE && active->readType != 0)
                *value = GLint(active->readType);
            else
                active->forward->GetIntegerv(name, value);
        };
    }
    ~ReadCapture() { active = nullptr; }

    const GLDispatch* forward;
    bool forwardReads;
    GLenum readFormat = 0; // answers for the implementation read format and type when not 0
    GLenum readType = 0;
    std::vector<Read> reads;
    std::vector<Blit> blits;
};
ReadCapture* ReadCapture::active = nullptr;

class ReadbackTest : public GLESDeviceTest
{
protected:
    void TearDown() override
    {
        // The function table is global, so the entry goes back before the base class tears the
        // device down. The set flag decides, because the saved pointer may itself be null on a
        // driver without the extension.
        if (m_SavedResolve)
        {
            gGlesExtFuncs->ResolveMultisampleFramebufferAPPLE = m_SavedResolve.value;
            m_SavedResolve = {};
        }
        GLESDeviceTest::TearDown();
    }

    // With texture set to false the surface is created with texture id 0, the form used by the ES
    // 3.0 tests that need a multisampled surface.
    RenderSurfaceHandle Color(int samples = 1, int format = kRTFormatRGBA32, bool texture = true)
    {
        return m_Device->CreateRenderColorSurface(texture ? m_Device->AllocateTextureId() : 0, kSize, kSize,
                                                  samples, 0, kTexDim2D, format, 0);
    }
    void SetTarget(RenderSurfaceHandle color) { m_Device->SetRenderTargets(1, &color, nullptr, 0, -1); }
    // Tests call this before destroying a surface they have rendered to, so that the current
    // target is never a destroyed one.
    void SetBackBuffer()
    {
        RenderSurfaceHandle color = m_Device->GetBackBufferColorSurface();
        m_Device->SetRenderTargets(1, &color, m_Device->GetBackBufferDepthSurface(), 0, -1);
    }
    void Destroy(RenderSurfaceHandle surface) { m_Device->DestroyRenderSurface(surface); }

    void ClearTo(const float color[4]) { m_Device->Clear(kGfxClearColor, color, 1.0f, 0); }
    // The upper half of the current target in another colour (GL's scissor, not the device's).
    void ClearUpperHalf(const float color[4])
    {
        // GL counts rows from the bottom, so the box starting at kSize / 2 is the upper half. The
        // scissor test is switched off again, or later clears would be cut to this box.
        GLDispatch& gl = GetGLDispatch();
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(0, kSize / 2, kSize, kSize / 2);
        ClearTo(color);
        gl.Disable(GL_SCISSOR_TEST);
    }
    // A colour in each quadrant: red, green at the bottom, blue, white at the top.
    void ClearQuadrants()
    {
        const float* colors[4] = {kRed, kGreen, kBlue, kWhite};
        GLDispatch& gl = GetGLDispatch();
        gl.Enable(GL_SCISSOR_TEST);
        for (int q = 0; q < 4; ++q)
        {
            // The low bit of q picks the column and the high bit the row: q = 1 is bottom right
            // (green), q = 2 is top left (blue).
            gl.Scissor((q % 2) * kSize / 2, (q / 2) * kSize / 2, kSize / 2, kSize / 2);
            ClearTo(colors[q]);
        }
        gl.Disable(GL_SCISSOR_TEST);
    }

    std::vector<uint8_t> Capture(int x = 0, int y = 0, int width = kSize, int height = kSize)
    {
        // None of the test colours contains the byte 0xCD, so pixels the device failed to write
        // can't pass for a cleared colour.
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        EXPECT_TRUE(m_Device->CaptureScreenshot(x, y, width, height, pixels.data()));
        return pixels;
    }

    // Pretends the ES 2.0 device has the APPLE multisample resolve; the resolve itself only counts.
    void FakeAppleResolve()
    {
        // The flag is stored along with the pointer so that TearDown restores a null pointer too.
        m_SavedResolve.value = gGlesExtFuncs->ResolveMultisampleFramebufferAPPLE;
        m_SavedResolve.set = true;
        gGraphicsCaps.hasMultiSampleAPPLE = true;
        gGraphicsCaps.hasMultiSample = true;
        gGraphicsCaps.maxSamples = 4;
        s_Resolves = 0;
        gGlesExtFuncs->ResolveMultisampleFramebufferAPPLE = []() { ++s_Resolves; };
    }

    struct SavedResolve
    {
        PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC value = nullptr;
        bool set = false;
        explicit operator bool() const { return set; }
    } m_SavedResolve;
    static int s_Resolves;
};
int ReadbackTest::s_Resolves = 0;

std::vector<uint8_t> Pixel(const float color[4])
{
    // Rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to
    // 255.
    std::vector<uint8_t> p(4);
    for (int c = 0; c < 4; ++c)
        p[c] = uint8_t(color[c] * 255.0f + 0.5f);
    return p;
}

std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    // Rows are packed without gaps: with width 4, pixel (3, 1) starts at byte (4 + 3) * 4 = 28.
    const size_t at = (size_t(y) * width + x) * 4;
    return std::vector<uint8_t>(rgba.begin() + at, rgba.begin() + at + 4);
}

TEST_P(ReadbackTest, ScreenshotOfClearedBackBufferHasRowsBottomFirst)
{
    ClearTo(kRed);
    ClearUpperHalf(kBlue);
    const std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(Pixel(kRed), PixelAt(pixels, kSize, 0, 0)) << "the first row is the bottom one";
    EXPECT_EQ(Pixel(kRed), PixelAt(pixels, kSize, kSize - 1, kSize / 2 - 1));
    EXPECT_EQ(Pixel(kBlue), PixelAt(pixels, kSize, 0, kSize / 2));
    EXPECT_EQ(Pixel(kBlue), PixelAt(pixels, kSize, kSize - 1, kSize - 1));

    // A rectangle: tightly packed rows of its own width.
    const std::vector<uint8_t> part = Capture(8, kSize / 2 - 2, 4, 4);
    // The rectangle starts two rows below the middle, so its rows 0 and 1 are red and rows 2 and 3
    // blue.
    EXPECT_EQ(Pixel(kRed), PixelAt(part, 4, 3, 1));
    EXPECT_EQ(Pixel(kBlue), PixelAt(part, 4, 0, 2));
}

TEST_P(ReadbackTest, ScreenshotReadsTheCurrentRenderTexture)
{
    RenderSurfaceHandle color = Color();
    ASSERT_NE(nullptr, color);
    SetTarget(color);
    ClearTo(kOrange);
    const std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(0, CountPixelsOff(pixels, kOrange));
    SetBackBuffer();
    Destroy(color);
}

TEST_P(ReadbackTest, ScreenshotBindsPendingTargetsFirst)
{
    RenderSurfaceHandle color = Color();
    ASSERT_NE(nullptr, color);
    SetTarget(color);
    ClearTo(kGreen);
    SetBackBuffer();
    // Red on the back buffer tells the two targets apart: a screenshot taken before the pending
    // switch was carried out would come back red instead of green.
    ClearTo(kRed);
    SetTarget(color); // on ES 2.0 only recorded until the next draw, clear or read
    EXPECT_EQ(0, CountPixelsOff(Capture(), kGreen));
    SetBackBuffer();
    Destroy(color);
}

TEST_P(ReadbackTest, ReadbackConvertsIntoTheImageAtTheDestination)
{
    ClearTo(kRed);
    ClearUpperHalf(kBlue);
    const struct
    {
        int format;
        int bytesPerPixel;
        // The bytes of opaque red in memory order. ARGB32 has alpha first, and Alpha8 keeps just
        // the alpha of 255.
        std::vector<uint8_t> red;
    } cases[] = {
        {kTexFormatRGB24, 3, {255, 0, 0}},
        {kTexFormatARGB32, 4, {255, 255, 0, 0}},
        {kTexFormatAlpha8, 1, {255}},
        {kTexFormatRGBA32, 4, {255, 0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        const int width = 8, height = 8;
        // The 0xEE fill marks bytes the read must leave alone.
        std::vector<uint8_t> pixels(size_t(width) * height * c.bytesPerPixel, 0xEE);
        ImageRef image(width, height, width * c.bytesPerPixel, c.format, pixels.data());
        // A 4x4 read at the bottom left lands with its lower-left corner at (2, 3).
        ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 4, 4, 2, 3));
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * c.bytesPerPixel];
                const std::vector<uint8_t> got(p, p + c.bytesPerPixel);
                // Columns 2 to 5 and rows 3 to 6 hold the sixteen pixels read; anything outside
                // must still have its fill. The source lies in the lower half, so all sixteen are
                // red.
                const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
                if (inside)
                    EXPECT_EQ(c.red, got) << x << "," << y;
                else
                    EXPECT_EQ(std::vector<uint8_t>(size_t(c.bytesPerPixel), 0xEE), got) << x << "," << y;
            }
        }
    }
}

TEST_P(ReadbackTest, RefusedImageFormatReadsNothing)
{
    const int refused = IsES3() ? 6 : kTexFormatRGBA4444; // ES 3.0 converts all but half floats and 8
    // Eight bytes per pixel in an 8x8 image, which leaves room for the wider of the two formats.
    std::vector<uint8_t> pixels(64 * 8, 0xEE);
    ImageRef image(8, 8, 64, refused, pixels.data());
    // Carries out a recorded target switch now, so its GL calls don't end up in the recorder and
    // spoil the expected total of zero.
    CommitPendingTargets();
    GLCallRecorder recorder;
    const bool result = m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0);
    if (!IsES3())
    {
        EXPECT_FALSE(result);
        EXPECT_EQ(0, recorder.Count("glReadPixels"));
        EXPECT_EQ(0, recorder.Total()) << "nothing made, nothing bound";
    }
    // Checked on both levels, whereas the return value and the call counts are checked on ES 2.0
    // only.
    EXPECT_EQ(std::vector<uint8_t>(64 * 8, 0xEE), pixels);
}

TEST_P(ReadbackTest, PackedRGBAReadbackWritesStraightIntoTheImage)
{
    ClearTo(kOrange);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    ImageRef image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
    CommitPendingTargets();
    GLCallRecorder recorder;
    ReadCapture capture(recorder);
    // The read spans full rows of a tightly packed RGBA image, so no conversion or row copy is
    // needed. Eight rows starting at row 4 fill rows 4 to 11.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 16, 8, 0, 4));
    ASSERT_EQ(1u, capture.reads.size());
    // Four rows of 16 pixels at 4 bytes each: the destination begins 256 bytes into the image.
    EXPECT_EQ(pixels.data() + 4 * 16 * 4, capture.reads[0].pixels) << "read into the destination row";
    EXPECT_EQ(Pixel(kOrange), PixelAt(pixels, 16, 0, 4));
    EXPECT_EQ(Pixel(kOrange), PixelAt(pixels, 16, 15, 11));
    // Rows 3 and 12 border the written block and must stay zero.
    EXPECT_EQ(std::vector<uint8_t>(4, 0), PixelAt(pixels, 16, 0, 3));
    EXPECT_EQ(std::vector<uint8_t>(4, 0), PixelAt(pixels, 16, 0, 12));
}

TEST_P(ReadbackTest, GrabCopiesTheRectangleIntoTheSurfaceOrigin)
{
    ClearQuadrants();
    RenderSurfaceHandle surface = Color();
    ASSERT_NE(nullptr, surface);
    // The upper-right quadrant (white) and a strip of the blue one beside it.
    m_Device->GrabIntoRenderTexture(surface, nullptr, kSize / 2 - 8, kSize / 2, 24, 16);
    // The source of a grab is the current target, so that target has to be bound again afterwards
    // for this capture to see the red corner.
    EXPECT_EQ(Pixel(kRed), PixelAt(Capture(), kSize, 0, 0)) << "the back buffer is current again";

    SetTarget(surface);
    const std::vector<uint8_t> pixels = Capture(0, 0, 24, 16);
    // The grab began 8 pixels left of the middle, so columns 0 to 7 are blue and 8 to 23 white. It
    // landed at the surface's origin, not at its source position.
    EXPECT_EQ(Pixel(kBlue), PixelAt(pixels, 24, 0, 0));
    EXPECT_EQ(Pixel(kBlue), PixelAt(pixels, 24, 7, 15));
    EXPECT_EQ(Pixel(kWhite), PixelAt(pixels, 24, 8, 0));
    EXPECT_EQ(Pixel(kWhite), PixelAt(pixels, 24, 23, 15));
    SetBackBuffer();
    Destroy(surface);
}

TEST_P(ReadbackTest, GrabFromARenderTextureIntoAnother)
{
    RenderSurfaceHandle source = Color();
    RenderSurfaceHandle surface = Color();
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, surface);
    SetTarget(source);
    ClearQuadrants();
    m_Device->GrabIntoRenderTexture(surface, nullptr, 0, 0, kSize, kSize);
    // The device must still report the source as its target, although the grab wrote into another
    // surface.
    EXPECT_EQ(source, m_Device->GetActiveRenderColorSurface(0));
    SetTarget(surface);
    const std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(Pixel(kRed), PixelAt(pixels, kSize, 0, 0));
    EXPECT_EQ(Pixel(kWhite), PixelAt(pixels, kSize, kSize - 1, kSize - 1));
    SetBackBuffer();
    Destroy(source);
    Destroy(surface);
}

TEST_P(ReadbackTest, GrabIntoNothingOrTheBackBufferDoesNothing)
{
    // Done before recording starts, so that the total below counts nothing but the grabs.
    CommitPendingTargets();
    GLCallRecorder recorder;
    m_Device->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 8, 8);
    if (!IsES3())
        m_Device->GrabIntoRenderTexture(m_Device->GetBackBufferColorSurface(), nullptr, 0, 0, 8, 8);
    EXPECT_EQ(0, recorder.Total());
}

// ---- ES 2.0

using ReadbackES2Test = ReadbackTest;

TEST_P(ReadbackES2Test, RGB565ImageIsReadDirectlyWhenTheDriverOffersThatPair)
{
    std::vector<uint8_t> pixels(8 * 4 * 2, 0);
    ImageRef image(8, 4, 16, kTexFormatRGB565, pixels.data());
    CommitPendingTargets();
    GLCallRecorder recorder;
    // Reads are not forwarded, because the real driver may not accept the pair that is faked next.
    ReadCapture capture(recorder, false);
    capture.readFormat = GL_RGB;
    capture.readType = GL_UNSIGNED_SHORT_5_6_5;
    // Eight pixels of 2 bytes fill the whole 16-byte row, so the driver's packed rows match the
    // image's layout.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 4, 0, 0));
    ASSERT_EQ(1u, capture.reads.size());
    EXPECT_EQ(static_cast<GLenum>(GL_RGB), capture.reads[0].format);
    EXPECT_EQ(static_cast<GLenum>(GL_UNSIGNED_SHORT_5_6_5), capture.reads[0].type);
    EXPECT_EQ(pixels.data(), capture.reads[0].pixels);

    // Narrower than the image: read as RGBA and converted.
    capture.reads.clear();
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 4, 4, 0, 0));
    ASSERT_EQ(1u, capture.reads.size());
    // Four pixels take 8 bytes while the image's rows are 16 apart; a direct read would put the
    // second row at byte 8, inside the first.
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA), capture.reads[0].format);
}

TEST_P(ReadbackES2Test, MultisampledReadbackResolvesIntoATemporarySurfaceAndReleasesIt)
{
    // Has to come before the surface is created, since it raises the sample limit that lets a
    // two-sample target exist.
    FakeAppleResolve();
    RenderSurfaceHandle target = Color(2);
    ASSERT_NE(nullptr, target);
    ASSERT_EQ(2, target->samples);
    SetTarget(target);
    ClearTo(kRed);
    // Read after the clear, because ES 2.0 binds a new target only when something uses it.
    const GLint bound = GetBoundFramebuffer();
    const size_t cached = GetFramebufferCacheSizeGLES20();

    // A refused format makes no temporary surface and leaves the bindings alone.
    std::vector<uint8_t> refused(8 * 8 * 2, 0);
    ImageRef refusedImage(8, 8, 16, kTexFormatRGBA4444, refused.data());
    EXPECT_FALSE(m_Device->ReadbackImage(refusedImage, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(0, s_Resolves);
    EXPECT_EQ(cached, GetFramebufferCacheSizeGLES20());
    EXPECT_EQ(bound, GetBoundFramebuffer());

    std::vector<uint8_t> pixels(8 * 8 * 3, 0);
    ImageRef image(8, 8, 24, kTexFormatRGB24, pixels.data());
    EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(1, s_Resolves);
    EXPECT_EQ(cached, GetFramebufferCacheSizeGLES20()) << "the temporary surface's framebuffers are gone";
    EXPECT_EQ(bound, GetBoundFramebuffer());
    GLint readBinding = 0;
    // The APPLE extension keeps a separate binding for reading, which the check of the bound
    // framebuffer alone would miss.
    GetGLDispatch().GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_APPLE, &readBinding);
    EXPECT_EQ(bound, readBinding) << "reading is back on the current target";

    SetBackBuffer();
    Destroy(target);
}

TEST_P(ReadbackES2Test, GrabOfTheWholeMultisampledTargetResolvesWithoutACopy)
{
    FakeAppleResolve();
    RenderSurfaceHandle target = Color(2);
    RenderSurfaceHandle surface = Color();
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, surface);
    SetTarget(target);
    ClearTo(kRed);
    const GLint bound = GetBoundFramebuffer();
    {
        GLCallRecorder recorder;
        m_Device->GrabIntoRenderTexture(surface, nullptr, 0, 0, kSize, kSize);
        EXPECT_EQ(1, s_Resolves);
        // Source and destination have the same size here, so the resolve can write the surface
        // itself and no copy follows.
        EXPECT_EQ(0, recorder.Count("glCopyTexSubImage2D"));
    }
    EXPECT_EQ(bound, GetBoundFramebuffer());

    // Taken after the first grab, so that framebuffers left cached by it are not blamed on the
    // second.
    const size_t cached = GetFramebufferCacheSizeGLES20();
    {
        GLCallRecorder recorder;
        m_Device->GrabIntoRenderTexture(surface, nullptr, 4, 4, 16, 16);
        // The counter runs on from the first grab: a total of 2 means one further resolve.
        EXPECT_EQ(2, s_Resolves) << "a part is resolved into a temporary copy first";
        EXPECT_EQ(1, recorder.Count("glCopyTexSubImage2D"));
    }
    EXPECT_EQ(cached, GetFramebufferCacheSizeGLES20());
    EXPECT_EQ(bound, GetBoundFramebuffer());
    SetBackBuffer();
    Destroy(target);
    Destroy(surface);
}

// ---- ES 3.0

using ReadbackES3Test = ReadbackTest;

TEST_P(ReadbackES3Test, MultisampledRenderTextureIsResolvedForTheScreenshot)
{
    RenderSurfaceHandle target = Color(4, kRTFormatRGBA32, false);
    ASSERT_NE(nullptr, target);
    // Asks for more than one sample, not for exactly the 4 requested, so the test doesn't depend
    // on the count the device grants.
    ASSERT_GT(target->samples, 1);
    SetTarget(target);
    ClearTo(kGreen);
    // The cast holds because this suite runs at level 3 only.
    GfxDeviceGLES30* device = static_cast<GfxDeviceGLES30*>(m_Device);
    // Remembered after the clear, when the target is really in use, to be compared once the
    // screenshot is done.
    FramebufferGLES30* current = device->m_CurrentFramebuffer;
    std::vector<uint8_t> pixels(16 * 8 * 4, 0);
    {
        GLCallRecorder recorder;
        ReadCapture capture(recorder);
        ASSERT_TRUE(m_Device->CaptureScreenshot(2, 3, 16, 8, pixels.data()));
        ASSERT_EQ(1u, capture.blits.size());
        // The blit takes corners, so the rectangle at (2, 3) of size 16x8 ends at 2 + 16 = 18 and
        // 3 + 8 = 11.
        EXPECT_EQ(18, capture.blits[0].src[2]);
        EXPECT_EQ(11, capture.blits[0].src[3]);
    }
    EXPECT_EQ(0, CountPixelsOff(pixels, kGreen));
    EXPECT_EQ(current, device->m_CurrentFramebuffer);
    // The device's own record and GL's binding are checked separately: if they disagreed, later
    // drawing would go to the wrong framebuffer.
    EXPECT_EQ(static_cast<GLint>(current->name), GetBoundFramebuffer());
    SetBackBuffer();
    Destroy(target);
}

TEST_P(ReadbackES3Test, ScreenshotOfAFloatRenderTextureFails)
{
    RenderSurfaceHandle target = Color(1, kRTFormatRGBAHalf);
    if (!target)
        GTEST_SKIP() << "no half-float render textures here";
    SetTarget(target);
    // Two by two pixels of 4 bytes. The fill shows that a refused screenshot writes nothing.
    std::vector<uint8_t> pixels(16, 0xAB);
    LogCapture log;
    EXPECT_FALSE(m_Device->CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    EXPECT_TRUE(log.Contains("Active FBO is not compatible with screenshots")) << log.Text();
    EXPECT_EQ(std::vector<uint8_t>(16, 0xAB), pixels);

    std::vector<uint8_t> rgb(2 * 2 * 3, 0xAB);
    ImageRef image(2, 2, 6, kTexFormatRGB24, rgb.data());
    // Reading into an image is refused for the same target, even though RGB24 is a format accepted
    // elsewhere.
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(12, 0xAB), rgb);
    SetBackBuffer();
    Destroy(target);
}

TEST_P(ReadbackES3Test, GrabIntoAMultisampledSurfaceIsRefused)
{
    RenderSurfaceHandle surface = Color(4, kRTFormatRGBA32, false);
    ASSERT_NE(nullptr, surface);
    ASSERT_GT(surface->samples, 1);
    LogCapture log;
    GLCallRecorder recorder;
    m_Device->GrabIntoRenderTexture(surface, nullptr, 0, 0, 8, 8);
    EXPECT_TRUE(log.Contains("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"))
        << log.Text();
    // Neither way of copying may have been started once the surface is refused.
    EXPECT_EQ(0, recorder.Count("glBlitFramebuffer"));
    EXPECT_EQ(0, recorder.Count("glCopyTexSubImage2D"));
    // The surface never became the current target, so there is no switch to the back buffer first.
    Destroy(surface);
}

TEST_P(ReadbackES3Test, GrabFromAMultisampledBackBufferResolvesOnceAtItsOffset)
{
    // A multisampled back buffer, entered the way the shell enters its display framebuffer.
    GLDispatch& gl = GetGLDispatch();
    GLuint renderbuffers[2] = {0, 0};
    gl.GenRenderbuffers(2, renderbuffers);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kSize, kSize);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, kSize, kSize);
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               renderbuffers[1]);
    RenderSurfaceBase* color =
        CreateBackBufferColorSurface(3, nullptr, 0, renderbuffers[0], kSize, kSize, true, 4, true);
    RenderSurfaceBase* depth =
        CreateBackBufferDepthSurface(3, nullptr, 0, renderbuffers[1], kSize, kSize, true, 4, true);
    // Ties the framebuffer made above to this pair of surfaces, so that choosing them as targets
    // binds it; the check after the grab depends on that.
    RegisterFramebuffer(3, color, depth, framebuffer);
    SetBackBufferTargets(3, color, depth);
    // Comes after the targets are set, so the quadrants go into the multisampled back buffer.
    ClearQuadrants();

    RenderSurfaceHandle surface = Color();
    ASSERT_NE(nullptr, surface);
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30(*static_cast<GfxDeviceGLES30*>(m_Device));
    const size_t resolveBuffers = cache.GetResolveBufferCount();
    {
        GLCallRecorder recorder;
        ReadCapture capture(recorder);
        m_Device->GrabIntoRenderTexture(surface, nullptr, 16, 24, 32, 16);
        // ES 3.0 requires equal source and destination rectangles when a multisampled framebuffer
        // is blitted. The first blit therefore resolves in place, and the second moves the
        // single-sampled result to the surface's origin.
        ASSERT_EQ(2u, capture.blits.size());
        // From the origin up to 16 + 32 = 48 and 24 + 16 = 40, which covers the wanted rectangle
        // at its own position.
        EXPECT_EQ((std::vector<GLint>{0, 0, 48, 40}),
                  std::vector<GLint>(capture.blits[0].src, capture.blits[0].src + 4))
            << "one resolve of (x + width) x (y + height)";
        EXPECT_EQ((std::vector<GLint>{16, 24, 48, 40}),
                  std::vector<GLint>(capture.blits[1].src, capture.blits[1].src + 4));
        EXPECT_EQ((std::vector<GLint>{0, 0, 32, 16}),
                  std::vector<GLint>(capture.blits[1].dst, capture.blits[1].dst + 4));
    }
    // The resolve buffer stays in the cache after the grab, unlike the temporary surface on ES
    // 2.0.
    EXPECT_EQ(resolveBuffers + 1, cache.GetResolveBufferCount());
    EXPECT_EQ(static_cast<GLint>(framebuffer), GetBoundFramebuffer()) << "the back buffer is bound again";

    SetTarget(surface);
    const std::vector<uint8_t> pixels = Capture(0, 0, 32, 16);
    EXPECT_EQ(Pixel(kRed), PixelAt(pixels, 32, 0, 0)); // (16, 24) is in the red quadrant
    // The middle of the back buffer is at (32, 32), so in the grabbed image the colours change at
    // column 32 - 16 = 16 and row 32 - 24 = 8. The four samples lie on either side of those
    // borders.
    EXPECT_EQ(Pixel(kGreen), PixelAt(pixels, 32, 16, 7));
    EXPECT_EQ(Pixel(kBlue), PixelAt(pixels, 32, 15, 8));
    EXPECT_EQ(Pixel(kWhite), PixelAt(pixels, 32, 31, 15));

    // The screenshot of that back buffer goes through a resolve too.
    SetBackBuffer();
    EXPECT_EQ(Pixel(kWhite), PixelAt(Capture(), kSize, kSize - 1, kSize - 1));
    Destroy(surface);

    // The device goes first, because the two back buffer surfaces are still its targets. Both
    // pointers to it are then cleared so that TearDown doesn't meet a deleted device. The
    // framebuffer is deleted last, through the dispatch table.
    delete m_Device;
    m_Device = nullptr;
    SetGfxDevice(nullptr);
    DeleteBackBufferSurface(3, color);
    DeleteBackBufferSurface(3, depth);
    gl.DeleteFramebuffers(1, &framebuffer);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReadbackTest, ::testing::Values(2, 3), APILevelName());
// The ES 2.0 and ES 3.0 names are aliases of the same fixture class, but the test macros register
// suites by the name written. That is what allows these tests to run at a single level while the
// shared ones run at both.
INSTANTIATE_TEST_SUITE_P(Level, ReadbackES2Test, ::testing::Values(2), APILevelName());
INSTANTIATE_TEST_SUITE_P(Level, ReadbackES3Test, ::testing::Values(3), APILevelName());
} // namespace
