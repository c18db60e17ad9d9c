#pragma once
// From shader text to a runtime shader: the driver that parses, checks and converts, and the
// conversion of each parse-tree record into its runtime object. Runs on the main thread while
// CurrentShaderName holds the shader's name.
#include "Runtime/shaders/shaderlab/IntShader.h"

class ShaderErrors;
class Shader;

namespace ShaderLab
{
struct ParserShader;
struct ParserSubShader;
struct ParserPass;
struct ParserGrabPass;
struct ParserProgram;
struct ParserSubProgram;
struct ParserChannelBindings;

// The runtime shader of the text, or null: after a syntax error, after an error message of the
// parse, or when no subshader can run (then "No subshaders can run on this graphics card" is added
// unless the text says Fallback Off). treeOut receives the parse tree or null; the caller frees it
// with DeleteParserRecord. dependencies is the owner's list; unless dependenciesComplete it is
// emptied and the name lookups fill it.
IntShader* CreateShaderFromText(const char* text, int length, ShaderDependencyList& dependencies,
                                bool dependenciesComplete, ParserShader*& treeOut, ShaderErrors& errors,
                                int renderer, Shader* owner);

// Null only when memory runs out.
IntShader* ConvertParserShader(const ParserShader& tree, ShaderDependencyList& dependencies,
                               bool dependenciesComplete, ShaderErrors& errors, Shader* owner);
// Null when a UsePass finds nothing; the subshader is then dropped.
SubShader* ConvertParserSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies,
                                  bool dependenciesComplete, ShaderErrors& errors, Shader* owner);
Pass* ConvertParserPass(const ParserPass& parsed, ShaderErrors& errors, DynamicArray<int32_t>& subShaderList,
                        Shader* owner);
Pass* ConvertParserGrabPass(const ParserGrabPass& parsed);
// One reference for the caller; it may hold no variant.
Program* CreateProgramFromParser(const ParserProgram& parsed, int kind, int gpuProgramID,
                                 ShaderErrors& errors, PropertyNamesSet& passSet);
SubProgram* CreateSubProgramFromParser(const ParserSubProgram& parsed, ShaderErrors& errors,
                                       PropertyNamesSet& passSet);
void ConvertChannelBindings(const ParserChannelBindings& parsed, VertexChannelBindings& runtime);
} // namespace ShaderLab
