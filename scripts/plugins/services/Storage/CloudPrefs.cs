using System.Collections.Generic;
using VeltoEngine;

// Writes every value both to the cloud key-value store and to the player preferences; reads come
// from the cloud store only.
public static class CloudPrefs
{
    public static bool documentStoreAvailable;

    static CloudPrefs()
    {
        documentStoreAvailable = iCloudBinding.DocumentStoreAvailable();
    }

    public static bool synchronize()
    {
        return iCloudBinding.Synchronize();
    }

    public static bool hasKey(string key)
    {
        return iCloudBinding.HasKey(key);
    }

    public static IList<object> allKeys()
    {
        return iCloudBinding.AllKeys();
    }

    public static void removeObjectForKey(string key)
    {
        iCloudBinding.RemoveObjectForKey(key);
        PlayerPrefs.DeleteKey(key);
    }

    public static void removeAll()
    {
        iCloudBinding.RemoveAll();
        PlayerPrefs.DeleteAll();
    }

    public static void setInt(string key, int value)
    {
        iCloudBinding.SetInt(value, key);
        PlayerPrefs.SetInt(key, value);
    }

    public static void setFloat(string key, float value)
    {
        iCloudBinding.SetDouble(value, key);
        PlayerPrefs.SetFloat(key, value);
    }

    public static void setString(string key, string value)
    {
        iCloudBinding.SetString(value, key);
        PlayerPrefs.SetString(key, value);
    }

    public static void setBool(string key, bool value)
    {
        iCloudBinding.SetBool(value, key);
        PlayerPrefs.SetInt(key, value ? 1 : 0);
    }

    public static void setDictionary(string key, IDictionary<string, object> map)
    {
        iCloudBinding.SetDictionary(map.mapToText(), key);
    }

    public static int getInt(string key)
    {
        return iCloudBinding.IntForKey(key);
    }

    public static float getFloat(string key)
    {
        return iCloudBinding.DoubleForKey(key);
    }

    public static string getString(string key)
    {
        return iCloudBinding.StringForKey(key);
    }

    public static bool getBool(string key)
    {
        return iCloudBinding.BoolForKey(key);
    }

    public static IDictionary<string, object> getDictionary(string key)
    {
        return iCloudBinding.DictionaryForKey(key);
    }
}
