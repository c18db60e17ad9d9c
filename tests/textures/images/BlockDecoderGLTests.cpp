// The software block decoders against the GL's own sampler: the same blocks are uploaded
// compressed, drawn through a nearest-sampling shader into the back buffer and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/ImageOperations.h"
#include "tests/gfx/host_gl/GLTestContext.h"
#include "tests/textures/images/ETC2TestBlocks.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
// The 16.0 in the fragment shader is this size written out; the two must change together.
const int kSize = 16; // 4 × 4 blocks

const char kVertexShader[] = "attribute vec2 a_Position;\n"
                             "void main() { gl_Position = vec4(a_Position, 0.0, 1.0); }\n";
// gl_FragCoord lies at pixel centres, so pixel 3 samples at 3.5 / 16, the exact centre of texel 3.
// Each output pixel therefore shows one texel, with no rounding between neighbours.
const char kFragmentShader[] =
    "precision highp float;\n"
    "uniform sampler2D u_Texture;\n"
    "void main() { gl_FragColor = texture2D(u_Texture, gl_FragCoord.xy / 16.0); }\n";

// A compile error is reported but the shader is still returned; the link check in SetUp is what
// then stops the test. The caller deletes the shader.
GLuint CompileShader(GLDispatch& gl, GLenum type, const char* source)
{
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(GL_TRUE, compiled);
    return shader;
}

// The test parameter is the OpenGL ES major version the context is asked for.
class BlockDecoderGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = CreateTestGLContext(GetParam(), kSize, kSize);
        ASSERT_TRUE(m_Context);
        // The context may come up at another level than the one asked for. Skipping here leaves
        // m_Program at 0, which TearDown relies on.
        if (m_Context->GetAPILevel() != GetParam())
            GTEST_SKIP() << "no OpenGL ES " << GetParam() << " here";
        GLDispatch& gl = GetGLDispatch();
        m_Program = gl.CreateProgram();
        const GLuint vs = CompileShader(gl, GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, kFragmentShader);
        gl.AttachShader(m_Program, vs);
        gl.AttachShader(m_Program, fs);
        // An attribute binding takes effect at the next link, so it has to come before
        // LinkProgram. SampleCompressed feeds its vertices to this location 0.
        gl.BindAttribLocation(m_Program, 0, "a_Position");
        gl.LinkProgram(m_Program);
        GLint linked = 0;
        gl.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(GL_TRUE, linked);
        // The shaders are still attached, so the GL only marks them and frees them together with
        // the program.
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
    }

    // Also runs after a skipped or failed SetUp, when m_Program is 0 and no GL call may be made.
    // The program goes first because deleting it needs the context.
    void TearDown() override
    {
        if (m_Program)
            GetGLDispatch().DeleteProgram(m_Program);
        m_Context.reset();
    }

    // A plain substring search: a name that is the beginning of a longer extension name matches as
    // well. A null string from the GL counts as no extension.
    bool HasExtension(const char* name) const
    {
        const GLubyte* extensions = GetGLDispatch().GetString(GL_EXTENSIONS);
        return extensions &&
               std::string(reinterpret_cast<const char*>(extensions)).find(name) != std::string::npos;
    }

    // What the GL samples from the compressed level, as RGBA8 rows bottom first (the data's order).
    Bytes SampleCompressed(GLenum internalFormat, const Bytes& level)
    {
        GLDispatch& gl = GetGLDispatch();
        // GetError hands back one stored error per call, so it is called until none is left;
        // otherwise an older error would be blamed on the upload below.
        while (gl.GetError() != GL_NO_ERROR)
        {
        }
        GLuint texture = 0;
        gl.GenTextures(1, &texture);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter reads mipmaps. With level 0 alone the texture would then be
        // incomplete and would not return its texels.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The GL refuses the upload when the byte count is not exactly what it computes for this
        // format and size, so a wrong level size shows up in the check below.
        gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kSize, kSize, 0, GLsizei(level.size()),
                                level.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), gl.GetError()) << "upload";

        gl.BindFramebuffer(GL_FRAMEBUFFER, m_Context->GetBackBufferFramebuffer());
        gl.Viewport(0, 0, kSize, kSize);
        // Blending or a depth test could change or drop the sampled values before they are read
        // back.
        gl.Disable(GL_BLEND);
        gl.Disable(GL_DEPTH_TEST);
        gl.UseProgram(m_Program);
        gl.Uniform1i(gl.GetUniformLocation(m_Program, "u_Texture"), 0);
        // One triangle that reaches past the viewport on two sides covers it completely, so no
        // inner edge crosses the picture.
        const float triangle[6] = {-1.0F, -1.0F, 3.0F, -1.0F, -1.0F, 3.0F};
        // With no buffer bound, the pointer given to VertexAttribPointer is an address in client
        // memory; the array has to stay alive until DrawArrays has run.
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        gl.DisableVertexAttribArray(0);

        Bytes pixels(size_t(kSize) * kSize * 4, 0);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(GLenum(GL_NO_ERROR), gl.GetError()) << "draw and read";
        gl.DeleteTextures(1, &texture);
        return pixels;
    }

    // Per-pixel comparison; reports the first few differences.
    static void ExpectSamePixels(const Bytes& expected, const Bytes& got, int tolerance = 0)
    {
        ASSERT_EQ(expected.size(), got.size());
        int reported = 0;
        // Stops after eight differing pixels, so a broken decoder does not flood the log.
        for (size_t p = 0; p < expected.size() / 4 && reported < 8; ++p)
        {
            for (int c = 0; c < 4; ++c)
            {
                const int delta = int(expected[p * 4 + c]) - int(got[p * 4 + c]);
                // The tolerance is inclusive: with 1, 200 against 201 passes and 200 against 202
                // fails.
                if (delta > tolerance || delta < -tolerance)
                {
                    ADD_FAILURE() << "pixel (" << p % kSize << ", " << p / kSize << ") channel " << c
                                  << ": ours " << int(expected[p * 4 + c]) << ", GL " << int(got[p * 4 + c]);
                    ++reported;
                    // Leaves the channel loop, so a pixel is reported once even if all four
                    // channels differ.
                    break;
                }
            }
        }
    }

    std::unique_ptr<GLContext> m_Context;
    GLuint m_Program = 0;
};

// A linear congruential step that wraps at 64 bits, which is well defined for unsigned values. The
// same seed gives the same blocks, so a failure can be repeated.
uint64_t NextRandom(uint64_t& state)
{
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
}

// Sixteen colour blocks: every mode by hand, with and without the opaque bit, then random words
// (which reach all modes too).
Bytes ColorBlocks(uint64_t seed, int blockBytes, bool withEAC)
{
    const uint64_t handBuilt[] = {
        MakeIndividualBlock(false),
        MakeIndividualBlock(true),
        MakeDifferentialBlock(true),
        MakeDifferentialBlock(false),
        MakeDifferentialBlock(false, kColumnIndices),
        MakeTModeBlock(true),
        MakeTModeBlock(false),
        MakeHModeBlock(true),
        MakeHModeBlock(false),
        MakePlanarBlock(true),
        MakePlanarBlock(false),
    };
    const uint64_t eac[] = {MakeEACBlock(0x77, 0, 5), MakeEACBlock(250, 15, 0), MakeEACBlock(3, 9, 13),
                            MakeEACBlock(128, 1, 7, 0xFEDCBA987654ull)};
    Bytes level;
    uint64_t state = seed;
    // Blocks 0 to 10 take the eleven hand-built colour words and 11 to 15 random ones. With EAC,
    // blocks 0 to 3 also take a hand-built alpha word. The limits 11 and 4 must match the lengths
    // of the two arrays.
    for (int b = 0; b < 16; ++b)
    {
        uint8_t bytes[16];
        const uint64_t color = b < 11 ? handBuilt[b] : NextRandom(state);
        if (withEAC)
        {
            // In a 16-byte block the alpha word comes first and the colour word second.
            PutBigEndian64(bytes, b < 4 ? eac[b] : NextRandom(state));
            PutBigEndian64(bytes + 8, color);
        }
        else
            PutBigEndian64(bytes, color);
        // Without EAC only the first 8 bytes are filled, so blockBytes must then be 8. The level
        // comes to 128 bytes, or 256 with EAC.
        level.insert(level.end(), bytes, bytes + blockBytes);
    }
    return level;
}

Bytes DecodeOurs(int format, const Bytes& level)
{
    Bytes out(size_t(kSize) * kSize * 4, 0);
    EXPECT_TRUE(DecompressCompressedImage(format, kSize, kSize, level.data(), kSize, kSize, out.data()));
    return out;
}

// ETC2 and EAC are OpenGL ES 3.0 formats.
using ETC2DecoderGLTest = BlockDecoderGLTest;

// Runs the same bytes through both decoders and allows no difference. The seeds change only the
// random words; the hand-built blocks are repeated each time.
TEST_P(ETC2DecoderGLTest, HandBuiltETC2BlocksDecodeLikeTheGL)
{
    const struct
    {
        const char* name;
        int format;
        GLenum glFormat;
        int blockBytes;
    } cases[] = {
        {"ETC2 RGB8", kTexFormatETC2_RGB8, GL_COMPRESSED_RGB8_ETC2, 8},
        {"ETC2 RGB8 A1", kTexFormatETC2_RGB8_A1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8},
        {"ETC2 RGBA8", kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint64_t seed : {1ull, 0x9E3779B97F4A7C15ull, 12345ull})
        {
            const Bytes level = ColorBlocks(seed, c.blockBytes, c.format == kTexFormatETC2_RGBA8);
            // Checks the bytes built by ColorBlocks against the size the image code computes:
            // sixteen 8-byte blocks are 128 bytes.
            ASSERT_EQ(size_t(ComputeImageByteSize(kSize, kSize, c.format)), level.size());
            ExpectSamePixels(DecodeOurs(c.format, level), SampleCompressed(c.glFormat, level));
        }
    }
}

// Looks only at whether the upload is accepted; nothing is drawn. Partial blocks count as whole
// ones: size 1 needs one block, sizes 5 and 6 need 2 × 2, so 32 bytes with 8-byte blocks and 64
// with 16-byte ones.
TEST_P(ETC2DecoderGLTest, ETCLevelSizesAreTheOnesTheGLTakes)
{
    GLDispatch& gl = GetGLDispatch();
    const struct
    {
        int format;
        GLenum glFormat;
    } cases[] = {
        {kTexFormatETC2_RGB8, GL_COMPRESSED_RGB8_ETC2},
        {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC},
        {kTexFormatEAC_R11, GL_COMPRESSED_R11_EAC},
        {kTexFormatEAC_RG11_SIGNED, GL_COMPRESSED_SIGNED_RG11_EAC},
    };
    for (const auto& c : cases)
    {
        for (int size : {1, 5, 6})
        {
            Bytes level(size_t(ComputeImageByteSize(size, size, c.format)), 0);
            GLuint texture = 0;
            gl.GenTextures(1, &texture);
            gl.BindTexture(GL_TEXTURE_2D, texture);
            while (gl.GetError() != GL_NO_ERROR)
            {
            }
            gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, c.glFormat, size, size, 0, GLsizei(level.size()),
                                    level.data());
            EXPECT_EQ(GLenum(GL_NO_ERROR), gl.GetError()) << c.format << " at " << size << "x" << size;
            gl.DeleteTextures(1, &texture);
        }
    }
}

// R11 and RG11, plain and signed: hand-built words (every multiplier-0 case, clamping at both ends)
// then random ones. A signed channel's negative values reach the colour buffer as 0.
TEST_P(ETC2DecoderGLTest, EACRedAndRedGreenBlocksDecodeLikeTheGL)
{
    const struct
    {
        int format;
        GLenum glFormat;
        int blockBytes;
    } cases[] = {
        {kTexFormatEAC_R11, GL_COMPRESSED_R11_EAC, 8},
        {kTexFormatEAC_R11_SIGNED, GL_COMPRESSED_SIGNED_R11_EAC, 8},
        {kTexFormatEAC_RG11, GL_COMPRESSED_RG11_EAC, 16},
        {kTexFormatEAC_RG11_SIGNED, GL_COMPRESSED_SIGNED_RG11_EAC, 16},
    };
    const uint64_t handBuilt[] = {MakeEACBlock(0x77, 0, 5), MakeEACBlock(250, 15, 0),
                                  MakeEACBlock(3, 9, 13),   MakeEACBlock(128, 1, 7, 0xFEDCBA987654ull),
                                  MakeEACBlock(0, 0, 0),    MakeEACBlock(255, 0, 15, 0xFFFFFFFFFFFFull),
                                  MakeEACBlock(0x80, 15, 3)};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Seeded afresh for each format, so the plain and the signed variant decode the same
        // words.
        uint64_t state = 4242;
        Bytes level;
        // Counts 8-byte words, not blocks: 16 for R11 and 32 for RG11, where each block is a red
        // word followed by a green one. The first seven are the hand-built ones.
        for (int b = 0; b < 16 * c.blockBytes / 8; ++b)
        {
            uint8_t bytes[8];
            PutBigEndian64(bytes, b < 7 ? handBuilt[b] : NextRandom(state));
            level.insert(level.end(), bytes, bytes + 8);
        }
        Bytes ours(size_t(kSize) * kSize * 4, 0);
        // Goes through DecodeDeviceFallbackLevel, not the DecompressCompressedImage call that the
        // ETC2 colour test uses.
        ASSERT_TRUE(
            DecodeDeviceFallbackLevel(c.format, kSize, kSize, level.data(), kSize, kSize, ours.data()));
        // The GL widens the 11 bits before its conversion to 8: one step apart at most.
        ExpectSamePixels(ours, SampleCompressed(c.glFormat, level), 1);
    }
}

TEST_P(BlockDecoderGLTest, DXTBlocksDecodeLikeTheGL)
{
    // S3TC is an extension at both API levels, so its presence is asked for at run time.
    if (!HasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP() << "no S3TC here";
    const struct
    {
        int format;
        GLenum glFormat;
        int blockBytes;
    } cases[] = {
        {kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8},
        {kTexFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
        {kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        uint64_t state = 77;
        Bytes level;
        for (int b = 0; b < 16; ++b)
        {
            uint8_t bytes[16];
            // Sixteen bytes are drawn even for DXT1, which uses the first eight, so the random
            // state moves on by two steps per block in each format.
            PutBigEndian64(bytes, NextRandom(state));
            PutBigEndian64(bytes + 8, NextRandom(state));
            if (b % 2)
                std::swap(bytes[c.blockBytes - 8], bytes[c.blockBytes - 6]); // both colour orders
            level.insert(level.end(), bytes, bytes + c.blockBytes);
        }
        Bytes ours(size_t(kSize) * kSize * 4, 0);
        // DXT1 is uploaded under its RGB format, for which the GL samples alpha as 1, so the alpha
        // decoded here has to come out opaque too.
        ASSERT_TRUE(DecompressDXTImage(c.format, kSize, kSize, level.data(), kSize, kSize, ours.data()));
        // The S3TC definition leaves the rounding of the interpolated colours to the implementation
        // (this GL interpolates from the first end point in 8-bit fixed point); ours is the plain
        // integer division, so the two may differ by one.
        ExpectSamePixels(ours, SampleCompressed(c.glFormat, level), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BlockDecoderGLTest, ::testing::Values(2, 3), APILevelName());
// The alias gives the ETC2 and EAC tests a suite name of their own, so they can be instantiated
// for level 3 alone while the DXT test runs at 2 and 3.
INSTANTIATE_TEST_SUITE_P(Level, ETC2DecoderGLTest, ::testing::Values(3), APILevelName());
} // namespace
