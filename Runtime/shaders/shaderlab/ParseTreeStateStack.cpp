#include "Runtime/shaders/shaderlab/ParseTreeStateStack.h"

namespace ShaderLab
{
namespace
{
ParserShaderStateStack& Stack()
{
    // Built on first use so that it exists for any static initialiser; never destroyed, as
    // static destruction may run after the memory manager's.
    static ParserShaderStateStack* stack =
        new (AllocateParserMemory(sizeof(ParserShaderStateStack))) ParserShaderStateStack();
    return *stack;
}

// Bottom of a stack that nobody began: keeps GetTopShaderState from ever returning null.
ParserShaderState& FallbackBottom()
{
    static ParserShaderState* state = NewParserRecord<ParserShaderState>();
    return *state;
}
} // namespace

ParserShaderStateStack& GetShaderStateStack()
{
    return Stack();
}

void BeginShaderStateStack(ParserShaderState* bottom)
{
    ParserShaderStateStack& stack = Stack();
    if (!stack.empty())
        EndShaderStateStack();
    stack.push_back(bottom != nullptr ? bottom : &FallbackBottom());
}

ParserShaderState* GetTopShaderState()
{
    ParserShaderStateStack& stack = Stack();
    if (stack.empty())
        stack.push_back(&FallbackBottom());
    return stack.back();
}

void PushShaderState()
{
    ParserShaderState* top = GetTopShaderState();
    Stack().push_back(NewParserRecord<ParserShaderState>(*top));
}

void PopShaderState()
{
    ParserShaderStateStack& stack = Stack();
    if (stack.size() <= 1)
        return;
    ParserShaderState* top = stack.back();
    stack.pop_back();
    DeleteParserRecord(top);
}

void EndShaderStateStack()
{
    ParserShaderStateStack& stack = Stack();
    while (stack.size() > 1)
        PopShaderState();
    // swap with a fresh deque also gives back the storage.
    ParserShaderStateStack().swap(stack);
}
} // namespace ShaderLab
