#pragma once
// Reshaping of a pass's GLSL text before it is compiled: the split into the vertex and fragment
// stages, the fragment stage's default precision, and fixed-function fog written into copies of both
// stages. Pure text operations; nothing here touches GL.
#include <cstddef>

#include "Runtime/core/strings/String.h"

// The text between "#ifdef <name>" and its matching "#endif" (nested "#if" blocks included). On
// success remainder becomes the text without the block and its two directives (the character after
// "#endif", normally the line break, goes too); without a directive or a matching "#endif" the
// block is empty and remainder is left as it was.
core::string ExtractDefineBlock(const char* name, const core::string& text, core::string& remainder);

// Everything outside the "VERTEX" and "FRAGMENT" blocks is shared: each stage gets it ahead of its
// own block.
void SplitGLSLText(const core::string& body, core::string& vertexText, core::string& fragmentText);

// The fragment text with "precision highp float;\n" (or mediump) after its leading directives.
core::string AddDefaultPrecision(const core::string& fragmentText, bool highp);

// Writes fog of mode 1 to 3 into both stages. perVertexFog computes the fog colour per vertex (it
// takes a second varying). False when the vertex text has no ended "gl_Position" statement or the
// fragment text has no output, no "main" body or no closing brace after it; the texts may then
// hold part of the patch and are to be discarded.
bool PatchFogIntoGLSL(core::string& vertexText, core::string& fragmentText, int fogMode, bool perVertexFog);

// Position of the first character from start that is neither a blank nor in a line beginning with
// "#"; the text's size when there is none.
size_t SkipLeadingDirectives(const core::string& text, size_t start);
// The number of a "#version" directive that is the first thing from start; 0 without one.
int GetGLSLVersion(const core::string& text, size_t start);
// Moves position past the next ";" and the line breaks after it; false when that runs off the text
// (or there is no ";").
bool FindStatementEnd(const core::string& text, size_t& position);
// Replaces every "what" from start on; the search goes on after each inserted text.
void ReplaceAllFrom(core::string& text, const char* what, const char* with, size_t start);
