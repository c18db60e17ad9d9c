using System;
using System.Text;
using VeltoEngine;

public enum PrefsArrayKind : byte
{
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
}

// Values the player preferences cannot hold directly, each stored under one key as text: numeric
// and bool arrays as a base64 block with a kind byte, least significant byte first on every
// processor; string arrays as a base64 length header, a separator and the strings.
public static class PrefsValueStore
{
    private const char kSeparator = '|';

    private static byte[] byteBlock;
    private static int index;
    private static int swapOuter;
    private static int swapInner;

    private static void startBlock()
    {
        swapOuter = BitConverter.IsLittleEndian ? 0 : 3;
        swapInner = BitConverter.IsLittleEndian ? 0 : 1;
        if (byteBlock == null)
            byteBlock = new byte[4];
        index = 1;
    }

    private static void putBytes(byte[] block)
    {
        block[index] = byteBlock[swapOuter];
        block[index + 1] = byteBlock[1 + swapInner];
        block[index + 2] = byteBlock[2 - swapInner];
        block[index + 3] = byteBlock[3 - swapOuter];
        index += 4;
    }

    private static void takeBytes(byte[] block)
    {
        byteBlock[swapOuter] = block[index];
        byteBlock[1 + swapInner] = block[index + 1];
        byteBlock[2 - swapInner] = block[index + 2];
        byteBlock[3 - swapOuter] = block[index + 3];
        index += 4;
    }

    private static void putInt(byte[] block, int value)
    {
        byte[] bytes = BitConverter.GetBytes(value);
        Buffer.BlockCopy(bytes, 0, byteBlock, 0, 4);
        putBytes(block);
    }

    private static void putFloat(byte[] block, float value)
    {
        byte[] bytes = BitConverter.GetBytes(value);
        Buffer.BlockCopy(bytes, 0, byteBlock, 0, 4);
        putBytes(block);
    }

    private static int takeInt(byte[] block)
    {
        takeBytes(block);
        return BitConverter.ToInt32(byteBlock, 0);
    }

    private static float takeFloat(byte[] block)
    {
        takeBytes(block);
        return BitConverter.ToSingle(byteBlock, 0);
    }

    private static bool save(string key, string text)
    {
        try
        {
            PlayerPrefs.SetString(key, text);
            return true;
        }
        catch (Exception e)
        {
            Debug.LogError("PrefsValueStore: could not store the preference " + key + ": " + e.Message);
            return false;
        }
    }

    private static bool saveBlock(string key, byte[] block)
    {
        return save(key, Convert.ToBase64String(block));
    }

    // The stored block, or null (with the "corrupt" message) when the text is not base64; other
    // code may have written anything under the key.
    private static byte[] storedBlock(string key)
    {
        try
        {
            return Convert.FromBase64String(PlayerPrefs.GetString(key));
        }
        catch (FormatException)
        {
            corrupt(key);
            return null;
        }
    }

    private static void corrupt(string key)
    {
        Debug.LogError("PrefsValueStore: the preference " + key + " is corrupt.");
    }

    // Single values.

    public static bool setBool(string key, bool value)
    {
        try
        {
            PlayerPrefs.SetInt(key, value ? 1 : 0);
            return true;
        }
        catch (Exception e)
        {
            Debug.LogError("PrefsValueStore: could not store the preference " + key + ": " + e.Message);
            return false;
        }
    }

    public static bool getBool(string key)
    {
        return PlayerPrefs.GetInt(key) == 1;
    }

    public static bool getBool(string key, bool defaultValue)
    {
        return PlayerPrefs.HasKey(key) ? getBool(key) : defaultValue;
    }

    public static bool setVector2(string key, Vector2 value)
    {
        return setFloatArray(key, new[] { value.x, value.y });
    }

    public static bool setVector3(string key, Vector3 value)
    {
        return setFloatArray(key, new[] { value.x, value.y, value.z });
    }

    public static bool setQuaternion(string key, Quaternion value)
    {
        return setFloatArray(key, new[] { value.x, value.y, value.z, value.w });
    }

    public static bool setColor(string key, Color value)
    {
        return setFloatArray(key, new[] { value.r, value.g, value.b, value.a });
    }

    public static Vector2 getVector2(string key)
    {
        float[] f = getFloatArray(key);
        return f.Length < 2 ? new Vector2(0f, 0f) : new Vector2(f[0], f[1]);
    }

    public static Vector2 getVector2(string key, Vector2 defaultValue)
    {
        return PlayerPrefs.HasKey(key) ? getVector2(key) : defaultValue;
    }

    public static Vector3 getVector3(string key)
    {
        float[] f = getFloatArray(key);
        return f.Length < 3 ? new Vector3(0f, 0f, 0f) : new Vector3(f[0], f[1], f[2]);
    }

    public static Vector3 getVector3(string key, Vector3 defaultValue)
    {
        return PlayerPrefs.HasKey(key) ? getVector3(key) : defaultValue;
    }

    public static Quaternion getQuaternion(string key)
    {
        float[] f = getFloatArray(key);
        return f.Length < 4 ? new Quaternion(0f, 0f, 0f, 1f) : new Quaternion(f[0], f[1], f[2], f[3]);
    }

    public static Quaternion getQuaternion(string key, Quaternion defaultValue)
    {
        return PlayerPrefs.HasKey(key) ? getQuaternion(key) : defaultValue;
    }

    public static Color getColor(string key)
    {
        float[] f = getFloatArray(key);
        return f.Length < 4 ? new Color(0f, 0f, 0f, 0f) : new Color(f[0], f[1], f[2], f[3]);
    }

    public static Color getColor(string key, Color defaultValue)
    {
        return PlayerPrefs.HasKey(key) ? getColor(key) : defaultValue;
    }

    // Bool arrays: the count, then the values 8 to a byte, least significant bit first.

    public static bool setBoolArray(string key, bool[] values)
    {
        if (values == null || values.Length == 0)
        {
            Debug.LogError("PrefsValueStore: the bool array for " + key + " is empty; nothing is stored.");
            return false;
        }
        startBlock();
        byte[] block = new byte[(values.Length + 7) / 8 + 5];
        block[0] = (byte)PrefsArrayKind.Bool;
        putInt(block, values.Length);
        for (int i = 0; i < values.Length; ++i)
        {
            if (values[i])
                block[5 + i / 8] |= (byte)(1 << (i % 8));
        }
        return saveBlock(key, block);
    }

    public static bool[] getBoolArray(string key)
    {
        if (!PlayerPrefs.HasKey(key))
            return new bool[0];
        byte[] block = storedBlock(key);
        if (block == null)
            return new bool[0];
        if (block.Length < 6)
        {
            corrupt(key);
            return new bool[0];
        }
        if (block[0] != (byte)PrefsArrayKind.Bool)
        {
            Debug.LogError("PrefsValueStore: the preference " + key + " is not a Bool array.");
            return new bool[0];
        }
        startBlock();
        int count = takeInt(block);
        // A count the block cannot hold means other code wrote the key.
        if (count < 0 || (long)count > (long)(block.Length - 5) * 8)
        {
            corrupt(key);
            return new bool[0];
        }
        bool[] values = new bool[count];
        for (int i = 0; i < count; ++i)
            values[i] = (block[5 + i / 8] & (1 << (i % 8))) != 0;
        return values;
    }

    public static bool[] getBoolArray(string key, bool defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getBoolArray(key) : filled(defaultValue, count);
    }

    // String arrays: a header of lengths, the separator, then the strings one after another.

    public static bool setStringArray(string key, string[] values)
    {
        if (values == null || values.Length == 0)
        {
            Debug.LogError("PrefsValueStore: the string array for " + key + " is empty; nothing is stored.");
            return false;
        }
        byte[] header = new byte[values.Length + 1];
        header[0] = (byte)PrefsArrayKind.String;
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < values.Length; ++i)
        {
            if (values[i] == null)
            {
                Debug.LogError("PrefsValueStore: the string array for " + key + " holds a null element; nothing is stored.");
                return false;
            }
            if (values[i].Length > 255)
            {
                Debug.LogError("PrefsValueStore: an element of the string array for " + key +
                               " is longer than 255 characters; nothing is stored.");
                return false;
            }
            header[i + 1] = (byte)values[i].Length;
            text.Append(values[i]);
        }
        return save(key, Convert.ToBase64String(header) + kSeparator + text);
    }

    public static string[] getStringArray(string key)
    {
        if (!PlayerPrefs.HasKey(key))
            return new string[0];
        string stored = PlayerPrefs.GetString(key);
        int separator = stored.IndexOf(kSeparator);
        if (separator < 4)
        {
            corrupt(key);
            return new string[0];
        }
        byte[] header;
        try
        {
            header = Convert.FromBase64String(stored.Substring(0, separator));
        }
        catch (FormatException)
        {
            corrupt(key);
            return new string[0];
        }
        if (header.Length == 0 || header[0] != (byte)PrefsArrayKind.String)
        {
            Debug.LogError("PrefsValueStore: the preference " + key + " is not a String array.");
            return new string[0];
        }
        string[] values = new string[header.Length - 1];
        int position = separator + 1;
        for (int i = 0; i < values.Length; ++i)
        {
            int length = header[i + 1];
            if (position + length > stored.Length)
            {
                corrupt(key);
                return new string[0];
            }
            values[i] = stored.Substring(position, length);
            position += length;
        }
        return values;
    }

    public static string[] getStringArray(string key, string defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getStringArray(key) : filled(defaultValue, count);
    }

    // Numeric arrays: the kind, then 4 bytes per component.

    private static bool setNumbers(string key, PrefsArrayKind kind, int count, int components, Action<byte[], int> put)
    {
        if (count == 0)
        {
            Debug.LogError("PrefsValueStore: the " + kind + " array for " + key + " is empty; nothing is stored.");
            return false;
        }
        startBlock();
        byte[] block = new byte[1 + count * 4 * components];
        block[0] = (byte)kind;
        for (int i = 0; i < count; ++i)
            put(block, i);
        return saveBlock(key, block);
    }

    private static T[] getNumbers<T>(string key, PrefsArrayKind kind, int components, Func<byte[], T> take)
    {
        if (!PlayerPrefs.HasKey(key))
            return new T[0];
        byte[] block = storedBlock(key);
        if (block == null)
            return new T[0];
        if ((block.Length - 1) % (4 * components) != 0 || block.Length == 0)
        {
            corrupt(key);
            return new T[0];
        }
        if (block[0] != (byte)kind)
        {
            Debug.LogError("PrefsValueStore: the preference " + key + " is not a " + kind + " array.");
            return new T[0];
        }
        startBlock();
        T[] values = new T[(block.Length - 1) / (4 * components)];
        for (int i = 0; i < values.Length; ++i)
            values[i] = take(block);
        return values;
    }

    private static int lengthOf(Array values)
    {
        return values == null ? 0 : values.Length;
    }

    public static bool setIntArray(string key, int[] values)
    {
        return setNumbers(key, PrefsArrayKind.Int32, lengthOf(values), 1, (b, i) => putInt(b, values[i]));
    }

    public static bool setFloatArray(string key, float[] values)
    {
        return setNumbers(key, PrefsArrayKind.Float, lengthOf(values), 1, (b, i) => putFloat(b, values[i]));
    }

    public static bool setVector2Array(string key, Vector2[] values)
    {
        return setNumbers(key, PrefsArrayKind.Vector2, lengthOf(values), 2, (b, i) =>
        {
            putFloat(b, values[i].x);
            putFloat(b, values[i].y);
        });
    }

    public static bool setVector3Array(string key, Vector3[] values)
    {
        return setNumbers(key, PrefsArrayKind.Vector3, lengthOf(values), 3, (b, i) =>
        {
            putFloat(b, values[i].x);
            putFloat(b, values[i].y);
            putFloat(b, values[i].z);
        });
    }

    public static bool setQuaternionArray(string key, Quaternion[] values)
    {
        return setNumbers(key, PrefsArrayKind.Quaternion, lengthOf(values), 4, (b, i) =>
        {
            putFloat(b, values[i].x);
            putFloat(b, values[i].y);
            putFloat(b, values[i].z);
            putFloat(b, values[i].w);
        });
    }

    public static bool setColorArray(string key, Color[] values)
    {
        return setNumbers(key, PrefsArrayKind.Color, lengthOf(values), 4, (b, i) =>
        {
            putFloat(b, values[i].r);
            putFloat(b, values[i].g);
            putFloat(b, values[i].b);
            putFloat(b, values[i].a);
        });
    }

    public static int[] getIntArray(string key)
    {
        return getNumbers(key, PrefsArrayKind.Int32, 1, takeInt);
    }

    public static float[] getFloatArray(string key)
    {
        return getNumbers(key, PrefsArrayKind.Float, 1, takeFloat);
    }

    public static Vector2[] getVector2Array(string key)
    {
        return getNumbers(key, PrefsArrayKind.Vector2, 2, b => new Vector2(takeFloat(b), takeFloat(b)));
    }

    public static Vector3[] getVector3Array(string key)
    {
        return getNumbers(key, PrefsArrayKind.Vector3, 3, b => new Vector3(takeFloat(b), takeFloat(b), takeFloat(b)));
    }

    public static Quaternion[] getQuaternionArray(string key)
    {
        return getNumbers(key, PrefsArrayKind.Quaternion, 4, b => new Quaternion(takeFloat(b), takeFloat(b), takeFloat(b), takeFloat(b)));
    }

    public static Color[] getColorArray(string key)
    {
        return getNumbers(key, PrefsArrayKind.Color, 4, b => new Color(takeFloat(b), takeFloat(b), takeFloat(b), takeFloat(b)));
    }

    public static int[] getIntArray(string key, int defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getIntArray(key) : filled(defaultValue, count);
    }

    public static float[] getFloatArray(string key, float defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getFloatArray(key) : filled(defaultValue, count);
    }

    public static Vector2[] getVector2Array(string key, Vector2 defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getVector2Array(key) : filled(defaultValue, count);
    }

    public static Vector3[] getVector3Array(string key, Vector3 defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getVector3Array(key) : filled(defaultValue, count);
    }

    public static Quaternion[] getQuaternionArray(string key, Quaternion defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getQuaternionArray(key) : filled(defaultValue, count);
    }

    public static Color[] getColorArray(string key, Color defaultValue, int count)
    {
        return PlayerPrefs.HasKey(key) ? getColorArray(key) : filled(defaultValue, count);
    }

    private static T[] filled<T>(T value, int count)
    {
        T[] values = new T[Math.Max(count, 0)];
        for (int i = 0; i < values.Length; ++i)
            values[i] = value;
        return values;
    }

    public static void showArrayType(string key)
    {
        string stored = PlayerPrefs.GetString(key);
        if (string.IsNullOrEmpty(stored))
            return;
        int separator = stored.IndexOf(kSeparator);
        byte[] block;
        try
        {
            block = Convert.FromBase64String(separator < 0 ? stored : stored.Substring(0, separator));
        }
        catch (FormatException)
        {
            corrupt(key);
            return;
        }
        if (block.Length == 0)
            return;
        Debug.Log(key + " is a " + (PrefsArrayKind)block[0] + " array.");
    }
}
