#pragma once
// The shell's URL opener behind Application.OpenURL. Only http, https, mailto and the app-link
// schemes the bundle's Info.plist declares are opened, by running the opener program with the URL
// as its one argument (no shell ever reads it); a URL that starts with '-' could pass for an
// option of that program and is refused. Without a window nothing is opened: the URL is logged.
#include <string>
#include <vector>

class UrlOpener
{
public:
    enum Result
    {
        kOpened,
        kRefused,
        kNotOpenedHeadless,
        kFailed,
    };

    // The program run for a URL, looked up on PATH ("xdg-open" by default).
    void SetProgram(const std::string& program) { m_Program = program; }
    const std::string& GetProgram() const { return m_Program; }
    // Schemes opened beside http, https and mailto (compared without case).
    void SetAppLinkSchemes(const std::vector<std::string>& schemes) { m_AppLinkSchemes = schemes; }
    // Asked at each open; null counts as headless.
    void SetHasWindow(bool (*hasWindow)()) { m_HasWindow = hasWindow; }

    // Every outcome but kOpened is logged with the URL.
    Result Open(const std::string& url);
    bool IsAllowedScheme(const std::string& url) const;

private:
    std::string m_Program = "xdg-open";
    std::vector<std::string> m_AppLinkSchemes;
    bool (*m_HasWindow)() = nullptr;
};

// The shell's opener: app-link schemes from the main bundle, a window when the main display has one.
UrlOpener& GetShellUrlOpener();
