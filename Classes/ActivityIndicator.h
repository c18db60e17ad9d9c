#pragma once
// The activity indicator that spins over the splash at launch and, on request of the scripts, over
// the engine view. At most one exists. Main thread only.
#include "Host/app/Views.h"

class ActivityIndicator : public View
{
public:
    explicit ActivityIndicator(int style);
    ~ActivityIndicator() override;
    const char* GetClassName() const override { return "ActivityIndicator"; }

    // Stores the parent, adds itself to it and starts animating.
    void Show(View* parent);
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    int GetStyle() const { return m_Style; }
    // Centred in the parent's bounds.
    void LayoutSubviews() override;

    // The one indicator, or null.
    static ActivityIndicator* Instance();

private:
    View* _parent = nullptr; // not owned
    int m_Style;
    bool m_Animating = false;
};

// Nothing when an indicator exists or the style is negative.
void PresentActivityIndicator(View* parent, int style);
void DismissActivityIndicator();
// The script calls: over the engine view with the player setting's style; stop hides it.
void StartLoadingIndicator();
void StopLoadingIndicator();
