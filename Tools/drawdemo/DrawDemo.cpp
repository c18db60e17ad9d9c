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
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

namespace
{
// Swallows each line whole, whatever its level, unlike a filter that keeps errors. It is installed
// only around device creation.
int Quiet(int, const char*, va_list)
{
    return 0;
}

const char kUsage[] = "usage: drawdemo --gles 2|3 --out frame.png\n";
} // namespace

// The order follows the lifetimes: the GL context comes first, the device is created on it, and
// the frame is drawn and read into memory. Help and a written image return 0, a failure after the
// arguments are accepted returns 1.
int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    // Used when --gles is absent, so a bare --out draws on an ES 3 context.
    int apiLevel = 3;
    const char* out = nullptr;
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
    {
        const char* level = nullptr;
        // Each branch is true only if the option matches and its value is accepted, so an unknown
        // option and a bad value both end in args.Wrong.
        if (!((args.Is("--gles") && args.Text(level, "2 or 3") &&
               (ParseGLESAPILevel(level, apiLevel) || args.Bad("2 or 3"))) ||
              (args.Is("--out") && args.Path(out))))
            return args.Wrong();
    }
    if (out == nullptr)
        return args.Wrong(tool_usage::Missing("--out"));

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
    // The device goes while `context` is still alive, as that is destroyed on return. The
    // statistics had to be printed before this, since they are read from the device; the PNG needs
    // just the copied pixels.
    delete device;
    SetGfxDevice(nullptr);
    // The short circuit keeps a failed read-back from replacing an existing image; both failures
    // share one message.
    if (!drawn || !WriteRGBAPng(out, pixels, kDrawDemoSize, kDrawDemoSize))
    {
        std::fprintf(stderr, "drawdemo: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
