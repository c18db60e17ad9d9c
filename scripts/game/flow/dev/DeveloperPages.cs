#if VELTO_DEV_MENU
using VeltoEngine;

// The menu's pages.
public partial class DeveloperMenu
{
    public void DrawPage(int number)
    {
        title = "Page " + number;
    }
}
#endif
