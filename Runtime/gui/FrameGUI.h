#pragma once
// The per-frame work that the player loop asks of the immediate-mode GUI and the generated-text
// cache. The base class ages the text-mesh cache and does nothing else, so the loop runs before the
// immediate-mode GUI exists; it installs an implementation with SetFrameGUI. Main thread only.
class IFrameGUI
{
public:
    virtual ~IFrameGUI();

    // GUIManager::ProcessInputEvents: the queued input events to the OnGUI handlers.
    virtual void ProcessInputEvents() {}
    // The GUI manager's event-used flag, set by ProcessInputEvents.
    virtual bool IsEventUsed() { return false; }
    // GUIManager::Repaint: the OnGUI repaint pass.
    virtual void Repaint() {}
    // TextMeshGenerator::TrimCache: generated text unused for more than 5 frames goes.
    virtual void TrimTextCache();
};

// The installed implementation, or the built-in one that does nothing.
IFrameGUI& GetFrameGUI();
// Null restores the built-in one. The caller keeps ownership.
void SetFrameGUI(IFrameGUI* gui);
