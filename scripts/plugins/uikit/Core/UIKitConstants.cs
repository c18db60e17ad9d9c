// The toolkit's fixed texts, shared by every caller and by the game's content.
public static class UIKitConstants
{
    // Between the bytes of a bit string; also the text measured in place of an empty text.
    public const string BitsSeparator = "-";

    // Runs of line breaks and tabs become one space in cleaned text.
    public const string CleanTextPattern = "[\\r\\n\\t]+";
    public const string CleanTextReplacement = " ";
    // The bool property GameExtensions.SetChildProperty writes.
    public const string ChildPropertyName = "enabled";
    // Name prefix of the object a scene singleton creates.
    public const string SingletonObjectPrefix = "(singleton) ";

    // The localisation table's texts.
    public const string LanguagePreferenceKey = "Language";
    public const string DefaultLanguage = "English";
    public const string TableResourceName = "Localization";
    public const string HeaderKey = "KEY";
    public const string VariantSuffix = "_Mobile";
    public const string CommentPrefix = "//";
    // Backslash and 'n', two characters: one line break in a table text.
    public const string LineBreakEscape = "\\n";
    public const string LanguageChangedMessage = "OnLanguageChanged";
}
