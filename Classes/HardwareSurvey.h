#pragma once
// The anonymous hardware report sent once per installation at graphics start-up: a URL-encoded
// form with the device's and the graphics driver's facts and an MD5 digest of its identifying
// fields, posted to the statistics endpoint. The response is never read.
#include <string>

class WWW;

// The endpoint and the 28-character digest salt are settings; the endpoint follows the host's
// --survey-url option when one was given.
struct HardwareSurveySettings
{
    std::string endpoint;
    std::string salt;
};
HardwareSurveySettings& GetHardwareSurveySettings();

// Sends the report when the session is interactive, the player settings enable it and
// "StatsDone" is 0; stores 1 there before posting and the request in request. Otherwise leaves
// request as it is.
void SendHardwareSurveyOnce(WWW*& request);
// Releases the request at player shut-down.
void ReleaseHardwareSurveyRequest(WWW*& request);

// The parts of the report (tests).
// A version text "<v> <driver>" becomes "<v>": the driver and the one character before it go.
std::string CleanGraphicsVersion(const std::string& version, const std::string& driver);
// Space as "+", control bytes, bytes above 0x7E and @&;:<>=?"'/\!#%+ as "%xx" (lower case).
std::string EscapeSurveyValue(const std::string& value);
std::string BuildHardwareSurveyBody();
