#pragma once
// The OpenGL ES device of each level set up for drawing into its 64x64 back buffer with identity
// transforms, and the few meshes the draw tests share.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/VBO.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

class DrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Device->SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity.m_Data);
        m_Device->SetViewMatrix(identity.m_Data);
        m_Device->ResetFrameStats();
    }

    void Pixel(int x, int y, uint8_t out[4])
    {
        uint8_t rgba[kTestBackBufferSize * kTestBackBufferSize * 4];
        ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kTestBackBufferSize, kTestBackBufferSize, rgba));
        std::memcpy(out, rgba + (size_t(y) * kTestBackBufferSize + x) * 4, 4);
    }

    // A full-viewport quad of positions only, as a vertex buffer of two triangles.
    static VertexBufferData PositionQuad(const float (*positions)[3])
    {
        VertexBufferData data = {};
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(&positions[0][0]));
        data.vertexCount = 4;
        return data;
    }

    static VertexChannelBindings PositionBindings()
    {
        VertexChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return channels;
    }
};

const float kFullQuad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const uint16_t kQuadTriangles[6] = {0, 1, 2, 0, 2, 3};
