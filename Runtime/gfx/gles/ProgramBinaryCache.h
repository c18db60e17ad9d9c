#pragma once
// Linked GLSL program binaries kept in files, so that a program created again loads its binary
// instead of compiling (linking is slow on mobile drivers). One file per program variant in
// "<temporary cache folder>/VeltoShaderCache/": the 4-byte binary format in native byte order, then
// the binary exactly as GL returned it. Used only on the thread that creates programs.
#include <cstdint>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

// Whether binaries are used at all: false for drivers known to mishandle them, without the entry
// points or binary formats, or without a cache folder. Builds (and creates) the folder. The
// capability set-up calls it; its answer becomes gGraphicsCaps.hasBinaryShaders.
bool InitProgramBinaryCache();

// The folder, ending with "/"; empty until InitProgramBinaryCache succeeded.
core::string GetShaderCacheFolder();

// A 32-character file name for a program variant from everything that makes its binary differ.
core::string GetProgramBinaryFileName(const core::string& key);

struct ProgramBinaryData
{
    ProgramBinaryData() : format(0), binary(kMemShader) {}
    uint32_t format;
    DynamicArray<uint8_t> binary;
};

// Reads a variant's file; false when it is missing, unreadable or shorter than its format word.
bool ReadProgramBinaryFile(const core::string& fileName, ProgramBinaryData& data);
// Hands the binary to GL; true when the program then reports itself linked.
bool LoadProgramBinary(GLuint program, const ProgramBinaryData& data);
// Stores a linked program's binary under the file name, written to a temporary name and renamed
// into place. Failures are silent: the program is simply compiled again next time.
void StoreProgramBinary(GLuint program, const core::string& fileName);

// Empties the folder (re-creating it); nothing when the cache is not in use. Links inside are
// removed, never followed.
void ClearShaderCache();
