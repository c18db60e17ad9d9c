#include "Host/app/HostOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "Host/app/Device.h"
#include "Host/peerkit/ServiceEndpoints.h"

HostOptions& GetHostOptions()
{
    static HostOptions s_Options;
    return s_Options;
}

namespace
{
// "--name value" or "--name=value": true when argv[i] is the option, with its value (or null when
// the value is missing); i moves past a separate value.
bool MatchOption(int argc, const char* const* argv, int& i, const char* name, const char*& value)
{
    const char* arg = argv[i];
    const size_t length = strlen(name);
    if (strncmp(arg, name, length) != 0)
        return false;
    if (arg[length] == '=')
    {
        value = arg + length + 1;
        return true;
    }
    if (arg[length] != '\0')
        return false;
    value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

// The multiplayer service options: the field the option names, or null.
std::string* MatchServiceOption(int argc, const char* const* argv, int& i, HostOptions& parsed,
                                const char*& value)
{
    if (MatchOption(argc, argv, i, "--master-server", value))
        return &parsed.masterServer;
    if (MatchOption(argc, argv, i, "--facilitator", value))
        return &parsed.facilitator;
    if (MatchOption(argc, argv, i, "--proxy", value))
        return &parsed.proxy;
    if (MatchOption(argc, argv, i, "--connection-tester", value))
        return &parsed.connectionTester;
    return nullptr;
}

// "passes,lights": every name known, none empty.
bool ParseTraceList(const char* value, std::vector<std::string>& names)
{
    static const char* const kTraces[] = {"passes", "lights", "shadows", "cameras",
                                          "cull",   "draws",  "finds",   "watch"};
    const std::string text(value);
    size_t start = 0;
    while (true)
    {
        const size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const char* trace : kTraces)
            known = known || name == trace;
        if (!known)
            return false;
        names.push_back(name);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// "120,480,900": frame numbers from 1, at most 1000 of them; kept sorted without repeats.
bool ParseFrameList(const char* value, std::vector<int>& frames)
{
    std::vector<int> read;
    const char* at = value;
    while (true)
    {
        char* end = nullptr;
        errno = 0;
        const long frame = strtol(at, &end, 10);
        if (end == at || errno != 0 || frame < 1 || frame > 1000000000L || read.size() >= 1000)
            return false;
        read.push_back(int(frame));
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        at = end + 1;
    }
    read.insert(read.end(), frames.begin(), frames.end());
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    frames = read;
    return true;
}

// A language code as the device's settings hold one: two or three letters (kept lower case), then
// optional region or script parts of letters and digits after "-" or "_" ("pt-BR", "zh_Hans").
bool ParseLanguageCode(const char* value, std::string& code)
{
    if (value == nullptr)
        return false;
    const size_t length = strlen(value);
    size_t letters = 0;
    while (letters < length && isalpha(static_cast<unsigned char>(value[letters])))
        ++letters;
    if (letters < 2 || letters > 3 || length > 35)
        return false;
    code.clear();
    for (size_t k = 0; k < letters; ++k)
        code += char(tolower(static_cast<unsigned char>(value[k])));
    bool partStart = false;
    for (size_t k = letters; k < length; ++k)
    {
        const char c = value[k];
        if (c == '-' || c == '_')
        {
            if (partStart)
                return false;
            partStart = true;
        }
        else if (isalnum(static_cast<unsigned char>(c)) && k > letters)
        {
            partStart = false;
        }
        else
        {
            return false;
        }
        code += c;
    }
    return !partStart;
}

// A whole number in [low, high] that is all of value.
bool ParseWholeNumber(const char* value, long low, long high, long& number)
{
    if (value == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    number = strtol(value, &end, 10);
    return end != value && *end == '\0' && errno == 0 && number >= low && number <= high;
}

// A number in (0, high] that is all of value; "> 0" also refuses NaN.
bool ParsePositiveNumber(const char* value, double high, double& number)
{
    if (value == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    number = strtod(value, &end);
    return end != value && *end == '\0' && errno == 0 && number > 0.0 && number <= high;
}

// A value that must not be empty.
bool ParseText(const char* value, std::string& text)
{
    if (value == nullptr || value[0] == '\0')
        return false;
    text = value;
    return true;
}

// "WxH" of a fake camera, each side 1..4096.
bool ParseCameraSize(const char* value, HostOptions::CameraSize& camera)
{
    char* end = nullptr;
    const long w = value != nullptr && value[0] >= '0' && value[0] <= '9' ? strtol(value, &end, 10) : 0;
    long h = 0;
    if (w > 0 && *end == 'x' && end[1] >= '0' && end[1] <= '9')
        h = strtol(end + 1, &end, 10);
    if (h < 1 || *end != '\0' || w > 4096 || h > 4096)
        return false;
    camera = {int(w), int(h)};
    return true;
}

// The options of the run itself (its files, frames, clock, output and services): false when
// argv[i] is none of them, else bad tells whether its value was refused.
bool MatchRunOption(int argc, const char* const* argv, int& i, HostOptions& parsed, const char*& value,
                    bool& bad)
{
    long number = 0;
    double seconds = 0.0;
    if (MatchOption(argc, argv, i, "--home", value))
        bad = !ParseText(value, parsed.home);
    else if (MatchOption(argc, argv, i, "--frames", value))
    {
        bad = !ParseWholeNumber(value, 1, 1000000000L, number);
        if (!bad)
            parsed.frames = int(number);
    }
    else if (MatchOption(argc, argv, i, "--reported-platform", value))
    {
        bad = !ParseWholeNumber(value, 0, 1000, number);
        if (!bad)
            parsed.reportedPlatform = int(number);
    }
    else if (MatchOption(argc, argv, i, "--fixed-dt", value))
    {
        // SECONDS, or MIN-MAX for frames of jittered lengths: MIN is the number the value starts with
        // (an exponent's sign is its own, of a decimal or a hexadecimal number), MAX all after its dash.
        char* end = nullptr;
        if (value != nullptr)
            strtod(value, &end);
        const char* dash = end != nullptr && end != value && *end == '-' ? end : nullptr;
        double high = 0.0;
        if (dash == nullptr)
        {
            bad = !ParsePositiveNumber(value, 10.0, seconds);
            high = seconds;
        }
        else
        {
            const std::string low(value, dash);
            bad = !ParsePositiveNumber(low.c_str(), 10.0, seconds) ||
                  !ParsePositiveNumber(dash + 1, 10.0, high) || high < seconds;
        }
        if (!bad)
        {
            parsed.fixedDt = seconds;
            parsed.fixedDtMax = high;
        }
    }
    else if (MatchOption(argc, argv, i, "--frame-sleep", value))
    {
        // MS, or MIN-MAX for frames of jittered lengths.
        const char* dash = value != nullptr ? strchr(value, '-') : nullptr;
        long high = 0;
        if (dash == nullptr)
        {
            bad = !ParseWholeNumber(value, 1, 10000, number);
            high = number;
        }
        else
        {
            const std::string low(value, dash);
            bad = !ParseWholeNumber(low.c_str(), 1, 10000, number) ||
                  !ParseWholeNumber(dash + 1, 1, 10000, high) || high < number;
        }
        if (!bad)
        {
            parsed.frameSleepMs = int(number);
            parsed.frameSleepMaxMs = int(high);
        }
    }
    else if (MatchOption(argc, argv, i, "--frame-watch", value))
    {
        bad = !ParseWholeNumber(value, 0, 3600, number);
        if (!bad)
            parsed.frameWatchSeconds = int(number);
    }
    else if (MatchOption(argc, argv, i, "--gles", value))
    {
        bad = value == nullptr || (strcmp(value, "2") != 0 && strcmp(value, "3") != 0);
        if (!bad)
            parsed.glesLevel = value[0] - '0';
    }
    else if (MatchOption(argc, argv, i, "--screenshot", value))
        bad = !ParseText(value, parsed.screenshot);
    else if (MatchOption(argc, argv, i, "--input", value))
        bad = !ParseText(value, parsed.input);
    else if (MatchOption(argc, argv, i, "--font-root", value))
    {
        struct stat info;
        bad = value == nullptr || value[0] == '\0' || stat(value, &info) != 0 || !S_ISDIR(info.st_mode);
        if (!bad)
            parsed.fontRoot = value;
    }
    else if (MatchOption(argc, argv, i, "--audio", value))
    {
        bad = value == nullptr || (strcmp(value, "sdl") != 0 && strcmp(value, "null") != 0);
        if (!bad)
            parsed.audioSDL = strcmp(value, "sdl") == 0;
    }
    else if (MatchOption(argc, argv, i, "--audio-out", value))
        bad = !ParseText(value, parsed.audioOut);
    else if (std::string* service = MatchServiceOption(argc, argv, i, parsed, value))
    {
        ServiceEndpoint endpoint;
        bad = value == nullptr || !ParseServiceEndpoint(value, endpoint);
        if (!bad)
            *service = value;
    }
    else if (MatchOption(argc, argv, i, "--survey-url", value))
    {
        bad = value == nullptr || strncmp(value, "http", 4) != 0;
        if (!bad)
            parsed.surveyUrl = value;
    }
    else if (MatchOption(argc, argv, i, "--fake-microphone", value))
    {
        bad = value == nullptr || value[0] == '\0' || strlen(value) > 255;
        if (!bad)
            parsed.fakeMicrophones.push_back(value);
    }
    else if (MatchOption(argc, argv, i, "--fake-camera", value))
    {
        HostOptions::CameraSize camera = {0, 0};
        bad = !ParseCameraSize(value, camera);
        if (!bad)
            parsed.fakeCameras.push_back(camera);
    }
    else if (MatchOption(argc, argv, i, "--trace", value))
    {
        std::vector<std::string> names;
        bad = value == nullptr || !ParseTraceList(value, names);
        for (const std::string& name : names)
            if (!parsed.IsTracing(name.c_str()))
                parsed.traces.push_back(name);
    }
    else if (MatchOption(argc, argv, i, "--capture-frames", value))
        bad = value == nullptr || !ParseFrameList(value, parsed.captureFrames);
    else
        return false;
    return true;
}

// The options of the device the host pretends to be: as MatchRunOption.
bool MatchDeviceOption(int argc, const char* const* argv, int& i, DeviceSettings& device, const char*& value,
                       bool& bad)
{
    if (MatchOption(argc, argv, i, "--system-version", value))
    {
        bad = value == nullptr || value[0] < '0' || value[0] > '9';
        if (!bad)
            device.systemVersion = value;
    }
    else if (MatchOption(argc, argv, i, "--device-model", value))
        bad = !ParseText(value, device.model);
    else if (MatchOption(argc, argv, i, "--device-id", value))
        bad = !ParseText(value, device.uniqueIdentifier);
    else if (MatchOption(argc, argv, i, "--language", value))
    {
        std::string code;
        bad = !ParseLanguageCode(value, code);
        if (!bad)
            device.preferredLanguages = {code};
    }
    else if (MatchOption(argc, argv, i, "--granted-capture", value))
    {
        const char* const names[] = {"none", "camera", "microphone", "all"};
        bad = true;
        for (int modes = 0; modes < 4 && value != nullptr; ++modes)
        {
            if (strcmp(value, names[modes]) == 0)
            {
                device.grantedCaptureModes = modes;
                bad = false;
            }
        }
    }
    else if (MatchOption(argc, argv, i, "--dpi", value))
    {
        double dpi = 0.0;
        bad = !ParsePositiveNumber(value, 10000.0, dpi);
        if (!bad)
            device.dpi = float(dpi);
    }
    else if (strcmp(argv[i], "--no-onscreen-keyboard") == 0)
        device.onscreenKeyboard = false;
    else if (MatchOption(argc, argv, i, "--screen", value))
        bad = !ParseScreenSetting(value, device.screenWidth, device.screenHeight, device.screenScale);
    else
        return false;
    return true;
}
} // namespace

bool HostOptions::IsCaptureFrame(int frame) const
{
    return std::binary_search(captureFrames.begin(), captureFrames.end(), frame);
}

bool HostOptions::IsTracing(const char* name) const
{
    for (const std::string& trace : traces)
        if (trace == name)
            return true;
    return false;
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
    HostOptions parsed = options;
    DeviceSettings device = GetDeviceSettings();
    // Words after an engine flag are its values ("-fmoddebuglevel 3").
    bool engineFlagValues = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* option = argv[i];
        const char* value = nullptr;
        if (option == nullptr)
            continue;
        if (option[0] == '-' && option[1] != '-')
        {
            engineFlagValues = true;
            continue;
        }
        if (option[0] != '-')
        {
            if (engineFlagValues)
                continue;
            error = std::string("unknown argument '") + option + "'";
            return false;
        }
        engineFlagValues = false;
        if (strcmp(option, "--window") == 0)
        {
            parsed.window = true;
            continue;
        }
        if (strcmp(option, "--help") == 0)
        {
            parsed.help = true;
            continue;
        }
        if (strcmp(option, "--no-physics") == 0)
        {
            parsed.noPhysics = true;
            continue;
        }
        if (strcmp(option, "--no-screen-pixels") == 0)
        {
            parsed.noScreenPixels = true;
            continue;
        }
        bool bad = false;
        if (!MatchRunOption(argc, argv, i, parsed, value, bad) &&
            !MatchDeviceOption(argc, argv, i, device, value, bad))
        {
            error = std::string("unknown option '") + option + "'";
            return false;
        }
        // The next option is never a value: "--home --frames 5" lacks the home.
        bad = bad || (value != nullptr && strncmp(value, "--", 2) == 0);
        if (bad)
        {
            error = std::string("bad value for ") + option +
                    (value != nullptr ? std::string(": '") + value + "'" : ": missing");
            return false;
        }
    }
    if (parsed.noScreenPixels && (parsed.window || (!parsed.screenshot.empty() && parsed.frames == 0)))
    {
        error = parsed.window
                    ? "--no-screen-pixels cannot go with --window, which shows every frame"
                    : "--no-screen-pixels draws only the frames a screenshot keeps: with --screenshot "
                      "it needs --frames";
        return false;
    }
    options = parsed;
    GetDeviceSettings() = device;
    return true;
}

const char* GetHostOptionsUsage()
{
    return "Usage: Player [options] [engine flags such as -batchmode]\n"
           "  --home DIR            the sandbox folder\n"
           "  --frames N            quit after N frames, run back to back\n"
           "  --fixed-dt SECONDS|MIN-MAX  every frame advances all clocks by exactly SECONDS "
           "(0 < SECONDS <= 10),\n"
           "                        game time by at most the maximum delta time (1/3 s), as free-running;\n"
           "                        or from MIN to MAX, each frame's length drawn from a fixed sequence\n"
           "  --frame-sleep MS|MIN-MAX  every frame also sleeps MS milliseconds (a slow machine; 1..10000),\n"
           "                        or from MIN to MAX, each frame's length drawn from a fixed sequence\n"
           "  --frame-watch S       end a frame stuck S seconds without any work (default 30; 0 off)\n"
           "  --gles 2|3            the OpenGL ES level (default 3, falling back to 2)\n"
           "  --window              an SDL2 window when a display exists, scaled down to fit it\n"
           "  --screenshot FILE     the last presented frame as PNG at exit\n"
           "  --capture-frames K[,K...]  trace only frames K; with --screenshot F.png also write F-K.png\n"
           "  --input FILE          touches, keys, wheel scrolls, sensors and focus changes to feed in\n"
           "  --font-root DIR       the folder holding System/Library/Fonts (default: the bundle)\n"
           "  --audio sdl|null      the audio output (default null)\n"
           "  --audio-out FILE.wav  the null device's mix as a WAV file\n"
           "  --survey-url URL      where the hardware survey is posted (an http or https URL)\n"
           "  --no-physics          run without the 3D physics module\n"
           "  --no-screen-pixels    rasterise only the frames a screenshot keeps (tests; with --frames)\n"
           "  --reported-platform N  scripts read N as Application.platform (tests; 0 <= N <= 1000)\n"
           "  --master-server HOST:PORT, --facilitator HOST:PORT, --proxy HOST:PORT,\n"
           "  --connection-tester HOST:PORT  the multiplayer services (default: none set)\n"
           "  --fake-microphone NAME  a synthetic recording device (440 Hz tone); repeatable\n"
           "  --fake-camera WxH     a synthetic camera (moving test pattern); repeatable\n"
           "  --granted-capture none|camera|microphone|all  what the user has allowed (default all)\n"
           "  --trace T[,T...]      what the render loops print as they run, any of:\n"
           "      passes            each camera's sorted pass records (forward and vertex-lit)\n"
           "      lights            each camera's active lights and each object's light split\n"
           "      shadows           each shadow map's size, format, matrices and keywords\n"
           "      cameras           each camera in render order: depth, rectangles and target\n"
           "      cull              each camera's visible counts and LOD masks, each visibility event\n"
           "      draws             each frame's draws per camera: object, material, shader, texture and\n"
           "                        the sprite or sheet cells shown with their screen rectangles\n"
           "      finds             each scene-wide object search from scripts: class and frame\n"
           "      watch             at the end, the frames' watch's ticks and how many read the threads\n"
           "  --system-version V    the device's system version (default 8.1)\n"
           "  --device-model M      the device model (default iPhone7,2)\n"
           "  --device-id ID        the device's unique identifier (default: a random one kept in the\n"
           "                        sandbox)\n"
           "  --language CODE       the device's language, a code such as fr or pt-BR (default en)\n"
           "  --screen WxH@S        the screen size and scale (default 750x1334@2)\n"
           "  --dpi N               the screen's dots per inch (default: from the device model)\n"
           "  --no-onscreen-keyboard  the on-screen keyboard reports itself unsupported\n"
           "  --help                this text\n";
}
