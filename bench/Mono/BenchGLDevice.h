#pragma once
// A headless OpenGL ES 3 context and the engine's graphics device on it, for one benchmark run;
// the device goes when the run ends.
#include <memory>

class GLContext;

class BenchGLDevice
{
public:
    BenchGLDevice(int width, int height);
    ~BenchGLDevice();
    BenchGLDevice(const BenchGLDevice&) = delete;
    BenchGLDevice& operator=(const BenchGLDevice&) = delete;

    // Both the context and the device were made.
    bool Ready() const { return m_Device; }

private:
    std::unique_ptr<GLContext> m_Context;
    bool m_Device = false;
};
