/*
 * Answers questions about the device from the host's settings, the operating system and the
 * sandbox. The model string is the root of several answers: it gives the generation number, which
 * in turn selects the DPI and the resolution factors. Many results are kept in the file-wide
 * variables below, most of them with a marker value for "not read yet", so a changed setting may
 * show only after ResetDeviceIdentificationCaches. The unique identifier is the one answer that is
 * also written to disk, in a file and in the user defaults.
 */
#include "Classes/DeviceIdentification.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Host/app/AtomicFile.h"
#include "Host/app/Device.h"
#include "Host/app/Sandbox.h"
#include "Host/app/UserDefaults.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/GUID.h"

namespace
{
std::string s_Machine;
// A separate flag, because an empty model string is a possible value and could not serve as the
// marker.
bool s_MachineRead = false;
int s_Generation = 0;
float s_DPI = -1.0f;
bool s_IsIPhoneKnown = false;
bool s_IsIPhone = false;
int s_Language = -1;
int s_LanguageReads = 0;
int s_PhysicalMemoryMB = -1;
std::string s_UniqueIdentifier;
std::string s_SystemVersion;

const char kVendorIdentifierKey[] = "VeltoVendorIdentifier";
const char kVendorIdentifierFile[] = "VendorIdentifier";

// Tells apart the reasons for having no identifier, because they decide whether the file may be
// written: a missing or damaged one may be replaced, an unreadable one may not.
enum IdentifierFile
{
    kIdentifierMissing,
    kIdentifierRead,
    // The open or the read failed (no permission, no descriptor left, a failing disk): what the
    // file holds is unknown, so it is never written over in this run.
    kIdentifierCannotRead,
    // Read whole and not an identifier.
    kIdentifierDamaged,
};

// The identifier a file holds: one line of at most 64 printable characters.
IdentifierFile ReadIdentifierFile(const std::string& path, std::string& identifier, std::string& reason)
{
    identifier.clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // ENOTDIR means that a part of the path is not a directory, so the file cannot exist there
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            return kIdentifierMissing;
        reason = std::strerror(errno);
        return kIdentifierCannotRead;
    }
    // Up to 65 bytes are read, one more than allowed, so that a file that is too long shows up as
    // 65 bytes instead of passing as a cut-off identifier.
    char text[66] = {};
    const size_t got = fread(text, 1, sizeof(text) - 1, file);
    const bool failed = ferror(file) != 0;
    // Saved at once, since fclose may change errno before the reason is formatted.
    const int readErrno = errno;
    fclose(file);
    if (failed)
    {
        reason = std::strerror(readErrno);
        return kIdentifierCannotRead;
    }
    std::string read(text, got);
    if (read.size() > 64 || read.empty())
        return kIdentifierDamaged;
    for (char c : read)
    {
        // Rejects spaces, control characters and bytes outside ASCII. Such bytes fail one of the
        // two tests whether char is signed or not.
        if (c <= ' ' || c > '~')
            return kIdentifierDamaged;
    }
    identifier = read;
    return kIdentifierRead;
}

const uint32_t kReachable = 2;
const uint32_t kConnectionRequired = 4;
const uint32_t kIsWWAN = 0x40000;

// A text shorter than the prefix does not match, because compare then sees unequal lengths.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// The digits after the prefix.
int NumberAfter(const std::string& text, const char* prefix)
{
    return atoi(text.c_str() + strlen(prefix));
}

// The order matters: exact models and numbered families come first, and the bare "iPhone", "iPad"
// and "iPod" tests catch what is left. For example "iPad2,4" gives 10 and "iPad2,5" gives 15,
// while "iPad5,1" fails the test for 3 and above and falls through to 10002.
int GenerationOf(const std::string& m)
{
    if (m == "iPhone2,1")
        return 3;
    if (StartsWith(m, "iPhone3,"))
        return 8;
    if (StartsWith(m, "iPhone4,"))
        return 11;
    if (StartsWith(m, "iPhone5,"))
        return NumberAfter(m, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(m, "iPhone6,"))
        return 18;
    if (StartsWith(m, "iPhone7,2"))
        return 21;
    if (StartsWith(m, "iPhone7,1"))
        return 22;
    if (m == "iPod1,1")
        return 4;
    if (m == "iPod2,1")
        return 5;
    if (m == "iPod3,1")
        return 6;
    if (m == "iPod4,1")
        return 9;
    if (StartsWith(m, "iPod5,"))
        return 14;
    if (m == "iPad1,1")
        return 7;
    if (StartsWith(m, "iPad2,"))
        return NumberAfter(m, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(m, "iPad3,"))
        return NumberAfter(m, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
    {
        // 1 to 3 give 19, 4 to 6 give 20, and higher numbers give 23.
        const int n = NumberAfter(m, "iPad4,");
        return n < 4 ? 19 : (n <= 6 ? 20 : 23);
    }
    if (StartsWith(m, "iPad5,") && NumberAfter(m, "iPad5,") >= 3)
        return 24;
    if (StartsWith(m, "iPhone"))
        return 10001;
    if (StartsWith(m, "iPad"))
        return 10002;
    if (StartsWith(m, "iPod"))
        return 10003;
    return 0;
}

struct LanguageRow
{
    const char* prefix;
    int number;
};

// Several codes may share a number, as "he" and "iw" do with 17. The search takes the first row
// that matches.
const LanguageRow kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
    {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
    {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
    {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
    {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
    {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
const int kUnknownLanguage = 40;
} // namespace

const std::string& DeviceMachineString()
{
    if (!s_MachineRead)
    {
        s_Machine = GetDeviceSettings().model;
        s_MachineRead = true;
    }
    return s_Machine;
}

int ResolveDeviceGeneration()
{
    // 0 doubles as "not resolved yet" and "unknown", so an unknown model goes through the tests
    // again at each call.
    if (s_Generation == 0)
        s_Generation = GenerationOf(DeviceMachineString());
    return s_Generation;
}

int GetDeviceGeneration()
{
    return ResolveDeviceGeneration();
}

float DeviceDPI()
{
    // A positive setting wins over the table and is not stored in s_DPI.
    if (GetDeviceSettings().dpi > 0.0f)
        return GetDeviceSettings().dpi;
    switch (ResolveDeviceGeneration())
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
        s_DPI = 163.0f;
        break;
    case 7:
    case 10:
        s_DPI = 132.0f;
        break;
    case 12:
    case 16:
    case 19:
    case 24:
    case 10002:
        s_DPI = 264.0f;
        break;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 10001:
    case 10003:
        s_DPI = 326.0f;
        break;
    case 22:
        s_DPI = 401.0f;
        break;
    // Leaves s_DPI at its initial -1 for a generation that is not listed.
    default:
        break;
    }
    return s_DPI;
}

// Settings 3 and 4 scale the screen size by a factor that depends on the generation, 5 to 7 give a
// fixed size whatever the screen, and any other value keeps the screen size. With setting 4 on
// generation 7, a 768 by 1024 screen gives 576 by 768.
void TargetRenderingResolution(int targetResolution, int screenWidth, int screenHeight, int& width,
                               int& height)
{
    const int generation = ResolveDeviceGeneration();
    float factor = 1.0f;
    switch (targetResolution)
    {
    case 3:
        factor = generation == 8 ? 0.6f : (generation == 7 ? 0.5f : 0.75f);
        break;
    case 4:
        factor = generation == 8 ? 0.8f : (generation == 7 ? 0.75f : 1.0f);
        break;
    case 5:
        width = 320;
        height = 480;
        return;
    case 6:
        width = 640;
        height = 960;
        return;
    case 7:
        width = 768;
        height = 1024;
        return;
    default:
        break;
    }
    // The conversion to int drops the fraction, so scaled sizes round down.
    width = int(float(screenWidth) * factor);
    height = int(float(screenHeight) * factor);
}

bool IsIPhone()
{
    if (!s_IsIPhoneKnown)
    {
        s_IsIPhone = StartsWith(DeviceMachineString(), "iPhone");
        s_IsIPhoneKnown = true;
    }
    return s_IsIPhone;
}

int GetSystemLanguage()
{
    if (s_Language != -1)
        return s_Language;
    ++s_LanguageReads;
    // Stored before the search, so that an empty list or an unlisted language is cached as well
    // and not searched for again.
    s_Language = kUnknownLanguage;
    const std::vector<std::string>& languages = GetDeviceSettings().preferredLanguages;
    if (!languages.empty() && languages[0].size() >= 2)
    {
        for (const LanguageRow& row : kLanguages)
        {
            // Compares only the first two characters, so "en-GB" matches "en" and gives 10.
            if (languages[0].compare(0, 2, row.prefix) == 0)
            {
                s_Language = row.number;
                break;
            }
        }
    }
    return s_Language;
}

int GetSystemLanguageReads()
{
    return s_LanguageReads;
}

int ReachabilityFromFlags(bool ok, uint32_t flags)
{
    // A connection that must still be established counts as unreachable unless it goes through the
    // carrier: flags 2 give 2, flags 6 give 0, and 0x40006 gives 1.
    if (!ok || (flags & kReachable) == 0 || ((flags & kConnectionRequired) != 0 && (flags & kIsWWAN) == 0))
        return 0;
    return (flags & kIsWWAN) != 0 ? 1 : 2;
}

int GetInternetReachability()
{
    // The host reaches the network by Wi-Fi or not at all.
    const bool reachable = GetDeviceSettings().reachableByWiFi;
    return ReachabilityFromFlags(true, reachable ? kReachable : 0);
}

const std::string& SystemNameString()
{
    static const std::string s_SystemName = "iPhone OS";
    return s_SystemName;
}

const std::string& SystemVersionString()
{
    // An empty version is not cached, so the setting is read again until it holds text.
    if (s_SystemVersion.empty())
        s_SystemVersion = GetDeviceSettings().systemVersion;
    return s_SystemVersion;
}

std::string OperatingSystemString()
{
    return SystemNameString() + " " + SystemVersionString();
}

std::string ProcessorTypeString()
{
    utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "UNKNOWN";
    return name.machine;
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; callers still get at least 1 and can divide by the count.
    return count > 0 ? int(count) : 1;
}

int GetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryMB >= 0)
        return s_PhysicalMemoryMB;
    struct sysinfo info;
    // totalram counts units of mem_unit bytes. The product is taken in 64 bits, as it can pass the
    // 32-bit range: 2147483648 units of 1 byte give 2048. A failed call stores 0 and is not
    // repeated.
    s_PhysicalMemoryMB = sysinfo(&info) == 0 ? int(int64_t(info.totalram) * info.mem_unit / (1 << 20)) : 0;
    return s_PhysicalMemoryMB;
}

// Takes the first source that has an identifier: the cached one, the device setting, the file, the
// user defaults, and last a newly made one. An identifier from the setting is not written to disk.
// One found in the file or the defaults is copied to the other place, so that both agree
// afterwards.
const std::string& DeviceUniqueIdentifierString()
{
    if (!s_UniqueIdentifier.empty())
        return s_UniqueIdentifier;
    if (!GetDeviceSettings().uniqueIdentifier.empty())
    {
        s_UniqueIdentifier = GetDeviceSettings().uniqueIdentifier;
        return s_UniqueIdentifier;
    }
    // Kept in a file of its own as well as in the preferences, so that preferences set aside as
    // damaged do not give the device a new identity.
    const std::string identifierFile =
        GetSandboxHome().empty() ? std::string() : GetSandboxHome() + "/Library/" + kVendorIdentifierFile;
    IdentifierFile fileState = kIdentifierMissing;
    std::string reason;
    if (!identifierFile.empty())
        fileState = ReadIdentifierFile(identifierFile, s_UniqueIdentifier, reason);
    // Remembers what the file gave before the defaults may fill the identifier in; the comparison
    // below then writes the file only when it lacks the value.
    const std::string fromFile = s_UniqueIdentifier;
    if (fileState == kIdentifierCannotRead)
        ConsolePrintfError("The device identifier file \"%s\" could not be read (%s); it is kept as it is "
                           "and read again at the next start",
                           identifierFile.c_str(), reason.c_str());
    // Written only over a file that was read, or that is not there.
    const bool mayWriteFile = !identifierFile.empty() && fileState != kIdentifierCannotRead;
    UserDefaults& defaults = GetStandardUserDefaults();
    const std::optional<UserDefaultsValue> stored = defaults.ValueForKey(kVendorIdentifierKey);
    // The file takes precedence: the stored value is used only when the file gave nothing.
    if (s_UniqueIdentifier.empty() && stored && stored->kind == UserDefaultsValue::kString)
        s_UniqueIdentifier = stored->text;
    if (!s_UniqueIdentifier.empty())
    {
        if (mayWriteFile && fromFile != s_UniqueIdentifier)
            WriteFileAtomically(identifierFile, s_UniqueIdentifier.data(), s_UniqueIdentifier.size(),
                                nullptr);
        // Also replaces a stored value of another kind or with different text, so that the
        // defaults follow the file.
        if (!stored || stored->kind != UserDefaultsValue::kString || stored->text != s_UniqueIdentifier)
        {
            defaults.SetString(kVendorIdentifierKey, s_UniqueIdentifier);
            defaults.Synchronize();
        }
    }
    else
    {
        GUID guid;
        CreateGUID(guid);
        // 8-4-4-4-12 upper-case hexadecimal digits of the bytes in order, as a UUID is written.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(guid.data);
        std::string uuid;
        // Two digits and the terminating null.
        char digits[3];
        for (int i = 0; i < 16; ++i)
        {
            // The dashes come before bytes 4, 6, 8 and 10. The result has 36 printable characters,
            // within what ReadIdentifierFile accepts.
            if (i == 4 || i == 6 || i == 8 || i == 10)
                uuid += '-';
            snprintf(digits, sizeof(digits), "%02X", bytes[i]);
            uuid += digits;
        }
        s_UniqueIdentifier = uuid;
        // With the file not read, the identifier is this run's alone.
        if (mayWriteFile)
            WriteFileAtomically(identifierFile, uuid.data(), uuid.size(), nullptr);
        defaults.SetString(kVendorIdentifierKey, s_UniqueIdentifier);
        defaults.Synchronize();
    }
    return s_UniqueIdentifier;
}

// Clears memory only: the identifier file and the user defaults stay, so the next call can find
// the same identifier again. References returned earlier by the string functions refer to these
// same variables and see them emptied.
void ResetDeviceIdentificationCaches()
{
    s_PhysicalMemoryMB = -1;
    s_UniqueIdentifier.clear();
    s_SystemVersion.clear();
    s_Machine.clear();
    s_MachineRead = false;
    s_Generation = 0;
    s_DPI = -1.0f;
    s_IsIPhoneKnown = false;
    s_Language = -1;
    s_LanguageReads = 0;
}
