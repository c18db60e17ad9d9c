#pragma once
// Attaches the shader library's classes (Shader, ScriptMapper, CGProgram) to their rows of the
// class table; call it before RegisterAllClassCallbacks.
void RegisterShaderClasses();
