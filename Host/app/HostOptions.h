#pragma once
// The host's command-line options, read beside the system's own flags ("-batchmode",
// "-automated", which are left to the engine's command line):
//   --home DIR            the sandbox folder
//   --frames N            quit through the engine's quit path after N presented frames (N >= 1),
//                         with the display link unpaced
//   --gles 2|3            the OpenGL ES level asked for (3 falls back to 2)
//   --window              an SDL2 window when a display exists
//   --screenshot FILE     the last presented frame as PNG at exit
//   --input FILE          a script of timed touches, keys and sensor samples (Host/input)
//   --system-version V, --device-model M, --screen WxH@S   the device settings
// Options take their value as the next argument or after "=".
#include <string>

struct HostOptions
{
    std::string home;
    int frames = 0; // 0: run until quit
    int glesLevel = 3;
    bool window = false;
    std::string screenshot;
    std::string input;
};

HostOptions& GetHostOptions();

// Fills options and the device settings from the arguments; other arguments are skipped. False
// with the reason in error on a bad or missing value; nothing is changed then.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);
