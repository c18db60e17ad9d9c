using VeltoEngine;

// The main menu's scrolling row of pages. Skeleton: the one-time jump flags and the last layout size.
public class MenuCarousel : SceneSingleton<MenuCarousel>
{
    public bool jumpedForState6;
    public bool jumpedForState12;
    public Vector2 laidOutSize;

    public void Layout(float uiWidth, float uiHeight)
    {
        laidOutSize = new Vector2(uiWidth, uiHeight);
    }
}
