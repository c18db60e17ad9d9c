#pragma once
// The input tests' fixture: the class table registered once, the key-name maps built, and an
// input manager made from code in slot 1 for each test.
#include <gtest/gtest.h>

#include "Runtime/input/InputManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace input_test
{
inline void EnsureInputClassesRegistered()
{
    static const bool s_Registered = []
    {
        RegisterInputClasses();
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        GetManagerTable().InitializeClassIDs();
        InputManager::InitializeClass();
        return true;
    }();
    (void)s_Registered;
}

class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureInputClassesRegistered();
        m_Input = static_cast<InputManager*>(CreateGameManagerFromCode(kClassIDInputManager));
        ASSERT_NE(nullptr, m_Input);
        SetGameManagerByIndex(kInputManagerSlot, m_Input);
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kInputManagerSlot, nullptr);
        DeleteObject(m_Input);
    }

    // One frame of dt seconds: the frame's axes, then the end-of-frame step.
    void Frame(float dt = 0.1f)
    {
        m_Input->ProcessInput(dt);
        m_Input->InputEndFrame();
    }
    void Key(const char* name, bool down) { m_Input->SetKeyState(KeyCodeFromName(name), down ? 1 : 0); }

    InputManager* m_Input = nullptr;
};
} // namespace input_test
