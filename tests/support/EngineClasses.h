#pragma once
// Test and benchmark processes start the engine's class system as the player does (no graphics, no
// scripts), and may keep the text of every log line.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"

namespace test_support
{
// Registers the player's classes (their callbacks only when no test registered them first) and
// initializes every registered class and the message tables. Call it once per process.
inline void InitializePlayerClasses()
{
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    Object::InitializeAllClasses();
    Velto::GameObject::InitializeMessageHandlers();
}

// Every log line since the recorder was installed, each ending in a line feed.
inline std::string& LogText()
{
    static std::string s_Log;
    return s_Log;
}

// A log listener (AddLogListener) that appends each line to LogText().
inline void RecordLog(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    LogText() += text;
    LogText() += "\n";
}
} // namespace test_support
