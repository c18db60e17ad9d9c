#pragma once
// A small headless context for GL-backed tests, at API level 2 or 3.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Host/gl/GLContext.h"

enum
{
    kTestBackBufferSize = 64,
};

inline std::unique_ptr<GLContext> CreateTestGLContext(int apiLevel, int width = kTestBackBufferSize,
                                                      int height = kTestBackBufferSize)
{
    GLContextSettings settings;
    settings.apiLevel = apiLevel;
    settings.width = width;
    settings.height = height;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    EXPECT_NE(nullptr, context) << "no OpenGL ES " << apiLevel << " context: " << GetLastGLContextError();
    return context;
}

// Test names "ES2" and "ES3" for tests run on both API levels.
struct APILevelName
{
    std::string operator()(const ::testing::TestParamInfo<int>& info) const
    {
        return "ES" + std::to_string(info.param);
    }
};
