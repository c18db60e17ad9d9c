#pragma once
// Immediate-mode windows: rectangles with their own window function that float above the rest of
// the GUI, keep their position between frames, can be focused, reordered, dragged and be modal.
// The list records each window the scripts declare during the frame, routes input events to the
// right window before the other GUI code sees them (BeginWindows) and draws the windows back to
// front after it (EndWindows).
#include <cstdint>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"

struct GUIWindow;

// What runs a window's function: the scripting side keeps its handles in `data` and releases
// them in `release`; tests give a plain function. `invoke` returns false when the function threw,
// also when the exception was an abort that needs no report.
struct GUIWindowDelegate
{
    bool (*invoke)(GUIWindow& window, void* data) = nullptr;
    void (*release)(void* data) = nullptr;
    void* data = nullptr;
    bool IsSet() const { return invoke != nullptr; }
};

struct GUIWindow
{
    GUIWindow();
    ~GUIWindow();
    void ReleaseReferences();
    void OnGUI(GUIState& state);

    int32_t id;
    OwnerGUIState ownerState;
    Rectf rect;
    int32_t depth;
    GUIContent title;
    uint8_t used;
    uint8_t moved;
    uint8_t forceRect;
    GUIWindowDelegate function;
    const GUIStyle* style; // kept alive by the delegate's handles
    ColorRGBAf color, backgroundColor, contentColor;
    Matrix4x4f matrix;
    uint8_t enabled;
};

class GUIWindowList
{
public:
    GUIWindowList();
    ~GUIWindowList();

    // In the ordered list, then as the modal window.
    GUIWindow* FindWindow(int id);
    GUIWindow* GetCurrentWindow() const { return currentWindow; }
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    // By depth, then depths renumbered 0..n-1.
    void SortWindows();
    void ReleaseAllReferences();

    DynamicArray<GUIWindow*> windows; // index 0 front-most; never holds the modal window
    int32_t focusedWindowID;
    uint8_t changed;
    GUIWindow* currentWindow;
    GUIWindow* modalWindow;
};

// The window's rect, kept across frames; the delegate is taken over (released with the window's
// other per-frame references, or at once when the window is refused).
Rectf DoWindow(int id, const Rectf& rect, const GUIWindowDelegate& function, const GUIContent& title,
               const GUIStyle* style, bool forceRect, bool modal);
void BeginWindows(bool pushClips, bool ignoreModal);
void EndWindows(bool ignoreModal);
void RepaintModalWindow();
void FocusWindow(int id);
void BringWindowToFront(int id);
void BringWindowToBack(int id);
void MoveWindow(int id, const Rectf& rect);
Rectf GetWindowRect(int id);
Rectf GetWindowsBounds();
bool HasModalWindow();
void DragWindow(const Rectf& dragRect);
