using System;
using VeltoEngine;

namespace GameScenes
{
    // Taps a row link, an app-link row whose id holds path and query characters, and a link button
    // whose address has a scheme the opener refuses.
    public class LinkProbe : MonoBehaviour
    {
        private int m_Frame;

        private void Update()
        {
            if (++m_Frame != 2)
                return;
            ListRow row = gameObject.AddComponentOfType<ListRow>();
            row.url = "https://velto.example/board";
            row.OnClick();
            row.url = "7 & x/../y";
            row.openAsAppLink = true;
            row.OnClick();
            LinkButton button = gameObject.AddComponentOfType<LinkButton>();
            button.url = "file:///etc/passwd";
            button.OnClick();
            Console.WriteLine("link: tapped");
        }
    }
}
