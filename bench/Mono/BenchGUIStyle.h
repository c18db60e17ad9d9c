#pragma once
// The label style of the GUI benchmarks, made by script (an 8 × 8 background and a border) and
// held for one run; at its end the style is let go and its background destroyed, so that no
// later benchmark of the binary finds the texture.
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

struct GUIStyle;

class BenchGUIStyle
{
public:
    BenchGUIStyle();
    ~BenchGUIStyle();
    BenchGUIStyle(const BenchGUIStyle&) = delete;
    BenchGUIStyle& operator=(const BenchGUIStyle&) = delete;

    // Null when the style was not made.
    MonoObject* GetScriptStyle() const { return m_Style; }
    const GUIStyle* GetNativeStyle() const { return m_Native; }

private:
    MonoObject* m_Style = nullptr;
    const GUIStyle* m_Native = nullptr;
    uint32_t m_Handle = 0;
};
