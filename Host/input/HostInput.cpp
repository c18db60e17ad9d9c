#include "Host/input/HostInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "Host/app/Views.h"

#if VELTO_HAVE_SDL2
#include <SDL.h>
#endif

namespace
{
// The accelerometer handler is read on the sampling thread.
std::mutex s_AccelerometerMutex;
HostAccelerometerHandler s_AccelerometerHandler;

// How a command's argument is read.
enum ScriptArgument
{
    kArgFinger,     // an integer 0..31
    kArgCoordinate, // points, within kMaxCoordinate of the origin
    kArgName,       // a word
    kArgKeyState,   // "down" or "up"
    kArgSensor,     // acceleration in g or rotation rate in rad/s, within kMaxSensorValue
    kArgHeading,    // degrees -1..360 (-1: not valid, as the device reports it)
    kArgLatitude,
    kArgLongitude,
    kArgIndex,  // an integer 0..31
    kArgScroll, // a scroll amount within kMaxScrollValue
    kArgText,   // UTF-8 text without control characters
    kArgFocus,  // "lost", "gained" or "background"
    kArgMemory, // "warning"
};

struct ScriptCommand
{
    const char* name;
    size_t arguments;
    ScriptArgument kinds[3];
};

const ScriptCommand kScriptCommands[] = {
    {"down", 3, {kArgFinger, kArgCoordinate, kArgCoordinate}},
    {"move", 3, {kArgFinger, kArgCoordinate, kArgCoordinate}},
    {"up", 3, {kArgFinger, kArgCoordinate, kArgCoordinate}},
    {"cancel", 1, {kArgFinger}},
    {"tap", 2, {kArgCoordinate, kArgCoordinate}},
    {"key", 2, {kArgName, kArgKeyState}},
    {"accel", 3, {kArgSensor, kArgSensor, kArgSensor}},
    {"gyro", 3, {kArgSensor, kArgSensor, kArgSensor}},
    {"heading", 3, {kArgHeading, kArgHeading, kArgHeading}},
    {"location", 2, {kArgLatitude, kArgLongitude}},
    {"controller", 1, {kArgName}},
    {"pause", 1, {kArgIndex}},
    {"wheel", 2, {kArgScroll, kArgScroll}},
    {"text", 1, {kArgText}},
    {"focus", 1, {kArgFocus}},
    {"memory", 1, {kArgMemory}},
};

// A focus line's value.
const double kFocusLost = 0.0;
const double kFocusGained = 1.0;
const double kFocusBackground = 2.0;

const double kMaxCoordinate = 100000.0;
const double kMaxSensorValue = 1000.0;
const double kMaxScrollValue = 1000.0;
const int kMaxScriptFrame = 1000000000;
const double kMaxScriptSeconds = 1000000.0;
// A timed line is due once the clock is within this of its time: a time written as a frame's
// (frame / 60) is reached by the sum of that many 1/60 s steps.
const double kScriptClockSlack = 1e-6;
const size_t kMaxScriptBytes = 16u << 20;
const size_t kMaxScriptLineBytes = 4096;

// Words, with double-quoted words kept whole ("left ctrl").
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        std::string word;
        if (line[i] == '"')
        {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        }
        else
        {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// A whole decimal number ("12", "-0.5", "1e3"); no hexadecimal, infinity or NaN.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    value = strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

// Decimal digits only, within 0..maximum.
bool ParseWholeNumber(const std::string& text, long maximum, long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = strtol(text.c_str(), nullptr, 10);
    return value <= maximum;
}

// A timed line's "<seconds>s": plain decimal digits with at most one point, within 0..maximum.
bool ParseSeconds(const std::string& text, double maximum, double& value)
{
    if (text.size() < 2 || text.size() > 20 || text.back() != 's')
        return false;
    const std::string number = text.substr(0, text.size() - 1);
    if (number.find_first_not_of("0123456789.") != std::string::npos ||
        number.find_first_of("0123456789") == std::string::npos ||
        std::count(number.begin(), number.end(), '.') > 1)
        return false;
    value = strtod(number.c_str(), nullptr);
    return value <= maximum;
}

// The argument read as its kind; false with the reason.
bool ParseArgument(ScriptArgument kind, const std::string& text, double& value, std::string& reason)
{
    long whole = 0;
    switch (kind)
    {
    case kArgFinger:
    case kArgIndex:
        if (!ParseWholeNumber(text, 31, whole))
        {
            reason = std::string(kind == kArgFinger ? "a finger" : "an index") +
                     " is a whole number 0..31: '" + text + "'";
            return false;
        }
        value = double(whole);
        return true;
    case kArgName:
        return true;
    case kArgText:
    {
        std::vector<uint16_t> units;
        if (text.empty() || !HostInput::TextUnits(text, units))
        {
            reason = "text is UTF-8 without control characters: '" + text + "'";
            return false;
        }
        return true;
    }
    case kArgKeyState:
        if (text != "down" && text != "up")
        {
            reason = "a key goes 'down' or 'up'";
            return false;
        }
        return true;
    case kArgFocus:
        if (text != "lost" && text != "gained" && text != "background")
        {
            reason = "the focus is 'lost', 'gained' or 'background'";
            return false;
        }
        value = text == "lost" ? kFocusLost : text == "gained" ? kFocusGained : kFocusBackground;
        return true;
    case kArgMemory:
        if (text != "warning")
        {
            reason = "the memory line is 'memory warning'";
            return false;
        }
        return true;
    default:
        break;
    }
    if (!ParseNumber(text, value))
    {
        reason = "not a number: '" + text + "'";
        return false;
    }
    double low = -kMaxCoordinate, high = kMaxCoordinate;
    const char* what = "a coordinate";
    if (kind == kArgSensor)
    {
        low = -kMaxSensorValue;
        high = kMaxSensorValue;
        what = "a sensor value";
    }
    else if (kind == kArgScroll)
    {
        low = -kMaxScrollValue;
        high = kMaxScrollValue;
        what = "a scroll amount";
    }
    else if (kind == kArgHeading)
    {
        low = -1.0;
        high = 360.0;
        what = "a heading";
    }
    else if (kind == kArgLatitude)
    {
        low = -90.0;
        high = 90.0;
        what = "a latitude";
    }
    else if (kind == kArgLongitude)
    {
        low = -180.0;
        high = 180.0;
        what = "a longitude";
    }
    if (value < low || value > high)
    {
        std::ostringstream range;
        range << what << " lies within " << low << ".." << high << ": '" << text << "'";
        reason = range.str();
        return false;
    }
    return true;
}

// The finger numbers the feed accepts; the device never has more than a handful.
const int kMaxFinger = 31;

// Fingers and controllers as the events use them, in the order they play: a finger goes down
// once before it moves, ends or is cancelled, and a pause names a controller already connected.
bool CheckScriptSequence(const std::vector<HostInput::ScriptEvent>& events, std::string& error)
{
    uint32_t down = 0;
    size_t controllers = 0;
    // The line of the focus loss not yet gained back, 0 while the application has the focus.
    const HostInput::ScriptEvent* away = nullptr;
    for (const HostInput::ScriptEvent& event : events)
    {
        const std::string& c = event.command;
        if (c == "focus")
        {
            const bool lost = event.values[0] != kFocusGained;
            if (event.frame == 0)
            {
                error = "line " + std::to_string(event.line) +
                        ": a focus line takes a frame, not a time (the clock stands while the application is "
                        "away)";
                return false;
            }
            if (lost == (away != nullptr))
            {
                error = "line " + std::to_string(event.line) + ": the focus is already " +
                        (lost ? "lost (line " + std::to_string(away->line) + ")" : std::string("there"));
                return false;
            }
            away = lost ? &event : nullptr;
            continue;
        }
        // The system may warn of low memory in the background too.
        if (away != nullptr && c == "memory")
            continue;
        if (away != nullptr)
        {
            error = "line " + std::to_string(event.line) + ": the application is away from line " +
                    std::to_string(away->line) + " until its focus is gained";
            return false;
        }
        const int index = event.values.empty() ? 0 : int(event.values[0]);
        // Only touch lines name a finger (checked when read); another line's first value is none.
        const uint32_t finger = c == "tap" ? 1u : index >= 0 && index <= kMaxFinger ? 1u << index : 0u;
        std::string reason;
        if (c == "down" || c == "tap")
        {
            if ((down & finger) != 0)
                reason = "finger " + std::to_string(c == "tap" ? 0 : index) + " is already down";
            else if (c == "down")
                down |= finger;
        }
        else if (c == "move" || c == "up" || c == "cancel")
        {
            if ((down & finger) == 0)
                reason = "finger " + std::to_string(index) + " is not down";
            else if (c != "move")
                down &= ~finger;
        }
        else if (c == "controller")
            ++controllers;
        else if (c == "pause" && size_t(index) >= controllers)
            reason = "no controller " + std::to_string(index) + " has connected";
        if (!reason.empty())
        {
            error = "line " + std::to_string(event.line) + ": " + reason;
            return false;
        }
    }
    if (away != nullptr)
    {
        error = "line " + std::to_string(away->line) + ": the focus " +
                (away->values[0] == kFocusBackground ? "background" : "lost") + " is never gained";
        return false;
    }
    return true;
}

// A live touch moved to (x, y) in the given phase at time clock; the old position becomes the previous.
void MoveTouch(HostTouch& touch, float x, float y, double clock, int phase)
{
    touch.previousX = touch.x;
    touch.previousY = touch.y;
    touch.x = x;
    touch.y = y;
    touch.timestamp = clock;
    touch.phase = phase;
}
} // namespace

HostInput& HostInput::Shared()
{
    static HostInput s_Shared;
    return s_Shared;
}

void HostInput::Reset()
{
    StopAccelerometerUpdates();
    *this = HostInput();
}

HostTouch* HostInput::FindLive(int finger)
{
    for (HostTouch& touch : m_Live)
    {
        if (touch.identity == IdentityOf(finger))
            return &touch;
    }
    return nullptr;
}

void HostInput::Deliver(int phase, const HostTouch& changed)
{
    HostTouchEvent event;
    event.phase = phase;
    event.changed.push_back(changed);
    event.all = m_Live;
    if (m_TouchReceiver)
        m_TouchReceiver(event);
}

void HostInput::TouchBegan(int finger, float x, float y, int tapCount, View* view)
{
    if (finger < 0 || finger > kMaxFinger || FindLive(finger) != nullptr)
        return;
    HostTouch touch;
    touch.identity = IdentityOf(finger);
    touch.view = view != nullptr ? view : m_DefaultView;
    touch.x = touch.previousX = x;
    touch.y = touch.previousY = y;
    touch.timestamp = m_Clock;
    touch.tapCount = tapCount;
    touch.phase = kHostTouchBegan;
    m_Live.push_back(touch);
    Deliver(kHostTouchBegan, touch);
}

void HostInput::TouchMoved(int finger, float x, float y)
{
    HostTouch* touch = FindLive(finger);
    if (touch == nullptr)
        return;
    MoveTouch(*touch, x, y, m_Clock, kHostTouchMoved);
    Deliver(kHostTouchMoved, *touch);
}

void HostInput::TouchEnded(int finger, float x, float y)
{
    HostTouch* touch = FindLive(finger);
    if (touch == nullptr)
        return;
    MoveTouch(*touch, x, y, m_Clock, kHostTouchEnded);
    const HostTouch ended = *touch;
    // The system's full set still holds the ending touch during its event.
    Deliver(kHostTouchEnded, ended);
    ForgetTouch(finger);
}

void HostInput::TouchCancelled(int finger)
{
    HostTouch* touch = FindLive(finger);
    if (touch == nullptr)
        return;
    MoveTouch(*touch, touch->x, touch->y, m_Clock, kHostTouchCancelled);
    const HostTouch cancelled = *touch;
    Deliver(kHostTouchCancelled, cancelled);
    ForgetTouch(finger);
}

void HostInput::ForgetTouch(int finger)
{
    for (size_t i = 0; i < m_Live.size(); ++i)
    {
        if (m_Live[i].identity == IdentityOf(finger))
        {
            m_Live.erase(m_Live.begin() + long(i));
            return;
        }
    }
}

void HostInput::Key(const std::string& name, bool down, bool typesText)
{
    if (m_KeyReceiver && !name.empty())
        m_KeyReceiver(name, down, typesText);
}

void HostInput::Text(const std::string& utf8)
{
    if (m_TextReceiver && !utf8.empty())
        m_TextReceiver(utf8);
}

bool HostInput::TextUnits(const std::string& utf8, std::vector<uint16_t>& units)
{
    units.clear();
    size_t i = 0;
    while (i < utf8.size())
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        uint32_t code;
        if (lead < 0x80)
            extra = 0, code = lead;
        else if (lead >= 0xC2 && lead < 0xE0)
            extra = 1, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead < 0xF0)
            extra = 2, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead < 0xF5)
            extra = 3, code = lead & 0x07u;
        else
            return false;
        if (i + size_t(extra) >= utf8.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points beyond the last plane are no text.
        const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        if (code < 0x20 || code == 0x7F)
            return false;
        if (code >= 0x10000)
        {
            units.push_back(uint16_t(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(uint16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(uint16_t(code));
        i += size_t(extra) + 1;
    }
    return true;
}

void HostInput::StartAccelerometerUpdates(double, HostAccelerometerHandler handler)
{
    if (!m_AccelerometerAvailable)
        return;
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    s_AccelerometerHandler = std::move(handler);
}

void HostInput::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    s_AccelerometerHandler = nullptr;
}

void HostInput::PushAccelerometerSample(const HostVector3& acceleration, double timestamp)
{
    HostAccelerometerHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
        handler = s_AccelerometerHandler;
    }
    if (handler)
        handler(acceleration, timestamp);
}

void HostInput::StartGyroUpdates(double interval)
{
    if (!m_GyroAvailable)
        return;
    m_GyroActive = true;
    m_GyroInterval = interval;
}

void HostInput::StartDeviceMotionUpdates(double interval)
{
    if (!m_DeviceMotionAvailable)
        return;
    m_DeviceMotionActive = true;
    m_DeviceMotionInterval = interval;
}

void HostInput::StopGyroUpdates()
{
    m_GyroActive = false;
}

void HostInput::StopDeviceMotionUpdates()
{
    m_DeviceMotionActive = false;
}

void HostInput::SetMotionSample(const HostMotionSample& sample)
{
    m_MotionSample = sample;
    m_HasMotionSample = true;
}

bool HostInput::GetGyroData(HostVector3& rotationRate) const
{
    if (!m_GyroActive || !m_HasMotionSample)
        return false;
    rotationRate = m_MotionSample.rotationRate;
    return true;
}

bool HostInput::GetDeviceMotion(HostMotionSample& sample) const
{
    if (!m_DeviceMotionActive || !m_HasMotionSample)
        return false;
    sample = m_MotionSample;
    return true;
}

void HostInput::SetLocationHandlers(HostLocationHandler location, HostHeadingHandler heading,
                                    HostLocationErrorHandler error)
{
    m_LocationHandler = std::move(location);
    m_HeadingHandler = std::move(heading);
    m_LocationErrorHandler = std::move(error);
}

void HostInput::StartLocationUpdates(double, double)
{
    ++m_AuthorizationRequests;
    m_LocationActive = true;
}

void HostInput::PushLocation(const HostLocation& location)
{
    if (m_LocationActive && m_LocationHandler)
        m_LocationHandler(location);
}

void HostInput::PushHeading(const HostHeading& heading)
{
    if (m_HeadingActive && m_HeadingHandler)
        m_HeadingHandler(heading);
}

void HostInput::PressPause(int index)
{
    if (!m_ControllerFramework || index < 0 || index >= int(m_Controllers.size()))
        return;
    if (m_Controllers[size_t(index)].pauseHandler)
        m_Controllers[size_t(index)].pauseHandler();
}

void HostInput::BeginFrame()
{
    ++m_Frame;
    m_WheelDelta[0] = m_WheelDelta[1] = 0.0f;
    // A frame line's touch came at some moment of the frame's span on the feed's clock, which the line
    // does not say: it is stamped with the span's start, the last frame's time, so that a ride gives it
    // to the earliest of the frame's steps at any frame length (its middle or end fall in a later step
    // of a frame that holds several, and its end past the frame's last step wherever a frame's length
    // rounds above a step's).
    const double frameClock = m_Clock;
    const double spanStart =
        m_FrameStartClock >= 0.0 && m_FrameStartClock < frameClock ? m_FrameStartClock : frameClock;
    m_FrameStartClock = frameClock;
    m_Clock = spanStart;
    while (m_ScriptPosition < m_Script.size() && m_Script[m_ScriptPosition].frame <= m_Frame)
        PlayScriptEvent(m_Script[m_ScriptPosition++]);
    m_Clock = frameClock;
    // A timed line's touch is stamped with its own time on the feed's clock, as a device stamps a touch
    // with the moment it happened: a line due earlier in the last frame's span is seen only now, and one
    // let in a hair past the frame's clock keeps its time past it (on the frame's end it would fall on a
    // ride step that its own time is after).
    while (m_TimedPosition < m_TimedScript.size() &&
           m_TimedScript[m_TimedPosition].time <= m_ScriptClock + kScriptClockSlack)
    {
        const ScriptEvent& event = m_TimedScript[m_TimedPosition++];
        m_Clock = frameClock - (m_ScriptClock - event.time) * m_ClockRate;
        PlayScriptEvent(event);
        m_Clock = frameClock;
    }
    PollWindow();
}

void HostInput::AwayFrame()
{
    ++m_Frame;
    // The load's check leaves nothing but the focus coming back and memory warnings due while away.
    while (m_ScriptPosition < m_Script.size() && m_Script[m_ScriptPosition].frame <= m_Frame &&
           (m_Script[m_ScriptPosition].command == "focus" || m_Script[m_ScriptPosition].command == "memory"))
        PlayScriptEvent(m_Script[m_ScriptPosition++]);
}

void HostInput::PlayScriptEvent(const ScriptEvent& event)
{
    const std::string& c = event.command;
    const std::vector<std::string>& a = event.args;
    // Every number was read and range-checked when the script was loaded.
    const std::vector<double>& v = event.values;
    auto f = [&v](size_t i) { return float(v[i]); };
    if (c == "down")
        TouchBegan(int(v[0]), f(1), f(2));
    else if (c == "move")
        TouchMoved(int(v[0]), f(1), f(2));
    else if (c == "up")
        TouchEnded(int(v[0]), f(1), f(2));
    else if (c == "cancel")
        TouchCancelled(int(v[0]));
    else if (c == "tap")
    {
        TouchBegan(0, f(0), f(1));
        TouchEnded(0, f(0), f(1));
    }
    else if (c == "key")
        Key(a[0], a[1] == "down");
    else if (c == "text")
        Text(a[0]);
    else if (c == "accel")
    {
        HostVector3 sample;
        sample.x = f(0);
        sample.y = f(1);
        sample.z = f(2);
        // One sample per 1/60 s of feed time.
        PushAccelerometerSample(sample, double(m_Frame) / 60.0);
    }
    else if (c == "gyro")
    {
        HostMotionSample sample = m_MotionSample;
        sample.rotationRate.x = sample.motionRotationRate.x = f(0);
        sample.rotationRate.y = sample.motionRotationRate.y = f(1);
        sample.rotationRate.z = sample.motionRotationRate.z = f(2);
        SetMotionSample(sample);
    }
    else if (c == "heading")
    {
        HostHeading heading;
        heading.magneticHeading = f(0);
        heading.trueHeading = f(1);
        heading.headingAccuracy = f(2);
        PushHeading(heading);
    }
    else if (c == "location")
    {
        HostLocation location;
        location.latitude = v[0];
        location.longitude = v[1];
        PushLocation(location);
    }
    else if (c == "controller")
    {
        m_ControllerFramework = true;
        HostGameController controller;
        controller.vendorName = a[0];
        controller.extended = true;
        m_Controllers.push_back(controller);
    }
    else if (c == "pause")
        PressPause(int(v[0]));
    else if (c == "wheel")
        Wheel(f(0), f(1));
    else if (c == "focus" && m_AppEventReceiver)
        m_AppEventReceiver(v[0] == kFocusGained       ? kAppFocusGained
                           : v[0] == kFocusBackground ? kAppEnterBackground
                                                      : kAppFocusLost);
    else if (c == "memory" && m_AppEventReceiver)
        m_AppEventReceiver(kAppMemoryWarning);
}

void HostInput::Wheel(float dx, float dy)
{
    m_WheelDelta[0] += dx;
    m_WheelDelta[1] += dy;
}

bool HostInput::LoadScript(const std::string& text, std::string& error)
{
    std::vector<ScriptEvent> events, timedEvents;
    bool accelerometer = false, gyro = false, heading = false;
    size_t lineStart = 0;
    int number = 0;
    while (lineStart < text.size())
    {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (lineEnd - lineStart > kMaxScriptLineBytes)
        {
            error = where + "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
            return false;
        }
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.find('\0') != std::string::npos)
        {
            error = where + "a NUL byte";
            return false;
        }
        std::vector<std::string> words;
        if (!SplitWords(line, words))
        {
            error = where + "unterminated quote";
            return false;
        }
        if (words.empty())
            continue;
        long frame = 0;
        double seconds = 0.0;
        const bool timed = !words[0].empty() && words[0].back() == 's';
        if (timed ? !ParseSeconds(words[0], kMaxScriptSeconds, seconds)
                  : !ParseWholeNumber(words[0], kMaxScriptFrame, frame) || frame < 1)
        {
            error = where + "a frame number 1.." + std::to_string(kMaxScriptFrame) + " or a time 0.." +
                    std::to_string(long(kMaxScriptSeconds)) + "s comes first: '" + words[0] + "'";
            return false;
        }
        if (words.size() < 2)
        {
            error = where + "no command";
            return false;
        }
        const ScriptCommand* command = nullptr;
        for (const ScriptCommand& known : kScriptCommands)
            command = words[1] == known.name ? &known : command;
        if (command == nullptr)
        {
            error = where + "unknown command '" + words[1] + "'";
            return false;
        }
        ScriptEvent event;
        event.frame = int(frame);
        event.time = seconds;
        event.line = number;
        event.command = words[1];
        event.args.assign(words.begin() + 2, words.end());
        if (event.args.size() != command->arguments)
        {
            error =
                where + "'" + event.command + "' takes " + std::to_string(command->arguments) + " arguments";
            return false;
        }
        event.values.assign(event.args.size(), 0.0);
        for (size_t i = 0; i < event.args.size(); ++i)
        {
            std::string reason;
            if (!ParseArgument(command->kinds[i], event.args[i], event.values[i], reason))
            {
                error = where + reason;
                return false;
            }
        }
        if (event.command == "key" && m_KeyNameCheck && !m_KeyNameCheck(event.args[0]))
        {
            error = where + "unknown key name '" + event.args[0] + "'";
            return false;
        }
        if (event.command == "controller" && event.args[0].empty())
        {
            error = where + "a controller needs a vendor name";
            return false;
        }
        accelerometer = accelerometer || event.command == "accel";
        gyro = gyro || event.command == "gyro";
        heading = heading || event.command == "heading";
        (timed ? timedEvents : events).push_back(event);
    }
    // Events of one frame or one time keep their order. Which of a frame line and a timed line comes
    // first depends on the frames' lengths, so each form is checked on its own.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    std::stable_sort(timedEvents.begin(), timedEvents.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    if (!CheckScriptSequence(events, error) || !CheckScriptSequence(timedEvents, error))
        return false;
    m_Script = std::move(events);
    m_ScriptPosition = 0;
    m_TimedScript = std::move(timedEvents);
    m_TimedPosition = 0;
    // A script that feeds a sensor stands for a device that has it.
    if (accelerometer)
        m_AccelerometerAvailable = true;
    if (gyro)
        m_GyroAvailable = m_DeviceMotionAvailable = true;
    if (heading)
        m_HeadingAvailable = true;
    return true;
}

bool HostInput::LoadScriptFile(const std::string& path, std::string& error)
{
    const std::string name = "the input script '" + path + "'";
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        error = "cannot read " + name + ": " + strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        error = name + " is a folder, not a file";
        return false;
    }
    // Opened without waiting (a FIFO would wait for a writer) and checked again once open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot read " + name + ": " + strerror(errno);
        return false;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        error = name + " is not a regular file";
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr)
    {
        error = "cannot read " + name + ": " + strerror(errno);
        close(fd);
        return false;
    }
    // Read in pieces up to one byte past the cap, so that an endless file ends the read.
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while (text.size() <= kMaxScriptBytes && (got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, std::min(got, kMaxScriptBytes + 1 - text.size()));
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed)
    {
        error = "cannot read " + name;
        return false;
    }
    if (text.size() > kMaxScriptBytes)
    {
        error = name + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return false;
    }
    if (!LoadScript(text, error))
    {
        error = name + ", " + error;
        return false;
    }
    return true;
}
