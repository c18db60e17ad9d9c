/*
 * Keeps one spinner at a time, reached through the file-wide gIndicator, which the constructor
 * sets and the destructor clears. PresentActivityIndicator creates one only while that pointer is
 * null, Show attaches it to its parent and LayoutSubviews centres it. DismissActivityIndicator
 * detaches and deletes it. The two script calls go through the same pair.
 */
#include "Classes/ActivityIndicator.h"

#include "Classes/ShellEntryPoints.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"

namespace
{
ActivityIndicator* gIndicator = nullptr;

// The system's styles: 0 large white (37 points), 1 white and 2 gray (20 points).
float IndicatorSide(int style)
{
    return style == 0 ? 37.0f : 20.0f;
}
} // namespace

ActivityIndicator::ActivityIndicator(int style)
    : View(MakeRect(0.0f, 0.0f, IndicatorSide(style), IndicatorSide(style))), m_Style(style)
{
    gIndicator = this;
}

ActivityIndicator::~ActivityIndicator()
{
    // Compared first, so that destroying an older indicator leaves a newer one registered.
    if (gIndicator == this)
        gIndicator = nullptr;
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return gIndicator;
}

void ActivityIndicator::Show(View* parent)
{
    // Set before the layout below, because LayoutSubviews returns early without a parent.
    _parent = parent;
    if (parent)
        parent->AddSubview(this);
    m_Animating = true;
    SetNeedsLayout();
    LayoutIfNeeded();
}

void ActivityIndicator::LayoutSubviews()
{
    if (!_parent)
        return;
    const Rect parentBounds = _parent->GetBounds();
    const Rect bounds = GetBounds();
    // A 37 point square in a 320 by 480 parent gets the origin (141.5, 221.5).
    SetFrame(MakeRect(parentBounds.width * 0.5f - bounds.width * 0.5f,
                      parentBounds.height * 0.5f - bounds.height * 0.5f, bounds.width, bounds.height));
}

void PresentActivityIndicator(View* parent, int style)
{
    if (gIndicator || style < 0)
        return;
    ActivityIndicator* indicator = new ActivityIndicator(style);
    indicator->SetContentScaleFactor(Screen::Main()->GetScale());
    indicator->Show(parent);
}

void DismissActivityIndicator()
{
    ActivityIndicator* indicator = gIndicator;
    if (!indicator)
        return;
    indicator->StopAnimating();
    indicator->RemoveFromSuperview();
    delete indicator;
}

void StartLoadingIndicator()
{
    if (VeltoView* view = GetAppVeltoView())
        PresentActivityIndicator(view, GetActivityIndicatorStyleSetting());
}

void StopLoadingIndicator()
{
    DismissActivityIndicator();
}
