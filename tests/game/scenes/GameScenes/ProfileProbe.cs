using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Stands in for the game state controller: initialises the profile store on the first frame and
    // prints what it loaded. With saveLoop it then saves a counter ten times a frame, the counter in
    // the record's first and last statistic, so a cut-short file shows as two values that differ.
    // With otherDevice another device's record lands in the cloud folder while it runs. A run gains 3
    // coins, or as many as VELTO_PROFILE_PROBE_GAIN says. With VELTO_PROFILE_PROBE_RELOAD it saves at
    // its second frame and loads the scene again, as the game's menu does after a run: the scene's new
    // store reads the profile again, the probe prints what it holds, and the quit saves it.
    public class ProfileProbe : MonoBehaviour
    {
        public bool saveLoop;
        public bool otherDevice;
        private int m_Frame;
        private static bool s_Reloaded;

        private static string Text(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        private const string OtherName = "iPad4,1_other.dat";

        private static int Gain()
        {
            string text = Environment.GetEnvironmentVariable("VELTO_PROFILE_PROBE_GAIN");
            int gain;
            return int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out gain) ? gain : 3;
        }

        // Another device of the account saving its record into the cloud while this one runs.
        private static void WriteOtherDevice()
        {
            StatProfile other = new StatProfile("iPad4,1", "other-device");
            other.ownCurrency = 100;
            other.ownStat16 = 1;
            string path = System.IO.Path.Combine(iCloudBinding.DocumentsDirectory(), OtherName);
            using (System.IO.FileStream file = System.IO.File.Create(path))
                new MySerializer().Serialize(file, other);
        }

        private void Update()
        {
            m_Frame++;
            ProfileStore store = ProfileStore.Instance;
            if (m_Frame == 1)
            {
                store.Initialise();
                StatProfile own = RunTracker.Instance.profile;
                if (s_Reloaded)
                {
                    Console.WriteLine("profile: reloaded " + Text(own.ownCurrency));
                    return;
                }
                Console.WriteLine("profile: loaded " + Text(own.ownCurrency) + " " + Text(own.ownStat73) + " " +
                                  own.DeviceModel + " " + store.OwnFileName());
                if (!saveLoop)
                    own.ownCurrency += Gain();
                return;
            }
            if (m_Frame == 2 && !s_Reloaded && Environment.GetEnvironmentVariable("VELTO_PROFILE_PROBE_RELOAD") == "1")
            {
                store.Save();
                s_Reloaded = true;
                Application.LoadLevel(0);
                return;
            }
            if (otherDevice && m_Frame == 3)
                WriteOtherDevice();
            if (otherDevice && m_Frame == 30)
            {
                StatProfile own = RunTracker.Instance.profile;
                Console.WriteLine("profile: others " + Text(store.otherDevices.Count) + ", combined currency " +
                                  Text(own.Currency) + ", local copy " +
                                  System.IO.File.Exists(System.IO.Path.Combine(Application.persistentDataPath,
                                                                               OtherName)));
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
