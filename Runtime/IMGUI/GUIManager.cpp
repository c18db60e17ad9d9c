/*
 * Dispatches queued input events and the repaint to the linked behaviours. Both go through
 * DoGUIEvent, which calls behaviours without layout at once, gives the others a layout pass to
 * learn their depths, and then sends them the event itself, front to back for input and back to
 * front for repaint, with the windows in between. Scripts may unlink behaviours during a dispatch,
 * so the loops work on copies or on nodes that can be blanked. Keyboard focus is kept in the
 * manager and moved into the GUI state for the length of each dispatch.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/gui/FrameGUI.h"
#include "Runtime/input/InputManager.h"

namespace
{
GUIManager* s_Manager = nullptr;
GUIManagerHooks s_Hooks;

class FrameGUI : public IFrameGUI
{
public:
    void ProcessInputEvents() override { GetGUIManager().DoInputEvents(); }
    bool IsEventUsed() override { return GetGUIManager().GetGUIUsedTheMouse(); }
    void Repaint() override { GetGUIManager().Repaint(); }
};
FrameGUI s_FrameGUI;
} // namespace

GUIBehaviour::GUIBehaviour() : m_Linked(false) {}

GUIBehaviour::~GUIBehaviour()
{
    Unlink();
}

void GUIBehaviour::Unlink()
{
    // A behaviour can outlive the manager. The manager's destructor clears the links, so that a
    // later Unlink does nothing.
    if (m_Linked && s_Manager != nullptr)
        s_Manager->RemoveBehaviour(*this);
    m_Linked = false;
}

GUIManager::GUIManager() : m_MouseUsed(0), m_LastInputTime(0.0) {}

GUIManager::~GUIManager()
{
    for (GUIBehaviour* behaviour : m_Behaviours)
        behaviour->m_Linked = false;
    ReleaseKeyboardFocusState(m_Keyboard);
}

void GUIManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = new GUIManager();
    GetGUIState();
}

void GUIManager::Destroy()
{
    delete s_Manager;
    s_Manager = nullptr;
    DestroyGUIState();
}

void GUIManager::AddBehaviour(GUIBehaviour& behaviour)
{
    if (behaviour.m_Linked)
        return;
    // The list gives the call order and the set a quick test by address, so both must change
    // together. The m_Linked test keeps a behaviour from being called twice for one event.
    m_Behaviours.push_back(&behaviour);
    m_Live.insert(&behaviour);
    behaviour.m_Linked = true;
}

void GUIManager::RemoveBehaviour(GUIBehaviour& behaviour)
{
    m_Behaviours.erase(std::remove(m_Behaviours.begin(), m_Behaviours.end(), &behaviour), m_Behaviours.end());
    m_Live.erase(&behaviour);
    // Nodes are blanked, not erased, because DoGUIEvent may be walking m_Layout by index while an
    // OnGUI call removes a behaviour.
    for (LayoutNode& node : m_Layout)
        if (node.behaviour == &behaviour)
            node.behaviour = nullptr;
    behaviour.m_Linked = false;
}

void GUIManager::DoInputEvents()
{
    InputEventQueue& queue = GetInputEventQueue();
    // Taken before the dispatch and with mouse moves included, so that Repaint gets the newest
    // position. With an empty queue the older event stays.
    if (queue.Size() != 0)
        m_LastEvent = queue.Get(queue.Size() - 1);
    std::vector<int> used;
    for (int i = 0; i < queue.Size(); ++i)
    {
        InputEvent& event = queue.Get(i);
        if (event.type == kInputEventMouseMove)
            continue;
        if (event.type == kInputEventMouseDown || event.type == kInputEventMouseUp ||
            event.type == kInputEventKeyDown)
            m_LastInputTime = s_Hooks.realtimeSinceStartup != nullptr ? s_Hooks.realtimeSinceStartup() : 0.0;
        DoGUIEvent(event, true);
        if (event.type == kInputEventUsed)
            used.push_back(i);
    }
    // Erasing from the back keeps the remaining indices right: with 1 and 3 used, erasing 1 first
    // would move 3 to 2.
    for (size_t k = used.size(); k-- > 0;)
        queue.Erase(used[k]);
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    InputEvent repaint = m_LastEvent;
    repaint.type = kInputEventRepaint;
    DoGUIEvent(repaint, false);
}

bool GUIManager::CallOnGUI(GUIBehaviour& behaviour, int layoutFlag)
{
    if (!behaviour.CanRunOnGUI())
        return false;
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetEvent();
    state.clipStack.Begin(event);
    state.BeginOnGUI(behaviour.GetOwnerGUIState());
    bool handled = false;
    if (behaviour.InvokeOnGUI(layoutFlag, handled))
    {
        state.EndOnGUI();
        state.clipStack.End(event);
    }
    else
    {
        // A script that threw may have left clips pushed, so the entries are dropped without End's
        // balance check.
        state.clipStack.Clear();
        state.EndOnGUI();
        if (!handled)
            return false;
    }
    return state.GetEvent().type == kInputEventUsed;
}

void GUIManager::DoGUIEvent(InputEvent& source, bool input)
{
    GUIState& state = GetGUIState();
    // The GUI works on a copy so that its clip rewrites never reach the queued event; the final
    // type is copied back. When the scripts' master event became current, the copy goes into its
    // record, so that Event.current reads what the GUI sees.
    InputEvent local = source;
    state.SetEvent(local);
    if (s_Hooks.makeMasterEventCurrent != nullptr)
        s_Hooks.makeMasterEventCurrent();
    if (&state.GetEvent() != &local && !state.IsOwnEventCurrent())
        state.GetEvent() = source;
    else
        state.SetEvent(local);
    InputEvent& event = state.GetEvent();
    state.MoveKeyboardStateIn(m_Keyboard);

    GUIBehaviour* dialog = s_Hooks.authorizationDialog != nullptr ? s_Hooks.authorizationDialog() : nullptr;
    if (m_Behaviours.empty() && dialog == nullptr)
    {
        m_MouseUsed = 0;
        state.MoveKeyboardStateOut(m_Keyboard);
        state.SetOwnEventCurrent();
        source.type = event.type;
        return;
    }
    if (s_Hooks.isCursorLocked != nullptr && s_Hooks.isCursorLocked())
        event.mousePosition.x = event.mousePosition.y = -10000.0F;

    // Saved because the layout pass overwrites event.type and the scripts can change it too.
    const uint32_t type = event.type;
    int tabDirection = 0;
    // Character 9 is tab; modifier bit 0 turns the direction backwards.
    if (type == kInputEventKeyDown && (event.character == 9 || event.character == 25))
        tabDirection = (event.modifiers & 1) != 0 ? -1 : 1;

    std::vector<GUIBehaviour*> candidates;
    bool used = false;
    if (dialog != nullptr)
        candidates.push_back(dialog);
    else
    {
        candidates.reserve(m_Behaviours.size());
        // OnGUI may add or remove behaviours, which would invalidate iterators into m_Behaviours,
        // so the walk uses a copy and IsLive skips those removed on the way.
        const std::vector<GUIBehaviour*> walk = m_Behaviours;
        for (GUIBehaviour* behaviour : walk)
        {
            if (!IsLive(behaviour))
                continue;
            if (behaviour->UsesGUILayout())
                candidates.push_back(behaviour);
            else if (!used && CallOnGUI(*behaviour, 0))
                used = true;
        }
    }

    const bool hasModal = state.windows != nullptr && state.windows->modalWindow != nullptr;
    m_Layout.clear();
    if (!candidates.empty())
    {
        event.type = kInputEventLayout;
        BeginWindows(true, !hasModal);
        for (GUIBehaviour* behaviour : candidates)
        {
            // The dialog comes from a hook and need not be linked, so it is exempt from the IsLive
            // test.
            if (behaviour != dialog && !IsLive(behaviour))
                continue;
            CallOnGUI(*behaviour, 1);
            // The depth is read after the call because OnGUI is where a script sets it.
            m_Layout.push_back(LayoutNode{state.depth, behaviour});
        }
        state.clipStack.Begin(event);
        EndWindows(!hasModal);
        state.clipStack.End(event);
        // Lower depths come first, and equal ones keep the order of addition: depths 1, 0, 0 give
        // the second, the third, then the first.
        std::stable_sort(m_Layout.begin(), m_Layout.end(),
                         [](const LayoutNode& a, const LayoutNode& b) { return a.depth < b.depth; });
        event.type = type;
    }

    auto call = [&](LayoutNode& node) { return node.behaviour != nullptr && CallOnGUI(*node.behaviour, 1); };
    if (input)
    {
        state.mouseUsed = m_MouseUsed;
        if (!m_Layout.empty() && !used)
        {
            // Windows get the event just before the first node of depth above 0, or before the
            // last node if there is none: index 2 for depths -1, 0, 2, 5 and index 1 for -1, 0. A
            // modal window moves them ahead of every node.
            size_t windowsAt = m_Layout.size() - 1;
            if (!hasModal)
                for (size_t i = 0; i < m_Layout.size(); ++i)
                    if (m_Layout[i].depth > 0)
                    {
                        windowsAt = i;
                        break;
                    }
            if (hasModal)
                windowsAt = 0;
            for (size_t i = 0; i < m_Layout.size(); ++i)
            {
                bool usedNow;
                if (i == windowsAt)
                {
                    BeginWindows(true, !hasModal);
                    usedNow = event.type == kInputEventUsed;
                    if (!usedNow)
                        usedNow = call(m_Layout[i]);
                    EndWindows(!hasModal);
                }
                else
                    usedNow = call(m_Layout[i]);
                if (usedNow || event.type == kInputEventUsed)
                {
                    used = true;
                    break;
                }
            }
        }
        // A press that nothing used takes the keyboard focus away.
        if (type == kInputEventMouseDown && !used)
            state.keyboardControl = 0;
        if ((type == kInputEventMouseDown || type == kInputEventMouseUp) && used)
            state.mouseUsed = 1;
    }
    else
    {
        // Input events carry the flag on from one to the next; the repaint starts it again from 0.
        state.mouseUsed = 0;
        m_MouseUsed = 0;
        BeginWindows(true, !hasModal);
        bool windowsDrawn = false;
        // Walks backwards so that lower depths are drawn on top. Depths -1, 0, 2, 5 draw as 5, 2,
        // windows, 0, -1, the reverse of the input order, so what lies in front also gets the
        // event first. A modal window is painted after all of them.
        for (size_t k = m_Layout.size(); k-- > 0;)
        {
            call(m_Layout[k]);
            const bool last = k == 0;
            if (!windowsDrawn && (last || m_Layout[k - 1].depth < 1))
            {
                state.clipStack.Begin(event);
                EndWindows(!hasModal);
                state.clipStack.End(event);
                windowsDrawn = true;
            }
        }
        if (hasModal)
        {
            state.clipStack.Begin(event);
            RepaintModalWindow();
            state.clipStack.End(event);
        }
    }

    if (tabDirection != 0 && event.type != kInputEventUsed && !m_Layout.empty())
    {
        std::vector<OwnerGUIState*> owners;
        GUIWindow* focused =
            state.windows != nullptr ? state.windows->FindWindow(state.windows->focusedWindowID) : nullptr;
        // With a focused window tab cycles only through that window's controls, otherwise through
        // those of the laid-out behaviours in depth order.
        if (focused != nullptr)
            owners.push_back(&focused->ownerState);
        else
            for (LayoutNode& node : m_Layout)
                if (node.behaviour != nullptr)
                    owners.push_back(&node.behaviour->GetOwnerGUIState());
        state.keyboardControl = CycleKeyboardFocus(owners.data(), int(owners.size()), tabDirection > 0);
    }

    state.MoveKeyboardStateOut(m_Keyboard);
    if (m_Keyboard.windows != nullptr)
        m_Keyboard.windows->ReleaseAllReferences();
    m_MouseUsed = state.mouseUsed != 0 ? 1 : 0;
    source.type = event.type;
    state.SetOwnEventCurrent();
}

GUIManager& GetGUIManager()
{
    if (s_Manager == nullptr)
        GUIManager::Create();
    return *s_Manager;
}

void SetGUIManagerHooks(const GUIManagerHooks& hooks)
{
    s_Hooks = hooks;
}

const GUIManagerHooks& GetGUIManagerHooks()
{
    return s_Hooks;
}

void InstallFrameGUI()
{
    SetFrameGUI(&s_FrameGUI);
}

void UninstallFrameGUI()
{
    // Clears the slot only while this object holds it, so another installed GUI stays in place.
    if (&GetFrameGUI() == &s_FrameGUI)
        SetFrameGUI(nullptr);
}
