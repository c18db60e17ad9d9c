using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Stands in for the game state controller: initialises the profile store on the first frame and
    // prints what it loaded. With saveLoop it then saves a counter ten times a frame, the counter in
    // the record's first and last statistic, so a cut-short file shows as two values that differ.
    public class ProfileProbe : MonoBehaviour
    {
        public bool saveLoop;
        private int m_Frame;

        private static string Text(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        private void Update()
        {
            m_Frame++;
            ProfileStore store = ProfileStore.Instance;
            if (m_Frame == 1)
            {
                store.Initialise();
                StatProfile own = RunTracker.Instance.profile;
                Console.WriteLine("profile: loaded " + Text(own.ownCurrency) + " " + Text(own.ownStat73) + " " +
                                  own.DeviceModel + " " + store.OwnFileName());
                if (!saveLoop)
                    own.ownCurrency += 3;
                return;
            }
            if (!saveLoop)
                return;
            StatProfile record = RunTracker.Instance.profile;
            for (int i = 0; i < 10; i++)
            {
                record.ownCurrency += 1;
                record.ownStat73 = record.ownCurrency;
                store.Save();
            }
            if (m_Frame == 2)
                Console.WriteLine("profile: saving");
        }
    }
}
