/*
 * Decides whether a URL may be opened and hands it to an external program. Open checks the text,
 * then the scheme, then whether there is a window, and only then starts the program, so a refused
 * URL is reported as refused even when headless. A background thread waits for the started
 * process, and GetShellUrlOpener supplies the one instance set up from the bundle and the main
 * display.
 */
#include "Classes/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Classes/DisplayManager.h"
#include "Host/app/Bundle.h"
#include "Host/gl/GLESContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/StartThread.h"

extern char** environ;

namespace
{
// The scheme, lower-cased; empty when the text has none (RFC 3986: a letter, then letters,
// digits, '+', '-' or '.', then ':').
std::string SchemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
    {
        char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return std::string();
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        scheme += c;
    }
    return scheme;
}

// Changes ASCII letters only, as SchemeOf does, so the result does not depend on the locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

void LogNotOpened(const std::string& url, const char* reason)
{
    LogMessage(FormatString("OpenURL: '%s' not opened: %s", url.c_str(), reason).c_str(), 0, "", __LINE__, 4);
}

// A null at any link of the chain counts as having no window.
bool MainDisplayHasWindow()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    GLESContext* context = main != nullptr ? main->surface().context : nullptr;
    return context != nullptr && context->HasWindow();
}
} // namespace

bool UrlOpener::IsAllowedScheme(const std::string& url) const
{
    const std::string scheme = SchemeOf(url);
    // Has to come before the list, or an empty entry among the app-link schemes would match a URL
    // without a scheme.
    if (scheme.empty())
        return false;
    if (scheme == "http" || scheme == "https" || scheme == "mailto")
        return true;
    for (const std::string& allowed : m_AppLinkSchemes)
        if (Lower(allowed) == scheme)
            return true;
    return false;
}

UrlOpener::Result UrlOpener::Open(const std::string& url)
{
    if (url.empty() || url[0] == '-')
    {
        LogNotOpened(url, url.empty() ? "it is empty" : "it starts with '-'");
        return kRefused;
    }
    if (!IsAllowedScheme(url))
    {
        LogNotOpened(url, "its scheme is not http, https, mailto or an app-link scheme of the bundle");
        return kRefused;
    }
    if (m_HasWindow == nullptr || !m_HasWindow())
    {
        LogNotOpened(url, "no window (headless)");
        return kNotOpenedHeadless;
    }
    std::string program = m_Program;
    // The argument list needs writable, null-terminated text, so both strings are copied, and the
    // copies live until the spawn call has returned.
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    // The opener gets stdin, stdout and stderr only: no descriptor of the game (its lock, sockets,
    // files) stays open in a browser that outlives it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    // Returns the error number itself and does not report through errno, which is why strerror is
    // given the result below.
    const int result = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
    {
        LogMessage(FormatString("OpenURL: '%s' not opened: %s could not be started (%s)", url.c_str(),
                                program.c_str(), strerror(result))
                       .c_str(),
                   0, "", __LINE__, 1);
        return kFailed;
    }
    // The opener may keep running (a browser it starts); it is reaped off the main thread, or, with
    // no thread for that, when the process ends.
    std::thread reaper;
    // The process id is captured by value because Open returns while the thread is still waiting.
    // The wait is repeated when a signal interrupts it.
    if (StartThread(reaper, "UrlOpenerReaper",
                    [child]
                    {
                        int status = 0;
                        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
                        {
                        }
                    }))
        reaper.detach();
    // Means that the program was started; its exit status is not looked at.
    return kOpened;
}

UrlOpener& GetShellUrlOpener()
{
    // Built on the first call and never deleted, so the reference stays valid until the process
    // ends. The bundle's schemes are read once here, while the window is checked at each open.
    static UrlOpener* s_Opener = []
    {
        UrlOpener* opener = new UrlOpener();
        opener->SetAppLinkSchemes(Bundle::Main().GetURLSchemes());
        opener->SetHasWindow(&MainDisplayHasWindow);
        return opener;
    }();
    return *s_Opener;
}
