#pragma once
// The parse driver: runs the scanner and the grammar over one shader text and hands back its
// parse tree. The parser's variables below are process-wide and unlocked, so one parse runs at
// a time, on the main thread; between parses they are empty.
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/ShaderErrors.h"

class ShaderErrors;
namespace ShaderLab
{
struct ParserShader;
}

// The tree being filled and the list that receives every message of the parse.
extern ShaderLab::ParserShader* g_ParsedShader;
extern ShaderErrors* g_ShaderParseErrors;
// Renderer kind that sub-programs are kept for (the device's renderer type).
extern int g_ShaderTargetRenderer;

// Parses the text (not necessarily NUL-terminated; a leading UTF-8 byte-order mark is skipped).
// Returns the tree, owned by the caller (free it with ShaderLab::DeleteParserRecord), or null
// after a syntax error, an exhausted parse stack or a scanner fault. Messages go into errors;
// a tree can come back with errors listed (for example from "#error").
ShaderLab::ParserShader* ParseShaderText(const char* text, int length, int renderer, ShaderErrors& errors);

// True when a sub-program written for the platforms named in the text is of no use to the
// renderer. A null text, or a renderer without a name of its own, never skips.
bool ShouldSkipSubProgram(int renderer, const char* platform);

// The grammar over the current scan buffer: 0 accepted, 1 syntax error, 2 parse stack exhausted.
int ParseShaderTokens();
// Frees programs collected for a pass that never closed and clears the sub-program skip flag.
void ResetShaderGrammarState();

// Adds "Parse error: " and the message to the parse's list as an error at the scanner's line.
int ReportShaderParseError(const char* message);
// Adds a message of the scanner's directives to the parse's list.
void AddShaderParseMessage(const char* message, int line, bool warning);

// Test seam: makes the next temporary string allocators fail to be made.
void SetShaderTempAllocatorFailsForTests(bool fails);
