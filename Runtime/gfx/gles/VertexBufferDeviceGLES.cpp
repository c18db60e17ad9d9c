// The OpenGL ES devices' vertex buffers: creation into the device's list, the one dynamic buffer,
// and what a context change does to them.
#include "Runtime/gfx/gles/DynamicVBOGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

VBO* GfxDeviceGLES::CreateVBO()
{
    VBO* vbo = GetAPILevelGLES() == 3 ? static_cast<VBO*>(new GLES3VBO()) : static_cast<VBO*>(new GLES2VBO());
    vbo->InsertBefore(m_VBOList);
    return vbo;
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    // The destructor unlinks it.
    delete vbo;
}

DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
    {
        if (GetAPILevelGLES() == 3)
            m_DynamicVBO = new DynamicGLES3VBO();
        else
            m_DynamicVBO = new DynamicGLES2VBO();
    }
    return *m_DynamicVBO;
}

void GfxDeviceGLES::ForgetVertexBufferNames(bool recreate)
{
    for (ListElement* node = m_VBOList.GetNext(); node != &m_VBOList; node = node->GetNext())
    {
        VBO* vbo = static_cast<VBO*>(node);
        if (recreate)
            vbo->Recreate();
        else
            vbo->UnloadBuffers();
    }
}

void GfxDeviceGLES::RecreateDynamicVertexBuffer()
{
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->Recreate();
}

void GfxDeviceGLES::ReleaseDynamicVertexBuffer()
{
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
}
