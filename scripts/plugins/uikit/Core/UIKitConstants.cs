// The toolkit's fixed texts, shared by every caller and by the game's content.
public static class UIKitConstants
{
    // Between the bytes of a bit string; also the text measured in place of an empty text.
    public const string BitsSeparator = "-";
}
