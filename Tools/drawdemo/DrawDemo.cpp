// drawdemo --gles 2|3 --out frame.png: draws the demo frame on a headless context of that API
// level, writes it as a PNG and prints the frame statistics.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Host/gl/GLContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "Tools/ToolUsage.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

const char kUsage[] = "usage: drawdemo --gles 2|3 --out frame.png\n";

int Usage()
{
    return tool_usage::Wrong(kUsage);
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    int apiLevel = 3;
    std::string out;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--gles") == 0 && i + 1 < argc)
        {
            if (!ParseGLESAPILevel(argv[++i], apiLevel))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc && tool_usage::IsPath(argv[i + 1]))
            out = argv[++i];
        else
            return Usage();
    }
    if (out.empty())
        return Usage();

    GLContextSettings settings;
    settings.apiLevel = apiLevel;
    settings.width = kDrawDemoSize;
    settings.height = kDrawDemoSize;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    if (!context)
    {
        std::fprintf(stderr, "drawdemo: no OpenGL ES %d context: %s\n", apiLevel,
                     GetLastGLContextError().c_str());
        return 1;
    }
    InstallGLESPlatformDeviceFactory();
    // Device creation prints its capability report; the demo prints only its statistics.
    SetConsolePrintCallback(&Quiet);
    const bool created = InitializeGfxDevice();
    SetConsolePrintCallback(nullptr);
    if (!created)
    {
        std::fprintf(stderr, "drawdemo: no graphics device\n");
        return 1;
    }
    GfxDevice* device = &GetGfxDevice();
    std::vector<uint8_t> pixels;
    const bool drawn = DrawDemoFrame(*device, pixels);
    std::printf("%s", DescribeFrameStats(*device).c_str());
    delete device;
    SetGfxDevice(nullptr);
    if (!drawn || !WriteRGBAPng(out, pixels, kDrawDemoSize, kDrawDemoSize))
    {
        std::fprintf(stderr, "drawdemo: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
