using System;
using System.Collections.Generic;
using VeltoEngine;

// One shop article; what the player owns of it lives in the saved profile under three statistics
// derived from its key. Names resolve through a fixed table built in code, never by reflection, so
// scene data can only pick among the record's statistics.
[Serializable]
public class ShopItem
{
    public const string OwnedPrefix = "Owned";
    public const string MaxSuffix = "Max";

    // The shield is sold once; the magnet in levels up to its power-up's highest; spare shields in packs.
    public const string ShieldLevel = "Stat10";
    public const string MagnetLevel = "Stat09";
    public const string SpareShields = "Stat11";
    private static readonly Dictionary<string, StatField> s_Names = BuildNames();

    public string key;
    public string nameKey;
    public string singularNameKey;
    public string pluralNameKey;
    public string titleKey;
    public string descriptionKey;
    public int kind;
    public int stackStep = 1;
    public int price;
    public int[] levelPrices;
    public bool blocked;
    public GameObject extraPrefab;
    public GameObject listObject;

    private static Dictionary<string, StatField> BuildNames()
    {
        Dictionary<string, StatField> names = new Dictionary<string, StatField>();
        foreach (StatField field in StatProfile.Fields)
            names[field.name] = field;
        // An unlock is owned at its first level; a pack's units are its count.
        foreach (string level in new[] { ShieldLevel, MagnetLevel, SpareShields })
            names[OwnedPrefix + level] = StatProfile.FieldNamed(level);
        names[MagnetLevel + MaxSuffix] = Fixed(MagnetLevel + MaxSuffix, PowerUp.DefaultMaxLevel);
        return names;
    }

    // A read-only name: every device's record reads the same value; writes keep nothing.
    private static StatField Fixed(string name, int value)
    {
        return new StatField(name, 0, StatReadRule.Own, p => value, (p, v) => { });
    }

    // Lets game code give a statistic a further name for the shop data.
    public static void AddName(string name, string statistic)
    {
        StatField field = StatProfile.FieldNamed(statistic);
        if (string.IsNullOrEmpty(name) || field == null)
        {
            Debug.LogWarning("ShopItem: no statistic \"" + statistic + "\" for the name \"" + name + "\"");
            return;
        }
        s_Names[name] = field;
    }

    private static StatField Named(string name)
    {
        StatField field;
        return name != null && s_Names.TryGetValue(name, out field) ? field : null;
    }

    private static StatProfile Profile
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
    }

    public bool IsAvailable()
    {
        return Profile != null && Named(key) != null;
    }

    public int GetLevel()
    {
        StatField field = Named(key);
        StatProfile profile = Profile;
        return field != null && profile != null ? field.getOwn(profile) : 0;
    }

    public void SetLevel(int value)
    {
        Write(key, value);
    }

    public int GetOwned()
    {
        return ReadCombined(OwnedPrefix + key);
    }

    public void SetOwned(int value)
    {
        Write(OwnedPrefix + key, value);
    }

    public int MaxLevel()
    {
        return ReadCombined(key + MaxSuffix);
    }

    public void SetMaxLevel(int value)
    {
        Write(key + MaxSuffix, value);
    }

    private static int ReadCombined(string name)
    {
        StatField field = Named(name);
        StatProfile profile = Profile;
        return field != null && profile != null ? profile.Read(field) : 0;
    }

    private static void Write(string name, int value)
    {
        StatField field = Named(name);
        StatProfile profile = Profile;
        if (field == null || profile == null)
        {
            Debug.LogWarning("ShopItem: the profile has no statistic \"" + name + "\"; nothing written");
            return;
        }
        field.setOwn(profile, value);
    }
}
