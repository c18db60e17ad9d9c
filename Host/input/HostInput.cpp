#include "Host/input/HostInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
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

struct ScriptCommand
{
    const char* name;
    size_t arguments;
};

const ScriptCommand kScriptCommands[] = {
    {"down", 3},  {"move", 3}, {"up", 3},      {"cancel", 1},   {"tap", 2},        {"key", 2},
    {"accel", 3}, {"gyro", 3}, {"heading", 3}, {"location", 2}, {"controller", 1}, {"pause", 1},
};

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

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && value == value;
}

float Float(const std::string& text)
{
    return float(strtod(text.c_str(), nullptr));
}

// The finger numbers the feed accepts; the device never has more than a handful.
const int kMaxFinger = 31;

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

void HostInput::DeliverTouchEvent(int phase, const std::vector<HostTouch>& changed)
{
    HostTouchEvent event;
    event.phase = phase;
    event.changed = changed;
    event.all = m_Live;
    for (const HostTouch& touch : changed)
    {
        bool live = false;
        for (const HostTouch& other : m_Live)
            live = live || other.identity == touch.identity;
        if (!live)
            event.all.push_back(touch);
    }
    if (m_TouchReceiver)
        m_TouchReceiver(event);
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

void HostInput::Key(const std::string& name, bool down)
{
    if (m_KeyReceiver && !name.empty())
        m_KeyReceiver(name, down);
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

bool HostInput::AccelerometerUpdatesActive() const
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    return bool(s_AccelerometerHandler);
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

void HostInput::PushLocationError()
{
    if (m_LocationErrorHandler)
        m_LocationErrorHandler();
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
    while (m_ScriptPosition < m_Script.size() && m_Script[m_ScriptPosition].frame <= m_Frame)
        PlayScriptEvent(m_Script[m_ScriptPosition++]);
    PollWindow();
}

void HostInput::PlayScriptEvent(const ScriptEvent& event)
{
    const std::string& c = event.command;
    const std::vector<std::string>& a = event.args;
    if (c == "down")
        TouchBegan(atoi(a[0].c_str()), Float(a[1]), Float(a[2]));
    else if (c == "move")
        TouchMoved(atoi(a[0].c_str()), Float(a[1]), Float(a[2]));
    else if (c == "up")
        TouchEnded(atoi(a[0].c_str()), Float(a[1]), Float(a[2]));
    else if (c == "cancel")
        TouchCancelled(atoi(a[0].c_str()));
    else if (c == "tap")
    {
        TouchBegan(0, Float(a[0]), Float(a[1]));
        TouchEnded(0, Float(a[0]), Float(a[1]));
    }
    else if (c == "key")
        Key(a[0], a[1] == "down");
    else if (c == "accel")
    {
        HostVector3 sample;
        sample.x = Float(a[0]);
        sample.y = Float(a[1]);
        sample.z = Float(a[2]);
        // One sample per 1/60 s of feed time.
        PushAccelerometerSample(sample, double(m_Frame) / 60.0);
    }
    else if (c == "gyro")
    {
        HostMotionSample sample = m_MotionSample;
        sample.rotationRate.x = sample.motionRotationRate.x = Float(a[0]);
        sample.rotationRate.y = sample.motionRotationRate.y = Float(a[1]);
        sample.rotationRate.z = sample.motionRotationRate.z = Float(a[2]);
        SetMotionSample(sample);
    }
    else if (c == "heading")
    {
        HostHeading heading;
        heading.magneticHeading = Float(a[0]);
        heading.trueHeading = Float(a[1]);
        heading.headingAccuracy = Float(a[2]);
        PushHeading(heading);
    }
    else if (c == "location")
    {
        HostLocation location;
        location.latitude = strtod(a[0].c_str(), nullptr);
        location.longitude = strtod(a[1].c_str(), nullptr);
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
        PressPause(atoi(a[0].c_str()));
}

bool HostInput::LoadScript(const std::string& text, std::string& error)
{
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::vector<std::string> words;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!SplitWords(line, words))
        {
            error = where + "unterminated quote";
            return false;
        }
        if (words.empty())
            continue;
        double frame = 0.0;
        if (!ParseNumber(words[0], frame) || frame < 1.0 || frame > 1e9 || frame != double(int(frame)))
        {
            error = where + "a frame number from 1 comes first: '" + words[0] + "'";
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
        event.command = words[1];
        event.args.assign(words.begin() + 2, words.end());
        if (event.args.size() != command->arguments)
        {
            error =
                where + "'" + event.command + "' takes " + std::to_string(command->arguments) + " arguments";
            return false;
        }
        // Every argument but names is a number.
        const bool named = event.command == "key" || event.command == "controller";
        for (size_t i = named ? 1 : 0; i < event.args.size() && event.command != "controller"; ++i)
        {
            double value = 0.0;
            const bool isNumber = ParseNumber(event.args[i], value);
            if (event.command == "key")
            {
                if (event.args[i] != "down" && event.args[i] != "up")
                {
                    error = where + "a key goes 'down' or 'up'";
                    return false;
                }
            }
            else if (!isNumber)
            {
                error = where + "not a number: '" + event.args[i] + "'";
                return false;
            }
        }
        events.push_back(event);
    }
    // Events of one frame keep their order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    m_Script = std::move(events);
    m_ScriptPosition = 0;
    return true;
}

bool HostInput::LoadScriptFile(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot read the input script '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return LoadScript(text.str(), error);
}
