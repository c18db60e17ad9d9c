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
}
