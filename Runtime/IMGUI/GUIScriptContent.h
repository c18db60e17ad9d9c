#pragma once
// Script-side GUI values as the native GUI reads them: a GUIContent object's text, tooltip and
// image, and windows whose function is a script delegate.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"

typedef struct _MonoObject MonoObject;

// A null content logs "GUIContent is null. Use GUIContent.none." and gives empty content.
void GUIContentFromScript(MonoObject* content, GUIContent& out);

// A window delegate holding strong handles on the function, skin and style; its invoke calls
// GUI.CallWindowDelegate and hands an exception to GUIUtility.EndGUIFromException.
GUIWindowDelegate MakeScriptWindowDelegate(MonoObject* function, MonoObject* skin, MonoObject* style);
