// The kit's fixed texts, one per role, shared by every caller.
public static class RestKitConstants
{
    // Deeper containers fail a read or a write: outside text must not exhaust the stack.
    public const int MaxNestingDepth = 256;

    public const string DecodeFailed = "JSON decode failed: ";
    // The reason, the character offset and an excerpt of the text around it.
    public const string DecodeFailureDetail = "{0} at offset {1}: {2}";
    public const string EndOfText = "unexpected end of text";
    public const string NoValue = "no value starts here";
    public const string NoValueRead = "no value read";
    public const string TooDeep = "nested too deep";
    public const string MissingColon = "missing colon after a key";
    public const string UnterminatedString = "unterminated string";
    public const string BadEscape = "bad unicode escape";
    public const string BadSurrogate = "malformed surrogate pair";
    public const string MalformedNumber = "malformed number";
    public const string IntegerTooLarge = "integer out of range";
    public const string EncodeFailed = "JSON encode failed";
    public const string RootKeyMissing = "JSON root key '{0}' is missing";
    public const string RootValueNotMap = "JSON root key '{0}' asked of a {1}, not a map";
    // The secondary writer's caught errors: the value's type and the error.
    public const string WriteValueFailed = "JSON write of {0} failed: {1}";

    // Reflection over types of the base library only.
    public const string BaseLibraryNamespace = "System";
    // The compiler's name part of an automatic property's hidden field.
    public const string BackingFieldMarker = "k__BackingField";
}
