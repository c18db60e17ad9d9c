using System;
using VeltoEngine;
using static ProbeAnswers;

// Probes of VeltoEngine.LightmapSettings; each answers what it saw, joined with "|".
public static class LightmapProbes
{
    static string Name(Texture2D texture)
    {
        return texture == null ? "-" : texture.name;
    }

    // Each value is set from mode 2; the mode read back follows the outcome.
    public static string Modes()
    {
        int[] values = new int[] { 0, 1, 3, 4, -1, int.MaxValue, int.MinValue };
        string[] seen = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
        {
            LightmapSettings.lightmapsMode = 2;
            int value = values[i];
            string outcome = CatchFullName(() => LightmapSettings.lightmapsMode = value);
            seen[i] = value + ">" + LightmapSettings.lightmapsMode + ":" + outcome;
        }
        return string.Join("|", seen);
    }

    // Reads the lightmaps, shows that the answer is a copy, then sets them back with a null
    // element and a new record behind them.
    public static string RoundTrip()
    {
        LightmapData[] read = LightmapSettings.lightmaps;
        string first = read.Length + ":" + Name(read[0].lightmap) + Name(read[0].indirectLightmap) + "," +
                       Name(read[1].lightmap) + Name(read[1].indirectLightmap);
        string typed = (read[0].lightmap is Texture2D).ToString();
        read[0].lightmap = null;
        string unchanged = Name(LightmapSettings.lightmaps[0].lightmap);
        LightmapData[] written = new LightmapData[read.Length + 2];
        LightmapData[] again = LightmapSettings.lightmaps;
        Array.Copy(again, written, again.Length);
        written[again.Length + 1] = new LightmapData();
        LightmapSettings.lightmaps = written;
        return string.Join("|", new string[] { first, typed, unchanged, LightmapSettings.lightmaps.Length.ToString() });
    }

    public static string NullArray()
    {
        LightmapSettings.lightmaps = null;
        LightmapData[] read = LightmapSettings.lightmaps;
        return read == null ? "null" : read.Length.ToString();
    }

    public static string Probes()
    {
        string before = (LightmapSettings.lightProbes == null).ToString();
        LightmapSettings.lightProbes = null;
        string cleared = (LightmapSettings.lightProbes == null).ToString();
        return before + "|" + cleared + "|" + LightmapSettings.bakedColorSpace;
    }

    public static string WithoutSettings()
    {
        string setBad = CatchFullName(() => LightmapSettings.lightmapsMode = 4);
        string setGood = CatchFullName(() => LightmapSettings.lightmapsMode = 2);
        string setMaps = CatchFullName(() => LightmapSettings.lightmaps = new LightmapData[] { new LightmapData() });
        string setProbes = CatchFullName(() => LightmapSettings.lightProbes = null);
        return string.Join("|", new string[] {
            setBad, setGood, setMaps, setProbes, LightmapSettings.lightmapsMode.ToString(),
            LightmapSettings.lightmaps.Length.ToString(), LightmapSettings.bakedColorSpace.ToString(),
            (LightmapSettings.lightProbes == null).ToString() });
    }
}
