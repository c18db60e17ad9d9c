#pragma once
// The host's command-line options, read beside the system's own flags ("-batchmode",
// "-automated", which are left to the engine's command line):
//   --home DIR            the sandbox folder
//   --frames N            quit through the engine's quit path after N frames (N >= 1), with the
//                         display link unpaced
//   --fixed-dt SECONDS    every frame advances unscaled and real time and the null audio
//                         device's clock by exactly that much (0 < SECONDS <= 10), and game time
//                         too up to the maximum delta time (1/3 s), as free-running frames do; a
//                         load completes at the first frame after it was asked for; MIN-MAX steps
//                         each frame by a length from MIN to MAX, the same sequence every run
//   --frame-sleep MS      every frame also sleeps MS milliseconds (0 < MS <= 10000): a slow
//                         machine, for the tests of what scripts do when frames are long;
//                         MIN-MAX sleeps each frame a whole number of milliseconds from MIN to MAX,
//                         the same sequence every run: frames of jittered lengths
//   --gles 2|3            the OpenGL ES level asked for (3 falls back to 2)
//   --window              an SDL2 window when a display exists
//   --screenshot FILE     the last presented frame as PNG at exit
//   --capture-frames K[,K...]  the traces print only in frames K (counted as --frames counts),
//                         and with --screenshot FILE.png frame K is also written as FILE-K.png:
//                         one run serves the checks of several frames
//   --input FILE          a script of timed touches, keys and sensor samples (Host/input)
//   --font-root DIR       the folder holding System/Library/Fonts (default: the application
//                         bundle); it must exist
//   --audio sdl|null      the audio output (default null: no device, mixed by elapsed time)
//   --audio-out FILE.wav  the null device's mix as a 16-bit stereo WAV file
//   --survey-url URL      where the hardware survey is posted
//   --no-physics          run without the 3D physics module (its SDK is not created)
//   --no-screen-pixels    the screen is rasterised only in the frames a screenshot keeps (the last of
//                         a --frames run and those of --capture-frames); in every other frame its
//                         draws reach the driver and are clipped away, so a run whose checks read
//                         its log, traces and files costs no pixel work. Render textures are drawn
//                         as always. Refused with --window, and with --screenshot without --frames
//   --fake-microphone NAME  a synthetic recording device of that name (repeatable); with
//                         --audio sdl the SDL2 capture devices are recording devices too
//   --fake-camera WxH     a synthetic camera of that picture size delivering a moving test pattern
//                         (repeatable; each side 1..4096)
//   --granted-capture none|camera|microphone|all  the capture devices the user has allowed
//                         before start (default all); a request for another waits for the dialog
//   --system-version V, --device-model M, --screen WxH@S, --dpi N   the device settings (--dpi: dots
//                         per inch, 0 < N <= 10000, in place of the device model's table)
//   --device-id ID        the device's unique identifier (tests; otherwise the random one kept in
//                         the sandbox)
//   --language CODE       the device's language setting: a language code of two or three letters,
//                         optionally with region or script parts ("fr", "pt-BR"); default "en"
//   --no-onscreen-keyboard  the on-screen keyboard reports itself unsupported: text entry takes key
//                         events and draws its own caret
//   --master-server HOST:PORT, --facilitator HOST:PORT, --proxy HOST:PORT,
//   --connection-tester HOST:PORT   the multiplayer services (default: none set, nothing reached)
//   --reported-platform N  scripts read N from Application.platform instead of 8, the iPhone
//                         player (tests of the code written for other platforms; 0 <= N <= 1000)
//   --help                the usage
// Options take their value as the next argument or after "=", never one that starts with "--".
// Single-dash arguments and the words after them belong to the engine; any other argument is
// refused.
#include <string>
#include <vector>

struct HostOptions
{
    std::string home;
    int frames = 0;       // 0: run until quit
    double fixedDt = 0.0; // 0: frames follow the clock
    double fixedDtMax = 0.0; // above fixedDt: each frame's step drawn from fixedDt..fixedDtMax
    int frameSleepMs = 0;
    int frameSleepMaxMs = 0; // above frameSleepMs: each frame's sleep drawn from the range
    // The frames' watch period in seconds (0: unwatched): a frame that lasts a whole period in which
    // the process does no work ends the process. Generous, as slowness alone never trips it.
    int frameWatchSeconds = 30;
    int glesLevel = 3;
    bool window = false;
    std::string screenshot;
    bool help = false;
    std::string input;
    std::string fontRoot; // empty: the application bundle
    bool audioSDL = false;
    std::string audioOut;
    std::string surveyUrl; // empty: the built-in endpoint
    bool noPhysics = false;
    bool noScreenPixels = false;
    std::vector<std::string> fakeMicrophones;
    struct CameraSize
    {
        int width, height;
    };
    std::vector<CameraSize> fakeCameras;
    // What the render loops print as they run: any of "passes", "lights", "shadows", "cameras",
    // "cull", "draws" and "finds" (scene-wide object searches), given as one comma-separated value
    // (repeated --trace options add up).
    std::vector<std::string> traces;
    // Ascending frame numbers; empty: every frame is traced and only the exit screenshot written.
    std::vector<int> captureFrames;
    // "HOST:PORT" texts; empty: the service is not set.
    std::string masterServer, facilitator, proxy, connectionTester;
    int reportedPlatform = -1; // -1: the iPhone player's own
    bool IsTracing(const char* name) const;
    bool IsCaptureFrame(int frame) const;
};

HostOptions& GetHostOptions();

// Fills options and the device settings from the arguments; single-dash arguments and the words
// after them (their values) are the engine's and skipped. False with the reason in error on an
// unknown option, any other word, or a bad or missing value (a value never starts with "--");
// nothing is changed then.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// The options above, as printed with --help or after a refused command line.
const char* GetHostOptionsUsage();
