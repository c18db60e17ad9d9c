/*
 * Records the draws and clears that pass through the dispatch table, stores them as text and draws
 * them again. While a GLDrawRecorder lives, its own table is installed: the Entry functions note
 * shaders, programs and texture sizes as they are made, and RecordDraw copies the vertices,
 * indices, uniforms and state that a draw reads. EndFrame gathers these into the capture,
 * WriteGLDrawCapture and ReadGLDrawCapture carry it through a stream, and GLDrawReplay uploads it
 * in Prepare before DrawFrame can show a frame. The recorder asks GL through the loaded table, so
 * its own queries are not recorded.
 */
#include "Host/gl/GLDrawCapture.h"

#include <EGL/egl.h>

#include "Host/gl/GLContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <mutex>
#include <ostream>
#include <sstream>

namespace
{
// Set by the recorder's constructor and cleared by its destructor. The Entry functions use it
// without a null test, so the recording table may be called only while the recorder exists.
GLDrawRecorder* gRecorder = nullptr;
// Guards the noted shaders, programs, binaries and texture sizes. It is not recursive: a method
// that holds it must not call another one that locks it, such as ProgramIndex or
// ReadSamplerTexture.
std::mutex gRecorderMutex;

// Components of a uniform type and how its values are read and set: 'f' float, 'i' int, 'u'
// unsigned, 'm' float matrix. 0 for a type not kept.
struct UniformKind
{
    int components;
    char kind;
};

// Components are 32-bit words per array element, the unit in which values are stored, checked on
// reading and handed back to GL. The largest is 16 for a 4x4 matrix, which sets the size of the
// scratch array in ReadDrawUniforms. Booleans count as integers because they are read and set
// through the integer calls.
UniformKind KindOf(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT:
        return {1, 'f'};
    case GL_FLOAT_VEC2:
        return {2, 'f'};
    case GL_FLOAT_VEC3:
        return {3, 'f'};
    case GL_FLOAT_VEC4:
        return {4, 'f'};
    case GL_INT:
    case GL_BOOL:
        return {1, 'i'};
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        return {2, 'i'};
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        return {3, 'i'};
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        return {4, 'i'};
    case GL_UNSIGNED_INT:
        return {1, 'u'};
    case GL_UNSIGNED_INT_VEC2:
        return {2, 'u'};
    case GL_UNSIGNED_INT_VEC3:
        return {3, 'u'};
    case GL_UNSIGNED_INT_VEC4:
        return {4, 'u'};
    case GL_FLOAT_MAT2:
        return {4, 'm'};
    case GL_FLOAT_MAT3:
        return {9, 'm'};
    case GL_FLOAT_MAT4:
        return {16, 'm'};
    // Both have six components, two columns of three or three columns of two; the type kept beside
    // the words tells them apart on replay.
    case GL_FLOAT_MAT2x3:
    case GL_FLOAT_MAT3x2:
        return {6, 'm'};
    case GL_FLOAT_MAT2x4:
    case GL_FLOAT_MAT4x2:
        return {8, 'm'};
    case GL_FLOAT_MAT3x4:
    case GL_FLOAT_MAT4x3:
        return {12, 'm'};
    // Samplers end up here too, so ReadDrawUniforms turns the ones it knows into GL_INT before
    // asking. A uniform of a type that still gives 0 is left out of the capture.
    default:
        break;
    }
    return {0, 0};
}

// Writes target only when it returns true. Shadow samplers share the binding point of the plain
// ones, so the texture is looked up in the same place.
bool IsSampler(GLenum type, GLenum& target)
{
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        target = GL_TEXTURE_2D;
        return true;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
        target = GL_TEXTURE_CUBE_MAP;
        return true;
    default:
        return false;
    }
}

// Serves vertex components and draw indices alike. The default of 4 covers GL_INT,
// GL_UNSIGNED_INT, GL_FLOAT and GL_FIXED.
int TypeBytes(GLenum type)
{
    switch (type)
    {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    default:
        return 4;
    }
}

int AttributeBytes(int size, GLenum type)
{
    // The packed formats hold all four components in one 32-bit word, so multiplying would give 16
    // instead of 4. For the others the product is right: three GL_FLOAT take 12 bytes, four
    // GL_UNSIGNED_BYTE take 4.
    if (type == GL_INT_2_10_10_10_REV || type == GL_UNSIGNED_INT_2_10_10_10_REV)
        return 4;
    return size * TypeBytes(type);
}

// Reads a buffer's bytes through a read mapping, the bindings left as they were.
bool ReadBufferBytes(GLuint buffer, intptr_t offset, size_t size, std::vector<uint8_t>& out)
{
    typedef void*(GL_APIENTRY * MapRange)(GLenum, GLintptr, GLsizeiptr, GLbitfield);
    // Looked up on the first call and kept for the later ones.
    static MapRange s_Map = reinterpret_cast<MapRange>(eglGetProcAddress("glMapBufferRange"));
    GLDispatch& gl = GetLoadedGLDispatch();
    out.clear();
    // Nothing to read counts as success with an empty result; a real request fails when there is
    // no mapping call.
    if (s_Map == nullptr || size == 0)
        return size == 0;
    // The copy-read binding takes no part in drawing. Binding the buffer as
    // GL_ELEMENT_ARRAY_BUFFER instead would change the vertex array object that the draw is about
    // to use.
    GLint previous = 0;
    gl.GetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
    gl.BindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint64 length = 0;
    gl.GetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &length);
    bool read = false;
    if (offset >= 0 && int64_t(offset) < length)
    {
        // A range that runs past the end is cut and still returns true: 40 bytes asked at offset
        // 80 of a 100-byte buffer give 20. Callers must therefore compare the size they got with
        // the size they wanted, or pad it.
        size = std::min<size_t>(size, size_t(length - offset));
        if (const void* data = s_Map(GL_COPY_READ_BUFFER, offset, GLsizeiptr(size), GL_MAP_READ_BIT))
        {
            out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            // The draw that is being recorded may use this buffer, and GL refuses to draw from one
            // that is still mapped.
            gl.UnmapBuffer(GL_COPY_READ_BUFFER);
            read = true;
        }
    }
    gl.BindBuffer(GL_COPY_READ_BUFFER, GLuint(previous));
    return read;
}

// The recording entries: every entry forwards to the loaded table; a few note or record first.
#define VELTO_GL_FORWARD_ENTRY(result, name, params, args)                                                   \
    result GL_APIENTRY Forward##name params                                                                  \
    {                                                                                                        \
        return GetLoadedGLDispatch().name args;                                                              \
    }
// Makes one plain forwarder per entry. They call the loaded table, not GetGLDispatch(): that would
// be the recorder's own table while it is installed, and the forwarder would call itself without
// end.
VELTO_GL_ENTRIES(VELTO_GL_FORWARD_ENTRY)
#undef VELTO_GL_FORWARD_ENTRY

void GL_APIENTRY EntryShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                                   const GLint* lengths)
{
    // Joins the pieces by GL's rules: without a length array, or with a negative length, a piece
    // runs to its terminating zero. Strings "ab" and "cd" with lengths 1 and -1 give "acd".
    std::string source;
    for (GLsizei i = 0; i < count; ++i)
        source +=
            lengths != nullptr && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i])) : strings[i];
    GLDrawRecorder::Current()->NoteShaderSource(shader, source);
    GetLoadedGLDispatch().ShaderSource(shader, count, strings, lengths);
}
void GL_APIENTRY EntryAttachShader(GLuint program, GLuint shader)
{
    GLDrawRecorder::Current()->NoteAttachShader(program, shader);
    GetLoadedGLDispatch().AttachShader(program, shader);
}
void GL_APIENTRY EntryBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    GLDrawRecorder::Current()->NoteBindAttribLocation(program, index, name);
    GetLoadedGLDispatch().BindAttribLocation(program, index, name);
}
void GL_APIENTRY EntryLinkProgram(GLuint program)
{
    GetLoadedGLDispatch().LinkProgram(program);
    GLDrawRecorder::Current()->NoteLinkProgram(program);
}
// The caller may pass a null length, so the size is taken into a local first and copied out if
// wanted. It starts at 0, and NoteProgramBinary ignores a binary of length 0.
void GL_APIENTRY EntryGetProgramBinary(GLuint program, GLsizei bufSize, GLsizei* length, GLenum* binaryFormat,
                                       void* binary)
{
    GLsizei written = 0;
    GetLoadedGLDispatch().GetProgramBinary(program, bufSize, &written, binaryFormat, binary);
    if (length != nullptr)
        *length = written;
    GLDrawRecorder::Current()->NoteProgramBinary(program, binary, written, true);
}
void GL_APIENTRY EntryProgramBinary(GLuint program, GLenum binaryFormat, const void* binary, GLsizei length)
{
    GetLoadedGLDispatch().ProgramBinary(program, binaryFormat, binary, length);
    // The last argument tells the direction: true for a binary read out of a program, false for
    // one loaded into it.
    GLDrawRecorder::Current()->NoteProgramBinary(program, binary, length, false);
}
// Does the same as the ES 3.0 entry and feeds the same table of binaries, so a binary read through
// one entry and loaded through the other is still recognised.
void GL_APIENTRY EntryGetProgramBinaryOES(GLuint program, GLsizei bufSize, GLsizei* length,
                                          GLenum* binaryFormat, void* binary)
{
    GLsizei written = 0;
    GetLoadedGLDispatch().GetProgramBinaryOES(program, bufSize, &written, binaryFormat, binary);
    if (length != nullptr)
        *length = written;
    GLDrawRecorder::Current()->NoteProgramBinary(program, binary, written, true);
}
void GL_APIENTRY EntryProgramBinaryOES(GLuint program, GLenum binaryFormat, const void* binary, GLint length)
{
    GetLoadedGLDispatch().ProgramBinaryOES(program, binaryFormat, binary, length);
    GLDrawRecorder::Current()->NoteProgramBinary(program, binary, length, false);
}
void GL_APIENTRY EntryTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                 GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    GetLoadedGLDispatch().TexImage2D(target, level, internalformat, width, height, border, format, type,
                                     pixels);
    // The final 0 says that this call defines a single level, the one in the level argument.
    // TexStorage2D passes its level count there instead.
    GLDrawRecorder::Current()->NoteTextureImage(target, level, width, height, 0);
}
void GL_APIENTRY EntryCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                           GLsizei height, GLint border, GLsizei imageSize, const void* data)
{
    GetLoadedGLDispatch().CompressedTexImage2D(target, level, internalformat, width, height, border,
                                               imageSize, data);
    GLDrawRecorder::Current()->NoteTextureImage(target, level, width, height, 0);
}
void GL_APIENTRY EntryTexStorage2D(GLenum target, GLsizei levels, GLenum internalformat, GLsizei width,
                                   GLsizei height)
{
    GetLoadedGLDispatch().TexStorage2D(target, levels, internalformat, width, height);
    // Storage is allocated for all levels at once, so it is noted as level 0 with the full count.
    GLDrawRecorder::Current()->NoteTextureImage(target, 0, width, height, levels);
}
void GL_APIENTRY EntryDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Recorded before it is forwarded, from the state and buffers the draw is about to use. Index
    // type 0 with null indices marks a draw without indices, and a plain draw counts as one
    // instance.
    GLDrawRecorder::Current()->RecordDraw(mode, first, count, 0, nullptr, 1);
    GetLoadedGLDispatch().DrawArrays(mode, first, count);
}
void GL_APIENTRY EntryDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    GLDrawRecorder::Current()->RecordDraw(mode, 0, count, type, indices, 1);
    GetLoadedGLDispatch().DrawElements(mode, count, type, indices);
}
void GL_APIENTRY EntryDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                        const void* indices)
{
    // The start and end hints go to GL only. The range of vertices to save is worked out from the
    // indices themselves in ReadDrawIndices.
    GLDrawRecorder::Current()->RecordDraw(mode, 0, count, type, indices, 1);
    GetLoadedGLDispatch().DrawRangeElements(mode, start, end, count, type, indices);
}
void GL_APIENTRY EntryDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    GLDrawRecorder::Current()->RecordDraw(mode, first, count, 0, nullptr, instances);
    GetLoadedGLDispatch().DrawArraysInstanced(mode, first, count, instances);
}
void GL_APIENTRY EntryDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                            GLsizei instances)
{
    GLDrawRecorder::Current()->RecordDraw(mode, 0, count, type, indices, instances);
    GetLoadedGLDispatch().DrawElementsInstanced(mode, count, type, indices, instances);
}
void GL_APIENTRY EntryClear(GLbitfield mask)
{
    GLDrawRecorder::Current()->RecordClear(mask);
    GetLoadedGLDispatch().Clear(mask);
}
void GL_APIENTRY EntryClearBufferfv(GLenum buffer, GLint drawbuffer, const GLfloat* value)
{
    // Counted by reason instead of recorded. A reason must be one word without spaces, because the
    // skipped reasons are written bare and read back as a single token.
    GLDrawRecorder::Current()->SkipDraw("clear-buffer");
    GetLoadedGLDispatch().ClearBufferfv(buffer, drawbuffer, value);
}
void GL_APIENTRY EntryClearBufferfi(GLenum buffer, GLint drawbuffer, GLfloat depth, GLint stencil)
{
    GLDrawRecorder::Current()->SkipDraw("clear-buffer");
    GetLoadedGLDispatch().ClearBufferfi(buffer, drawbuffer, depth, stencil);
}
void GL_APIENTRY EntryBlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1,
                                      GLint dy1, GLbitfield mask, GLenum filter)
{
    GLDrawRecorder::Current()->SkipDraw("blit");
    GetLoadedGLDispatch().BlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
}

// Text helpers: tokens apart by spaces, bytes and strings in hexadecimal ("-" when empty).
std::string Hex(const void* data, size_t size)
{
    // An empty token would vanish between the spaces and shift the fields after it, so emptiness
    // has its own mark.
    if (size == 0)
        return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        // High half first: the byte 0x2f becomes "2f".
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}
std::string Hex(const std::vector<uint8_t>& bytes)
{
    return Hex(bytes.data(), bytes.size());
}
// Names and shader sources go out as hexadecimal because a source holds spaces and line ends,
// which would break the token format.
std::string Hex(const std::string& text)
{
    return Hex(text.data(), text.size());
}

// Accepts just the lowercase digits that Hex writes: 'c' gives 12, while 'C' gives -1 and makes
// the reader fail.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Pulls tokens off the stream and remembers failure. Once ok is false nothing here sets it back,
// so callers can read a run of fields and test it at the next loop or at the end; a failed read
// yields zero or an empty value in the meantime.
struct Reader
{
    std::istream& in;
    bool ok = true;

    template <typename T> T Number()
    {
        // One path reads both integers and floats. The type holds 32-bit integers exactly, so
        // names, enums and masks come back unchanged.
        long double value = 0;
        if (!(in >> value))
            ok = false;
        return T(value);
    }
    std::string Word()
    {
        std::string word;
        if (!(in >> word))
            ok = false;
        return word;
    }
    void Expect(const char* word)
    {
        if (Word() != word)
            ok = false;
    }
    std::vector<uint8_t> Bytes()
    {
        const std::string text = Word();
        std::vector<uint8_t> bytes;
        if (text == "-")
            return bytes;
        // Two digits make a byte, so an odd length means a damaged token. The loop stops at the
        // first bad digit and leaves the remaining bytes zero.
        if (text.size() % 2 != 0)
            ok = false;
        bytes.resize(text.size() / 2);
        for (size_t i = 0; ok && i < bytes.size(); ++i)
        {
            const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0)
                ok = false;
            // "2f" gives 2 * 16 + 15 = 47.
            bytes[i] = uint8_t(high * 16 + low);
        }
        return bytes;
    }
    std::string Text()
    {
        const std::vector<uint8_t> bytes = Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
    // A count no larger than the text could hold.
    size_t Count()
    {
        const long long count = Number<long long>();
        // The limit is 16777216. It keeps a damaged number from becoming a huge allocation, since
        // callers pass the result straight to resize. After any earlier failure the count is 0, so
        // the loops that depend on it do not run.
        if (count < 0 || count > (1 << 24))
            ok = false;
        return ok ? size_t(count) : 0;
    }
};

// The order of the fields is the format: ReadState takes them back by position, so a change here
// needs the same change there. Flags are written as 0 or 1.
void WriteState(std::ostream& out, const GLCapturedState& s)
{
    out << " state " << s.framebuffer << ' ' << s.viewport[0] << ' ' << s.viewport[1] << ' ' << s.viewport[2]
        << ' ' << s.viewport[3] << ' ' << s.scissor << ' ' << s.scissorBox[0] << ' ' << s.scissorBox[1] << ' '
        << s.scissorBox[2] << ' ' << s.scissorBox[3] << ' ' << s.blend << ' ' << s.blendSource[0] << ' '
        << s.blendSource[1] << ' ' << s.blendDestination[0] << ' ' << s.blendDestination[1] << ' '
        << s.blendEquation[0] << ' ' << s.blendEquation[1] << ' ' << s.depthTest << ' ' << s.depthFunc << ' '
        << s.depthWrite << ' ' << s.cull << ' ' << s.cullFace << ' ' << s.frontFace << ' ' << s.colorMask[0]
        << ' ' << s.colorMask[1] << ' ' << s.colorMask[2] << ' ' << s.colorMask[3];
}

void ReadState(Reader& r, GLCapturedState& s)
{
    // The word in front catches a draw whose earlier lists had the wrong length, before its
    // leftovers are taken for state.
    r.Expect("state");
    s.framebuffer = r.Number<GLuint>();
    for (int& v : s.viewport)
        v = r.Number<int>();
    s.scissor = r.Number<int>() != 0;
    for (int& v : s.scissorBox)
        v = r.Number<int>();
    s.blend = r.Number<int>() != 0;
    s.blendSource[0] = r.Number<GLenum>();
    s.blendSource[1] = r.Number<GLenum>();
    s.blendDestination[0] = r.Number<GLenum>();
    s.blendDestination[1] = r.Number<GLenum>();
    s.blendEquation[0] = r.Number<GLenum>();
    s.blendEquation[1] = r.Number<GLenum>();
    s.depthTest = r.Number<int>() != 0;
    s.depthFunc = r.Number<GLenum>();
    s.depthWrite = r.Number<int>() != 0;
    s.cull = r.Number<int>() != 0;
    s.cullFace = r.Number<GLenum>();
    s.frontFace = r.Number<GLenum>();
    for (bool& v : s.colorMask)
        v = r.Number<int>() != 0;
}

void SetEnabled(GLDispatch& gl, GLenum cap, bool on)
{
    if (on)
        gl.Enable(cap);
    else
        gl.Disable(cap);
}
} // namespace

void WriteGLDrawCapture(std::ostream& out, const GLDrawCapture& capture)
{
    // Nine significant digits are enough to bring a 32-bit float back exactly. The setting stays
    // on the caller's stream afterwards.
    out.precision(9);
    // The counts come first because the reader has no other way to tell where a list ends. The
    // skipped reasons follow on the same line as pairs of word and number.
    out << "glcapture 1 programs " << capture.programs.size() << " targets " << capture.targets.size()
        << " frames " << capture.frames.size() << " skipped " << capture.skipped.size();
    for (const auto& skipped : capture.skipped)
        out << ' ' << skipped.first << ' ' << skipped.second;
    out << "\n";
    for (const GLCapturedProgram& program : capture.programs)
    {
        // The binding count leads, then pairs of name and location, then the two sources, which
        // are one token each however long they are.
        out << "program " << program.attributeBindings.size();
        for (const auto& binding : program.attributeBindings)
            out << ' ' << Hex(binding.first) << ' ' << binding.second;
        out << ' ' << Hex(program.vertexSource) << ' ' << Hex(program.fragmentSource) << "\n";
    }
    for (const auto& target : capture.targets)
        out << "target " << target.first << ' ' << target.second.first << ' ' << target.second.second << "\n";
    for (const std::vector<GLCapturedDraw>& frame : capture.frames)
    {
        out << "frame " << frame.size() << "\n";
        for (const GLCapturedDraw& d : frame)
        {
            // A clear has its own short form with the clear values and the state, and no program,
            // vertices or textures.
            if (d.clear)
            {
                out << "clear " << d.clearMask << ' ' << d.clearColor[0] << ' ' << d.clearColor[1] << ' '
                    << d.clearColor[2] << ' ' << d.clearColor[3] << ' ' << d.clearDepth << ' '
                    << d.clearStencil;
                WriteState(out, d.state);
                out << "\n";
                continue;
            }
            out << "draw " << d.mode << ' ' << d.first << ' ' << d.count << ' ' << d.instances << ' '
                << d.indexType << ' ' << Hex(d.indices) << ' ' << d.program << " uniforms "
                << d.uniforms.size();
            // Uniform values are written as their raw bytes, not as numbers, so the exact bits
            // survive whatever the type. The bytes are in the order of the machine that records.
            for (const GLCapturedUniform& u : d.uniforms)
            {
                out << ' ' << Hex(u.name) << ' ' << u.type << ' ' << u.count << ' '
                    << Hex(u.words.data(), u.words.size() * 4);
            }
            out << " blocks " << d.uniformBlocks.size();
            for (const GLCapturedUniformBlock& b : d.uniformBlocks)
                out << ' ' << Hex(b.name) << ' ' << Hex(b.data);
            out << " attributes " << d.attributes.size();
            for (const GLCapturedAttribute& a : d.attributes)
                out << ' ' << a.index << ' ' << a.enabled << ' ' << a.size << ' ' << a.type << ' '
                    << a.normalized << ' ' << a.integer << ' ' << a.stride << ' ' << Hex(a.data) << ' '
                    << a.current[0] << ' ' << a.current[1] << ' ' << a.current[2] << ' ' << a.current[3];
            out << " textures " << d.textures.size();
            for (const GLCapturedTexture& t : d.textures)
                out << ' ' << t.unit << ' ' << t.name << ' ' << t.target << ' ' << t.width << ' ' << t.height
                    << ' ' << t.levels << ' ' << t.minFilter << ' ' << t.magFilter << ' ' << t.wrapS << ' '
                    << t.wrapT;
            WriteState(out, d.state);
            out << "\n";
        }
    }
    // Lets the reader tell a complete capture from one cut off right after its last frame.
    out << "end\n";
}

bool ReadGLDrawCapture(std::istream& in, GLDrawCapture& capture, std::string& error)
{
    // Starts from an empty capture, so nothing of an earlier one remains. After a failure it may
    // hold the part that was read, and the caller should go by the return value.
    capture = GLDrawCapture();
    Reader r{in};
    r.Expect("glcapture");
    // Format number; any other value is refused, because the fields are known by position only.
    if (r.Number<int>() != 1)
        r.ok = false;
    r.Expect("programs");
    const size_t programs = r.Count();
    r.Expect("targets");
    const size_t targets = r.Count();
    r.Expect("frames");
    const size_t frames = r.Count();
    r.Expect("skipped");
    const size_t skipped = r.Count();
    for (size_t i = 0; r.ok && i < skipped; ++i)
    {
        std::string why = r.Word();
        capture.skipped[why] = r.Number<int>();
    }
    // Tested separately so that some other kind of file gets a different message from a capture
    // that breaks off later.
    if (!r.ok)
    {
        error = "not a draw capture";
        return false;
    }
    for (size_t p = 0; r.ok && p < programs; ++p)
    {
        GLCapturedProgram program;
        r.Expect("program");
        const size_t bindings = r.Count();
        for (size_t i = 0; r.ok && i < bindings; ++i)
        {
            // Read in a statement of its own: the order in which function arguments are evaluated
            // is not fixed, and the name must leave the stream before the location.
            std::string name = r.Text();
            program.attributeBindings.emplace_back(name, r.Number<int>());
        }
        program.vertexSource = r.Text();
        program.fragmentSource = r.Text();
        capture.programs.push_back(std::move(program));
    }
    for (size_t t = 0; r.ok && t < targets; ++t)
    {
        r.Expect("target");
        const GLuint name = r.Number<GLuint>();
        // Width is taken before the pair is built for the same reason; within the call only the
        // height is read.
        const int width = r.Number<int>();
        capture.targets[name] = std::make_pair(width, r.Number<int>());
    }
    for (size_t f = 0; r.ok && f < frames; ++f)
    {
        r.Expect("frame");
        const size_t draws = r.Count();
        std::vector<GLCapturedDraw> frame(draws);
        for (size_t i = 0; r.ok && i < draws; ++i)
        {
            GLCapturedDraw& d = frame[i];
            const std::string kind = r.Word();
            if (kind == "clear")
            {
                d.clear = true;
                d.clearMask = r.Number<GLbitfield>();
                for (float& c : d.clearColor)
                    c = r.Number<float>();
                d.clearDepth = r.Number<float>();
                d.clearStencil = r.Number<int>();
                ReadState(r, d.state);
                continue;
            }
            // The first word of an entry decides its layout. With any other word the rest cannot
            // be followed, so reading stops.
            if (kind != "draw")
            {
                r.ok = false;
                break;
            }
            d.mode = r.Number<GLenum>();
            d.first = r.Number<int>();
            d.count = r.Number<int>();
            d.instances = r.Number<int>();
            d.indexType = r.Number<GLenum>();
            d.indices = r.Bytes();
            d.program = r.Number<int>();
            // Prepare uses this number as an index into its programs without a test. The program
            // list stands before the frames in the text, so its size is final here.
            if (d.program < 0 || size_t(d.program) >= capture.programs.size())
                r.ok = false;
            r.Expect("uniforms");
            d.uniforms.resize(r.Count());
            for (GLCapturedUniform& u : d.uniforms)
            {
                u.name = r.Text();
                u.type = r.Number<GLenum>();
                u.count = r.Number<int>();
                const std::vector<uint8_t> bytes = r.Bytes();
                // Rounds down to whole words, and the check below refuses a remainder.
                u.words.resize(bytes.size() / 4);
                std::memcpy(u.words.data(), bytes.data(), u.words.size() * 4);
                // DrawFrame hands count to a glUniform call that reads components times count
                // words, so the data must be exactly that long. A GL_FLOAT_VEC3 with count 2 needs
                // 3 * 2 = 6 words, which is 24 bytes or 48 digits.
                if (bytes.size() % 4 != 0 ||
                    KindOf(u.type).components * std::max(u.count, 0) != int(u.words.size()))
                    r.ok = false;
            }
            r.Expect("blocks");
            d.uniformBlocks.resize(r.Count());
            for (GLCapturedUniformBlock& b : d.uniformBlocks)
            {
                b.name = r.Text();
                b.data = r.Bytes();
            }
            r.Expect("attributes");
            d.attributes.resize(r.Count());
            for (GLCapturedAttribute& a : d.attributes)
            {
                a.index = r.Number<int>();
                a.enabled = r.Number<int>() != 0;
                a.size = r.Number<int>();
                a.type = r.Number<GLenum>();
                a.normalized = r.Number<int>() != 0;
                a.integer = r.Number<int>() != 0;
                a.stride = r.Number<int>();
                a.data = r.Bytes();
                for (float& c : a.current)
                    c = r.Number<float>();
            }
            r.Expect("textures");
            d.textures.resize(r.Count());
            for (GLCapturedTexture& t : d.textures)
            {
                t.unit = r.Number<int>();
                t.name = r.Number<GLuint>();
                t.target = r.Number<GLenum>();
                t.width = r.Number<int>();
                t.height = r.Number<int>();
                t.levels = r.Number<int>();
                t.minFilter = r.Number<GLenum>();
                t.magFilter = r.Number<GLenum>();
                t.wrapS = r.Number<GLenum>();
                t.wrapT = r.Number<GLenum>();
            }
            ReadState(r, d.state);
        }
        capture.frames.push_back(std::move(frame));
    }
    // Also read after a failure in the loops above, which does no harm because ok stays false.
    r.Expect("end");
    if (!r.ok)
    {
        error = "the draw capture is cut short or malformed after " + std::to_string(capture.frames.size()) +
                " frames";
        return false;
    }
    return true;
}

GLDrawRecorder::GLDrawRecorder()
{
// Fills the whole table with forwarders first; the assignments that follow replace the entries
// that need noting. In the other order the forwarders would wipe them out and nothing would be
// recorded.
#define VELTO_GL_SET_FORWARD(result, name, params, args) m_Table.name = &Forward##name;
    VELTO_GL_ENTRIES(VELTO_GL_SET_FORWARD)
#undef VELTO_GL_SET_FORWARD
    m_Table.ShaderSource = &EntryShaderSource;
    m_Table.AttachShader = &EntryAttachShader;
    m_Table.BindAttribLocation = &EntryBindAttribLocation;
    m_Table.LinkProgram = &EntryLinkProgram;
    m_Table.GetProgramBinary = &EntryGetProgramBinary;
    m_Table.ProgramBinary = &EntryProgramBinary;
    m_Table.GetProgramBinaryOES = &EntryGetProgramBinaryOES;
    m_Table.ProgramBinaryOES = &EntryProgramBinaryOES;
    m_Table.TexImage2D = &EntryTexImage2D;
    m_Table.CompressedTexImage2D = &EntryCompressedTexImage2D;
    m_Table.TexStorage2D = &EntryTexStorage2D;
    m_Table.DrawArrays = &EntryDrawArrays;
    m_Table.DrawElements = &EntryDrawElements;
    m_Table.DrawRangeElements = &EntryDrawRangeElements;
    m_Table.DrawArraysInstanced = &EntryDrawArraysInstanced;
    m_Table.DrawElementsInstanced = &EntryDrawElementsInstanced;
    m_Table.Clear = &EntryClear;
    m_Table.ClearBufferfv = &EntryClearBufferfv;
    m_Table.ClearBufferfi = &EntryClearBufferfi;
    m_Table.BlitFramebuffer = &EntryBlitFramebuffer;
    // Set before the table goes in, because an entry that is called needs the recorder at once.
    gRecorder = this;
    m_PreviousInstalled = InstallGLDispatch(&m_Table);
}

GLDrawRecorder::~GLDrawRecorder()
{
    // The reverse of the constructor: the table goes out first, then the pointer is cleared. It
    // puts back the table found at construction, so a table installed later must be removed before
    // this runs.
    InstallGLDispatch(m_PreviousInstalled);
    gRecorder = nullptr;
}

GLDrawRecorder* GLDrawRecorder::Current()
{
    return gRecorder;
}

void GLDrawRecorder::SetRecording(bool on)
{
    // Switches draws and clears only. Shaders, programs and textures are noted all the time, so a
    // draw can be recorded even when its program was built before recording began.
    m_Recording = on;
}

void GLDrawRecorder::EndFrame()
{
    // A frame without a recorded draw or clear is dropped, so frame numbers in the capture count
    // only those with content. The clear below brings the moved-from vector back to a known empty
    // state.
    if (!m_Frame.empty())
        m_Capture.frames.push_back(std::move(m_Frame));
    m_Frame.clear();
}

void GLDrawRecorder::NoteShaderSource(GLuint shader, const std::string& source)
{
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    m_ShaderSources[shader] = source;
    // The call that sets the source does not say which stage the shader is for, so GL is asked
    // here and the answer is kept for NoteAttachShader.
    GLint type = 0;
    GetLoadedGLDispatch().GetShaderiv(shader, GL_SHADER_TYPE, &type);
    m_ShaderTypes[shader] = GLenum(type);
}

void GLDrawRecorder::NoteAttachShader(GLuint program, GLuint shader)
{
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    auto type = m_ShaderTypes.find(shader);
    if (type != m_ShaderTypes.end())
        m_Programs[program].shaders[type->second] = shader;
}

void GLDrawRecorder::NoteBindAttribLocation(GLuint program, GLuint index, const char* name)
{
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    // Kept by name, because GL applies such a binding at the next link and a second call for the
    // same name replaces the first.
    m_Programs[program].bindings[name] = int(index);
}

void GLDrawRecorder::NoteLinkProgram(GLuint program)
{
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    // Takes a copy of the sources as they stand at the link, so that giving a shader new source
    // later does not change what this program is recorded as.
    ProgramSources& sources = m_Programs[program];
    sources.linked = GLCapturedProgram();
    // Makes a relinked program a new entry in the capture when it next draws; draws recorded
    // earlier keep pointing at the old entry.
    sources.index = -1;
    // A stage that was not noted leads to shader 0 and an empty text. ProgramIndex takes an empty
    // vertex source to mean that the program is not known.
    sources.linked.vertexSource = m_ShaderSources[sources.shaders[GL_VERTEX_SHADER]];
    sources.linked.fragmentSource = m_ShaderSources[sources.shaders[GL_FRAGMENT_SHADER]];
    sources.linked.attributeBindings.assign(sources.bindings.begin(), sources.bindings.end());
}

void GLDrawRecorder::NoteProgramBinary(GLuint program, const void* binary, int length, bool written)
{
    if (binary == nullptr || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    // The whole content serves as the key. The length is given because a binary can contain zero
    // bytes.
    const std::string bytes(static_cast<const char*>(binary), size_t(length));
    ProgramSources& sources = m_Programs[program];
    if (written)
    {
        // Only a program with known sources is worth remembering; a later load of the same bytes
        // gets them back.
        if (!sources.linked.vertexSource.empty())
            m_BinarySources[bytes] = sources.linked;
        return;
    }
    // A program made from a binary this run wrote has that program's sources.
    sources.index = -1;
    // A binary that is not recognised leaves the program with empty sources, and its draws are
    // then counted as "no-source".
    auto found = m_BinarySources.find(bytes);
    sources.linked = found != m_BinarySources.end() ? found->second : GLCapturedProgram();
    if (!sources.bindings.empty())
        sources.linked.attributeBindings.assign(sources.bindings.begin(), sources.bindings.end());
}

void GLDrawRecorder::NoteTextureImage(GLenum target, GLint level, GLsizei width, GLsizei height,
                                      GLsizei levels)
{
    // The six face targets have consecutive values, so a range test finds them. Images are given
    // face by face, but the texture is bound and noted as one cube map.
    const bool cube = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP && !cube)
        return;
    // The upload acts on the texture bound to the active unit, so its name is read from there.
    // This must happen before the engine can bind another one.
    GLint name = 0;
    GetLoadedGLDispatch().GetIntegerv(
        target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &name);
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    TextureSize& size = m_Textures[GLuint(name)];
    // Level 0 starts the texture afresh with one level, and the maximum below then raises it.
    // Images given for levels 0, 1 and 2 make the count 1, 2 and 3; storage for 5 levels makes it
    // max(1, 5) = 5 at once.
    if (level == 0)
    {
        size.width = width;
        size.height = height;
        size.levels = 1;
    }
    size.levels = std::max(size.levels, levels > 0 ? int(levels) : int(level) + 1);
}

int GLDrawRecorder::ProgramIndex(GLuint program)
{
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    auto found = m_Programs.find(program);
    if (found == m_Programs.end() || found->second.linked.vertexSource.empty())
        return -1;
    // A program enters the capture at its first recorded use, so unused ones are left out. The
    // index is kept until the next link or binary load, and later draws share the same entry.
    if (found->second.index < 0)
    {
        found->second.index = int(m_Capture.programs.size());
        m_Capture.programs.push_back(found->second.linked);
    }
    return found->second.index;
}

// Fills in the state that goes with a draw or clear and, the first time a framebuffer is seen,
// works out the size of its target.
void GLDrawRecorder::RecordState(GLCapturedState& s)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    GLint value = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    s.framebuffer = GLuint(value);
    gl.GetIntegerv(GL_VIEWPORT, s.viewport);
    s.scissor = gl.IsEnabled(GL_SCISSOR_TEST) != 0;
    gl.GetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    s.blend = gl.IsEnabled(GL_BLEND) != 0;
    // The two arrays run in parallel: the answer to name i goes to the place at i. In the pairs
    // that are filled, index 0 is for colour and index 1 for alpha.
    const GLenum blendNames[6] = {GL_BLEND_SRC_RGB,   GL_BLEND_SRC_ALPHA,    GL_BLEND_DST_RGB,
                                  GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
    GLenum* blendValues[6] = {&s.blendSource[0],      &s.blendSource[1],   &s.blendDestination[0],
                              &s.blendDestination[1], &s.blendEquation[0], &s.blendEquation[1]};
    for (int i = 0; i < 6; ++i)
    {
        gl.GetIntegerv(blendNames[i], &value);
        *blendValues[i] = GLenum(value);
    }
    s.depthTest = gl.IsEnabled(GL_DEPTH_TEST) != 0;
    gl.GetIntegerv(GL_DEPTH_FUNC, &value);
    s.depthFunc = GLenum(value);
    GLboolean flags[4] = {0, 0, 0, 0};
    // This query writes one value, the colour mask below writes four, and the array is large
    // enough for both.
    gl.GetBooleanv(GL_DEPTH_WRITEMASK, flags);
    s.depthWrite = flags[0] != 0;
    s.cull = gl.IsEnabled(GL_CULL_FACE) != 0;
    gl.GetIntegerv(GL_CULL_FACE_MODE, &value);
    s.cullFace = GLenum(value);
    gl.GetIntegerv(GL_FRONT_FACE, &value);
    s.frontFace = GLenum(value);
    gl.GetBooleanv(GL_COLOR_WRITEMASK, flags);
    for (int i = 0; i < 4; ++i)
        s.colorMask[i] = flags[i] != 0;

    // The size is settled at the first draw or clear into a framebuffer name; later ones return
    // here.
    if (m_Capture.targets.count(s.framebuffer) != 0)
        return;
    // The target's size: its colour attachment's, else what the viewport reaches.
    int width = s.viewport[0] + s.viewport[2], height = s.viewport[1] + s.viewport[3];
    // The default framebuffer has no attached object to ask, so the viewport's extent stands: a
    // viewport of 0, 0, 750, 1334 gives 750 x 1334. The same holds when the colour attachment is
    // missing or its texture was not noted.
    if (s.framebuffer != 0)
    {
        GLint type = 0, name = 0;
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (type == GL_RENDERBUFFER)
        {
            // A renderbuffer can be queried only while it is bound, so the engine's binding is put
            // back afterwards.
            GLint previous = 0;
            gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
            gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
            gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
            gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
            gl.BindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
        }
        else if (type == GL_TEXTURE)
        {
            // The size of a texture level cannot be queried in OpenGL ES 3.0, so it comes from
            // what NoteTextureImage kept.
            std::lock_guard<std::mutex> lock(gRecorderMutex);
            auto found = m_Textures.find(GLuint(name));
            if (found != m_Textures.end())
            {
                width = found->second.width;
                height = found->second.height;
            }
        }
    }
    // Prepare allocates storage of this size, and a zero side would leave its framebuffer
    // incomplete.
    m_Capture.targets[s.framebuffer] = std::make_pair(std::max(width, 1), std::max(height, 1));
}

void GLDrawRecorder::RecordClear(GLbitfield mask)
{
    if (!m_Recording)
        return;
    // The clear values are read now because they are context state, which the engine may change
    // before the next clear. The rest of the state matters as well: scissor, colour mask and depth
    // mask limit what a clear touches.
    GLDispatch& gl = GetLoadedGLDispatch();
    GLCapturedDraw clear;
    clear.clear = true;
    clear.clearMask = mask;
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear.clearColor);
    gl.GetFloatv(GL_DEPTH_CLEAR_VALUE, &clear.clearDepth);
    gl.GetIntegerv(GL_STENCIL_CLEAR_VALUE, &clear.clearStencil);
    RecordState(clear.state);
    m_Frame.push_back(std::move(clear));
}

namespace
{
// A draw's indices, rebased to the first vertex they name, and the range of vertices they name.
// False when they could not be read.
bool ReadDrawIndices(GLCapturedDraw& d, const void* indices, int64_t& firstVertex, int64_t& lastVertex)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    const int count = d.count;
    const int indexBytes = TypeBytes(d.indexType);
    GLint elements = 0;
    // With an element buffer bound, the indices argument is a byte offset into it; without one it
    // is an address in client memory.
    gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    if (elements != 0)
        ReadBufferBytes(GLuint(elements), reinterpret_cast<intptr_t>(indices), size_t(count) * indexBytes,
                        d.indices);
    else
        d.indices.assign(static_cast<const uint8_t*>(indices),
                         static_cast<const uint8_t*>(indices) + size_t(count) * indexBytes);
    // ReadBufferBytes may return fewer bytes than asked, and a short index list would be read past
    // its end below.
    if (d.indices.size() != size_t(count) * indexBytes)
        return false;
    // Starting values that any index replaces. RecordDraw has already turned away a count of zero
    // or less, so at least one index follows.
    firstVertex = INT64_MAX;
    lastVertex = -1;
    for (int i = 0; i < count; ++i)
    {
        uint32_t index = 0;
        // Copies one, two or four bytes into the low end of a zeroed integer, which relies on a
        // little-endian machine.
        std::memcpy(&index, d.indices.data() + size_t(i) * indexBytes, size_t(indexBytes));
        firstVertex = std::min<int64_t>(firstVertex, index);
        lastVertex = std::max<int64_t>(lastVertex, index);
    }
    // The second pass needs the minimum from the first. Indices 100, 102, 101 give a first vertex
    // of 100 and a last of 102 and become 0, 2, 1, so just three vertices are saved. A value can
    // only shrink, so it still fits its width.
    for (int i = 0; i < count; ++i)
    {
        uint32_t index = 0;
        std::memcpy(&index, d.indices.data() + size_t(i) * indexBytes, size_t(indexBytes));
        index -= uint32_t(firstVertex);
        std::memcpy(d.indices.data() + size_t(i) * indexBytes, &index, size_t(indexBytes));
    }
    return true;
}

// The program's attributes: an array's vertices firstVertex to lastVertex, else the current value.
// False when an array's vertices could not be read.
bool ReadDrawAttributes(GLuint program, GLCapturedDraw& d, int64_t firstVertex, int64_t lastVertex)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    GLint attributes = 0, nameLength = 0;
    gl.GetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
    gl.GetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &nameLength);
    // Sized for the longest active name, with a little to spare, and at least one character when
    // the program has none.
    std::vector<char> name(size_t(std::max(nameLength, 1)) + 8);
    for (GLint i = 0; i < attributes; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveAttrib(program, GLuint(i), GLsizei(name.size()), nullptr, &size, &type, name.data());
        const GLint location = gl.GetAttribLocation(program, name.data());
        // Built-in inputs such as gl_VertexID can be listed as active but have no location and no
        // array to save.
        if (location < 0)
            continue;
        GLCapturedAttribute a;
        a.index = location;
        GLint value = 0;
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        a.enabled = value != 0;
        // With its array off, an attribute has one constant value for all vertices, so that value
        // is saved instead of data.
        if (!a.enabled)
        {
            gl.GetVertexAttribfv(GLuint(location), GL_CURRENT_VERTEX_ATTRIB, a.current);
            d.attributes.push_back(std::move(a));
            continue;
        }
        GLint buffer = 0, stride = 0, normalized = 0, integer = 0, components = 0, componentType = 0;
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_TYPE, &componentType);
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        gl.GetVertexAttribiv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        gl.GetVertexAttribPointerv(GLuint(location), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        a.size = components;
        a.type = GLenum(componentType);
        a.normalized = normalized != 0;
        a.integer = integer != 0;
        const int bytes = AttributeBytes(components, a.type);
        // Stride 0 is GL's way of saying tightly packed. The real distance is stored, so that the
        // sums below and the replay need no special case.
        a.stride = stride != 0 ? stride : bytes;
        // The last vertex counts only its own bytes, not a full stride, so an interleaved
        // attribute does not read past the end of its buffer. For vertices 100 to 102 with stride
        // 20 and 12 bytes each, the length is 2 * 20 + 12 = 52 and the start is 100 * 20 = 2000
        // bytes after the pointer.
        const size_t length = size_t(lastVertex - firstVertex) * size_t(a.stride) + size_t(bytes);
        const intptr_t start = reinterpret_cast<intptr_t>(pointer) + intptr_t(firstVertex) * a.stride;
        // With a buffer bound, the pointer is an offset into it, otherwise a client address. With
        // neither, the data stays empty and the check below refuses the draw.
        if (buffer != 0)
            ReadBufferBytes(GLuint(buffer), start, length, a.data);
        else if (pointer != nullptr)
            a.data.assign(reinterpret_cast<const uint8_t*>(start),
                          reinterpret_cast<const uint8_t*>(start) + length);
        // A cut range would make the replay draw from missing vertices, so the whole draw is given
        // up.
        if (a.data.size() != length)
            return false;
        d.attributes.push_back(std::move(a));
    }
    return true;
}

// The program's uniform blocks with the bytes of the buffer range bound to each.
void ReadDrawUniformBlocks(GLuint program, GLCapturedDraw& d)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    GLint blocks = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint b = 0; b < blocks; ++b)
    {
        GLCapturedUniformBlock block;
        char blockName[256] = {};
        gl.GetActiveUniformBlockName(program, GLuint(b), sizeof(blockName), nullptr, blockName);
        block.name = blockName;
        // Follows the chain from the block to its binding point and from there to the buffer and
        // the start of the range bound to it.
        GLint binding = 0, size = 0, buffer = 0;
        gl.GetActiveUniformBlockiv(program, GLuint(b), GL_UNIFORM_BLOCK_BINDING, &binding);
        gl.GetActiveUniformBlockiv(program, GLuint(b), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        gl.GetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(binding), &buffer);
        GLint64 start = 0;
        gl.GetInteger64i_v(GL_UNIFORM_BUFFER_START, GLuint(binding), &start);
        if (buffer != 0)
            ReadBufferBytes(GLuint(buffer), intptr_t(start), size_t(std::max(size, 0)), block.data);
        // Brings the data to the block's full size with zeros when the buffer was shorter or none
        // was bound, so the replay's buffer covers all the block reads.
        block.data.resize(size_t(std::max(size, 0)));
        d.uniformBlocks.push_back(std::move(block));
    }
}
} // namespace

// The texture bound to a unit for a sampler of target, with its sampling and its noted size; the
// unit is left active.
GLCapturedTexture GLDrawRecorder::ReadSamplerTexture(int unit, GLenum samplerTarget)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    GLCapturedTexture t;
    t.unit = unit;
    t.target = samplerTarget;
    // The binding queries below answer for the active unit. The caller remembers the engine's unit
    // and puts it back.
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + t.unit));
    GLint texture = 0, sampling = 0, value = 0;
    gl.GetIntegerv(samplerTarget == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP,
                   &texture);
    gl.GetIntegerv(GL_SAMPLER_BINDING, &sampling);
    t.name = GLuint(texture);
    const GLenum params[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                              GL_TEXTURE_WRAP_T};
    GLenum* values[4] = {&t.minFilter, &t.magFilter, &t.wrapS, &t.wrapT};
    for (int p = 0; p < 4; ++p)
    {
        // A sampler object bound to the unit overrides the filters and wrapping of the texture
        // itself, so its values are the ones the draw uses.
        if (sampling != 0)
            gl.GetSamplerParameteriv(GLuint(sampling), params[p], &value);
        else
            gl.GetTexParameteriv(samplerTarget, params[p], &value);
        *values[p] = GLenum(value);
    }
    std::lock_guard<std::mutex> lock(gRecorderMutex);
    auto found = m_Textures.find(t.name);
    // A texture that was not noted keeps the size the struct starts with; Prepare raises sizes and
    // level counts to at least 1.
    if (found != m_Textures.end())
    {
        t.width = found->second.width;
        t.height = found->second.height;
        t.levels = found->second.levels;
    }
    return t;
}

// The values of the program's uniforms outside blocks, and the textures their samplers read.
void GLDrawRecorder::ReadDrawUniforms(GLuint program, GLCapturedDraw& d)
{
    GLDispatch& gl = GetLoadedGLDispatch();
    GLint uniforms = 0, nameLength = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &nameLength);
    std::vector<char> name(size_t(std::max(nameLength, 1)) + 8, 0);
    GLint activeUnit = 0;
    // ReadSamplerTexture moves the active unit, and the engine's next texture call depends on it,
    // so it is restored after the loop.
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLint size = 0, block = -1;
        GLenum type = 0;
        gl.GetActiveUniform(program, GLuint(i), GLsizei(name.size()), nullptr, &size, &type, name.data());
        const GLuint index = GLuint(i);
        gl.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // Members of a uniform block have an index of 0 or more; their values come from the
        // buffers in ReadDrawUniformBlocks.
        if (block >= 0)
            continue;
        GLCapturedUniform u;
        u.name = name.data();
        // GL reports an array under the name of its first element, such as "lights[0]". The bare
        // name is kept so that element names can be built from it.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        GLenum samplerTarget = 0;
        const bool sampler = IsSampler(type, samplerTarget);
        // The value of a sampler uniform is the number of a texture unit, which is read and set as
        // an integer.
        u.type = sampler ? GL_INT : type;
        const UniformKind kind = KindOf(u.type);
        if (kind.components == 0)
            continue;
        u.count = size;
        // Asks for array elements one at a time, since a uniform query returns a single element. A
        // size of 3 leads to "lights[0]", "lights[1]" and "lights[2]"; a size of 1 uses the plain
        // name.
        for (GLint element = 0; element < size; ++element)
        {
            const std::string elementName = size > 1 ? u.name + "[" + std::to_string(element) + "]" : u.name;
            const GLint location = gl.GetUniformLocation(program, elementName.c_str());
            // Stays zero when the element has no location, so the word count still comes to
            // components times size, as ReadGLDrawCapture demands.
            uint32_t words[16] = {};
            if (location >= 0 && (kind.kind == 'f' || kind.kind == 'm'))
                gl.GetUniformfv(program, location, reinterpret_cast<GLfloat*>(words));
            else if (location >= 0 && kind.kind == 'i')
                gl.GetUniformiv(program, location, reinterpret_cast<GLint*>(words));
            else if (location >= 0)
                gl.GetUniformuiv(program, location, words);
            u.words.insert(u.words.end(), words, words + kind.components);
            if (!sampler)
                continue;
            // For a sampler the first word is the unit just read. Texture 0 means that nothing is
            // bound there, and it is not listed.
            const GLCapturedTexture t = ReadSamplerTexture(int(words[0]), samplerTarget);
            if (t.name != 0)
                d.textures.push_back(t);
        }
        d.uniforms.push_back(std::move(u));
    }
    gl.ActiveTexture(GLenum(activeUnit));
}

// Copies what the draw reads into one entry of the current frame. The entry is added only after
// the indices and vertices were read in full; otherwise the draw is counted as skipped, so a frame
// holds no half-read draw.
void GLDrawRecorder::RecordDraw(GLenum mode, int first, int count, GLenum indexType, const void* indices,
                                int instances)
{
    if (!m_Recording)
        return;
    GLDispatch& gl = GetLoadedGLDispatch();
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint feedback = 0;
    gl.GetIntegerv(GL_TRANSFORM_FEEDBACK_ACTIVE, &feedback);
    // A draw during transform feedback or without a program does not look its program up, so it
    // adds no program to the capture.
    const int programIndex = program != 0 && !feedback ? ProgramIndex(GLuint(program)) : -1;
    if (programIndex < 0 || count <= 0)
    {
        // The first reason that applies is the one counted: feedback, then no program, then
        // nothing to draw. What remains is a program whose source is not known.
        SkipDraw(feedback ? "feedback" : program == 0 ? "no-program" : count <= 0 ? "empty" : "no-source");
        return;
    }
    GLCapturedDraw d;
    d.mode = mode;
    d.count = count;
    d.instances = instances;
    d.indexType = indexType;
    d.program = programIndex;

    // The vertices the draw reads, and its indices rebased to the first of them.
    int64_t firstVertex = first, lastVertex = int64_t(first) + count - 1;
    // Without indices the range comes from the arguments: first 30 and count 6 read vertices 30 to
    // 35. The saved data begins at vertex 30, so first becomes 0 to match it.
    if (indexType != 0)
    {
        if (!ReadDrawIndices(d, indices, firstVertex, lastVertex))
        {
            SkipDraw("unread-indices");
            return;
        }
    }
    else
        d.first = 0;
    if (!ReadDrawAttributes(GLuint(program), d, firstVertex, lastVertex))
    {
        SkipDraw("unread-vertices");
        return;
    }
    ReadDrawUniforms(GLuint(program), d);
    ReadDrawUniformBlocks(GLuint(program), d);
    // Read after the lookups above, which put back the buffer bindings and the active unit they
    // changed.
    RecordState(d.state);
    m_Frame.push_back(std::move(d));
}

GLDrawReplay::~GLDrawReplay()
{
    // Object names can be deleted only with a context current, and it must be the one Prepare ran
    // in, because another context may use the same numbers for its own objects.
    if (GLContext::GetCurrent() == nullptr)
        return;
    GLDispatch& gl = GetGLDispatch();
    for (GLuint program : m_Programs)
        gl.DeleteProgram(program);
    if (!m_Buffers.empty())
        gl.DeleteBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    if (!m_Textures.empty())
        gl.DeleteTextures(GLsizei(m_Textures.size()), m_Textures.data());
    if (!m_VertexArrays.empty())
        gl.DeleteVertexArrays(GLsizei(m_VertexArrays.size()), m_VertexArrays.data());
    // Kept as a map from recorded name to new name, so they are deleted one by one; the other
    // kinds lie in arrays and go in one call.
    for (const auto& framebuffer : m_Framebuffers)
        gl.DeleteFramebuffers(1, &framebuffer.second);
    if (!m_Renderbuffers.empty())
        gl.DeleteRenderbuffers(GLsizei(m_Renderbuffers.size()), m_Renderbuffers.data());
}

namespace
{
// Returns the shader's name even when it does not compile; the failure shows in error. Prepare
// goes on to link and delete, then tests error, so the shaders are released on that path too.
GLuint CompileShader(GLDispatch& gl, GLenum type, const std::string& source, std::string& error)
{
    const GLuint shader = gl.CreateShader(type);
    const GLchar* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[512] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string("a recorded shader does not compile: ") + log;
    }
    return shader;
}

// Leaves the new buffer bound to target, which the callers count on: the attribute pointer calls
// take their buffer from that binding. The name goes into owned so that the destructor deletes it.
GLuint Buffer(GLDispatch& gl, GLenum target, const std::vector<uint8_t>& data, std::vector<GLuint>& owned)
{
    GLuint buffer = 0;
    gl.GenBuffers(1, &buffer);
    owned.push_back(buffer);
    gl.BindBuffer(target, buffer);
    gl.BufferData(target, GLsizeiptr(data.size()), data.data(), GL_STATIC_DRAW);
    return buffer;
}
} // namespace

// Creates the GL objects for the whole capture up front, so that DrawFrame only sets state and
// draws. The capture must outlive the replay and stay unchanged, because the draws point into it.
// The error text must be empty on entry, since a text left in it is taken for a failed shader.
bool GLDrawReplay::Prepare(const GLDrawCapture& capture, std::string& error)
{
    GLDispatch& gl = GetGLDispatch();
    for (const GLCapturedProgram& source : capture.programs)
    {
        const GLuint vertex = CompileShader(gl, GL_VERTEX_SHADER, source.vertexSource, error);
        const GLuint fragment = CompileShader(gl, GL_FRAGMENT_SHADER, source.fragmentSource, error);
        const GLuint program = gl.CreateProgram();
        // Stored straight away, so the destructor deletes the program even if a later step fails.
        m_Programs.push_back(program);
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        // Locations take effect at the next link, so they must be bound before it. The recorded
        // attributes refer to these numbers.
        for (const auto& binding : source.attributeBindings)
            gl.BindAttribLocation(program, GLuint(binding.second), binding.first.c_str());
        gl.LinkProgram(program);
        // An attached shader is only marked for deletion and goes away together with its program.
        gl.DeleteShader(vertex);
        gl.DeleteShader(fragment);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!error.empty())
            return false;
        if (!linked)
        {
            error = "a recorded program does not link";
            return false;
        }
    }
    // Every recorded target gets a framebuffer of our own with RGBA8 colour and a 24-bit depth and
    // 8-bit stencil buffer, whatever its format was. Framebuffer 0 is treated the same way when it
    // was recorded.
    for (const auto& target : capture.targets)
    {
        GLuint framebuffer = 0, storage[2] = {0, 0};
        gl.GenFramebuffers(1, &framebuffer);
        gl.GenRenderbuffers(2, storage);
        m_Renderbuffers.insert(m_Renderbuffers.end(), storage, storage + 2);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, storage[0]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.second.first, target.second.second);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, storage[0]);
        gl.BindRenderbuffer(GL_RENDERBUFFER, storage[1]);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target.second.first,
                               target.second.second);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, storage[1]);
        // Entered before the completeness test, so that a framebuffer that fails it is still
        // deleted.
        m_Framebuffers[target.first] = framebuffer;
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            error = "a recorded target of " + std::to_string(target.second.first) + "x" +
                    std::to_string(target.second.second) + " is not complete";
            return false;
        }
    }
    // One texture of each recorded one, mid-grey and opaque, of its size, levels and filters.
    std::map<GLuint, GLuint> textures;
    for (const std::vector<GLCapturedDraw>& frame : capture.frames)
        for (const GLCapturedDraw& d : frame)
            for (const GLCapturedTexture& t : d.textures)
            {
                // The first use of a name decides the new texture's size, levels and filters;
                // later uses share it.
                if (textures.count(t.name) != 0)
                    continue;
                GLuint texture = 0;
                gl.GenTextures(1, &texture);
                m_Textures.push_back(texture);
                textures[t.name] = texture;
                gl.BindTexture(t.target, texture);
                const int width = std::max(t.width, 1), height = std::max(t.height, 1);
                const int levels = std::max(1, t.levels);
                gl.TexStorage2D(t.target, levels, GL_RGBA8, width, height);
                // One block of texels the size of level 0 serves all levels and faces, since
                // smaller levels read only its beginning. Bytes 3, 7, 11 and so on are the alpha
                // values.
                std::vector<uint8_t> texels(size_t(width) * height * 4, 0x80);
                for (size_t i = 3; i < texels.size(); i += 4)
                    texels[i] = 0xff;
                const int faces = t.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
                // A side is halved per level but stays at least 1: in a 64 x 16 texture, level 5
                // is 2 wide, and 16 >> 5 = 0 becomes 1.
                for (int face = 0; face < faces; ++face)
                    for (int level = 0; level < levels; ++level)
                        gl.TexSubImage2D(
                            faces == 6 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : t.target, level, 0,
                            0, std::max(width >> level, 1), std::max(height >> level, 1), GL_RGBA,
                            GL_UNSIGNED_BYTE, texels.data());
                gl.TexParameteri(t.target, GL_TEXTURE_MIN_FILTER, GLint(t.minFilter));
                gl.TexParameteri(t.target, GL_TEXTURE_MAG_FILTER, GLint(t.magFilter));
                gl.TexParameteri(t.target, GL_TEXTURE_WRAP_S, GLint(t.wrapS));
                gl.TexParameteri(t.target, GL_TEXTURE_WRAP_T, GLint(t.wrapT));
                // Keeps sampling within the levels that exist, so a mipmap filter also works on a
                // chain that stops before 1 x 1.
                gl.TexParameteri(t.target, GL_TEXTURE_MAX_LEVEL, levels - 1);
            }
    for (const std::vector<GLCapturedDraw>& frame : capture.frames)
    {
        std::vector<Draw> draws;
        for (const GLCapturedDraw& d : frame)
        {
            Draw draw;
            // Points at the caller's capture; nothing is copied.
            draw.source = &d;
            auto target = m_Framebuffers.find(d.state.framebuffer);
            draw.framebuffer = target != m_Framebuffers.end() ? target->second : 0;
            if (d.clear)
            {
                draws.push_back(draw);
                continue;
            }
            draw.program = m_Programs[size_t(d.program)];
            // The vertex array object remembers the attribute layout, the buffers and the index
            // buffer, so one bind per draw restores them all.
            gl.GenVertexArrays(1, &draw.vertexArray);
            m_VertexArrays.push_back(draw.vertexArray);
            gl.BindVertexArray(draw.vertexArray);
            for (const GLCapturedAttribute& a : d.attributes)
            {
                if (!a.enabled)
                    continue;
                // The saved data starts at the first vertex the draw reads, so the pointer calls
                // below use offset 0.
                Buffer(gl, GL_ARRAY_BUFFER, a.data, m_Buffers);
                if (a.integer)
                    gl.VertexAttribIPointer(GLuint(a.index), a.size, a.type, a.stride, nullptr);
                else
                    gl.VertexAttribPointer(GLuint(a.index), a.size, a.type, a.normalized, a.stride, nullptr);
                gl.EnableVertexAttribArray(GLuint(a.index));
            }
            // The index buffer's binding belongs to the vertex array object, so it has to be made
            // while that is bound, and the object is unbound before other work.
            if (d.indexType != 0)
                Buffer(gl, GL_ELEMENT_ARRAY_BUFFER, d.indices, m_Buffers);
            gl.BindVertexArray(0);
            // One entry per recorded uniform, -1 included, because DrawFrame walks both lists with
            // the same index. The textures and block buffers below follow the same rule.
            for (const GLCapturedUniform& u : d.uniforms)
                draw.uniformLocations.push_back(gl.GetUniformLocation(draw.program, u.name.c_str()));
            for (const GLCapturedTexture& t : d.textures)
                draw.textures.push_back(textures[t.name]);
            for (size_t b = 0; b < d.uniformBlocks.size(); ++b)
            {
                const GLuint index = gl.GetUniformBlockIndex(draw.program, d.uniformBlocks[b].name.c_str());
                draw.uniformBlockIndices.push_back(index);
                draw.uniformBuffers.push_back(
                    Buffer(gl, GL_UNIFORM_BUFFER, d.uniformBlocks[b].data, m_Buffers));
            }
            draws.push_back(std::move(draw));
        }
        m_Frames.push_back(std::move(draws));
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_UNIFORM_BUFFER, 0);
    if (m_Frames.empty())
    {
        error = "the capture holds no frame";
        return false;
    }
    // GL keeps an error until it is asked for, so one check here covers the uploads above.
    const GLenum status = gl.GetError();
    if (status != GL_NO_ERROR)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "GL error 0x%04x while uploading the capture", status);
        error = text;
        return false;
    }
    return true;
}

GLuint GLDrawReplay::GetFramebuffer(GLuint recorded) const
{
    auto found = m_Framebuffers.find(recorded);
    return found != m_Framebuffers.end() ? found->second : 0;
}

// Sets the recorded state anew for each draw, without relying on what the previous one left
// behind. Frame numbers wrap: with three frames, frame 7 shows frame 7 % 3 = 1.
void GLDrawReplay::DrawFrame(int frame)
{
    if (m_Frames.empty())
        return;
    GLDispatch& gl = GetGLDispatch();
    // A value no recorded target is expected to have, so the first draw binds its framebuffer.
    // After that a bind happens only on a change.
    GLuint boundFramebuffer = ~0u;
    for (const Draw& draw : m_Frames[size_t(frame) % m_Frames.size()])
    {
        const GLCapturedDraw& d = *draw.source;
        const GLCapturedState& s = d.state;
        if (draw.framebuffer != boundFramebuffer)
        {
            gl.BindFramebuffer(GL_FRAMEBUFFER, draw.framebuffer);
            boundFramebuffer = draw.framebuffer;
        }
        gl.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        // Scissor and write masks are set before the branch for clears, because a clear obeys them
        // just as a draw does.
        SetEnabled(gl, GL_SCISSOR_TEST, s.scissor);
        gl.Scissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
        gl.ColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
        gl.DepthMask(s.depthWrite);
        if (d.clear)
        {
            gl.ClearColor(d.clearColor[0], d.clearColor[1], d.clearColor[2], d.clearColor[3]);
            gl.ClearDepthf(d.clearDepth);
            gl.ClearStencil(d.clearStencil);
            gl.Clear(d.clearMask);
            continue;
        }
        SetEnabled(gl, GL_BLEND, s.blend);
        // The call wants source and destination for colour, then both for alpha, while the arrays
        // are ordered by colour and alpha; hence the alternating indices.
        gl.BlendFuncSeparate(s.blendSource[0], s.blendDestination[0], s.blendSource[1],
                             s.blendDestination[1]);
        gl.BlendEquationSeparate(s.blendEquation[0], s.blendEquation[1]);
        SetEnabled(gl, GL_DEPTH_TEST, s.depthTest);
        gl.DepthFunc(s.depthFunc);
        SetEnabled(gl, GL_CULL_FACE, s.cull);
        gl.CullFace(s.cullFace);
        gl.FrontFace(s.frontFace);
        // Must come before the uniforms, which are set on the program in use.
        gl.UseProgram(draw.program);
        // Uniform values belong to the program, and several draws can share one, so the values are
        // set again for each draw.
        for (size_t i = 0; i < d.uniforms.size(); ++i)
        {
            const GLCapturedUniform& u = d.uniforms[i];
            const GLint location = draw.uniformLocations[i];
            if (location < 0)
                continue;
            // Three views of the same words; the type picks the one whose call matches.
            const GLfloat* f = reinterpret_cast<const GLfloat*>(u.words.data());
            const GLint* n = reinterpret_cast<const GLint*>(u.words.data());
            const GLuint* w = u.words.data();
            switch (u.type)
            {
            case GL_FLOAT:
                gl.Uniform1fv(location, u.count, f);
                break;
            case GL_FLOAT_VEC2:
                gl.Uniform2fv(location, u.count, f);
                break;
            case GL_FLOAT_VEC3:
                gl.Uniform3fv(location, u.count, f);
                break;
            case GL_FLOAT_VEC4:
                gl.Uniform4fv(location, u.count, f);
                break;
            case GL_INT:
            case GL_BOOL:
                gl.Uniform1iv(location, u.count, n);
                break;
            case GL_INT_VEC2:
            case GL_BOOL_VEC2:
                gl.Uniform2iv(location, u.count, n);
                break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3:
                gl.Uniform3iv(location, u.count, n);
                break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4:
                gl.Uniform4iv(location, u.count, n);
                break;
            case GL_UNSIGNED_INT:
                gl.Uniform1uiv(location, u.count, w);
                break;
            case GL_UNSIGNED_INT_VEC2:
                gl.Uniform2uiv(location, u.count, w);
                break;
            case GL_UNSIGNED_INT_VEC3:
                gl.Uniform3uiv(location, u.count, w);
                break;
            case GL_UNSIGNED_INT_VEC4:
                gl.Uniform4uiv(location, u.count, w);
                break;
            case GL_FLOAT_MAT2:
                // GL_FALSE because the values were read from GL in column order and go back in the
                // same order.
                gl.UniformMatrix2fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT3:
                gl.UniformMatrix3fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT4:
                gl.UniformMatrix4fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT2x3:
                gl.UniformMatrix2x3fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT3x2:
                gl.UniformMatrix3x2fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT2x4:
                gl.UniformMatrix2x4fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT4x2:
                gl.UniformMatrix4x2fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT3x4:
                gl.UniformMatrix3x4fv(location, u.count, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT4x3:
                gl.UniformMatrix4x3fv(location, u.count, GL_FALSE, f);
                break;
            default:
                break;
            }
        }
        for (size_t i = 0; i < d.textures.size(); ++i)
        {
            // The sampler uniforms set above hold the recorded unit numbers, so the textures have
            // to sit on those same units.
            gl.ActiveTexture(GLenum(GL_TEXTURE0 + d.textures[i].unit));
            gl.BindTexture(d.textures[i].target, draw.textures[i]);
        }
        // The recorded binding points are not kept. Block b of the draw is assigned to point b and
        // its buffer is bound there, so the two sides agree.
        for (size_t b = 0; b < draw.uniformBuffers.size(); ++b)
        {
            gl.UniformBlockBinding(draw.program, draw.uniformBlockIndices[b], GLuint(b));
            gl.BindBufferBase(GL_UNIFORM_BUFFER, GLuint(b), draw.uniformBuffers[b]);
        }
        gl.BindVertexArray(draw.vertexArray);
        // Constant attribute values are context state and not part of the vertex array object, so
        // an earlier draw may have changed them.
        for (const GLCapturedAttribute& a : d.attributes)
            if (!a.enabled)
                gl.VertexAttrib4fv(GLuint(a.index), a.current);
        // The null pointer is offset 0 in the index buffer of the bound vertex array object. A
        // draw recorded with one instance gives the same picture through the instanced call.
        if (d.indexType != 0)
            gl.DrawElementsInstanced(d.mode, d.count, d.indexType, nullptr, d.instances);
        else
            gl.DrawArraysInstanced(d.mode, d.first, d.count, d.instances);
    }
    // Leaves no vertex array object bound, so attribute or index buffer calls made afterwards
    // cannot alter the last draw's object.
    gl.BindVertexArray(0);
}
