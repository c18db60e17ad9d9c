using VeltoEngine;

// Swaps two screens on a tap while the game is in one state: the menu's shop button shows the shop
// and hides the menu, the shop's back button the other way round. With a carousel index it moves the
// menu's carousel to that page instead.
public class PageSwitchButton : MonoBehaviour
{
    public int fromState = (int)GameState.Menu;
    public PageHolder show;
    public PageHolder hide;
    public int carouselIndex = -1;

    // The interface kit's click message.
    public void OnTap()
    {
        OnClick();
    }

    public void OnClick()
    {
        HudController hud = HudController.Instance;
        if (hud == null || !ScreenButtons.TakesTapIn(fromState))
            return;
        if (carouselIndex >= 0)
        {
            MenuCarousel carousel = MenuCarousel.Instance;
            if (carousel != null)
                carousel.MoveTo(carouselIndex);
            return;
        }
        if (hide != null)
            hud.FadeScreen(hide, false, -1F, 0F);
        if (show != null)
            hud.FadeScreen(show, true, -1F, 0F);
        float fade = 0F;
        foreach (PageHolder holder in new[] {show, hide})
            if (holder != null && holder.page != null && holder.page.PageDuration() > fade)
                fade = holder.page.PageDuration();
        ScreenButtons.Hold(fromState, fade);
    }
}
