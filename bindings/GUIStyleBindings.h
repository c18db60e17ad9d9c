#pragma once
// The argument records of GUIStyle's draw calls as the managed side lays them out (checked at
// start-up against the runtime's layout).
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"

struct ScriptStyleDrawArguments
{
    void* target;
    Rectf position;
    int32_t hoverFlag;
    int32_t activeFlag;
    int32_t onFlag;
    int32_t focusFlag;
};

struct ScriptStyleDrawWithTextSelectionArguments
{
    void* target;
    Rectf position;
    int32_t firstPosition;
    int32_t lastPosition;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t hoverFlag;
    int32_t activeFlag;
    int32_t onFlag;
    int32_t focusFlag;
    int32_t compositionFlag;
};

struct GUIStyle;
// The owned native style behind an intptr argument; null stays null, any other address raises
// ArgumentException (the raise never returns).
const GUIStyle* CheckedScriptStyle(void* style);

// A hook that sees every flag-form style draw from script as the engine received it (tests).
typedef void (*StyleDrawRecorder)(const ScriptStyleDrawArguments& arguments);
// Null removes the hook.
void SetStyleDrawRecorder(StyleDrawRecorder recorder);
