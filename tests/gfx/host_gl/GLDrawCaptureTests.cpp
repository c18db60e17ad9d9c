/*
 * Records a frame of GL calls, writes it as text, reads the text back and replays it, expecting
 * the same pixels. The recorder is installed before any object is made, so that it sees the shader
 * sources, texture and buffer data that the recorded draws depend on. The replay works from the
 * parsed text alone and draws into a framebuffer of its own. A second test starts from a small
 * capture built by hand and damages its text in several ways, each of which the reader must refuse
 * with a reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "Host/gl/GLDrawCapture.h"
#include "tests/gfx/host_gl/GLTestContext.h"

namespace
{
// The two offsets are added, so losing either array element would move the shape: (-0.25, 0) and
// (0, -0.25) give (-0.25, -0.25).
const char kVertex[] =
    "#version 300 es\n"
    "in vec2 position;\n"
    "in vec4 colour;\n"
    "uniform vec2 offset[2];\n"
    "out vec4 tint;\n"
    "out vec2 uv;\n"
    "void main() { tint = colour; uv = position; gl_Position = vec4(position + offset[0] + "
    "offset[1], 0.0, 1.0); }\n";
// mixer[1] is the second column of the matrix. It adds 0.125 to red everywhere in the shape, which
// also tells drawn pixels from cleared ones at the end of the test.
const char kFragment[] = "#version 300 es\n"
                         "precision mediump float;\n"
                         "in vec4 tint;\n"
                         "in vec2 uv;\n"
                         "uniform sampler2D image;\n"
                         "uniform mat2 mixer;\n"
                         "out vec4 result;\n"
                         "void main() { result = tint * texture(image, uv) + vec4(mixer[1], 0.0, 0.0); }\n";

// The table is a parameter so that the calls pass through the recorder. The null length makes GL
// read the source up to its terminating zero.
GLuint Compile(GLDispatch& gl, GLenum type, const char* source)
{
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    return shader;
}

// Reads whichever framebuffer is bound, so the caller binds the right one first. Rows of four-byte
// pixels already meet GL's default pack alignment, so the buffer needs no padding.
std::vector<uint8_t> ReadBack(GLDispatch& gl, int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    gl.ReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Draws a blended, indexed triangle pair from the middle of a buffer (the first four vertices
// are never read) with array and matrix uniforms and a mid-grey 8x4 texture, after a clear.
void DrawScene(GLDispatch& gl, GLuint program, GLuint texture, GLuint buffers[2])
{
    gl.ClearColor(0.0f, 0.25f, 0.5f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.UseProgram(program);
    const GLfloat offsets[4] = {-0.25f, 0.0f, 0.0f, -0.25f};
    gl.Uniform2fv(gl.GetUniformLocation(program, "offset"), 2, offsets);
    // Matrices are given column by column, so the third and fourth values are the second column,
    // (0.125, 0).
    const GLfloat mixer[4] = {0.0f, 0.0f, 0.125f, 0.0f};
    gl.UniformMatrix2fv(gl.GetUniformLocation(program, "mixer"), 1, GL_FALSE, mixer);
    // The sampler holds the number of the texture unit and must agree with the ActiveTexture call
    // below. Unit 1 rather than 0 shows that the capture keeps the unit.
    gl.Uniform1i(gl.GetUniformLocation(program, "image"), 1);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // A vertex takes 12 bytes: two floats for the position, then four colour bytes at offset 8.
    // Locations 0 and 1 are those bound before the program was linked.
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12, reinterpret_cast<void*>(8));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    // With an element buffer bound the pointer is a byte offset. 2 skips the first 16-bit index,
    // so 4, 5, 6, 4, 6, 7 are drawn.
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(2));
    // Blending and the arrays are switched off again, so the second run of the scene has to switch
    // them on itself.
    gl.Disable(GL_BLEND);
    gl.DisableVertexAttribArray(0);
    gl.DisableVertexAttribArray(1);
}
} // namespace

// Drawn with the linked program, or with one made from its binary (the sources come from the
// program the binary was read from).
class GLDrawCaptureOfProgram : public ::testing::TestWithParam<bool>
{
};

TEST_P(GLDrawCaptureOfProgram, ARecordedFrameReadBackFromItsTextDrawsTheSamePixels)
{
    std::unique_ptr<GLContext> context = CreateTestGLContext(3);
    ASSERT_TRUE(context);
    GLDispatch& gl = GetGLDispatch();
    std::vector<uint8_t> drawn;
    std::stringstream text;
    {
        // The recorder comes before the program, and its table is fetched after it is installed;
        // calls through the earlier reference would go past it.
        GLDrawRecorder recorder;
        GLDispatch& recorded = GetGLDispatch();
        const GLuint program = recorded.CreateProgram();
        recorded.AttachShader(program, Compile(recorded, GL_VERTEX_SHADER, kVertex));
        recorded.AttachShader(program, Compile(recorded, GL_FRAGMENT_SHADER, kFragment));
        // Attribute locations take effect at the next link, so they are bound before LinkProgram.
        recorded.BindAttribLocation(program, 0, "position");
        recorded.BindAttribLocation(program, 1, "colour");
        recorded.LinkProgram(program);
        GLuint drawing = program;
        if (GetParam())
        {
            GLint formats = 0, length = 0;
            recorded.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
            if (formats < 1)
                GTEST_SKIP() << "no program binaries here";
            recorded.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
            // At least one byte, so that data() is a usable pointer even when GL reports a length
            // of 0.
            std::vector<uint8_t> binary(size_t(std::max(length, 1)));
            GLenum format = 0;
            recorded.GetProgramBinary(program, length, &length, &format, binary.data());
            drawing = recorded.CreateProgram();
            recorded.ProgramBinary(drawing, format, binary.data(), length);
            GLint linked = 0;
            recorded.GetProgramiv(drawing, GL_LINK_STATUS, &linked);
            ASSERT_TRUE(linked);
        }
        GLuint texture = 0;
        recorded.GenTextures(1, &texture);
        recorded.BindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint8_t> texels(8 * 4 * 4, 0x80);
        // Bytes 3, 7, 11 and so on are the alpha values. They are made opaque, so blending depends
        // on the vertex alpha alone.
        for (size_t i = 3; i < texels.size(); i += 4)
            texels[i] = 0xff;
        recorded.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The texture has one level and GL's default minifying filter expects mipmaps; without
        // this it would be incomplete and would not sample its texels.
        recorded.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        recorded.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        struct Vertex
        {
            float x, y;
            uint8_t rgba[4];
        };
        // The first four vertices are fillers far outside the view. They make the draw start at
        // vertex 4, so the capture has to rebase its indices.
        std::vector<Vertex> vertices(4, Vertex{9.0f, 9.0f, {0, 0, 0, 0}});
        vertices.push_back(Vertex{-0.5f, -0.5f, {255, 0, 0, 128}});
        vertices.push_back(Vertex{0.75f, -0.5f, {0, 255, 0, 255}});
        vertices.push_back(Vertex{0.75f, 0.75f, {0, 0, 255, 200}});
        vertices.push_back(Vertex{-0.5f, 0.75f, {255, 255, 255, 64}});
        const uint16_t indices[7] = {0, 4, 5, 6, 4, 6, 7};
        GLuint buffers[2];
        recorded.GenBuffers(2, buffers);
        recorded.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        recorded.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                            GL_STATIC_DRAW);
        recorded.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        recorded.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

        DrawScene(recorded, drawing, texture, buffers); // not recorded
        // The scene has already run once, so objects and state were set up before recording began.
        // Only the second run may end up in the capture.
        recorder.SetRecording(true);
        DrawScene(recorded, drawing, texture, buffers);
        recorder.SetRecording(false);
        // Closes the recorded clear and draw into one frame, which is counted below.
        recorder.EndFrame();
        drawn = ReadBack(recorded, kTestBackBufferSize);
        ASSERT_EQ(GLenum(GL_NO_ERROR), recorded.GetError());

        const GLDrawCapture& capture = recorder.Capture();
        // Every reason for a dropped draw is reported, because ADD_FAILURE does not end the test.
        for (const auto& skipped : capture.skipped)
            ADD_FAILURE() << skipped.second << " draws not kept: " << skipped.first;
        ASSERT_EQ(1u, capture.frames.size());
        ASSERT_EQ(2u, capture.frames[0].size());
        EXPECT_TRUE(capture.frames[0][0].clear);
        const GLCapturedDraw& draw = capture.frames[0][1];
        EXPECT_EQ(6, draw.count);
        // Six indices of two bytes each; the unused first index of the buffer is not kept.
        ASSERT_EQ(12u, draw.indices.size());
        EXPECT_EQ(0, draw.indices[0]); // rebased: vertex 4 is the first read
        ASSERT_EQ(1u, draw.textures.size());
        EXPECT_EQ(8, draw.textures[0].width);
        EXPECT_EQ(4, draw.textures[0].height);
        EXPECT_EQ(1, draw.textures[0].unit);
        EXPECT_TRUE(draw.state.blend);
        // Element 0 is the colour factor and element 1 the alpha factor. The scene sets them
        // differently, so mixing them up would show.
        EXPECT_EQ(GLenum(GL_ONE_MINUS_SRC_ALPHA), draw.state.blendDestination[0]);
        EXPECT_EQ(GLenum(GL_ZERO), draw.state.blendDestination[1]);
        ASSERT_EQ(1u, capture.targets.size());
        EXPECT_EQ(std::make_pair(int(kTestBackBufferSize), int(kTestBackBufferSize)),
                  capture.targets.begin()->second);
        // The capture is a reference into the recorder, so it is written out before the recorder's
        // scope ends.
        WriteGLDrawCapture(text, capture);
    }

    GLDrawCapture capture;
    std::string error;
    ASSERT_TRUE(ReadGLDrawCapture(text, capture, error)) << error;
    ASSERT_EQ(1u, capture.programs.size());
    // This holds for the program made from a binary too, although no source was ever attached to
    // it.
    EXPECT_EQ(kVertex, capture.programs[0].vertexSource);
    ASSERT_EQ(2u, capture.programs[0].attributeBindings.size());
    ASSERT_EQ(1u, capture.frames.size());
    ASSERT_EQ(2u, capture.frames[0].size());
    ASSERT_EQ(2u, capture.frames[0][1].attributes.size());
    // Vertices 4 to 7 of the colour attribute: three strides and one colour.
    EXPECT_EQ(3u * 12u + 4u, capture.frames[0][1].attributes[1].data.size());

    GLDrawReplay replay;
    ASSERT_TRUE(replay.Prepare(capture, error)) << error;
    // The captured state holds the framebuffer name of the recorded run. The replay translates it
    // into the framebuffer it created for that target.
    const GLuint framebuffer = replay.GetFramebuffer(capture.frames[0][0].state.framebuffer);
    ASSERT_NE(0u, framebuffer);
    replay.DrawFrame(0);
    // ReadPixels takes the bound framebuffer, so the replay's target is bound before its pixels
    // are compared.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const std::vector<uint8_t> replayed = ReadBack(gl, kTestBackBufferSize);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl.GetError());
    EXPECT_EQ(drawn, replayed);
    // The drawing shows, and so does the clear.
    int cleared = 0;
    // Counts pixels still showing the clear colour: red 0 and green 0.25 * 255 = 63.75, stored as
    // 64. A drawn pixel has some red, since the shader adds 0.125; even with the lowest vertex
    // alpha, 64, about 0.125 * 64 = 8 remains after blending.
    for (size_t i = 0; i < drawn.size(); i += 4)
        cleared += drawn[i] == 0 && drawn[i + 1] == 64 ? 1 : 0;
    // Both bounds are needed, because two empty pictures or two fully covered ones would also
    // compare equal.
    EXPECT_LT(cleared, int(drawn.size() / 4));
    EXPECT_GT(cleared, 0);
}

INSTANTIATE_TEST_SUITE_P(GLDrawCapture, GLDrawCaptureOfProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "FromItsBinary" : "Linked"); });

TEST(GLDrawCapture, TextThatIsNotAWholeCaptureIsRefusedWithAReason)
{
    GLDrawCapture capture;
    // The smallest useful capture: one program, one 16x8 target and one draw with a four-value
    // uniform, so the places to damage are easy to find in the text.
    capture.programs.push_back(GLCapturedProgram{"void main(){}", "void main(){}", {{"position", 0}}});
    capture.targets[3] = std::make_pair(16, 8);
    GLCapturedDraw draw;
    draw.program = 0;
    draw.count = 3;
    GLCapturedUniform uniform;
    uniform.name = "tint";
    uniform.type = GL_FLOAT_VEC4;
    uniform.words = {1, 2, 3, 4};
    draw.uniforms.push_back(uniform);
    capture.frames.push_back({draw});
    std::stringstream whole;
    WriteGLDrawCapture(whole, capture);
    const std::string text = whole.str();
    GLDrawCapture read;
    std::string error;
    {
        // The undamaged text must be accepted first; otherwise the refusals below would prove
        // nothing.
        std::istringstream in(text);
        ASSERT_TRUE(ReadGLDrawCapture(in, read, error)) << error;
        EXPECT_EQ(capture.targets, read.targets);
        ASSERT_EQ(1u, read.frames.size());
        EXPECT_EQ(uniform.words, read.frames[0][0].uniforms[0].words);
    }
    struct Case
    {
        const char* what;
        std::string text;
    };
    // If the text searched for were absent, find would give npos and replace would throw, so a
    // changed format cannot leave a case undamaged unnoticed. The draw now names program 7, while
    // the capture has only program 0.
    std::string badProgram = text;
    badProgram.replace(badProgram.find("draw 4 0 3 1 0 - 0"), 18, "draw 4 0 3 1 0 - 7");
    std::string badHex = text;
    // The name "tint" is written as the hexadecimal codes of its letters, 74 69 6e 74; the last
    // digit becomes a z.
    badHex.replace(badHex.find("74696e74"), 8, "74696e7z");
    std::string shortWords = text;
    // Each word is eight digits with the lowest byte first, so 1 is 01000000. Two words are
    // replaced by one, which leaves three values for a uniform of type vec4.
    shortWords.replace(shortWords.find("0100000002000000"), 16, "01000000");
    const Case cases[] = {
        {"empty", ""},
        {"another file", "P3 1 1 255\n"},
        {"cut short", text.substr(0, text.size() / 2)},
        {"no end", text.substr(0, text.rfind("end"))},
        {"a program that is not there", badProgram},
        {"a digit that is not hexadecimal", badHex},
        {"fewer values than the uniform holds", shortWords},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.text);
        // Cleared for each case, so a reason left by the previous one cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ReadGLDrawCapture(in, read, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
