#include "Runtime/shaders/ShaderClasses.h"

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/CGProgram.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"

void RegisterShaderClasses()
{
    AttachBuiltClass(Shader::GetClassIDStatic(), &DescribeBuiltClass<Shader>);
    AttachBuiltClass(ScriptMapper::GetClassIDStatic(), &DescribeBuiltClass<ScriptMapper>);
    AttachBuiltClass(CGProgram::GetClassIDStatic(), &DescribeBuiltClass<CGProgram>);
}
