/*
 * Runs GUI windows by recording them first and calling their functions later. DoWindow stores a
 * window's rect, function, style and GUI state in the list held by the GUI state; BeginWindows
 * then offers an input event to one chosen window, while EndWindows handles layout and repaint.
 * Array order is front to back: hit tests walk it forwards, painting walks it backwards, and depth
 * is only a sort key until SortWindows renumbers it. The modal window lives outside the array and
 * is painted by RepaintModalWindow. Functions recorded during layout stay held for the next event
 * and are released once a non-layout event has been handled.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/core/log/Log.h"

namespace
{
const char* const kWindowsFile = "Runtime/IMGUI/GUIWindows";

// Set at mouse down and read on each later drag event by DragWindow. One pair is enough because
// only the hot control reads it.
Vector2f s_DragStart(0.0F, 0.0F);
Vector2f s_DragSize(0.0F, 0.0F);

bool Contains(const Rectf& r, float x, float y)
{
    // The right and bottom edges are outside: x = 10 with width 20 contains 10 but not 30, so a
    // point on the border between two adjoining rects belongs to one of them. A zero or negative
    // size contains nothing.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

GUIWindowList* Windows()
{
    // A missing GUI state is treated like an empty one, so the id-based calls below do nothing
    // instead of failing when made outside GUI processing.
    GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->windows : nullptr;
}

// Snapshot of the state that GUIWindow::OnGUI overwrites with the window's own. Hover permission
// is not part of it, so what BeginWindows and EndWindows set there outlives Restore.
struct SavedGUIState
{
    explicit SavedGUIState(GUIState& state)
        : matrix(state.clipStack.GetMatrix()), color(state.color), backgroundColor(state.backgroundColor),
          contentColor(state.contentColor), enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.clipStack.SetMatrix(state.GetEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};
} // namespace

// Depth -1 sorts ahead of the renumbered depths, which start at 0, so a new window comes up in
// front.
GUIWindow::GUIWindow()
    : id(0), depth(-1), used(0), moved(0), forceRect(0), style(nullptr), color(1.0F, 1.0F, 1.0F, 1.0F),
      backgroundColor(1.0F, 1.0F, 1.0F, 1.0F), contentColor(1.0F, 1.0F, 1.0F, 1.0F), enabled(1)
{
    matrix.SetIdentity();
}

GUIWindow::~GUIWindow()
{
    ReleaseReferences();
}

// Gives up the delegate's data, which the window owns from DoWindow on. Resetting the delegate
// makes a second call harmless, and IsSet then keeps the window from being run for input or layout
// until DoWindow supplies a new function.
void GUIWindow::ReleaseReferences()
{
    if (function.release != nullptr)
        function.release(function.data);
    function = GUIWindowDelegate();
    style = nullptr;
}

// Applies the state captured by DoWindow, draws the frame on repaint, then calls the function
// inside a clip of the window's rect. Colours, enabled and matrix are left changed, so callers
// wrap this in SavedGUIState.
void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& event = state.GetEvent();
    state.color = color;
    state.backgroundColor = backgroundColor;
    state.contentColor = contentColor;
    state.enabled = enabled;
    state.clipStack.SetMatrix(event, matrix);
    GUIWindowList* list = state.windows;
    list->currentWindow = this;
    // Tested after SetMatrix and before the clip is pushed, while rect and mouse position are both
    // in the space the window was declared in.
    const bool inside = Contains(rect, event.mousePosition.x, event.mousePosition.y);
    if (event.type == kInputEventRepaint && inside)
        state.mouseUsed = 1;
    const int32_t focusVisible = state.keyboardFocusVisible;
    const bool focused = list->focusedWindowID == id;
    // For the frame, focus shows only if it was already visible and this window has it. Before the
    // function runs it is set from this window's focus alone, and the incoming value returns at
    // the end.
    state.keyboardFocusVisible = (focusVisible != 0 && focused) ? 1 : 0;
    if (style != nullptr && event.type == kInputEventRepaint)
        IMGUI::Draw(*style, rect, title, inside, false, focused, false);
    state.clipStack.Push(event, rect, Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    // Taken after the window's own clip is pushed, so unwinding to this depth keeps that clip for
    // the Pop below.
    const uint32_t clipDepth = state.clipStack.GetCount();
    // Put back after EndOnGUI so that controls drawn after the window are again counted under the
    // owner that was active before it.
    OwnerGUIState* previousOwner = state.currentOwner;
    state.BeginOnGUI(ownerState);
    state.keyboardFocusVisible = focused ? 1 : 0;
    // A window function that threw may have left its own groups open: only the window's clip stays.
    if (function.invoke != nullptr && !function.invoke(*this, function.data))
        while (state.clipStack.GetCount() > clipDepth)
            state.clipStack.Pop(event);
    state.EndOnGUI();
    state.currentOwner = previousOwner;
    state.clipStack.Pop(event);
    // The window function may have ended the frame's list (a nested reset): look it up again.
    if (state.windows != nullptr)
        state.windows->currentWindow = nullptr;
    state.keyboardFocusVisible = focusVisible;
}

GUIWindowList::GUIWindowList() : focusedWindowID(-1), changed(0), currentWindow(nullptr), modalWindow(nullptr)
{
}

// Owns the windows. The modal one needs its own delete because DoWindow never leaves it in the
// array as well.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        delete window;
    delete modalWindow;
}

GUIWindow* GUIWindowList::FindWindow(int id)
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    if (modalWindow != nullptr && modalWindow->id == id)
        return modalWindow;
    return nullptr;
}

GUIWindow* GUIWindowList::FindWindowUnderMouse(GUIState& state)
{
    const InputEvent& event = state.GetEvent();
    if (modalWindow != nullptr && Contains(modalWindow->rect, event.mousePosition.x, event.mousePosition.y))
        return modalWindow;
    // The event's position in screen terms, then into each window's own GUI matrix.
    const Vector2f absolute =
        state.clipStack.GetCount() != 0
            ? state.clipStack.Unclip(Vector2f(event.mousePosition.x, event.mousePosition.y))
            : Vector2f(event.mousePosition.x, event.mousePosition.y);
    // Front to back, so the first hit is the topmost window. A matrix that cannot be inverted,
    // such as one with zero scale, makes its window unhittable.
    for (GUIWindow* window : windows)
    {
        Matrix4x4f inverse;
        if (!InvertMatrix4x4Full(window->matrix, inverse))
            continue;
        const Vector2f local = TransformPointProjective(inverse, absolute);
        if (Contains(window->rect, local.x, local.y))
            return window;
    }
    return nullptr;
}

void GUIWindowList::SortWindows()
{
    // Stable, so windows with equal depth, such as several new ones at -1, keep their order in the
    // array.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    // Renumbering from 0 makes room again for the -1 used to bring a window forward. Depths 0, 1,
    // -1 become 1, 2, 0 for the same windows.
    for (uint32_t i = 0; i < windows.Size(); ++i)
        windows[i]->depth = int32_t(i);
    changed = 0;
}

void GUIWindowList::ReleaseAllReferences()
{
    for (GUIWindow* window : windows)
        window->ReleaseReferences();
    if (modalWindow != nullptr)
        modalWindow->ReleaseReferences();
}

// Records the window and returns the rect in effect; the function is not called here. It takes
// over the delegate's data on each path, including the refused one, where it is released at once.
Rectf DoWindow(int id, const Rectf& rect, const GUIWindowDelegate& function, const GUIContent& title,
               const GUIStyle* style, bool forceRect, bool modal)
{
    GUIState& state = GetGUIState();
    if (state.windows == nullptr)
        state.windows = new GUIWindowList();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = list.FindWindow(id);
    if (window == nullptr)
    {
        if (modal && list.modalWindow != nullptr)
        {
            LogMessage("You cannot show two modal windows at once", 0, kWindowsFile, __LINE__, 1);
            if (function.release != nullptr)
                function.release(function.data);
            return rect;
        }
        window = new GUIWindow();
        window->id = id;
        window->rect = rect;
        if (modal)
            list.modalWindow = window;
        else
        {
            list.windows.PushBack(window);
            list.changed = 1;
        }
    }
    else if (modal && list.modalWindow != window)
    {
        // An existing window becomes modal by moving out of the array, since a window in both
        // places would be run and deleted twice. If another modal exists, this one stays an
        // ordinary window.
        if (list.modalWindow == nullptr)
        {
            list.modalWindow = window;
            // std::remove only shifts the kept pointers forward; the leftover tail is popped
            // without deleting, as the window lives on as the modal one.
            GUIWindow** end = std::remove(list.windows.begin(), list.windows.end(), window);
            while (list.windows.end() != end)
                list.windows.PopBack();
            list.changed = 1;
        }
        else
            LogMessage("Attempting to show modal windows at once; the newer windows will not be modal", 0,
                       kWindowsFile, __LINE__, 1);
    }
    // After a drag or MoveWindow the caller still passes its old rect, so that rect is ignored for
    // one call and the moved one is returned. A caller that stores the result follows the move;
    // one that passes a constant snaps back on the next call.
    if (window->moved != 0)
        window->moved = 0;
    else
        window->rect = rect;
    window->title = title;
    // The previous delegate must be released before it is overwritten, or its data would leak.
    window->ReleaseReferences();
    window->function = function;
    window->style = style;
    window->used = 1;
    // The state is captured now because the function runs later, when colours, enabled and matrix
    // may have changed.
    window->enabled = state.enabled != 0 ? 1 : 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clipStack.GetMatrix();
    window->forceRect = (forceRect || window == list.modalWindow) ? 1 : 0;
    return window->rect;
}

// Goes before the calls to DoWindow for the event. Input reaches at most one window here, ahead of
// the controls behind it; for layout and repaint it only prepares what EndWindows completes.
void BeginWindows(bool pushClips, bool ignoreModal)
{
    GUIState& state = GetGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const SavedGUIState saved(state);
    if (pushClips)
        state.clipStack.Begin(event);
    // Sorting first brings new and reordered windows into place before the hit test relies on
    // array order.
    if (list->changed != 0)
        list->SortWindows();
    GUIWindow* modal = ignoreModal ? nullptr : list->modalWindow;
    GUIWindow* chosen = nullptr;
    bool run = true;
    switch (event.type)
    {
    case kInputEventMouseDown:
        // A press outside all windows thus clears the focus.
        list->focusedWindowID = -1;
        chosen = modal != nullptr ? modal : list->FindWindowUnderMouse(state);
        if (chosen != nullptr)
        {
            // The other depths start at 0 after sorting, so -1 puts the pressed window first. The
            // modal window is not in the array and needs no sort.
            chosen->depth = -1;
            list->focusedWindowID = chosen->id;
            if (chosen != list->modalWindow)
                list->SortWindows();
        }
        break;
    case kInputEventMouseUp:
    case kInputEventMouseMove:
    case kInputEventMouseDrag:
        // While a control is hot, the focused window keeps getting the mouse even when the pointer
        // has left it, so a drag is not lost to another window.
        if (modal == nullptr)
            chosen = state.GetHotControl() != 0 ? list->FindWindow(list->focusedWindowID)
                                                : list->FindWindowUnderMouse(state);
        else
            chosen = modal;
        break;
    case kInputEventScrollWheel:
    case 9:
    case 10:
    case 15:
        chosen = modal != nullptr ? modal : list->FindWindowUnderMouse(state);
        break;
    case kInputEventRepaint:
        // Content behind the windows may show hover only when no window covers the pointer and no
        // modal window is up.
        state.SetHoverAllowed(modal == nullptr ? list->FindWindowUnderMouse(state) == nullptr : false);
        run = false;
        break;
    case kInputEventLayout:
        // Marks each window as not declared; DoWindow sets the flag again, and EndWindows deletes
        // those still at 0.
        for (GUIWindow* window : list->windows)
            window->used = 0;
        if (modal != nullptr)
            modal->used = 0;
        run = false;
        break;
    default:
        chosen = modal != nullptr ? modal : list->FindWindow(list->focusedWindowID);
        break;
    }
    if (run)
    {
        if (chosen != nullptr && chosen->function.IsSet())
            chosen->OnGUI(state);
        // Read after the window ran, so an event it used stays used. Otherwise a modal window
        // hides presses and scrolling from what lies behind, and also mouse up, move and drag
        // unless a control is hot. The range test needs those three types to be consecutive.
        const uint32_t type = event.type;
        if (modal != nullptr &&
            (type == kInputEventMouseDown || type == kInputEventScrollWheel ||
             (type >= kInputEventMouseUp && type <= kInputEventMouseDrag && state.GetHotControl() == 0)))
            event.type = kInputEventIgnore;
    }
    saved.Restore(state);
    if (pushClips)
        state.clipStack.End(event);
}

// Goes after the calls to DoWindow. Repaint draws the array, layout drops undeclared windows and
// lays out the rest, and other events only reach the release at the end.
void EndWindows(bool ignoreModal)
{
    GUIState& state = GetGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    const SavedGUIState saved(state);
    GUIWindow* modal = ignoreModal ? nullptr : list->modalWindow;
    if (event.type == kInputEventRepaint)
    {
        GUIWindow* target =
            list->modalWindow != nullptr ? list->modalWindow : list->FindWindowUnderMouse(state);
        // Back to front, so that nearer windows paint over farther ones. The list is fetched again
        // after each window because its function may have ended it.
        for (uint32_t i = list->windows.Size(); i-- > 0;)
        {
            GUIWindow* window = list->windows[i];
            state.SetHoverAllowed(window == target && list->modalWindow == nullptr);
            window->OnGUI(state);
            list = state.windows;
            if (list == nullptr)
                break;
        }
        state.SetHoverAllowed(!(modal != nullptr));
    }
    else if (event.type == kInputEventLayout)
    {
        // Compacts in place: kept never passes i, so no unread entry is overwritten. With windows
        // A, B, C and B undeclared, C moves to slot 1 and one entry is popped.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < list->windows.Size(); ++i)
        {
            GUIWindow* window = list->windows[i];
            if (window->used == 0)
            {
                delete window;
                list->changed = 1;
            }
            else
                list->windows[kept++] = window;
        }
        while (list->windows.Size() > kept)
            list->windows.PopBack();
        if (modal != nullptr && modal->used == 0)
        {
            delete modal;
            // Clears the local pointer too, or the layout call below would run a deleted window.
            list->modalWindow = modal = nullptr;
        }
        // Keyboard events go to the focused id, so the focus is dropped when its window is gone.
        if (list->FindWindow(list->focusedWindowID) == nullptr)
            list->focusedWindowID = -1;
        if (list->changed != 0)
            list->SortWindows();
        if (modal != nullptr && modal->function.IsSet())
            modal->OnGUI(state);
        for (uint32_t i = 0; state.windows != nullptr && i < state.windows->windows.Size(); ++i)
            if (state.windows->windows[i]->function.IsSet())
                state.windows->windows[i]->OnGUI(state);
    }
    saved.Restore(state);
    list = state.windows;
    // After layout the functions are kept, because BeginWindows needs them for the next event
    // before DoWindow is called again. With a modal window that is not ignored, RepaintModalWindow
    // still needs its function and does the release instead.
    if (list != nullptr && event.type != kInputEventLayout && (ignoreModal || list->modalWindow == nullptr))
        list->ReleaseAllReferences();
}

// Draws the modal window above everything painted so far, so it goes after EndWindows. It also
// ends the functions' lifetime for any event but layout.
void RepaintModalWindow()
{
    GUIState& state = GetGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    if (event.type == kInputEventRepaint)
    {
        state.SetHoverAllowed(true);
        if (list->modalWindow != nullptr && list->modalWindow->function.IsSet())
        {
            const SavedGUIState saved(state);
            list->modalWindow->OnGUI(state);
            saved.Restore(state);
        }
    }
    if (event.type != kInputEventLayout && state.windows != nullptr)
        state.windows->ReleaseAllReferences();
}

void FocusWindow(int id)
{
    GUIWindowList* list = Windows();
    if (list == nullptr)
        return;
    // A modal window keeps the focus from others. The id is not checked here; EndWindows resets an
    // unknown one to -1 at the next layout.
    if (list->modalWindow == nullptr || list->modalWindow->id == id)
        list->focusedWindowID = id;
}

void BringWindowToFront(int id)
{
    GUIWindowList* list = Windows();
    if (list == nullptr || (list->modalWindow != nullptr && list->modalWindow->id == id))
        return;
    GUIWindow* window = list->FindWindow(id);
    if (window == nullptr)
        return;
    // Starting from 0 gives -1 or less. Two calls before the next sort give -1 and then -2, so the
    // later one ends up in front.
    int lowest = 0;
    for (GUIWindow* other : list->windows)
        lowest = std::min(lowest, int(other->depth));
    window->depth = lowest - 1;
    list->changed = 1;
}

void BringWindowToBack(int id)
{
    GUIWindowList* list = Windows();
    if (list == nullptr || (list->modalWindow != nullptr && list->modalWindow->id == id))
        return;
    GUIWindow* window = list->FindWindow(id);
    if (window == nullptr)
        return;
    // With depths 0, 1, 2, sending the first back gives it 3, and the next sort renumbers it to 2.
    int highest = 0;
    for (GUIWindow* other : list->windows)
        highest = std::max(highest, int(other->depth));
    window->depth = highest + 1;
    list->changed = 1;
}

void MoveWindow(int id, const Rectf& rect)
{
    GUIWindowList* list = Windows();
    GUIWindow* window = list != nullptr ? list->FindWindow(id) : nullptr;
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        // Makes the next DoWindow keep this rect over the one its caller passes.
        window->moved = 1;
    }
}

Rectf GetWindowRect(int id)
{
    GUIWindowList* list = Windows();
    GUIWindow* window = list != nullptr ? list->FindWindow(id) : nullptr;
    return window != nullptr ? window->rect : Rectf();
}

Rectf GetWindowsBounds()
{
    GUIWindowList* list = Windows();
    if (list == nullptr)
        return Rectf();
    // Inverted limits, so the first window replaces all four. Rects (10, 10, 100, 50) and (50, 0,
    // 100, 30) give (10, 0, 140, 60).
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    auto add = [&](const GUIWindow* window)
    {
        x0 = std::min(x0, window->rect.x);
        y0 = std::min(y0, window->rect.y);
        x1 = std::max(x1, window->rect.x + window->rect.width);
        y1 = std::max(y1, window->rect.y + window->rect.height);
    };
    for (const GUIWindow* window : list->windows)
        add(window);
    if (list->modalWindow != nullptr)
        add(list->modalWindow);
    // Still inverted means the list exists but holds no window. Callers get an inverted rect here,
    // but a default one when there is no list.
    if (x0 > x1)
        return Rectf(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

bool HasModalWindow()
{
    GUIWindowList* list = Windows();
    return list != nullptr && list->modalWindow != nullptr;
}

// Called from within a window function, whose window is currentWindow. The press makes the control
// hot, later drags move the window, and release ends it.
void DragWindow(const Rectf& dragRect)
{
    GUIState& state = GetGUIState();
    GUIWindow* window = state.windows != nullptr ? state.windows->currentWindow : nullptr;
    if (window == nullptr)
    {
        LogMessage("Dragwindow can only be called within a window callback", 0, kWindowsFile, __LINE__, 1);
        return;
    }
    InputEvent& event = state.GetEvent();
    // Requested for every event, before the switch, so that the control ids after it stay the same
    // from event to event.
    const int id = state.GetControlID(0, kGUIFocusPassive);
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    switch (GetTypeForControl(state, event, id))
    {
    case kInputEventMouseDown:
        if (Contains(dragRect, event.mousePosition.x, event.mousePosition.y))
        {
            state.SetHotControl(id);
            event.type = kInputEventUsed;
            const Vector3f origin =
                window->matrix.MultiplyPoint3(Vector3f(window->rect.x, window->rect.y, 0.0F));
            // Distance from the window's origin to the pointer, both in absolute terms. For a
            // window at (100, 50) with an identity matrix, a press at (110, 55) stores (10, 5).
            s_DragStart = Vector2f(absolute.x - origin.x, absolute.y - origin.y);
            s_DragSize = Vector2f(window->rect.width, window->rect.height);
        }
        break;
    case kInputEventMouseDrag:
        if (state.GetHotControl() == id)
        {
            Matrix4x4f inverse;
            if (!InvertMatrix4x4Full(window->matrix, inverse))
                inverse.SetIdentity();
            // Absolute origin brought back into the window's own space. Continuing the example, a
            // drag to (130, 75) puts the window at (120, 70). The size stays as it was at the
            // press.
            const Vector3f p = inverse.MultiplyPoint3(
                Vector3f(absolute.x - s_DragStart.x, absolute.y - s_DragStart.y, 0.0F));
            window->rect = Rectf(p.x, p.y, s_DragSize.x, s_DragSize.y);
            window->moved = 1;
            event.type = kInputEventUsed;
        }
        break;
    case kInputEventMouseUp:
        // Only the control that took the press lets go, so another control's release passes
        // through untouched.
        if (state.GetHotControl() == id)
        {
            state.SetHotControl(0);
            event.type = kInputEventUsed;
        }
        break;
    default:
        break;
    }
}
