using System;
using VeltoEngine;

namespace ServicesScenes
{
    // Shares a text, a link and a file path, and prints one "share: " line per sheet outcome.
    public class SharingProbe : MonoBehaviour
    {
        private int m_Frame;

        private void Start()
        {
            SharingManager.onSharingFinishedWithActivityType += type => Console.WriteLine("share: finished " + type);
            SharingManager.onSharingCancelled += () => Console.WriteLine("share: cancelled");
        }

        private void Update()
        {
            if (++m_Frame != 2)
                return;
            SharingBinding.setPopoverPosition(10f, 20f);
            SharingBinding.shareItems(new[] { "hello", "https://example.org", "/etc/passwd" });
            Console.WriteLine("share: asked at frame " + m_Frame);
        }
    }
}
