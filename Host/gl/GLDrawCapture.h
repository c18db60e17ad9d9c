#pragma once
// The draws of whole frames as GL saw them, kept so that a program of its own can draw them again:
// each draw's program (its shader sources and attribute bindings), uniform values and uniform
// blocks, the vertex and index data it reads, the textures' sizes and filters, and the state it
// ran under (target, viewport, scissor, blend, depth, cull, colour mask); clears too.
//
//     GLDrawRecorder recorder;        // from before the first texture upload
//     recorder.SetRecording(true);    // at a frame's start ...
//     recorder.EndFrame();            // ... and at its end
//     WriteGLDrawCapture(out, recorder.Capture());
//
// A GLDrawReplay uploads a capture's geometry and textures (of the recorded sizes, their texels
// not kept) once into the current context, and draws its frames into framebuffers of the
// recorded sizes. Main thread only, API level 3.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"

struct GLCapturedProgram
{
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<std::pair<std::string, int>> attributeBindings;
};

struct GLCapturedUniform
{
    std::string name; // without "[0]"
    GLenum type = 0;
    int count = 1;
    std::vector<uint32_t> words; // the values' bits, count times the type's components
};

struct GLCapturedUniformBlock
{
    std::string name;
    std::vector<uint8_t> data;
};

struct GLCapturedAttribute
{
    int index = 0;
    bool enabled = false;
    int size = 4;
    GLenum type = GL_FLOAT;
    bool normalized = false;
    bool integer = false;
    int stride = 0;                  // bytes between vertices, never 0
    std::vector<uint8_t> data;       // from the first vertex the draw reads
    float current[4] = {0, 0, 0, 1}; // when not enabled
};

struct GLCapturedTexture
{
    int unit = 0;
    GLuint name = 0; // in the recorded context
    GLenum target = GL_TEXTURE_2D;
    int width = 0;
    int height = 0;
    int levels = 1;
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;
};

struct GLCapturedState
{
    GLuint framebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    bool scissor = false;
    int scissorBox[4] = {0, 0, 0, 0};
    bool blend = false;
    GLenum blendSource[2] = {GL_ONE, GL_ONE};        // colour, alpha
    GLenum blendDestination[2] = {GL_ZERO, GL_ZERO}; // colour, alpha
    GLenum blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    bool depthTest = false;
    GLenum depthFunc = GL_LESS;
    bool depthWrite = true;
    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum frontFace = GL_CCW;
    bool colorMask[4] = {true, true, true, true};
};

struct GLCapturedDraw
{
    bool clear = false;
    // A clear: its mask and values.
    GLbitfield clearMask = 0;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1.0f;
    int clearStencil = 0;
    // A draw: indexed when indexType is not 0, its indices rebased to the first vertex recorded.
    GLenum mode = GL_TRIANGLES;
    int first = 0;
    int count = 0;
    int instances = 1;
    GLenum indexType = 0;
    std::vector<uint8_t> indices;
    int program = -1; // into GLDrawCapture::programs
    std::vector<GLCapturedUniform> uniforms;
    std::vector<GLCapturedUniformBlock> uniformBlocks;
    std::vector<GLCapturedAttribute> attributes;
    std::vector<GLCapturedTexture> textures;
    GLCapturedState state;
};

struct GLDrawCapture
{
    std::vector<GLCapturedProgram> programs;
    // Each framebuffer drawn to, by its name in the recorded context: width and height.
    std::map<GLuint, std::pair<int, int>> targets;
    std::vector<std::vector<GLCapturedDraw>> frames;
    // Draws and clears not kept, by what kept them out: "clear-buffer", "blit", "no-source" (a
    // program from a binary the recorder did not see written), "feedback", "unread-indices",
    // "unread-vertices".
    std::map<std::string, int> skipped;
};

// Text: one line a record, binary data and sources in hexadecimal.
void WriteGLDrawCapture(std::ostream& out, const GLDrawCapture& capture);
// False with the reason on text that is not a whole capture.
bool ReadGLDrawCapture(std::istream& in, GLDrawCapture& capture, std::string& error);

class GLDrawRecorder
{
public:
    // Installs a table in front of the loaded one that notes programs and texture sizes always and
    // records draws while recording.
    GLDrawRecorder();
    ~GLDrawRecorder();
    GLDrawRecorder(const GLDrawRecorder&) = delete;
    GLDrawRecorder& operator=(const GLDrawRecorder&) = delete;

    void SetRecording(bool on);
    bool IsRecording() const { return m_Recording; }
    // Closes the frame being recorded (an empty one is dropped).
    void EndFrame();
    const GLDrawCapture& Capture() const { return m_Capture; }

    // Used by the recording entries.
    static GLDrawRecorder* Current();
    void NoteShaderSource(GLuint shader, const std::string& source);
    void NoteAttachShader(GLuint program, GLuint shader);
    void NoteBindAttribLocation(GLuint program, GLuint index, const char* name);
    void NoteLinkProgram(GLuint program);
    // A binary read from a program (written) or given to one.
    void NoteProgramBinary(GLuint program, const void* binary, int length, bool written);
    void NoteTextureImage(GLenum target, GLint level, GLsizei width, GLsizei height, GLsizei levels);
    void RecordDraw(GLenum mode, int first, int count, GLenum indexType, const void* indices, int instances);
    void RecordClear(GLbitfield mask);
    void SkipDraw(const char* why)
    {
        if (m_Recording)
            ++m_Capture.skipped[why];
    }

private:
    struct ProgramSources
    {
        std::map<GLenum, GLuint> shaders; // by shader type
        std::map<std::string, int> bindings;
        GLCapturedProgram linked;
        int index = -1; // into the capture once a draw used it
    };
    struct TextureSize
    {
        int width = 0, height = 0, levels = 1;
    };
    void RecordState(GLCapturedState& state);
    int ProgramIndex(GLuint program);
    void ReadDrawUniforms(GLuint program, GLCapturedDraw& draw);
    GLCapturedTexture ReadSamplerTexture(int unit, GLenum samplerTarget);

    GLDispatch m_Table;
    GLDispatch* m_PreviousInstalled = nullptr;
    bool m_Recording = false;
    GLDrawCapture m_Capture;
    std::vector<GLCapturedDraw> m_Frame;
    std::map<GLuint, std::string> m_ShaderSources;
    std::map<GLuint, GLenum> m_ShaderTypes;
    std::map<GLuint, ProgramSources> m_Programs;
    std::map<GLuint, TextureSize> m_Textures;
    // The sources of each program binary read this run, by its bytes.
    std::map<std::string, GLCapturedProgram> m_BinarySources;
};

class GLDrawReplay
{
public:
    GLDrawReplay() = default;
    ~GLDrawReplay();
    GLDrawReplay(const GLDrawReplay&) = delete;
    GLDrawReplay& operator=(const GLDrawReplay&) = delete;

    // Compiles the programs and uploads everything into the current context. False with the reason.
    bool Prepare(const GLDrawCapture& capture, std::string& error);
    // Draws frame `frame % frames` of the capture; the caller ends it (glFinish, readback).
    void DrawFrame(int frame);
    int GetFrameCount() const { return int(m_Frames.size()); }
    // The framebuffer standing in for a recorded one; 0 when none.
    GLuint GetFramebuffer(GLuint recorded) const;

private:
    struct Draw
    {
        const GLCapturedDraw* source = nullptr;
        GLuint program = 0;
        GLuint vertexArray = 0;
        GLuint framebuffer = 0;
        std::vector<GLint> uniformLocations;
        std::vector<GLuint> textures; // by the source's textures
        std::vector<GLuint> uniformBuffers;
        std::vector<GLuint> uniformBlockIndices;
    };
    std::vector<GLuint> m_Programs;
    std::vector<GLuint> m_Buffers;
    std::vector<GLuint> m_Textures;
    std::vector<GLuint> m_VertexArrays;
    std::map<GLuint, GLuint> m_Framebuffers; // recorded name -> ours
    std::vector<GLuint> m_Renderbuffers;
    std::vector<std::vector<Draw>> m_Frames;
};
