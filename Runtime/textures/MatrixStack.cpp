/*
 * Saves and restores the device's world, view and projection matrices on three process-wide stacks
 * that are pushed and popped together. A push copies the device's matrix into the current top
 * entry, and the matching pop makes that entry the top again and sends it back to the device.
 */
#include "Runtime/textures/MatrixStack.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"

void MatrixStack::Push(const float matrix[16])
{
    // The depth starts at 1, so 15 pushes fit and the 16th is refused.
    if (m_Depth >= kStackDepth)
    {
        VELTO_LOG_ERROR("Matrix stack full depth reached");
        return;
    }
    std::memcpy(m_Matrices[m_Depth - 1].m_Data, matrix, sizeof(m_Matrices[0].m_Data));
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        VELTO_LOG_ERROR("Matrix stack empty");
        return;
    }
    --m_Depth;
}

MatrixStack& GetWorldMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

MatrixStack& GetViewMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

MatrixStack& GetProjectionMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

void PushDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    GetWorldMatrixStack().Push(device.GetWorldMatrix());
    GetViewMatrixStack().Push(device.GetViewMatrix());
    GetProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices()
{
    MatrixStack& world = GetWorldMatrixStack();
    MatrixStack& view = GetViewMatrixStack();
    MatrixStack& projection = GetProjectionMatrixStack();
    world.Pop();
    view.Pop();
    projection.Pop();
    GfxDevice& device = GetGfxDevice();
    // The view goes first because setting it would wipe out a world matrix restored before it.
    device.SetViewMatrix(view.GetTop().GetPtr());
    device.SetWorldMatrix(world.GetTop().GetPtr());
    device.SetProjectionMatrix(projection.GetTop().GetPtr());
}

void ResetDeviceMatrixStacks()
{
    GetWorldMatrixStack() = MatrixStack();
    GetViewMatrixStack() = MatrixStack();
    GetProjectionMatrixStack() = MatrixStack();
}
