using System;
using VeltoEngine;

namespace LocalizationPlayerScripts
{
    // Prints the table's texts in the first frame, switches to French and prints them again; prints
    // each change of language the scene hears of.
    public class LocalizationProbe : MonoBehaviour
    {
        private int frame;

        private void Update()
        {
            if (++frame != 1)
                return;
            Print("before");
            LocalizationTable.CurrentLanguage = "French";
            Print("after");
        }

        private void OnLanguageChanged()
        {
            Console.WriteLine("loc: heard " + LocalizationTable.CurrentLanguage);
        }

        private static void Print(string when)
        {
            Console.WriteLine("loc: " + when + " " + LocalizationTable.Get(UIKitConstants.HeaderKey) + " | " +
                              LocalizationTable.Get("greet") + " | " + LocalizationTable.Get("farewell").Replace("\n", "<LF>") + " | " +
                              LocalizationTable.Get("missing"));
        }
    }
}
