#pragma once
// Tokens of the shader language. The scanner runs over a private copy of one text at a time;
// its position, state, line and last token value are process-wide, like the rest of the parser.
#include <cstddef>

class BaseAllocator;

// Shader text reaches us from downloaded bundles as well, so the text and each text token are
// bounded: past either limit the parse fails with an error instead of trying to hold it.
constexpr int kMaxShaderTextLength = 16 * 1024 * 1024;
constexpr int kMaxShaderTokenLength = 1024 * 1024;

// The value of the last token that carries one: an int (keyword values, masks, channels), a
// float (numbers) or a NUL-terminated text from AllocateShaderTokenText (identifiers, strings,
// bracketed names) that the grammar releases with FreeShaderTokenText.
union ShaderTokenCell
{
    int intValue;
    float floatValue;
    char* text;
};

extern int ShaderScanLine;
extern ShaderTokenCell ShaderTokenValue;

// Serves the token texts of one parse; installed and destroyed by the parse driver. While it is
// null the texts come from the heap.
extern BaseAllocator* g_ShaderTempStringAllocator;

// Copies the text into a new scan buffer and starts at line 1 in the main state. When the buffer
// cannot be had, a parse error is reported, the token stream is empty and ShaderScannerFailed
// answers true.
void ShaderScannerBegin(const char* text, int length);
// The next token code; 0 at the end of the text or after a scanner error.
int ScanShaderToken();
// Frees the scan buffer.
void ShaderScannerEnd();
// True when the scanner stopped for a fault of its own (no scan buffer, a token past the limit,
// no memory for a token text) rather than at the end of the text. The parse is then rejected.
bool ShaderScannerFailed();

char* AllocateShaderTokenText(const char* text, size_t length);
void FreeShaderTokenText(char* text);

// Test seam: makes the next scan-buffer allocations fail, to check the recovery path.
void SetShaderScanBufferAllocationFailsForTests(bool fails);
