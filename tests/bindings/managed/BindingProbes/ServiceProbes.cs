using System;
using VeltoEngine;
using Random = VeltoEngine.Random;

// Random's ranges and the preference kinds, each probe answering what it saw joined with "|".
public static class ServiceProbes
{
    // Over many draws: the set of values of Range(5, 2) and Range(2, 5), whether Range(1, 2) ever
    // gave 1, and the two aliases.
    public static string Ranges()
    {
        Random.seed = 12345;
        bool[] down = new bool[8];
        bool[] up = new bool[8];
        bool sawMin = false;
        bool inFloatRange = true;
        for (int i = 0; i < 2000; i++)
        {
            down[Random.Range(5, 2)] = true;
            up[Random.Range(2, 5)] = true;
            float f = Random.Range(1F, 2F);
            sawMin = sawMin || f == 1F;
            inFloatRange = inFloatRange && f > 1F && f <= 2F;
        }
        string downSet = "";
        string upSet = "";
        for (int i = 0; i < 8; i++)
        {
            if (down[i])
                downSet += i;
            if (up[i])
                upSet += i;
        }
        return downSet + "|" + upSet + "|" + sawMin + "|" + inFloatRange + "|" + Random.Range(5, 5) + "|" +
               Random.RandomRange(7, 7) + "|" + Random.RandomRange(3F, 3F);
    }

    public static string PreferenceKinds()
    {
        PlayerPrefs.DeleteAll();
        PlayerPrefs.SetFloat("f", 1.5F);
        PlayerPrefs.SetString("s", "text");
        string missing = PlayerPrefs.GetString("missing");
        return (missing != null && missing.Length == 0) + "|" + PlayerPrefs.GetInt("f", 42) + "|" +
               PlayerPrefs.GetFloat("s", 2.5F) + "|" + PlayerPrefs.GetFloat("f") + "|" + PlayerPrefs.GetInt("missing");
    }
}
