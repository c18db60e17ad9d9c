#pragma once
// The stack of render-state records through which blocks inherit state while one shader text
// is parsed. Process-wide and unlocked: parses run one at a time on the main thread.
#include <deque>

#include "Runtime/shaders/shaderlab/ParseTree.h"

namespace ShaderLab
{
typedef std::deque<ParserShaderState*, ParserAllocator<ParserShaderState*>> ParserShaderStateStack;

ParserShaderStateStack& GetShaderStateStack();

// Puts the driver's own record at the bottom of an empty stack; that record is never freed
// by the stack.
void BeginShaderStateStack(ParserShaderState* bottom);
// The record that commands write into; never null (an empty stack first gets a process-wide
// record holding the initial state).
ParserShaderState* GetTopShaderState();
// Pushes a new record copied from the top one (name, plain data, tags, lod).
void PushShaderState();
// Removes and frees the top record. The bottom record is never popped.
void PopShaderState();
// Frees every record above the bottom one, removes the bottom one without freeing it and
// gives the stack fresh, empty storage.
void EndShaderStateStack();
} // namespace ShaderLab
