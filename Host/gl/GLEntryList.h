/*
 * Each list takes the name of a macro and applies it to its entries in the order written, so one
 * table can be expanded several times, for instance into function pointers, lookups and forwarding
 * functions, that stay in step. Parameters and arguments stand in their own parentheses, so their
 * inner commas don't split the macro's four arguments: (void, ClearStencil, (GLint s), (s)) can
 * give void glClearStencil(GLint s) and a call ending in (s). VELTO_GL_ENTRIES chains the three
 * lists, core 2.0 first, extensions last. No separator stands between entries, so X must supply
 * its own semicolon or comma. The GL types must be declared before the place of expansion.
 */
#pragma once
// The GL entry points the engine may call, as X-macro lists: X(result, name without "gl",
// (parameters), (arguments)). The ES 2.0 list is every OpenGL ES 2.0 core entry, the ES 3.0 list
// what OpenGL ES 3.0 adds, the extension list the optional entries the engine looks up by name.
// A new entry goes at the end of its list.

// clang-format off
#define VELTO_GL_ENTRIES_ES20(X) \
    X(void, ActiveTexture, (GLenum texture), (texture)) \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader)) \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar *name), (program, index, name)) \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer)) \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer)) \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, BlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, BlendEquation, (GLenum mode), (mode)) \
    X(void, BlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha)) \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, BlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha)) \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage)) \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data), (target, offset, size, data)) \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target)) \
    X(void, Clear, (GLbitfield mask), (mask)) \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, ClearDepthf, (GLfloat d), (d)) \
    X(void, ClearStencil, (GLint s), (s)) \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
    X(void, CompileShader, (GLuint shader), (shader)) \
    X(void, CompressedTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data), (target, level, internalformat, width, height, border, imageSize, data)) \
    X(void, CompressedTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void *data), (target, level, xoffset, yoffset, width, height, format, imageSize, data)) \
    X(void, CopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), (target, level, internalformat, x, y, width, height, border)) \
    X(void, CopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
    X(GLuint, CreateProgram, (), ()) \
    X(GLuint, CreateShader, (GLenum type), (type)) \
    X(void, CullFace, (GLenum mode), (mode)) \
    X(void, DeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers)) \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint *framebuffers), (n, framebuffers)) \
    X(void, DeleteProgram, (GLuint program), (program)) \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint *renderbuffers), (n, renderbuffers)) \
    X(void, DeleteShader, (GLuint shader), (shader)) \
    X(void, DeleteTextures, (GLsizei n, const GLuint *textures), (n, textures)) \
    X(void, DepthFunc, (GLenum func), (func)) \
    X(void, DepthMask, (GLboolean flag), (flag)) \
    X(void, DepthRangef, (GLfloat n, GLfloat f), (n, f)) \
    X(void, DetachShader, (GLuint program, GLuint shader), (program, shader)) \
    X(void, Disable, (GLenum cap), (cap)) \
    X(void, DisableVertexAttribArray, (GLuint index), (index)) \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices), (mode, count, type, indices)) \
    X(void, Enable, (GLenum cap), (cap)) \
    X(void, EnableVertexAttribArray, (GLuint index), (index)) \
    X(void, Finish, (), ()) \
    X(void, Flush, (), ()) \
    X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer)) \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level)) \
    X(void, FrontFace, (GLenum mode), (mode)) \
    X(void, GenBuffers, (GLsizei n, GLuint *buffers), (n, buffers)) \
    X(void, GenerateMipmap, (GLenum target), (target)) \
    X(void, GenFramebuffers, (GLsizei n, GLuint *framebuffers), (n, framebuffers)) \
    X(void, GenRenderbuffers, (GLsizei n, GLuint *renderbuffers), (n, renderbuffers)) \
    X(void, GenTextures, (GLsizei n, GLuint *textures), (n, textures)) \
    X(void, GetActiveAttrib, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name), (program, index, bufSize, length, size, type, name)) \
    X(void, GetActiveUniform, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLint *size, GLenum *type, GLchar *name), (program, index, bufSize, length, size, type, name)) \
    X(void, GetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei *count, GLuint *shaders), (program, maxCount, count, shaders)) \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar *name), (program, name)) \
    X(void, GetBooleanv, (GLenum pname, GLboolean *data), (pname, data)) \
    X(void, GetBufferParameteriv, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(GLenum, GetError, (), ()) \
    X(void, GetFloatv, (GLenum pname, GLfloat *data), (pname, data)) \
    X(void, GetFramebufferAttachmentParameteriv, (GLenum target, GLenum attachment, GLenum pname, GLint *params), (target, attachment, pname, params)) \
    X(void, GetIntegerv, (GLenum pname, GLint *data), (pname, data)) \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint *params), (program, pname, params)) \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog)) \
    X(void, GetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params)) \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog)) \
    X(void, GetShaderPrecisionFormat, (GLenum shadertype, GLenum precisiontype, GLint *range, GLint *precision), (shadertype, precisiontype, range, precision)) \
    X(void, GetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *source), (shader, bufSize, length, source)) \
    X(const GLubyte *, GetString, (GLenum name), (name)) \
    X(void, GetTexParameterfv, (GLenum target, GLenum pname, GLfloat *params), (target, pname, params)) \
    X(void, GetTexParameteriv, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, GetUniformfv, (GLuint program, GLint location, GLfloat *params), (program, location, params)) \
    X(void, GetUniformiv, (GLuint program, GLint location, GLint *params), (program, location, params)) \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar *name), (program, name)) \
    X(void, GetVertexAttribfv, (GLuint index, GLenum pname, GLfloat *params), (index, pname, params)) \
    X(void, GetVertexAttribiv, (GLuint index, GLenum pname, GLint *params), (index, pname, params)) \
    X(void, GetVertexAttribPointerv, (GLuint index, GLenum pname, void **pointer), (index, pname, pointer)) \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode)) \
    X(GLboolean, IsBuffer, (GLuint buffer), (buffer)) \
    X(GLboolean, IsEnabled, (GLenum cap), (cap)) \
    X(GLboolean, IsFramebuffer, (GLuint framebuffer), (framebuffer)) \
    X(GLboolean, IsProgram, (GLuint program), (program)) \
    X(GLboolean, IsRenderbuffer, (GLuint renderbuffer), (renderbuffer)) \
    X(GLboolean, IsShader, (GLuint shader), (shader)) \
    X(GLboolean, IsTexture, (GLuint texture), (texture)) \
    X(void, LineWidth, (GLfloat width), (width)) \
    X(void, LinkProgram, (GLuint program), (program)) \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels)) \
    X(void, ReleaseShaderCompiler, (), ()) \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height)) \
    X(void, SampleCoverage, (GLfloat value, GLboolean invert), (value, invert)) \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, ShaderBinary, (GLsizei count, const GLuint *shaders, GLenum binaryFormat, const void *binary, GLsizei length), (count, shaders, binaryFormat, binary, length)) \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length)) \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
    X(void, StencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask), (face, func, ref, mask)) \
    X(void, StencilMask, (GLuint mask), (mask)) \
    X(void, StencilMaskSeparate, (GLenum face, GLuint mask), (face, mask)) \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
    X(void, StencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass), (face, sfail, dpfail, dppass)) \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param)) \
    X(void, TexParameterfv, (GLenum target, GLenum pname, const GLfloat *params), (target, pname, params)) \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, TexParameteriv, (GLenum target, GLenum pname, const GLint *params), (target, pname, params)) \
    X(void, TexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels)) \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0)) \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0)) \
    X(void, Uniform1iv, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1)) \
    X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, Uniform2i, (GLint location, GLint v0, GLint v1), (location, v0, v1)) \
    X(void, Uniform2iv, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2)) \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, Uniform3i, (GLint location, GLint v0, GLint v1, GLint v2), (location, v0, v1, v2)) \
    X(void, Uniform3iv, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3), (location, v0, v1, v2, v3)) \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, Uniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3), (location, v0, v1, v2, v3)) \
    X(void, Uniform4iv, (GLint location, GLsizei count, const GLint *value), (location, count, value)) \
    X(void, UniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UseProgram, (GLuint program), (program)) \
    X(void, ValidateProgram, (GLuint program), (program)) \
    X(void, VertexAttrib1f, (GLuint index, GLfloat x), (index, x)) \
    X(void, VertexAttrib1fv, (GLuint index, const GLfloat *v), (index, v)) \
    X(void, VertexAttrib2f, (GLuint index, GLfloat x, GLfloat y), (index, x, y)) \
    X(void, VertexAttrib2fv, (GLuint index, const GLfloat *v), (index, v)) \
    X(void, VertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z)) \
    X(void, VertexAttrib3fv, (GLuint index, const GLfloat *v), (index, v)) \
    X(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w)) \
    X(void, VertexAttrib4fv, (GLuint index, const GLfloat *v), (index, v)) \
    X(void, VertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer)) \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// These names are not core in ES 2.0, so code that looks them up in a level 2 context has to cope
// with entries it does not get. Unlike the 2.0 list, some entries need the types GLsync, GLint64
// and GLuint64. Each line but the last ends in a backslash: appending an entry means adding one to
// the old last line. A // comment inside the list would swallow the entries after it, because
// lines are joined before comments are removed. Names must differ across all three lists, or an
// expansion of VELTO_GL_ENTRIES that declares one member per name would declare it twice.
#define VELTO_GL_ENTRIES_ES30(X) \
    X(void, ReadBuffer, (GLenum src), (src)) \
    X(void, DrawRangeElements, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void *indices), (mode, start, end, count, type, indices)) \
    X(void, TexImage3D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, depth, border, format, type, pixels)) \
    X(void, TexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels)) \
    X(void, CopyTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, zoffset, x, y, width, height)) \
    X(void, CompressedTexImage3D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLsizei imageSize, const void *data), (target, level, internalformat, width, height, depth, border, imageSize, data)) \
    X(void, CompressedTexSubImage3D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLsizei imageSize, const void *data), (target, level, xoffset, yoffset, zoffset, width, height, depth, format, imageSize, data)) \
    X(void, GenQueries, (GLsizei n, GLuint *ids), (n, ids)) \
    X(void, DeleteQueries, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(GLboolean, IsQuery, (GLuint id), (id)) \
    X(void, BeginQuery, (GLenum target, GLuint id), (target, id)) \
    X(void, EndQuery, (GLenum target), (target)) \
    X(void, GetQueryiv, (GLenum target, GLenum pname, GLint *params), (target, pname, params)) \
    X(void, GetQueryObjectuiv, (GLuint id, GLenum pname, GLuint *params), (id, pname, params)) \
    X(GLboolean, UnmapBuffer, (GLenum target), (target)) \
    X(void, GetBufferPointerv, (GLenum target, GLenum pname, void **params), (target, pname, params)) \
    X(void, DrawBuffers, (GLsizei n, const GLenum *bufs), (n, bufs)) \
    X(void, UniformMatrix2x3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix3x2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix2x4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix4x2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix3x4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, UniformMatrix4x3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, BlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter), (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter)) \
    X(void, RenderbufferStorageMultisample, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height)) \
    X(void, FramebufferTextureLayer, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer), (target, attachment, texture, level, layer)) \
    X(void *, MapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access), (target, offset, length, access)) \
    X(void, FlushMappedBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length), (target, offset, length)) \
    X(void, BindVertexArray, (GLuint array), (array)) \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays)) \
    X(void, GenVertexArrays, (GLsizei n, GLuint *arrays), (n, arrays)) \
    X(GLboolean, IsVertexArray, (GLuint array), (array)) \
    X(void, GetIntegeri_v, (GLenum target, GLuint index, GLint *data), (target, index, data)) \
    X(void, BeginTransformFeedback, (GLenum primitiveMode), (primitiveMode)) \
    X(void, EndTransformFeedback, (), ()) \
    X(void, BindBufferRange, (GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size), (target, index, buffer, offset, size)) \
    X(void, BindBufferBase, (GLenum target, GLuint index, GLuint buffer), (target, index, buffer)) \
    X(void, TransformFeedbackVaryings, (GLuint program, GLsizei count, const GLchar *const*varyings, GLenum bufferMode), (program, count, varyings, bufferMode)) \
    X(void, GetTransformFeedbackVarying, (GLuint program, GLuint index, GLsizei bufSize, GLsizei *length, GLsizei *size, GLenum *type, GLchar *name), (program, index, bufSize, length, size, type, name)) \
    X(void, VertexAttribIPointer, (GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer), (index, size, type, stride, pointer)) \
    X(void, GetVertexAttribIiv, (GLuint index, GLenum pname, GLint *params), (index, pname, params)) \
    X(void, GetVertexAttribIuiv, (GLuint index, GLenum pname, GLuint *params), (index, pname, params)) \
    X(void, VertexAttribI4i, (GLuint index, GLint x, GLint y, GLint z, GLint w), (index, x, y, z, w)) \
    X(void, VertexAttribI4ui, (GLuint index, GLuint x, GLuint y, GLuint z, GLuint w), (index, x, y, z, w)) \
    X(void, VertexAttribI4iv, (GLuint index, const GLint *v), (index, v)) \
    X(void, VertexAttribI4uiv, (GLuint index, const GLuint *v), (index, v)) \
    X(void, GetUniformuiv, (GLuint program, GLint location, GLuint *params), (program, location, params)) \
    X(GLint, GetFragDataLocation, (GLuint program, const GLchar *name), (program, name)) \
    X(void, Uniform1ui, (GLint location, GLuint v0), (location, v0)) \
    X(void, Uniform2ui, (GLint location, GLuint v0, GLuint v1), (location, v0, v1)) \
    X(void, Uniform3ui, (GLint location, GLuint v0, GLuint v1, GLuint v2), (location, v0, v1, v2)) \
    X(void, Uniform4ui, (GLint location, GLuint v0, GLuint v1, GLuint v2, GLuint v3), (location, v0, v1, v2, v3)) \
    X(void, Uniform1uiv, (GLint location, GLsizei count, const GLuint *value), (location, count, value)) \
    X(void, Uniform2uiv, (GLint location, GLsizei count, const GLuint *value), (location, count, value)) \
    X(void, Uniform3uiv, (GLint location, GLsizei count, const GLuint *value), (location, count, value)) \
    X(void, Uniform4uiv, (GLint location, GLsizei count, const GLuint *value), (location, count, value)) \
    X(void, ClearBufferiv, (GLenum buffer, GLint drawbuffer, const GLint *value), (buffer, drawbuffer, value)) \
    X(void, ClearBufferuiv, (GLenum buffer, GLint drawbuffer, const GLuint *value), (buffer, drawbuffer, value)) \
    X(void, ClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat *value), (buffer, drawbuffer, value)) \
    X(void, ClearBufferfi, (GLenum buffer, GLint drawbuffer, GLfloat depth, GLint stencil), (buffer, drawbuffer, depth, stencil)) \
    X(const GLubyte *, GetStringi, (GLenum name, GLuint index), (name, index)) \
    X(void, CopyBufferSubData, (GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset, GLsizeiptr size), (readTarget, writeTarget, readOffset, writeOffset, size)) \
    X(void, GetUniformIndices, (GLuint program, GLsizei uniformCount, const GLchar *const*uniformNames, GLuint *uniformIndices), (program, uniformCount, uniformNames, uniformIndices)) \
    X(void, GetActiveUniformsiv, (GLuint program, GLsizei uniformCount, const GLuint *uniformIndices, GLenum pname, GLint *params), (program, uniformCount, uniformIndices, pname, params)) \
    X(GLuint, GetUniformBlockIndex, (GLuint program, const GLchar *uniformBlockName), (program, uniformBlockName)) \
    X(void, GetActiveUniformBlockiv, (GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint *params), (program, uniformBlockIndex, pname, params)) \
    X(void, GetActiveUniformBlockName, (GLuint program, GLuint uniformBlockIndex, GLsizei bufSize, GLsizei *length, GLchar *uniformBlockName), (program, uniformBlockIndex, bufSize, length, uniformBlockName)) \
    X(void, UniformBlockBinding, (GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding), (program, uniformBlockIndex, uniformBlockBinding)) \
    X(void, DrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount), (mode, first, count, instancecount)) \
    X(void, DrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount), (mode, count, type, indices, instancecount)) \
    X(GLsync, FenceSync, (GLenum condition, GLbitfield flags), (condition, flags)) \
    X(GLboolean, IsSync, (GLsync sync), (sync)) \
    X(void, DeleteSync, (GLsync sync), (sync)) \
    X(GLenum, ClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout), (sync, flags, timeout)) \
    X(void, WaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout), (sync, flags, timeout)) \
    X(void, GetInteger64v, (GLenum pname, GLint64 *data), (pname, data)) \
    X(void, GetSynciv, (GLsync sync, GLenum pname, GLsizei count, GLsizei *length, GLint *values), (sync, pname, count, length, values)) \
    X(void, GetInteger64i_v, (GLenum target, GLuint index, GLint64 *data), (target, index, data)) \
    X(void, GetBufferParameteri64v, (GLenum target, GLenum pname, GLint64 *params), (target, pname, params)) \
    X(void, GenSamplers, (GLsizei count, GLuint *samplers), (count, samplers)) \
    X(void, DeleteSamplers, (GLsizei count, const GLuint *samplers), (count, samplers)) \
    X(GLboolean, IsSampler, (GLuint sampler), (sampler)) \
    X(void, BindSampler, (GLuint unit, GLuint sampler), (unit, sampler)) \
    X(void, SamplerParameteri, (GLuint sampler, GLenum pname, GLint param), (sampler, pname, param)) \
    X(void, SamplerParameteriv, (GLuint sampler, GLenum pname, const GLint *param), (sampler, pname, param)) \
    X(void, SamplerParameterf, (GLuint sampler, GLenum pname, GLfloat param), (sampler, pname, param)) \
    X(void, SamplerParameterfv, (GLuint sampler, GLenum pname, const GLfloat *param), (sampler, pname, param)) \
    X(void, GetSamplerParameteriv, (GLuint sampler, GLenum pname, GLint *params), (sampler, pname, params)) \
    X(void, GetSamplerParameterfv, (GLuint sampler, GLenum pname, GLfloat *params), (sampler, pname, params)) \
    X(void, VertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor)) \
    X(void, BindTransformFeedback, (GLenum target, GLuint id), (target, id)) \
    X(void, DeleteTransformFeedbacks, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(void, GenTransformFeedbacks, (GLsizei n, GLuint *ids), (n, ids)) \
    X(GLboolean, IsTransformFeedback, (GLuint id), (id)) \
    X(void, PauseTransformFeedback, (), ()) \
    X(void, ResumeTransformFeedback, (), ()) \
    X(void, GetProgramBinary, (GLuint program, GLsizei bufSize, GLsizei *length, GLenum *binaryFormat, void *binary), (program, bufSize, length, binaryFormat, binary)) \
    X(void, ProgramBinary, (GLuint program, GLenum binaryFormat, const void *binary, GLsizei length), (program, binaryFormat, binary, length)) \
    X(void, ProgramParameteri, (GLuint program, GLenum pname, GLint value), (program, pname, value)) \
    X(void, InvalidateFramebuffer, (GLenum target, GLsizei numAttachments, const GLenum *attachments), (target, numAttachments, attachments)) \
    X(void, InvalidateSubFramebuffer, (GLenum target, GLsizei numAttachments, const GLenum *attachments, GLint x, GLint y, GLsizei width, GLsizei height), (target, numAttachments, attachments, x, y, width, height)) \
    X(void, TexStorage2D, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height), (target, levels, internalformat, width, height)) \
    X(void, TexStorage3D, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth), (target, levels, internalformat, width, height, depth)) \
    X(void, GetInternalformativ, (GLenum target, GLenum internalformat, GLenum pname, GLsizei count, GLint *params), (target, internalformat, pname, count, params))

// The vendor suffix is part of the name, so GenQueries and GenQueriesEXT are two separate entries,
// each looked up under its own string; the same goes for DebugMessageControl and
// DebugMessageControlKHR. A pair need not share a signature: ProgramBinaryOES takes its length as
// GLint where ProgramBinary takes GLsizei, the two debug callbacks have different types, and
// MapBufferOES takes a GLenum access and no range, where MapBufferRangeEXT takes an offset, a
// length and access bits. Which of them exist depends on the driver, and a non-null address from a
// GL loader does not by itself prove support; the context's extension string or version does.
#define VELTO_GL_ENTRIES_EXTENSIONS(X) \
    X(void, PushGroupMarkerEXT, (GLsizei length, const GLchar *marker), (length, marker)) \
    X(void, PopGroupMarkerEXT, (), ()) \
    X(void, AlphaFuncQCOM, (GLenum func, GLclampf ref), (func, ref)) \
    X(void, QueryCounterEXT, (GLuint id, GLenum target), (id, target)) \
    X(void, GetQueryObjectui64vEXT, (GLuint id, GLenum pname, GLuint64 *params), (id, pname, params)) \
    X(void, DebugMessageControlKHR, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint *ids, GLboolean enabled), (source, type, severity, count, ids, enabled)) \
    X(void, DebugMessageCallbackKHR, (GLDEBUGPROCKHR callback, const void *userParam), (callback, userParam)) \
    X(void, DebugMessageControl, (GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint *ids, GLboolean enabled), (source, type, severity, count, ids, enabled)) \
    X(void, DebugMessageCallback, (GLDEBUGPROC callback, const void *userParam), (callback, userParam)) \
    X(void, GenQueriesEXT, (GLsizei n, GLuint *ids), (n, ids)) \
    X(void, DeleteQueriesEXT, (GLsizei n, const GLuint *ids), (n, ids)) \
    X(void, BeginQueryEXT, (GLenum target, GLuint id), (target, id)) \
    X(void, EndQueryEXT, (GLenum target), (target)) \
    X(void, GetQueryObjectuivEXT, (GLuint id, GLenum pname, GLuint *params), (id, pname, params)) \
    X(void *, MapBufferRangeEXT, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access), (target, offset, length, access)) \
    X(void, FlushMappedBufferRangeEXT, (GLenum target, GLintptr offset, GLsizeiptr length), (target, offset, length)) \
    X(GLboolean, UnmapBufferOES, (GLenum target), (target)) \
    X(void *, MapBufferOES, (GLenum target, GLenum access), (target, access)) \
    X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum *attachments), (target, numAttachments, attachments)) \
    X(void, DrawBuffersNV, (GLsizei n, const GLenum *bufs), (n, bufs)) \
    X(void, GetProgramBinaryOES, (GLuint program, GLsizei bufSize, GLsizei *length, GLenum *binaryFormat, void *binary), (program, bufSize, length, binaryFormat, binary)) \
    X(void, ProgramBinaryOES, (GLuint program, GLenum binaryFormat, const void *binary, GLint length), (program, binaryFormat, binary, length)) \
    X(void, RenderbufferStorageMultisampleAPPLE, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height)) \
    X(void, ResolveMultisampleFramebufferAPPLE, (), ()) \
    X(void, RenderbufferStorageMultisampleIMG, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height)) \
    X(void, FramebufferTexture2DMultisampleIMG, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples), (target, attachment, textarget, texture, level, samples)) \
    X(void, RenderbufferStorageMultisampleEXT, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height)) \
    X(void, FramebufferTexture2DMultisampleEXT, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level, GLsizei samples), (target, attachment, textarget, texture, level, samples))
// clang-format on

#define VELTO_GL_ENTRIES(X) VELTO_GL_ENTRIES_ES20(X) VELTO_GL_ENTRIES_ES30(X) VELTO_GL_ENTRIES_EXTENSIONS(X)
