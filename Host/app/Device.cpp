#include "Host/app/Device.h"

#include <cerrno>
#include <cstdlib>

DeviceSettings& GetDeviceSettings()
{
    static DeviceSettings s_Settings;
    return s_Settings;
}

void ResetDeviceSettings()
{
    GetDeviceSettings() = DeviceSettings();
}

namespace
{
// A decimal number from 1 to limit at text; advances text past it.
bool ReadCount(const char*& text, long limit, int& value)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long number = strtol(text, &end, 10);
    if (errno != 0 || number < 1 || number > limit)
        return false;
    value = int(number);
    text = end;
    return true;
}
} // namespace

bool ParseScreenSetting(const char* text, int& width, int& height, float& scale)
{
    if (text == nullptr)
        return false;
    int w = 0, h = 0, s = 1;
    const char* p = text;
    if (!ReadCount(p, 16384, w) || (*p != 'x' && *p != 'X'))
        return false;
    ++p;
    if (!ReadCount(p, 16384, h))
        return false;
    if (*p == '@')
    {
        ++p;
        if (!ReadCount(p, 4, s))
            return false;
    }
    if (*p != '\0')
        return false;
    width = w;
    height = h;
    scale = float(s);
    return true;
}

int CompareVersionStrings(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
        {
            if (a[i] >= '0' && a[i] <= '9' && x < 100000000ul)
                x = x * 10 + unsigned(a[i] - '0');
            ++i;
        }
        while (j < b.size() && b[j] != '.')
        {
            if (b[j] >= '0' && b[j] <= '9' && y < 100000000ul)
                y = y * 10 + unsigned(b[j] - '0');
            ++j;
        }
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}
