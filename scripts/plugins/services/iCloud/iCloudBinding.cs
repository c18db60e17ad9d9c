using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using VeltoEngine;

// The cloud key-value store and documents folder: each operation calls one native of the service
// bridge on the iPhone player and answers a default elsewhere. Changes from other devices arrive
// as iCloudManager's events.
public class iCloudBinding
{
    private const RuntimePlatform kBridgePlatform = (RuntimePlatform)8;

    [DllImport("__Internal")]
    private static extern bool _iCloudSynchronize();

    [DllImport("__Internal")]
    private static extern string _iCloudUbiquityIdentityToken();

    [DllImport("__Internal")]
    private static extern void _iCloudRemoveObjectForKey(string key);

    [DllImport("__Internal")]
    private static extern bool _iCloudHasKey(string key);

    [DllImport("__Internal")]
    private static extern string _iCloudStringForKey(string key);

    [DllImport("__Internal")]
    private static extern string _iCloudAllKeys();

    [DllImport("__Internal")]
    private static extern void _iCloudRemoveAll();

    [DllImport("__Internal")]
    private static extern void _iCloudSetString(string value, string key);

    [DllImport("__Internal")]
    private static extern string _iCloudDictionaryForKey(string key);

    [DllImport("__Internal")]
    private static extern void _iCloudSetDictionary(string jsonText, string key);

    [DllImport("__Internal")]
    private static extern float _iCloudDoubleForKey(string key);

    [DllImport("__Internal")]
    private static extern void _iCloudSetDouble(double value, string key);

    [DllImport("__Internal")]
    private static extern int _iCloudIntForKey(string key);

    [DllImport("__Internal")]
    private static extern void _iCloudSetInt(int value, string key);

    [DllImport("__Internal")]
    private static extern bool _iCloudBoolForKey(string key);

    [DllImport("__Internal")]
    private static extern void _iCloudSetBool(bool value, string key);

    [DllImport("__Internal")]
    private static extern bool _iCloudDocumentStoreAvailable();

    [DllImport("__Internal")]
    private static extern string _iCloudDocumentsDirectory();

    [DllImport("__Internal")]
    private static extern bool _iCloudIsFileInCloud(string name);

    [DllImport("__Internal")]
    private static extern bool _iCloudIsFileDownloaded(string name);

    [DllImport("__Internal")]
    private static extern bool _iCloudAddFile(string name);

    [DllImport("__Internal")]
    private static extern void _iCloudEvictFile(string name);

    private static bool onDevice
    {
        get { return Application.platform == kBridgePlatform; }
    }

    // A document name is one plain path component; anything else could reach outside the folder.
    internal static bool IsPlainFileName(string name)
    {
        return !string.IsNullOrEmpty(name) && name != "." && name != ".." && name.IndexOf('/') < 0 &&
               name.IndexOf('\\') < 0 && name.IndexOf('\0') < 0;
    }

    private static bool checkedName(string name)
    {
        if (IsPlainFileName(name))
            return true;
        Debug.LogError("iCloud: the document name \"" + name + "\" is not a plain file name; the request is refused.");
        return false;
    }

    public static bool Synchronize()
    {
        return onDevice ? _iCloudSynchronize() : false;
    }

    public static string UbiquityIdentityToken()
    {
        return onDevice ? _iCloudUbiquityIdentityToken() : "";
    }

    public static void RemoveObjectForKey(string key)
    {
        if (onDevice)
            _iCloudRemoveObjectForKey(key);
    }

    public static bool HasKey(string key)
    {
        return onDevice ? _iCloudHasKey(key) : false;
    }

    public static string StringForKey(string key)
    {
        return onDevice ? _iCloudStringForKey(key) : "";
    }

    public static IList<object> AllKeys()
    {
        return onDevice ? _iCloudAllKeys().textToList() : new List<object>();
    }

    public static void RemoveAll()
    {
        if (onDevice)
            _iCloudRemoveAll();
    }

    public static void SetString(string value, string key)
    {
        if (onDevice)
            _iCloudSetString(value, key);
    }

    public static IDictionary<string, object> DictionaryForKey(string key)
    {
        return onDevice ? _iCloudDictionaryForKey(key).textToMap() : new Dictionary<string, object>();
    }

    public static void SetDictionary(string jsonText, string key)
    {
        if (onDevice)
            _iCloudSetDictionary(jsonText, key);
    }

    public static float DoubleForKey(string key)
    {
        return onDevice ? _iCloudDoubleForKey(key) : 0f;
    }

    public static void SetDouble(double value, string key)
    {
        if (onDevice)
            _iCloudSetDouble(value, key);
    }

    public static int IntForKey(string key)
    {
        return onDevice ? _iCloudIntForKey(key) : 0;
    }

    public static void SetInt(int value, string key)
    {
        if (onDevice)
            _iCloudSetInt(value, key);
    }

    public static bool BoolForKey(string key)
    {
        return onDevice ? _iCloudBoolForKey(key) : false;
    }

    public static void SetBool(bool value, string key)
    {
        if (onDevice)
            _iCloudSetBool(value, key);
    }

    public static bool DocumentStoreAvailable()
    {
        return onDevice ? _iCloudDocumentStoreAvailable() : false;
    }

    public static string DocumentsDirectory()
    {
        return onDevice ? _iCloudDocumentsDirectory() : "";
    }

    public static bool IsFileInCloud(string name)
    {
        return onDevice && checkedName(name) ? _iCloudIsFileInCloud(name) : false;
    }

    public static bool IsFileDownloaded(string name)
    {
        return onDevice && checkedName(name) ? _iCloudIsFileDownloaded(name) : false;
    }

    public static bool AddFile(string name)
    {
        return onDevice && checkedName(name) ? _iCloudAddFile(name) : false;
    }

    public static void EvictFile(string name)
    {
        if (onDevice && checkedName(name))
            _iCloudEvictFile(name);
    }
}
