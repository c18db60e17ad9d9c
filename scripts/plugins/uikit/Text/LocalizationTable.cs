using System;
using System.Collections.Generic;
using VeltoEngine;

// Every text the toolkit shows, looked up by key in the chosen language. The table is a
// comma-separated text asset with one column per language, or in the older form one key=value
// asset per language; the choice is kept in the player preferences and applied at the first lookup.
public static class LocalizationTable
{
    public delegate byte[] TextLoader(string name);

    // Replaces loading text assets through the engine's resources.
    public static TextLoader customLoader;

    private static bool isLoaded;
    private static string[] languageNames = new string[0];
    private static Dictionary<string, string> flatTexts = new Dictionary<string, string>();
    private static Dictionary<string, string[]> rows = new Dictionary<string, string[]>();
    private static int languageColumn = -1;
    private static string currentLanguage = "";

    public static Dictionary<string, string[]> Rows
    {
        get
        {
            if (!isLoaded)
                ApplyLanguage(StoredLanguage());
            return rows;
        }
        set
        {
            rows = value ?? new Dictionary<string, string[]>();
            isLoaded = value != null;
        }
    }

    public static string[] LanguageList
    {
        get
        {
            if (!isLoaded)
                LoadTable(StoredLanguage());
            return languageNames;
        }
    }

    public static string CurrentLanguage
    {
        get
        {
            if (string.IsNullOrEmpty(currentLanguage))
            {
                currentLanguage = StoredLanguage();
                ApplyLanguage(currentLanguage);
            }
            return currentLanguage;
        }
        set
        {
            if (currentLanguage != value && (string.IsNullOrEmpty(value) || !IsRefused(value)))
            {
                currentLanguage = value;
                ApplyLanguage(value);
            }
        }
    }

    public static bool IsAvailable
    {
        get { return true; }
    }

    // The stored choice when it is still one of the known languages; else the default when known
    // (or nothing is known yet), else the first known language.
    private static string StoredLanguage()
    {
        if (!isLoaded)
            LoadTable(null);
        if (PlayerPrefs.HasKey(UIKitConstants.LanguagePreferenceKey))
        {
            string stored = PlayerPrefs.GetString(UIKitConstants.LanguagePreferenceKey, UIKitConstants.DefaultLanguage);
            if (IsAcceptedLanguage(stored))
                return stored;
            Debug.LogWarning("LocalizationTable: the stored language \"" + stored + "\" is not one of the table's languages; another is chosen.");
        }
        if (languageNames.Length == 0 || Array.IndexOf(languageNames, UIKitConstants.DefaultLanguage) >= 0)
            return UIKitConstants.DefaultLanguage;
        return languageNames[0];
    }

    // A language names a column of the shipped table or, without one, a language of the engine's
    // list; it also names a resource, so no path separator or parent step is ever accepted.
    private static bool IsAcceptedLanguage(string language)
    {
        if (string.IsNullOrEmpty(language) || language.IndexOf('/') >= 0 || language.IndexOf('\\') >= 0 ||
            language.Contains(".."))
            return false;
        if (languageNames.Length > 0 && rows.ContainsKey(UIKitConstants.HeaderKey))
            return Array.IndexOf(languageNames, language) >= 0;
        return language != SystemLanguage.Unknown.ToString() && Enum.IsDefined(typeof(SystemLanguage), language);
    }

    private static byte[] LoadBytes(string name)
    {
        if (customLoader != null)
            return customLoader(name);
        TextAsset asset = Resources.Load(name, typeof(TextAsset)) as TextAsset;
        return asset != null ? asset.bytes : null;
    }

    public static bool LoadTable(string language)
    {
        if (!isLoaded)
        {
            isLoaded = true;
            if (LoadCsvTable(LoadBytes(UIKitConstants.TableResourceName), null))
                return true;
        }
        if (string.IsNullOrEmpty(language))
            return false;
        if (!IsAcceptedLanguage(language))
        {
            Debug.LogError("LocalizationTable: refused to load texts for the unknown language \"" + language + "\".");
            return false;
        }
        byte[] bytes = LoadBytes(language);
        if (bytes == null)
            return false;
        SetFlat(language, bytes);
        return true;
    }

    // A language the loaded table does not know is refused and its texts stay as they are; an empty
    // one clears the texts and the stored choice.
    public static bool ApplyLanguage(string language)
    {
        if (!string.IsNullOrEmpty(language))
        {
            if (IsRefused(language))
                return false;
            if (rows.Count == 0 && !LoadTable(language))
                return false;
            if (SelectColumn(language))
                return true;
        }
        if (flatTexts.Count > 0)
            return true;
        flatTexts.Clear();
        rows.Clear();
        if (string.IsNullOrEmpty(language))
            PlayerPrefs.DeleteKey(UIKitConstants.LanguagePreferenceKey);
        return false;
    }

    private static bool IsRefused(string language)
    {
        if (rows.Count == 0 || IsAcceptedLanguage(language))
            return false;
        Debug.LogError("LocalizationTable: the table has no language \"" + language + "\"; the texts stay as they are.");
        return true;
    }

    public static bool LoadCsvTable(TextAsset asset)
    {
        return LoadCsvTable(asset != null ? asset.bytes : null, asset);
    }

    public static bool LoadCsvTable(byte[] bytes, TextAsset source = null)
    {
        if (bytes == null)
            return false;
        UITextAssetReader reader = source != null ? new UITextAssetReader(source) : new UITextAssetReader(bytes);
        GrowList<string> header = reader.NextCsvRow();
        if (header == null || header.count < 2)
            return false;
        header[0] = UIKitConstants.HeaderKey;
        languageNames = new string[header.count - 1];
        Array.Copy(header.items, 1, languageNames, 0, languageNames.Length);
        rows = new Dictionary<string, string[]>();
        AddRow(header);
        for (GrowList<string> row = reader.NextCsvRow(); row != null; row = reader.NextCsvRow())
            AddRow(row);
        isLoaded = true;
        // A column index of an earlier table would pick another language's texts.
        languageColumn = string.IsNullOrEmpty(currentLanguage) ? -1 : Array.IndexOf(languageNames, currentLanguage);
        return true;
    }

    public static bool SelectColumn(string language)
    {
        languageColumn = -1;
        string[] header;
        if (rows.Count == 0 || !rows.TryGetValue(UIKitConstants.HeaderKey, out header))
            return false;
        for (int i = 0; i < header.Length; i++)
        {
            if (string.Equals(header[i], language, StringComparison.Ordinal))
            {
                flatTexts.Clear();
                languageColumn = i;
                currentLanguage = language;
                StoreLanguage(language);
                BroadcastLanguageChanged();
                return true;
            }
        }
        return false;
    }

    public static void AddRow(GrowList<string> cells)
    {
        if (cells == null || cells.count < 2)
            return;
        string key = cells[0];
        if (rows.ContainsKey(key))
        {
            Debug.LogError("LocalizationTable: the key \"" + key + "\" is already in the table; its later row is ignored.");
            return;
        }
        string[] texts = new string[cells.count - 1];
        Array.Copy(cells.items, 1, texts, 0, texts.Length);
        rows.Add(key, texts);
    }

    public static void LoadFlat(TextAsset asset)
    {
        if (asset == null)
            return;
        SetFlat(asset.name, new UITextAssetReader(asset).ReadKeyValuePairs());
    }

    public static void SetFlat(string language, byte[] bytes)
    {
        SetFlat(language, new UITextAssetReader(bytes).ReadKeyValuePairs());
    }

    public static void SetFlat(string language, Dictionary<string, string> texts)
    {
        currentLanguage = language;
        StoreLanguage(language);
        flatTexts = texts ?? new Dictionary<string, string>();
        isLoaded = false;
        languageColumn = -1;
        languageNames = new[] {language};
        BroadcastLanguageChanged();
    }

    public static string Get(string key)
    {
        if (key == null)
            return null;
        if (!isLoaded)
            CurrentLanguage = StoredLanguage();
        string text;
        string[] row;
        string variant = key + UIKitConstants.VariantSuffix;
        if (languageColumn != -1 && rows.TryGetValue(variant, out row))
        {
            if (languageColumn < row.Length)
                return row[languageColumn];
        }
        else if (flatTexts.TryGetValue(variant, out text))
        {
            return text;
        }
        if (languageColumn != -1 && rows.TryGetValue(key, out row))
            return languageColumn < row.Length ? row[languageColumn] : key;
        if (flatTexts.TryGetValue(key, out text))
            return text;
        return key;
    }

    public static string Translate(string key)
    {
        return Get(key);
    }

    // A stray brace in a text is a content fault: the text is shown as it is, and the error logged.
    public static string GetFormatted(string key, params object[] values)
    {
        string text = Get(key);
        try
        {
            return string.Format(text, values);
        }
        catch (FormatException e)
        {
            Debug.LogError("LocalizationTable: the text of \"" + key + "\" is not a valid format (" + e.Message + "); shown unformatted.");
            return text;
        }
    }

    public static bool Exists(string key)
    {
        if (key == null)
            return false;
        if (!isLoaded)
            CurrentLanguage = StoredLanguage();
        string variant = key + UIKitConstants.VariantSuffix;
        return rows.ContainsKey(variant) || flatTexts.ContainsKey(variant) || rows.ContainsKey(key) ||
               flatTexts.ContainsKey(key);
    }

    private static void StoreLanguage(string language)
    {
        try
        {
            PlayerPrefs.SetString(UIKitConstants.LanguagePreferenceKey, language);
        }
        catch (PlayerPrefsWriteException e)
        {
            Debug.LogError("LocalizationTable: could not store the language \"" + language + "\": " + e.Message);
        }
    }

    // Every object of the scene hears of the change: receivers are optional.
    private static void BroadcastLanguageChanged()
    {
        foreach (VeltoEngine.Object found in VeltoEngine.Object.FindObjectsOfType(typeof(Transform)))
        {
            Transform transform = found as Transform;
            if (transform != null && transform.parent == null)
                transform.gameObject.BroadcastMessage(UIKitConstants.LanguageChangedMessage, SendMessageOptions.DontRequireReceiver);
        }
    }
}
