#pragma once
// A fixed stack of 16 matrices behind GL.PushMatrix and GL.PopMatrix. A push saves the matrix in
// the current top entry and raises the depth; a pop lowers it so that the saved matrix is the top.
#include "Runtime/core/math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    MatrixStack() : m_Depth(1) { m_Matrices[0].SetIdentity(); }

    // At depth 16 logs "Matrix stack full depth reached" and saves nothing.
    void Push(const float matrix[16]);
    // At depth 1 logs "Matrix stack empty" and changes nothing.
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth; // 1 to 16
};

// The process-wide stacks of the device's world, view and projection matrices.
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();

// GL.PushMatrix: the device's current world, view and projection matrices onto their stacks.
void PushDeviceMatrices();
// GL.PopMatrix: pops all three stacks, then sets the view (which resets the world matrix), the
// world and the projection matrix to the tops.
void PopDeviceMatrices();
// Back to depth 1 with the identity on all three (tests).
void ResetDeviceMatrixStacks();
