// The host option naming the capture devices the user has allowed before the player starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Host/app/Device.h"
#include "Host/app/HostOptions.h"

// Camera is bit 1 and microphone bit 2, so "all" is 1 | 2 = 3. Names must match whole and in lower
// case, and a comma list is not taken.
TEST(GrantedCaptureOption, NamesMapToModeBitsAndOtherValuesAreRefused)
{
    const struct
    {
        const char* value;
        int modes; // -1: refused, the setting unchanged
    } cases[] = {{"none", 0},  {"camera", 1}, {"microphone", 2}, {"all", 3},
                 {"both", -1}, {"", -1},      {"Camera", -1},    {"camera,microphone", -1}};
    for (const auto& c : cases)
    {
        // The settings are global, so each case starts from the defaults again.
        ResetDeviceSettings();
        const char* argv[] = {"Player", "--granted-capture", c.value};
        HostOptions options;
        std::string error;
        EXPECT_EQ(ParseHostOptions(3, argv, options, error), c.modes >= 0) << c.value;
        // A refused value leaves the default of 3, which allows both devices.
        EXPECT_EQ(GetDeviceSettings().grantedCaptureModes, c.modes >= 0 ? c.modes : 3) << c.value;
    }
    // The option stands last with no value after it.
    const char* missing[] = {"Player", "--granted-capture"};
    HostOptions options;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(2, missing, options, error));
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--granted-capture"));
    ResetDeviceSettings();
}
