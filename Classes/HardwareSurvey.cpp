#include "Classes/HardwareSurvey.h"

#include <cstdio>
#include <cstring>

#include "Classes/DeviceIdentification.h"
#include "Classes/ScreenManager.h"
#include "Classes/ShellUtilities.h"
#include "Host/app/HostOptions.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utility/CommandLine.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/network/WWW.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
// No statistics service runs for this build: the default endpoint never resolves.
const char kDefaultEndpoint[] = "http://stats.velto.invalid/HWStats/report.php";
const char kDefaultSalt[] = "VeltoHardwareSurveySalt-2014";
const char kStatsDoneKey[] = "StatsDone";
const int kPlatformCode = 8;

HardwareSurveySettings s_Settings = {kDefaultEndpoint, kDefaultSalt};
} // namespace

HardwareSurveySettings& GetHardwareSurveySettings()
{
    return s_Settings;
}

std::string CleanGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string cleaned = version;
    cleaned.erase(at - 1, driver.size() + 1);
    return cleaned;
}

std::string EscapeSurveyValue(const std::string& value)
{
    static const char kEscaped[] = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    out.reserve(value.size());
    char hex[4];
    for (unsigned char c : value)
    {
        if (c == ' ')
            out += '+';
        else if (c < 0x20 || c > 0x7E || strchr(kEscaped, c) != nullptr)
        {
            snprintf(hex, sizeof(hex), "%%%02x", c);
            out += hex;
        }
        else
            out += char(c);
    }
    return out;
}

std::string BuildHardwareSurveyBody()
{
    const GraphicsCaps& caps = gGraphicsCaps;
    const std::string os = OperatingSystemString();
    const std::string cpu = ProcessorTypeString();
    const std::string renderer = caps.rendererString.c_str();
    const std::string vendor = caps.vendorString.c_str();
    const std::string driver = caps.driverVersionString.c_str();
    const std::string version = CleanGraphicsVersion(caps.versionString.c_str(), driver);
    const std::string& uuid = DeviceUniqueIdentifierString();

    const BuildSettings* build = GetBuildSettingsOrNull();
    int flags = (build != nullptr ? 2 : 0) + 64 + 128 + 2048;
    if (caps.hasNativeDepthTexture)
        flags += 16777216;
    if (caps.hasNativeShadowMap)
        flags += 33554432;

    const std::string digestInput =
        GetHardwareSurveySettings().salt + uuid + os + cpu + renderer + vendor + version;
    unsigned char digest[16];
    ComputeMD5(digestInput.data(), digestInput.size(), digest);

    ScreenManager* screen = GetScreenManagerPtr();
    char screenText[32];
    snprintf(screenText, sizeof(screenText), "%u x %u", screen != nullptr ? unsigned(screen->GetWidth()) : 0u,
             screen != nullptr ? unsigned(screen->GetHeight()) : 0u);
    const PlayerSettings* settings = GetPlayerSettingsOrNull();

    std::string body;
    body += "os=" + EscapeSurveyValue(os);
    body += "&cpu=" + EscapeSurveyValue(cpu);
    body += "&gfxname=" + EscapeSurveyValue(renderer);
    body += "&gfxvendor=" + EscapeSurveyValue(vendor);
    body += "&gfxversion=" + EscapeSurveyValue(version);
    body += "&gfxdriver=" + EscapeSurveyValue(driver);
    body += "&cpucount=" + std::to_string(GetProcessorCount());
    body += "&ram=" + std::to_string(GetPhysicalMemoryMB());
    body += "&vram=" + std::to_string(int(caps.videoMemoryMB));
    body += "&screen=" + EscapeSurveyValue(screenText);
    body += "&platform=" + std::to_string(kPlatformCode);
    body += "&flags=" + std::to_string(flags);
    body += "&hash=" + BytesToHexString(digest, sizeof(digest));
    body +=
        "&appId=" + EscapeSurveyValue(settings != nullptr ? settings->iPhoneBundleIdentifier.c_str() : "");
    body += "&uuid=" + uuid;
    body += "&model=" + DeviceMachineString();
    body += std::string("&velto=") + kWWWEngineVersion;
    body += "&build=" + std::string(build != nullptr ? build->m_Version.c_str() : "0.0.0");
    return body;
}

void SendHardwareSurveyOnce(WWW*& request)
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    if (!IsInteractiveSession() || settings == nullptr || !settings->enableHWStatistics ||
        PlayerPrefs::GetInt(kStatsDoneKey, 0) != 0)
        return;
    // Stored first: a failed post is not tried again.
    PlayerPrefs::SetInt(kStatsDoneKey, 1);
    const std::string body = BuildHardwareSurveyBody();
    WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    request = CreateWWW(GetHardwareSurveySettings().endpoint.c_str(), body.data(), int(body.size()), headers,
                        false, false, 0, 0);
}

void ReleaseHardwareSurveyRequest(WWW*& request)
{
    if (request != nullptr)
        request->Release();
    request = nullptr;
}
