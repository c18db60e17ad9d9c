using VeltoEngine;

// The grid layout's face that tweens call: a re-arrangement request for the next update. The
// arranging itself comes with the layouts.
public class UIGridLayout : UIComponentBase
{
    public bool arrangePending;

    public void RequestArrange()
    {
        arrangePending = true;
        enabled = true;
    }

    public virtual void Arrange()
    {
        arrangePending = false;
    }

    // The layout that arranges the object (itself or the nearest above it); without one the caller's
    // request flag is switched off.
    public static UIGridLayout RequestArrangeFor(GameObject go, UIGridLayout known, ref bool requesting)
    {
        UIGridLayout layout = known ? known : UIKitTools.FindComponentUpwards<UIGridLayout>(go);
        if (!layout)
        {
            requesting = false;
            return null;
        }
        layout.RequestArrange();
        return layout;
    }
}
