/*
 * Ties the shader library's classes to their class IDs, giving each ID a describe function made
 * from the DescribeBuiltClass template. No object is created here, and a class without a line in
 * the function stays unattached by it.
 */
#include "Runtime/shaders/ShaderClasses.h"

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/CGProgram.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"

void RegisterShaderClasses()
{
    AttachBuiltClass(Shader::GetClassIDStatic(), &DescribeBuiltClass<Shader>);
    AttachBuiltClass(ScriptMapper::GetClassIDStatic(), &DescribeBuiltClass<ScriptMapper>);
    AttachBuiltClass(CGProgram::GetClassIDStatic(), &DescribeBuiltClass<CGProgram>);
    AttachBuiltClass(ComputeShader::GetClassIDStatic(), &DescribeBuiltClass<ComputeShader>);
    AttachBuiltClass(Velto::Material::GetClassIDStatic(), &DescribeBuiltClass<Velto::Material>);
}
