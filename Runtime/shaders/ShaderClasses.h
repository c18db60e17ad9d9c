#pragma once
// Attaches the shader library's classes (Shader, ScriptMapper, CGProgram, Material,
// ComputeShader) to their rows of the class table; call it before RegisterAllClassCallbacks.
void RegisterShaderClasses();
