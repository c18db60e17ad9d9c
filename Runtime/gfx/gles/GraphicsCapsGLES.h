#pragma once
// GL extension services of the capability code: the extension query, entry points by name and the
// table of optional OpenGL ES entry points that the rest of the GLES code calls through.
#include <cstdint>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/strings/String.h"

// True when the current context's extension string holds the name as a whole word.
bool QueryGLExtension(const char* name);
// Forgets the extension string read from the previous context; device creation calls it before
// the first query on a new context.
void ResetGLExtensionCache();
// False for a null or empty word, a word with a blank in it, or a null list.
bool FindWholeWord(const char* list, const char* word);
// The entry point of that GL name as the engine calls it (through the dispatch table), or null.
GLProc GetGLProcAddress(const char* name);

// Optional entry points, each null when the driver lacks it. One instance per API level;
// gGlesExtFuncs names the active one.
struct GLESExtensionFunctions
{
    PFNGLPUSHGROUPMARKEREXTPROC PushGroupMarker;
    PFNGLPOPGROUPMARKEREXTPROC PopGroupMarker;
    PFNGLGENQUERIESPROC GenQueries;
    PFNGLDELETEQUERIESPROC DeleteQueries;
    PFNGLBEGINQUERYPROC BeginQuery;
    PFNGLENDQUERYPROC EndQuery;
    PFNGLGETQUERYOBJECTUIVPROC GetQueryObjectuiv;
    PFNGLGETPROGRAMBINARYPROC GetProgramBinary;
    PFNGLPROGRAMBINARYPROC ProgramBinary;
    PFNGLGETACTIVEUNIFORMBLOCKIVPROC GetActiveUniformBlockiv;
    PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC GetActiveUniformBlockName;
    PFNGLUNIFORMBLOCKBINDINGPROC UniformBlockBinding;
    PFNGLGETACTIVEUNIFORMSIVPROC GetActiveUniformsiv;
    PFNGLBINDBUFFERBASEPROC BindBufferBase;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    PFNGLUNMAPBUFFERPROC UnmapBuffer;
    PFNGLFLUSHMAPPEDBUFFERRANGEPROC FlushMappedBufferRange;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample;
    PFNGLALPHAFUNCQCOMPROC AlphaFuncQCOM;
    PFNGLDEBUGMESSAGECONTROLKHRPROC DebugMessageControl;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC DebugMessageCallback;
    PFNGLQUERYCOUNTEREXTPROC QueryCounter;
    PFNGLGETQUERYOBJECTUI64VEXTPROC GetQueryObjectui64v;
    PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebuffer;
    PFNGLMAPBUFFEROESPROC MapBuffer;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC ResolveMultisampleFramebufferAPPLE;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC FramebufferTexture2DMultisample;
    PFNGLDRAWBUFFERSNVPROC DrawBuffers;
};

extern GLESExtensionFunctions gGlesExtFuncsES20;
extern GLESExtensionFunctions gGlesExtFuncsES30;
// The active table: the one the last capability initialisation filled.
extern GLESExtensionFunctions* gGlesExtFuncs;

void LoadGLESDebugFunctions(GLESExtensionFunctions& funcs);
// The OpenGL ES 2.0 table: extension entries with their suffix fallbacks.
void LoadGLESExtensionFunctions(GLESExtensionFunctions& funcs);
// The OpenGL ES 3.0 table: debug entries, then the core ES 3.0 functions.
void LoadGLES3Functions(GLESExtensionFunctions& funcs);
// The multisample entries of the ES 2 table: APPLE resolve, or IMG / EXT multisampled render to
// texture (IMG preferred). samplesEnum receives the query enum of the maximum sample count.
void LoadGLESMultisampleFunctions(GLESExtensionFunctions& funcs, bool& hasAPPLE, bool& hasRenderToTexture,
                                  uint32_t& samplesEnum);

// Splits a GL_VERSION text "OpenGL ES <number> <driver...>" and returns the driver part, or "n/a".
core::string ParseGLESDriverVersion(const char* versionString);
