using System;
using System.Globalization;
using VeltoEngine;

// Picks the interface language and the culture every number of the game is printed in.
public class LanguageSelector : SceneSingleton<LanguageSelector>
{
    public SystemLanguage[] supportedLanguages;
    public bool useSystemLanguage;
    public SystemLanguage language = SystemLanguage.English;
    public SystemLanguage testLanguage;

    public static CultureInfo numberCulture = new CultureInfo("en-US");

    private void Start()
    {
        SetLanguage(useSystemLanguage ? Application.systemLanguage : SystemLanguage.English);
    }

    public void ApplyTestLanguage()
    {
        SetLanguage(testLanguage);
    }

    public void SetLanguage(SystemLanguage lang)
    {
        if (supportedLanguages == null || Array.IndexOf(supportedLanguages, lang) < 0)
            lang = SystemLanguage.English;
        LocalizationTable.CurrentLanguage = lang.ToString();
        language = lang;
        numberCulture = new CultureInfo(CultureName(lang));
    }

    public static string CultureName(SystemLanguage lang)
    {
        switch (lang)
        {
            case SystemLanguage.French: return "fr-FR";
            case SystemLanguage.Spanish: return "es-ES";
            case SystemLanguage.Italian: return "it-IT";
            case SystemLanguage.German: return "de-DE";
            default: return "en-US";
        }
    }
}
