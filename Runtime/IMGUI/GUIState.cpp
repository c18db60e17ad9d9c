/*
 * Holds the state that GUI calls share while an OnGUI call runs, and gives controls ids that stay
 * the same from event to event. BeginOnGUI picks an owner and rewinds its id list, controls then
 * request ids in call order, and EndOnGUI lets the owner go, so the two calls must be paired.
 * Keyboard focus, windows and named controls live in a master copy between events and are moved in
 * and out around them. During a key-down the id requests also note the neighbours of the focused
 * control, which CycleKeyboardFocus reads afterwards.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
// Memory label of the owners' control-id lists.
const int kMemGUIControlIDs = 57;

// DestroyGUIState leaves this one alone, so id numbering and the hot control outlive a GUIState.
PersistentGUIState* s_Persistent = nullptr;
GUIState* s_State = nullptr;
} // namespace

OwnerGUIState::OwnerGUIState()
    : tabState(1), firstFocusableID(-1), lastFocusableID(-1), previousID(-1), nextID(-1), hasFocus(0),
      readPosition(0), m_Entries(kMemGUIControlIDs)
{
}

// The entries stay; only the read position goes back to the start, which is what lets the next
// event match the same ids again.
void OwnerGUIState::Reset()
{
    tabState = 1;
    firstFocusableID = lastFocusableID = previousID = nextID = -1;
    hasFocus = 0;
    readPosition = 0;
}

int OwnerGUIState::GetNextID(int hint, bool focusable)
{
    // The search only goes forward. With hints A, B, C stored, asking for A and then C skips B,
    // and a later request for B in the same pass gets a new entry.
    for (uint32_t i = readPosition; i < m_Entries.Size(); ++i)
        if (m_Entries[i].hint == hint)
        {
            readPosition = i + 1;
            return m_Entries[i].id;
        }
    Entry entry = {};
    entry.hint = hint;
    entry.id = GetPersistentGUIState().nextPermanentID++;
    entry.focusable = focusable ? 1 : 0;
    entry.rect = Rectf(-1.0F, -1.0F, -1.0F, -1.0F);
    m_Entries.PushBack(entry);
    // Nothing is left to match after an append, so further requests in this pass append too, until
    // Reset rewinds.
    readPosition = m_Entries.Size();
    return entry.id;
}

int OwnerGUIState::GetControlID(int hint, bool focusable, int keyboardControl, const InputEvent& event,
                                bool enabled)
{
    const int id = GetNextID(hint, focusable);
    // With focusable ids 4, 5, 6 and the focus on 5, this leaves firstFocusableID 4, previousID 4,
    // nextID 6 and lastFocusableID 6. If the focused id never turns up, hasFocus stays 0 and
    // CycleKeyboardFocus ignores previousID.
    if (event.type == kInputEventKeyDown && enabled && focusable)
    {
        if (tabState == 2)
        {
            nextID = id;
            tabState = 3;
        }
        else if (tabState == 1)
        {
            if (firstFocusableID == -1)
                firstFocusableID = id;
            if (id == keyboardControl)
            {
                tabState = 2;
                hasFocus = 1;
            }
            else
                previousID = id;
        }
        lastFocusableID = id;
    }
    return id;
}

// The pointer leads into the id list, so use it before requesting another id, which can append to
// that list.
OwnerGUIState::Entry* OwnerGUIState::FindEntry(int id)
{
    for (Entry& entry : m_Entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The pointers are nulled after the delete, so releasing the same state twice does no harm.
void ReleaseKeyboardFocusState(KeyboardFocusState& state)
{
    delete state.windows;
    state.windows = nullptr;
    delete state.namedControls;
    state.namedControls = nullptr;
}

GUIState::GUIState()
    : keyboardControl(0), namedControls(nullptr), windows(nullptr), color(1.0F, 1.0F, 1.0F, 1.0F),
      backgroundColor(1.0F, 1.0F, 1.0F, 1.0F), contentColor(1.0F, 1.0F, 1.0F, 1.0F), enabled(1), changed(0),
      depth(0), keyboardFocusVisible(1), pendingControlName(nullptr), currentOwner(nullptr), mouseUsed(0),
      onGUIDepth(0), m_MouseTooltip(nullptr), m_KeyboardTooltip(nullptr),
      m_Persistent(&GetPersistentGUIState()), m_CurrentEvent(&m_OwnEvent)
{
}

// The windows and named controls are freed only if they are still held here; after
// MoveKeyboardStateOut both pointers are null and the master owns them.
GUIState::~GUIState()
{
    FreeTooltips();
    delete pendingControlName;
    delete windows;
    delete namedControls;
}

// Colours, enabled and changed start afresh, so what one owner's script set does not leak into the
// next. Keyboard focus and the clip stack are left as they are.
void GUIState::BeginOnGUI(OwnerGUIState& owner)
{
    currentOwner = &owner;
    color = backgroundColor = contentColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    enabled = 1;
    changed = 0;
    depth = 1;
    owner.Reset();
    ++onGUIDepth;
}

void GUIState::EndOnGUI()
{
    // A name that no control picked up is dropped here, or it would stick to the first control of
    // the next OnGUI call.
    delete pendingControlName;
    pendingControlName = nullptr;
    FreeTooltips();
    currentOwner = nullptr;
    --onGUIDepth;
}

void GUIState::FreeTooltips()
{
    delete m_MouseTooltip;
    delete m_KeyboardTooltip;
    m_MouseTooltip = m_KeyboardTooltip = nullptr;
}

int GUIState::GetControlID(int hint, int focusType)
{
    // Without an owner there is no list to match against, so each call gives a new id that will
    // not repeat on the next event.
    if (currentOwner == nullptr)
        return GetPermanentControlID();
    InputEvent& event = GetEvent();
    // A used event takes no entry from the list, and -1 tells the overload with a rect to store
    // nothing.
    if (event.type == kInputEventUsed)
        return -1;
    const bool focusable = focusType != kGUIFocusNative && focusType != kGUIFocusPassive;
    const int id = currentOwner->GetControlID(hint, focusable, keyboardControl, event, enabled != 0);
    // A passive control leaves the name pending for the next control that is not passive.
    if (focusType != kGUIFocusPassive && pendingControlName != nullptr)
    {
        if (namedControls == nullptr)
            namedControls = new NamedControlMap();
        // The window id is stored with the name so that FocusControl can focus the window as well
        // as the control.
        const GUIWindow* window = windows != nullptr ? windows->GetCurrentWindow() : nullptr;
        NamedControl named = {id, window != nullptr ? window->id : -1};
        (*namedControls)[*pendingControlName] = named;
        delete pendingControlName;
        pendingControlName = nullptr;
    }
    return id;
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    const int id = GetControlID(hint, focusType);
    if (currentOwner == nullptr || id == -1)
        return id;
    const uint32_t type = GetEvent().type;
    const bool focusable = focusType != kGUIFocusNative && focusType != kGUIFocusPassive;
    // The stored rect keeps its earlier value during layout; a new entry holds -1 in all four
    // fields until another event type supplies one.
    if (focusable && type != kInputEventLayout && type != kInputEventUsed)
        if (OwnerGUIState::Entry* entry = currentOwner->FindEntry(id))
            entry->rect = rect;
    return id;
}

void GUIState::SetNextControlName(const char* name)
{
    delete pendingControlName;
    pendingControlName = name != nullptr ? new std::string(name) : nullptr;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (namedControls == nullptr)
        return std::string();
    // Ids are handed out from 1 upwards, so a keyboardControl of 0 matches no name.
    for (const NamedControlMap::value_type& named : *namedControls)
        if (named.second.controlID == keyboardControl)
            return named.first;
    return std::string();
}

void GUIState::FocusControl(const char* name)
{
    NamedControlMap::const_iterator it;
    if (namedControls != nullptr && name != nullptr &&
        (it = namedControls->find(name)) != namedControls->end())
    {
        keyboardControl = it->second.controlID;
        if (windows != nullptr)
            windows->focusedWindowID = it->second.windowID;
        return;
    }
    // An unknown or null name clears the focus of both the control and the window.
    keyboardControl = 0;
    if (windows != nullptr)
        windows->focusedWindowID = -1;
}

void GUIState::SetMouseTooltip(const UTF16String& text)
{
    // The last caller in a pass wins, and a pointer obtained earlier from GetTooltip is no longer
    // valid.
    delete m_MouseTooltip;
    m_MouseTooltip = new UTF16String(text.text, text.length);
}

void GUIState::SetKeyboardTooltip(const UTF16String& text)
{
    delete m_KeyboardTooltip;
    m_KeyboardTooltip = new UTF16String(text.text, text.length);
}

const UTF16String* GUIState::GetTooltip() const
{
    return m_MouseTooltip != nullptr ? m_MouseTooltip : m_KeyboardTooltip;
}

void GUIState::MoveKeyboardStateIn(KeyboardFocusState& master)
{
    keyboardControl = master.keyboardControl;
    keyboardFocusVisible = master.keyboardFocusVisible;
    windows = master.windows;
    namedControls = master.namedControls;
    // Nulling the source leaves a single owner, so the window list and names are not deleted
    // twice.
    master.windows = nullptr;
    master.namedControls = nullptr;
}

void GUIState::MoveKeyboardStateOut(KeyboardFocusState& master)
{
    master.keyboardControl = keyboardControl;
    master.keyboardFocusVisible = keyboardFocusVisible;
    master.windows = windows;
    master.namedControls = namedControls;
    windows = nullptr;
    namedControls = nullptr;
}

PersistentGUIState& GetPersistentGUIState()
{
    if (s_Persistent == nullptr)
        s_Persistent = new PersistentGUIState();
    return *s_Persistent;
}

GUIState& GetGUIState()
{
    if (s_State == nullptr)
        s_State = new GUIState();
    return *s_State;
}

// Does not create the state: null before the first GetGUIState and after DestroyGUIState.
GUIState* GetGUIStatePtr()
{
    return s_State;
}

void DestroyGUIState()
{
    delete s_State;
    s_State = nullptr;
}

int GetTypeForControl(GUIState& state, const InputEvent& event, int id)
{
    const int type = int(event.type);
    const int hot = state.GetHotControl();
    const bool clip = state.clipStack.IsEnabled();
    if (hot != 0)
    {
        if (type == kInputEventKeyDown || type == kInputEventKeyUp || type == kInputEventScrollWheel)
        {
            if (state.enabled == 0)
                return kInputEventIgnore;
            // Outside the clip, keys and scrolling still reach the hot control and the one with
            // keyboard focus.
            if (!clip && id != hot && id != state.keyboardControl)
                return kInputEventIgnore;
            return type;
        }
        if (type >= kInputEventMouseDown && type <= kInputEventMouseDrag)
        {
            if (state.enabled == 0)
                return kInputEventIgnore;
            // The hot control gets the mouse even outside the clip, so a button pressed inside and
            // released outside still sees the mouse-up and can let go.
            return (clip || id == hot) ? type : int(kInputEventIgnore);
        }
        return type;
    }
    return GetFilteredEventType(state, event);
}

int GetFilteredEventType(GUIState& state, const InputEvent& event)
{
    const int type = int(event.type);
    // A disabled GUI must still lay out and paint itself, so those types pass.
    if (state.enabled == 0)
        return (type == kInputEventRepaint || type == kInputEventLayout || type == kInputEventUsed)
                   ? type
                   : int(kInputEventIgnore);
    if (!state.clipStack.IsEnabled() &&
        (type == kInputEventMouseDown || type == kInputEventMouseUp || type == 9 || type == 10))
        return kInputEventIgnore;
    return type;
}

// Relies on what the owners recorded during the key-down pass, so call it before they are reset.
int CycleKeyboardFocus(OwnerGUIState* const* owners, int count, bool forward)
{
    if (count <= 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < count; ++i)
        if (owners[i]->hasFocus != 0)
        {
            focused = i;
            break;
        }
    if (forward)
    {
        if (focused != -1 && owners[focused]->nextID != -1)
            return owners[focused]->nextID;
        // The search ends with the focused owner itself, so focus wraps round. With 3 owners and
        // the focus in the last, the order is 0, 1, 2.
        const int start = focused != -1 ? focused + 1 : 0;
        for (int k = 0; k < count; ++k)
        {
            const OwnerGUIState* owner = owners[(start + k) % count];
            if (owner->firstFocusableID != -1)
                return owner->firstFocusableID;
        }
        return 0;
    }
    if (focused != -1 && owners[focused]->previousID != -1)
        return owners[focused]->previousID;
    const int start = focused != -1 ? focused - 1 : count - 1;
    for (int k = 0; k < count; ++k)
    {
        // The remainder of a negative number is not positive in C++, hence the added count: with 3
        // owners and start -1 the order is 2, 1, 0.
        const OwnerGUIState* owner = owners[((start - k) % count + count) % count];
        if (owner->lastFocusableID != -1)
            return owner->lastFocusableID;
    }
    return 0;
}
