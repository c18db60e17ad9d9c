// Texture upload on both OpenGL ES devices: the format each code goes up as, the CPU fallbacks
// and their notices, skipped levels, and the checks on the caller's data.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// One glTexImage2D call as the hook saw it. The pixel bytes are copied because the pointer is only
// good during the call.
struct TexImageCall
{
    // The GL's level number, which differs from the source mip when levels are skipped: source
    // level 3 arrives as 0 in the skip test.
    GLint level;
    // Differs by API level for the same texture code: for RGBA32 it is GL_RGBA on ES 2 and
    // GL_RGBA8 on ES 3.
    GLint internalFormat;
    GLsizei width, height;
    GLenum format, type;
    std::vector<uint8_t> firstBytes; // up to 16 bytes of the pixels
};

// Gives each test fresh texture ids and a way to see what reaches glTexImage2D. Tests upload
// through m_Device, then compare the recorded calls, the captured log or pixels read back from the
// GL.
class TextureUploadGLESTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
    }
    // Textures go first, while the device is still there to delete them. The list may hold ids
    // whose upload was refused; deleting an id the device does not know makes no GL call.
    void TearDown() override
    {
        for (int id : m_IDs)
            m_Device->DeleteTexture(id);
        GLESDeviceTest::TearDown();
    }
    // Counts up from 9000, so a test's first two ids are 9000 and 9001. The list never shrinks
    // during a test, even when a test deletes a texture itself, so no id is handed out twice.
    int NewID()
    {
        const int id = 9000 + int(m_IDs.size());
        m_IDs.push_back(id);
        return id;
    }

    // Records every glTexImage2D while the test body runs the given upload.
    template <class Body> std::vector<TexImageCall> RecordTexImage2D(Body body)
    {
        std::vector<TexImageCall> calls;
        GLCallRecorder recorder;
        // The hook lives until this function returns, so uploads made before or after the body are
        // not recorded.
        GLCallHook<&GLDispatch::TexImage2D> hook(
            recorder,
            [&](GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format, GLenum type,
                const void* pixels)
            {
                TexImageCall call{level, internal, w, h, format, type, {}};
                // Null pixels are legal and only reserve storage; firstBytes then stays empty.
                if (pixels != nullptr)
                {
                    const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
                    // Reads four bytes whatever the size of the level, so a recorded upload has to
                    // hold at least that many.
                    call.firstBytes.assign(bytes, bytes + 4);
                }
                calls.push_back(call);
            });
        body();
        return calls;
    }

    // The query reads whatever the active unit has bound, so the texture is first set on unit 0.
    // The starting -1 is no legal maximum level and would show up if the query wrote nothing.
    GLint MaxLevelOf(int id)
    {
        m_Device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
        GLint value = -1;
        GetGLDispatch().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &value);
        return value;
    }

    GraphicsCaps m_SavedCaps;
    std::vector<int> m_IDs;
};

TEST_P(TextureUploadGLESTest, UncompressedCodesGoUpAsTheirTableFormats)
{
    struct Case
    {
        int format;
        // One source pixel; formats of fewer than four bytes leave the rest at 0, and the fill
        // loop does not read those.
        uint8_t pixel[4];
        GLint es2Internal;
        GLint es3Internal;
        uint8_t es2Expected[4]; // the first uploaded bytes
        uint8_t es3Expected[4];
        // Whether ES 3 announces a conversion for this code.
        bool es3Converts;
    };
    // ARGB becomes RGBA and BGR becomes RGB; ES 2 keeps only the alpha of luminance-alpha.
    const Case cases[] = {
        {kTexFormatARGB32, {0x40, 1, 2, 3}, GL_RGBA, GL_RGBA8, {1, 2, 3, 0x40}, {1, 2, 3, 0x40}, true},
        {kTexFormatBGR24, {1, 2, 3, 0}, GL_RGB, GL_RGB8, {3, 2, 1, 3}, {3, 2, 1, 3}, true},
        {kTexFormatLuminanceAlpha16,
         {7, 9, 0, 0},
         GL_ALPHA,
         GL_LUMINANCE_ALPHA,
         {9, 9, 9, 9},
         {7, 9, 7, 9},
         false},
        {kTexFormatRGBA32, {5, 6, 7, 8}, GL_RGBA, GL_RGBA8, {5, 6, 7, 8}, {5, 6, 7, 8}, false},
    };
    // Traced for BGR24: the source repeats 1, 2, 3, so the converted row starts 3, 2, 1 and the
    // fourth byte is the next pixel's 3. For luminance-alpha on ES 2 each pixel shrinks to its
    // alpha byte, so four pixels give 9, 9, 9, 9.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Four pixels, so that every converted image holds at least the four bytes compared.
        const size_t pixelBytes = size_t(GetBytesPerPixel(c.format));
        std::vector<uint8_t> data(size_t(ComputeImageByteSize(4, 1, c.format)));
        // Repeats the pixel over the image: with three bytes per pixel the index runs 0, 1, 2, 0
        // and so on.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = c.pixel[i % pixelBytes];
        // A new capture for each case, so a notice from an earlier format cannot satisfy this one.
        LogCapture log;
        const int id = NewID();
        const std::vector<TexImageCall> calls = RecordTexImage2D(
            [&] {
                m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 1, c.format, 1, 0,
                                          0, 0, 0);
            });
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(IsES3() ? c.es3Internal : c.es2Internal, calls[0].internalFormat);
        const uint8_t* expected = IsES3() ? c.es3Expected : c.es2Expected;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], calls[0].firstBytes[i]) << i;
        // The target code is 4 for ARGB32 and 3 for BGR24. The text is built for the other two
        // formats as well, where it must be absent.
        const std::string notice =
            FormatString("WARNING: no native support for texture format %d, converting to %d!\n", c.format,
                         c.format == kTexFormatARGB32 ? 4 : 3);
        // One comparison covers both directions: the notice must be there when ES 3 converts, and
        // must be missing on ES 2 even though its bytes are reordered too.
        EXPECT_EQ(IsES3() && c.es3Converts, log.Contains(notice.c_str())) << log.Text();
        EXPECT_FALSE(log.Contains("failed")) << log.Text();
    }
}

TEST_P(TextureUploadGLESTest, FormatsMesaLacksAreDecodedWithTheirNotice)
{
    struct Case
    {
        int format;
        // The two devices word the same fallback differently, so each has its own text.
        const char* es2Notice;
        const char* es3Notice;
    };
    const Case cases[] = {
        {kTexFormatPVRTC_RGBA_4BPP, "WARNING: PVRTC texture format is not supported, decompressing texture\n",
         "WARNING: PVRTC compressed texture format not supported, decompressing!\n"},
        {kTexFormatATC_RGB, "WARNING: ATC texture format is not supported, decompressing texture\n",
         "WARNING: ATC compressed texture format not supported, decompressing!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The test only makes sense while the GL lacks the format; with native support there would
        // be no decoding and no notice.
        ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[c.format]);
        // The fill value is arbitrary, as only the format, type and width of the decoded upload
        // are checked, not its colours.
        std::vector<uint8_t> data(size_t(ComputeImageByteSize(8, 8, c.format)), 0x5A);
        LogCapture log;
        const int id = NewID();
        const std::vector<TexImageCall> calls = RecordTexImage2D(
            [&] {
                m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8, c.format, 1, 0,
                                          0, 0, 0);
            });
        EXPECT_TRUE(log.Contains(IsES3() ? c.es3Notice : c.es2Notice)) << log.Text();
        ASSERT_EQ(1u, calls.size());
        // The decoder's output is RGBA even for ATC_RGB, which has no alpha of its own.
        EXPECT_EQ(IsES3() ? GL_RGBA8 : GL_RGBA, calls[0].internalFormat);
        EXPECT_EQ(GLenum(GL_UNSIGNED_BYTE), calls[0].type);
        EXPECT_EQ(8, calls[0].width);
    }
}

// A texture updated every frame prints its format notice once, not at every update; once deleted,
// its id announces it again.
TEST_P(TextureUploadGLESTest, FormatNoticesArePrintedOncePerTexture)
{
    const int format = kTexFormatATC_RGB;
    const std::string notice = IsES3()
                                   ? "WARNING: ATC compressed texture format not supported, decompressing!\n"
                                   : "WARNING: ATC texture format is not supported, decompressing texture\n";
    std::vector<uint8_t> data(size_t(ComputeImageByteSize(8, 8, format)), 0);
    // Searching again from one past each hit finds every occurrence, so a repeated notice cannot
    // hide behind the first.
    const auto countNotices = [&](const std::string& text)
    {
        int count = 0;
        for (size_t at = text.find(notice); at != std::string::npos; at = text.find(notice, at + 1))
            ++count;
        return count;
    };
    const int first = NewID(), second = NewID();
    {
        LogCapture log;
        for (int frame = 0; frame < 5; ++frame)
        {
            m_Device->UploadTexture2D(first, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 1, 0, 0,
                                      0, 0);
            // Sub-image updates fall under the same once-per-texture rule as full uploads.
            m_Device->UploadTextureSubData2D(first, data.data(), int(data.size()), 0, 0, 0, 8, 8, format, 0);
        }
        m_Device->UploadTexture2D(second, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 1, 0, 0, 0,
                                  0);
        // Ten uploads of the first texture give one notice and the single upload of the second
        // gives another: two in all.
        EXPECT_EQ(2, countNotices(log.Text())) << log.Text();
    }
    // Deleting must clear the record for this id only; the second texture stays alive and already
    // announced.
    m_Device->DeleteTexture(first);
    LogCapture log;
    m_Device->UploadTexture2D(first, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 1, 0, 0, 0, 0);
    m_Device->UploadTexture2D(second, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 1, 0, 0, 0, 0);
    // The first id prints again after its deletion and the second stays silent, which leaves one.
    EXPECT_EQ(1, countNotices(log.Text())) << log.Text();
}

TEST_P(TextureUploadGLESTest, AFormatNoDecoderReadsGoesUpMagentaWithOneWarningPerTexture)
{
    // ASTC without native support: every level (and a sub-image) goes up opaque magenta, never as
    // black or stale memory; one warning for the texture, whatever its levels and updates.
    const int format = kTexFormatASTC_4X4;
    // Switched off by hand, since the GL running the test may take ASTC natively and would then
    // never reach the fallback.
    gGraphicsCaps.supportsTextureFormat[format] = false;
    // Three levels of non-magenta filler, so magenta in the recorded bytes cannot come from the
    // source data.
    std::vector<uint8_t> data(size_t(ComputeMipChainByteSize(8, 8, format, 3)), 0xEE);
    LogCapture log;
    const int id = NewID();
    // The same chain goes up twice to show that a repeat neither warns again nor changes the
    // result: 2 uploads of 3 levels make the 6 calls expected below.
    const std::vector<TexImageCall> calls = RecordTexImage2D(
        [&]
        {
            m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 3, 0, 0, 0,
                                      0);
            m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 3, 0, 0, 0,
                                      0);
        });
    ASSERT_EQ(6u, calls.size());
    for (const TexImageCall& call : calls)
        EXPECT_EQ(std::vector<uint8_t>({255, 0, 255, 255}), call.firstBytes);
    // Left outside the recording, which only watches glTexImage2D; this update is judged by its
    // log lines.
    m_Device->UploadTextureSubData2D(id, data.data(), int(data.size()), 0, 0, 0, 4, 4, format, 0);
    const std::string text = log.Text();
    const std::string warning = FormatString(
        "Texture %d: compressed format %d has no native support and no decoder here", id, format);
    const size_t at = text.find(warning);
    EXPECT_NE(std::string::npos, at) << text;
    // A second hit anywhere after the first would mean the warning was repeated for a level or an
    // update.
    EXPECT_EQ(std::string::npos, text.find(warning, at + 1)) << text;
    int warnings = 0; // console level 2
    // Counts only lines at the warning level, so the same text logged at another severity would
    // fail the test.
    for (const ConsoleLine& line : log.Lines())
        warnings += line.level == 2 && line.text.find(warning) != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, warnings) << text;
    // OpenGL ES 3 also names each level and the sub-image that failed, as errors.
    const auto errors = [&log](const std::string& needle)
    {
        int count = 0;
        for (const ConsoleLine& line : log.Lines())
            count += line.level == 0 && line.text.find(needle) != std::string::npos ? 1 : 0;
        return count;
    };
    // Each of the levels 0 to 2 fails once in both full uploads, hence 2 on ES 3.
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(IsES3() ? 2 : 0, errors(FormatString("Decompressing level %d failed!", level))) << text;
    // Three mips end at level 2, so nothing may even try level 3.
    EXPECT_EQ(0, errors("Decompressing level 3"));
    EXPECT_EQ(IsES3() ? 1 : 0, errors("Decompressing texture data failed!")) << text;
    if (!IsES3())
    {
        EXPECT_FALSE(log.Contains("failed")) << text;
    }
}

// Every format code of both tables, drawn from an 8 x 8 texture through a nearest-sampling
// program and read back: each texel block holds one solid colour, the same on both API levels
// (ASTC goes up natively where the GL takes it, else magenta).
TEST_P(TextureUploadGLESTest, EveryFormatDrawsItsColourOnBothLevels)
{
    using Bytes = std::vector<uint8_t>;
    const Bytes etcRed = {0xF8, 0x00, 0x00, 0x02, 0, 0, 0, 0}; // differential, opaque, (255, 2, 2)
    const Bytes dxtRed = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const Bytes atcRed = {0x00, 0x7C, 0x00, 0xF8, 0, 0, 0, 0};
    const Bytes astcRed = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}; // void extent
    // Takes the first part by value and appends to that copy, so the shared colour blocks stay
    // unchanged. It puts the alpha half in front of the colour half, the order DXT3 and DXT5
    // blocks need.
    const auto join = [](Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case
    {
        int format;
        Bytes unit; // a pixel or a block, repeated over the level
        // The colour read back on each API level. Apart from the ASTC cases they differ only for
        // luminance-alpha, where ES 2 keeps no luminance and the colour channels read 0.
        Bytes es2, es3;
    };
    const Bytes red = {255, 0, 0, 255}, etcColour = {255, 2, 2, 255}, rgba = {0x10, 0x20, 0x30, 0x40};
    // A vector and not an array, because the ASTC cases are appended below.
    std::vector<Case> cases = {
        {kTexFormatAlpha8, {0x80}, {0, 0, 0, 0x80}, {0, 0, 0, 0x80}},
        {kTexFormatARGB4444, {0x00, 0xFF}, red, red}, // the word 0xFF00: opaque red
        {kTexFormatRGB24, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}, {0x10, 0x20, 0x30, 255}},
        {kTexFormatRGBA32, rgba, rgba, rgba},
        {kTexFormatARGB32, {0x40, 0x10, 0x20, 0x30}, rgba, rgba},
        {kTexFormatRGB565, {0x00, 0xF8}, red, red},
        {kTexFormatBGR24, {0x30, 0x20, 0x10}, {0x10, 0x20, 0x30, 255}, {0x10, 0x20, 0x30, 255}},
        {kTexFormatLuminanceAlpha16, {0x20, 0x40}, {0, 0, 0, 0x40}, {0x20, 0x20, 0x20, 0x40}},
        {kTexFormatDXT1, dxtRed, red, red},
        {kTexFormatDXT3, join(Bytes(8, 0xFF), dxtRed), red, red},
        {kTexFormatDXT5, join({0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, dxtRed), red, red},
        {kTexFormatRGBA4444, {0x0F, 0xF0}, red, red}, // the word 0xF00F
        {kTexFormatBGRA32, {0x30, 0x20, 0x10, 0x40}, rgba, rgba},
        {kTexFormatETC1_RGB, etcRed, etcColour, etcColour},
        {kTexFormatATC_RGB, atcRed, red, red},
        {kTexFormatATC_RGBA,
         join({0x80, 0x80, 0, 0, 0, 0, 0, 0}, atcRed),
         {255, 0, 0, 0x80},
         {255, 0, 0, 0x80}},
        // Red 2047 (base 255, index 7); green 1042 of 2047; signed: 1023, 526 of 1023 and -512.
        {kTexFormatEAC_R11, {0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, red, red},
        {kTexFormatEAC_R11_SIGNED, {0x7F, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, red, red},
        {kTexFormatEAC_RG11,
         {0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {255, 130, 0, 255},
         {255, 130, 0, 255}},
        {kTexFormatEAC_RG11_SIGNED,
         {0x40, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {131, 0, 0, 255},
         {131, 0, 0, 255}},
        {kTexFormatETC2_RGB8, etcRed, etcColour, etcColour},
        {kTexFormatETC2_RGB8_A1, etcRed, etcColour, etcColour},
        {kTexFormatETC2_RGBA8, join({0xFF, 0, 0, 0, 0, 0, 0, 0}, etcRed), etcColour, etcColour},
    };
    // Relies on the twelve ASTC codes being consecutive. One block serves them all: an ASTC block
    // is 16 bytes whatever its footprint, and a void extent is one colour throughout.
    for (int format = kTexFormatASTC_4X4; format <= kTexFormatASTC_4X4 + 11; ++format)
    {
        const Bytes magenta = {255, 0, 255, 255};
        // ES 2 is expected to show magenta in any case; ES 3 shows red where the capability table
        // lists the format.
        cases.push_back(
            {format, astcRed, magenta, gGraphicsCaps.supportsTextureFormat[format] ? red : magenta});
    }

    // The drawing goes straight to the GL with its own small program, so the colour read back
    // depends on the uploaded texture and not on the device's own shaders.
    GLDispatch& gl = GetGLDispatch();
    const char* vertex = "attribute vec2 a_Position;\n"
                         "void main() { gl_Position = vec4(a_Position, 0.0, 1.0); }\n";
    // Every fragment samples the same point: 0.5 of 8 texels lands on texel 4 in both directions.
    // As the whole texture is one colour, the choice of texel does not matter.
    const char* fragment = "precision highp float;\nuniform sampler2D u_Texture;\n"
                           "void main() { gl_FragColor = texture2D(u_Texture, vec2(0.5)); }\n";
    const GLuint program = gl.CreateProgram();
    for (GLenum type : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)})
    {
        const GLuint shader = gl.CreateShader(type);
        const char* text = type == GL_VERTEX_SHADER ? vertex : fragment;
        gl.ShaderSource(shader, 1, &text, nullptr);
        gl.CompileShader(shader);
        gl.AttachShader(program, shader);
        // The shader is attached, so this only marks it; the GL frees it together with the
        // program.
        gl.DeleteShader(shader);
    }
    // An attribute binding takes effect at the next link, so it has to come before LinkProgram.
    gl.BindAttribLocation(program, 0, "a_Position");
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(GL_TRUE, linked);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Bytes data;
        // Appends whole units until the level is covered, and the resize then cuts off any excess.
        // An 8 x 8 RGB24 level is 192 bytes, or 64 units of three.
        while (data.size() < size_t(ComputeImageByteSize(8, 8, c.format)))
            data.insert(data.end(), c.unit.begin(), c.unit.end());
        data.resize(size_t(ComputeImageByteSize(8, 8, c.format)));
        LogCapture log;
        const int id = NewID();
        m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8, c.format, 1, 0, 0, 0,
                                  0);
        // Binds the GL name behind the engine's id, so the sampling settings below reach the
        // uploaded texture.
        gl.BindTexture(GL_TEXTURE_2D, TextureIdMap::GetGlobal().QueryNativeTexture(id));
        // There is one level only. A filter that uses mipmaps could treat the texture as
        // incomplete and sample black.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_Context->GetBackBufferFramebuffer());
        gl.Viewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        // State left over from the device must not touch the result; with blending on, for
        // example, a colour with alpha 0x40 would be mixed with the background.
        gl.Disable(GL_BLEND);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.UseProgram(program);
        gl.Uniform1i(gl.GetUniformLocation(program, "u_Texture"), 0);
        // One oversized triangle covers the whole viewport: its long edge runs from (3, -1) to
        // (-1, 3) and passes through the corner (1, 1).
        const float triangle[6] = {-1.0F, -1.0F, 3.0F, -1.0F, -1.0F, 3.0F};
        // With no buffer bound the attribute pointer is read as client memory; otherwise the GL
        // would take it as an offset.
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        gl.DisableVertexAttribArray(0);
        uint8_t pixel[4] = {};
        gl.ReadPixels(kTestBackBufferSize / 2, kTestBackBufferSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixel);
        const Bytes& expected = IsES3() ? c.es3 : c.es2;
        // A difference of 1 is allowed for rounding in decoding and sampling.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(int(expected[channel]), int(pixel[channel]), 1) << "channel " << channel;
        EXPECT_FALSE(log.Contains("failed")) << log.Text();
    }
    // A program still in use would only be marked for deletion, so it is unbound first.
    gl.UseProgram(0);
    gl.DeleteProgram(program);
}

TEST_P(TextureUploadGLESTest, ShortDataStopsAtTheDataSizeWithAnError)
{
    // Three levels of a 4x4 RGBA texture are 64 + 16 + 4 bytes; the caller has only 70.
    std::vector<uint8_t> data(70, 1);
    LogCapture log;
    const int id = NewID();
    const std::vector<TexImageCall> calls = RecordTexImage2D(
        [&] {
            // Level 0 ends at byte 64 and fits. Level 1 would end at 64 + 16 = 80, past the 70
            // given.
            m_Device->UploadTexture2D(id, kTexDim2D, data.data(), 70, 4, 4, kTexFormatRGBA32, 3, 0, 0, 0, 0);
        });
    // The upload ends at the first level that does not fit but keeps the levels before it.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0, calls[0].level);
    EXPECT_TRUE(
        log.Contains("Texture data too short: mip level 1 needs 16 bytes at offset 64, the data holds 70"))
        << log.Text();

    // Sub-image updates check their rectangle the same way and upload nothing.
    GLCallRecorder recorder;
    // A 2 x 2 RGBA rectangle needs 16 bytes and only 8 are declared.
    m_Device->UploadTextureSubData2D(id, data.data(), 8, 0, 0, 0, 2, 2, kTexFormatRGBA32, 0);
    EXPECT_EQ(0, recorder.Count("glTexSubImage2D"));
}

TEST_P(TextureUploadGLESTest, SkippedLevelsAndTheMaximumLevel)
{
    // The two API levels get separate cases: ES 3 is tested with the largest skip, ES 2 with a
    // skip combined with a size limit.
    if (IsES3())
    {
        // Skip = mip count - 1: only the last level goes up, as GL level 0.
        std::vector<uint8_t> data(size_t(ComputeMipChainByteSize(8, 8, kTexFormatRGBA32, 4)), 3);
        const int id = NewID();
        const std::vector<TexImageCall> calls = RecordTexImage2D(
            [&]
            {
                m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8,
                                          kTexFormatRGBA32, 4, 0, 3, 0, 0);
            });
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(0, calls[0].level);
        EXPECT_EQ(1, calls[0].width);
        // The maximum level must follow the levels that really went up. With a single one it is 0,
        // or sampling would look for levels that do not exist.
        EXPECT_EQ(0, MaxLevelOf(id));
        return;
    }
    // ES 2: 9 levels from 256, skip 2, and a maximum size below the new top (64) skips one more.
    gGraphicsCaps.maxTextureSize = 32;
    std::vector<uint8_t> data(size_t(ComputeMipChainByteSize(256, 256, kTexFormatRGBA32, 9)), 3);
    const int id = NewID();
    const std::vector<TexImageCall> calls = RecordTexImage2D(
        [&]
        {
            m_Device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 256, 256,
                                      kTexFormatRGBA32, 9, 0, 2, 0, 0);
        });
    // The sizes 256 and 128 go to the skip and 64 to the size limit, which leaves 32, 16, 8, 4, 2
    // and 1: six of the nine levels.
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ(0, calls[0].level);
    EXPECT_EQ(32, calls[0].width);
    // Levels are renumbered from the first one uploaded, so the 1 x 1 level is 5 and not 8.
    EXPECT_EQ(5, calls[5].level);
    EXPECT_EQ(1, calls[5].width);
}

TEST_P(TextureUploadGLESTest, ThreeDimensionalTextures)
{
    // Two slices of 2 x 2 pixels, 16 bytes each.
    std::vector<uint8_t> data(size_t(ComputeImageByteSize(2, 2, kTexFormatRGBA32)) * 2, 9);
    LogCapture log;
    GLCallRecorder recorder;
    const int id = NewID();
    m_Device->UploadTexture3D(id, data.data(), int(data.size()), 2, 2, 2, kTexFormatRGBA32, 1, 0);
    if (IsES3())
    {
        EXPECT_EQ(1, recorder.Count("glTexImage3D"));
        // The 32 bytes are more than a single DXT1 block needs, so the refusal is about
        // compression and not about short data.
        m_Device->UploadTexture3D(id, data.data(), int(data.size()), 4, 4, 1, kTexFormatDXT1, 1, 0);
        EXPECT_TRUE(log.Contains("Compressed 3D textures are not supported!")) << log.Text();
        // Still 1 from the first upload, so the refused one never reached the GL.
        EXPECT_EQ(1, recorder.Count("glTexImage3D"));
    }
    else
    {
        EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!")) << log.Text();
        // ES 2 turns the upload down before making any GL call at all, not even a bind.
        EXPECT_EQ(0, recorder.Total());
    }
}

TEST_P(TextureUploadGLESTest, CubeFacesGoUpToTheirTargets)
{
    // One face with its three levels is 64 + 16 + 4 = 84 bytes, and the six faces follow each
    // other in the data.
    const int faceSize = ComputeMipChainByteSize(4, 4, kTexFormatRGBA32, 3);
    std::vector<uint8_t> data(size_t(faceSize) * 6, 2);
    GLCallRecorder recorder;
    std::vector<GLenum> targets;
    GLCallHook<&GLDispatch::TexImage2D> hook(
        recorder, [&](GLenum target, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
        { targets.push_back(target); });
    const int id = NewID();
    m_Device->UploadTextureCube(id, data.data(), faceSize, 4, kTexFormatRGBA32, 3, 0, 0);
    // Six faces of three levels each.
    ASSERT_EQ(18u, targets.size());
    EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X), targets[0]);
    // Only both ends are checked: the first call goes to the first face target and the last call
    // to the sixth.
    EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z), targets[17]);
}

// A 2D upload of another dimension binds nothing, so its levels would replace the texture that
// unit 0 holds: both levels refuse it and that texture keeps its storage.
TEST_P(TextureUploadGLESTest, AnIncorrectDimensionIsRefusedAndDeletingAnUnknownIdDoesNothing)
{
    GLCallRecorder recorder;
    // Far from the ids NewID hands out, so the device has never seen it.
    m_Device->DeleteTexture(123456);
    EXPECT_EQ(0, recorder.Total());
    uint8_t pixel[4] = {};
    // This texture sits on unit 0 and is the one a wrongly accepted upload would overwrite.
    const int held = NewID();
    m_Device->UploadTexture2D(held, kTexDim2D, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    for (int dimension : {0, int(kTexDimCUBE)})
    {
        LogCapture log;
        // Drops the calls of the valid upload and of the previous dimension, so the count below
        // belongs to this attempt alone.
        recorder.Reset();
        const int id = NewID();
        // The size and data are valid for Alpha8, which leaves the dimension as the only reason to
        // refuse.
        m_Device->UploadTexture2D(id, dimension, pixel, 1, 1, 1, kTexFormatAlpha8, 1, 0, 0, 0, 0);
        EXPECT_TRUE(
            log.Contains(FormatString("Incorrect texture dimension! (dimension = %d)", dimension).c_str()))
            << log.Text();
        EXPECT_EQ(0, recorder.Count("glTexImage2D"));
        // The device must still record the held texture on unit 0 after the refusal.
        EXPECT_EQ(TextureIdMap::GetGlobal().QueryNativeTexture(held),
                  m_Device->GetDeviceState().textures[0].glName);
    }
}

// Uploads go to the texture they name even when unit 0 already holds it and another unit is the
// active one (ES 3.0 does not bind it again).
TEST_P(TextureUploadGLESTest, UploadsReachTheirTextureWhenAnotherUnitIsActive)
{
    uint8_t pixels[16] = {};
    const int id = NewID(), other = NewID();
    m_Device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    m_Device->UploadTexture2D(other, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const GLuint name = TextureIdMap::GetGlobal().QueryNativeTexture(id);
    GLDispatch& gl = GetGLDispatch();
    // Where each storage call lands: the active unit's 2D binding.
    auto bound = [&gl]()
    {
        GLint unit = 0, texture = 0;
        gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        return unit == GL_TEXTURE0 ? GLuint(texture) : 0u;
    };
    struct Upload
    {
        const char* what;
        // Wraps a full and a sub-image upload in one signature, so both run through the same
        // checks.
        std::function<void()> run;
    };
    const Upload uploads[] = {
        {"full", [&]
         { m_Device->UploadTexture2D(id, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0); }},
        {"sub", [&] { m_Device->UploadTextureSubData2D(id, pixels, 4, 0, 1, 1, 1, 1, kTexFormatRGBA32, 0); }},
    };
    for (const Upload& upload : uploads)
    {
        SCOPED_TRACE(upload.what);
        m_Device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
        // Set last, so that unit 2 is the active one and holds the other texture. An upload that
        // relied on the binding of unit 0 without activating that unit would write into this one.
        m_Device->SetTexture(kShaderFragment, 2, 2, other, kTexDim2D, 0.0f);
        std::vector<GLuint> targets;
        GLCallRecorder recorder;
        // Both hooks feed one list, so whichever storage call the upload makes is caught, together
        // with the texture it lands in.
        GLCallHook<&GLDispatch::TexImage2D> full(
            recorder, [&](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
            { targets.push_back(bound()); });
        GLCallHook<&GLDispatch::TexSubImage2D> sub(
            recorder, [&](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)
            { targets.push_back(bound()); });
        upload.run();
        // Exactly one storage call, and it lands in the named texture.
        EXPECT_EQ((std::vector<GLuint>{name}), targets);
    }
}
} // namespace

// Each test above runs on both API levels; IsES3() picks the expectations.
INSTANTIATE_TEST_SUITE_P(Levels, TextureUploadGLESTest, ::testing::Values(2, 3), APILevelName());
