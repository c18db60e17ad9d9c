using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

public enum JsonToken
{
    None = 0,
    ObjectOpen = 1,
    ObjectClose = 2,
    ArrayOpen = 3,
    ArrayClose = 4,
    Colon = 5,
    Comma = 6,
    String = 7,
    Number = 8,
    True = 9,
    False = 10,
    Null = 11
}

// The kit's JSON reader and writer. Reading is lenient about commas and ignores text after the
// first value; every failure is a false flag, never an exception. Values that are not plain JSON
// values are written through the mapping strategy.
public static class JsonTokenCodec
{
    private const int kBuilderCapacity = 2000;
    private const string kWhitespace = " \t\n\r\f\v";
    private const string kNumberCharacters = "0123456789+-.eE";
    private const string kDecimalPoint = ".";
    private const string kExponentMarker = "e";
    private const string kDoubleFormat = "R";
    private const string kHexDigits = "0123456789abcdef";
    private static readonly char[] kFloatingMarks = {'.', 'e', 'E'};

    // How many characters of the text a decode failure shows around the place it failed.
    private const int kExcerptRadius = 32;

    private static JsonMappingStrategy s_CurrentStrategy;
    // Why and where the last read failed, for the failure's log entry.
    private static string s_FailureReason;
    private static int s_FailureOffset;
    private static ReflectionMappingStrategy s_DefaultStrategy;

    public static JsonMappingStrategy currentStrategy
    {
        get
        {
            if (s_CurrentStrategy == null)
                s_CurrentStrategy = defaultStrategy;
            return s_CurrentStrategy;
        }
        set { s_CurrentStrategy = value; }
    }

    public static ReflectionMappingStrategy defaultStrategy
    {
        get
        {
            if (s_DefaultStrategy == null)
                s_DefaultStrategy = new ReflectionMappingStrategy();
            return s_DefaultStrategy;
        }
    }

    // ---- reading

    public static object readValue(string json)
    {
        object value;
        if (tryReadValue(json, out value))
            return value;
        logDecodeFailure(json, s_FailureReason, s_FailureOffset);
        return null;
    }

    // One entry with the reason, the offset and a bounded excerpt: outside text can be huge.
    internal static void logDecodeFailure(string json, string reason, int offset)
    {
        string text = json ?? string.Empty;
        if (offset < 0 || offset > text.Length)
            offset = text.Length;
        int start = offset > kExcerptRadius ? offset - kExcerptRadius : 0;
        int end = text.Length - offset > kExcerptRadius ? offset + kExcerptRadius : text.Length;
        string excerpt = (start > 0 ? "..." : string.Empty) + text.Substring(start, end - start) +
                         (end < text.Length ? "..." : string.Empty);
        KitUtilities.logValue(RestKitConstants.DecodeFailed +
                              string.Format(RestKitConstants.DecodeFailureDetail, reason ?? RestKitConstants.NoValue,
                                            offset, excerpt));
    }

    // The first failure of a read is the one reported.
    private static void fail(ref bool success, string reason, int offset)
    {
        if (success)
        {
            s_FailureReason = reason;
            s_FailureOffset = offset;
        }
        success = false;
    }

    private static void failNoValue(char[] json, int index, ref bool success)
    {
        skipWhitespace(json, ref index);
        fail(ref success, index == json.Length ? RestKitConstants.EndOfText : RestKitConstants.NoValue, index);
    }

    public static bool tryReadValue(string json, out object value)
    {
        bool success = true;
        if (json == null)
        {
            value = null;
            return true;
        }
        char[] chars = json.ToCharArray();
        int index = 0;
        s_FailureReason = null;
        s_FailureOffset = 0;
        value = parseValue(chars, ref index, ref success, 0);
        return success;
    }

    public static object readAs(string json, Type type, string rootKey)
    {
        object value = readValue(json);
        if (type == null)
            return value;
        if (value != null && value.GetType().IsAssignableFrom(type))
            return value;
        if (rootKey != null)
            value = selectRoot(value, value as JsonMap, rootKey);
        return currentStrategy.ConvertToType(value, type);
    }

    // Text that reads as nothing gives the type's default, for value types too.
    public static T readAs<T>(string json, string rootKey)
    {
        object value = readAs(json, typeof(T), rootKey);
        return value == null ? default(T) : (T)value;
    }

    public static T readAs<T>(string json)
    {
        return readAs<T>(json, null);
    }

    public static T convertTo<T>(object value, string rootKey)
    {
        if (value != null && value.GetType().IsAssignableFrom(typeof(T)))
            return (T)value;
        if (rootKey != null)
            value = selectRoot(value, value as IDictionary<string, object>, rootKey);
        object converted = currentStrategy.ConvertToType(value, typeof(T));
        return converted == null ? default(T) : (T)converted;
    }

    private static object selectRoot(object value, IDictionary<string, object> map, string rootKey)
    {
        if (map == null)
        {
            string typeName = value == null ? "null" : value.GetType().Name;
            KitUtilities.logValue(string.Format(RestKitConstants.RootValueNotMap, rootKey, typeName));
            return value;
        }
        object rooted;
        if (map.TryGetValue(rootKey, out rooted))
            return rooted;
        KitUtilities.logValue(string.Format(RestKitConstants.RootKeyMissing, rootKey));
        return value;
    }

    private static object parseValue(char[] json, ref int index, ref bool success, int depth)
    {
        switch (peekToken(json, index))
        {
            case JsonToken.String:
                return parseString(json, ref index, ref success);
            case JsonToken.Number:
                return parseNumber(json, ref index, ref success);
            case JsonToken.ObjectOpen:
                return parseObject(json, ref index, ref success, depth + 1);
            case JsonToken.ArrayOpen:
                return parseArray(json, ref index, ref success, depth + 1);
            case JsonToken.True:
                nextToken(json, ref index);
                return true;
            case JsonToken.False:
                nextToken(json, ref index);
                return false;
            case JsonToken.Null:
                nextToken(json, ref index);
                return null;
        }
        failNoValue(json, index, ref success);
        return null;
    }

    private static JsonMap parseObject(char[] json, ref int index, ref bool success, int depth)
    {
        if (depth > RestKitConstants.MaxNestingDepth)
        {
            skipWhitespace(json, ref index);
            fail(ref success, RestKitConstants.TooDeep, index);
            return null;
        }
        JsonMap map = new JsonMap();
        nextToken(json, ref index);
        while (true)
        {
            switch (peekToken(json, index))
            {
                case JsonToken.None:
                    failNoValue(json, index, ref success);
                    return null;
                case JsonToken.Comma:
                    nextToken(json, ref index);
                    continue;
                case JsonToken.ObjectClose:
                    nextToken(json, ref index);
                    return map;
            }
            string key = parseString(json, ref index, ref success);
            if (!success)
                return null;
            skipWhitespace(json, ref index);
            int colonAt = index;
            if (nextToken(json, ref index) != JsonToken.Colon)
            {
                fail(ref success, RestKitConstants.MissingColon, colonAt);
                return null;
            }
            object value = parseValue(json, ref index, ref success, depth);
            if (!success)
                return null;
            map[key] = value;
        }
    }

    private static JsonList parseArray(char[] json, ref int index, ref bool success, int depth)
    {
        if (depth > RestKitConstants.MaxNestingDepth)
        {
            skipWhitespace(json, ref index);
            fail(ref success, RestKitConstants.TooDeep, index);
            return null;
        }
        JsonList list = new JsonList();
        nextToken(json, ref index);
        while (true)
        {
            switch (peekToken(json, index))
            {
                case JsonToken.None:
                    failNoValue(json, index, ref success);
                    return null;
                case JsonToken.Comma:
                    nextToken(json, ref index);
                    continue;
                case JsonToken.ArrayClose:
                    nextToken(json, ref index);
                    return list;
            }
            object value = parseValue(json, ref index, ref success, depth);
            if (!success)
                return null;
            list.Add(value);
        }
    }

    private static string parseString(char[] json, ref int index, ref bool success)
    {
        StringBuilder text = new StringBuilder(kBuilderCapacity);
        skipWhitespace(json, ref index);
        int start = index;
        index++;
        while (true)
        {
            if (index >= json.Length)
            {
                fail(ref success, RestKitConstants.UnterminatedString, start);
                return null;
            }
            char c = json[index++];
            if (c == '"')
                return text.ToString();
            if (c != '\\')
            {
                text.Append(c);
                continue;
            }
            if (index >= json.Length)
            {
                fail(ref success, RestKitConstants.UnterminatedString, start);
                return null;
            }
            c = json[index++];
            switch (c)
            {
                case '"':
                case '\\':
                case '/':
                    text.Append(c);
                    break;
                case 'b':
                    text.Append('\b');
                    break;
                case 'f':
                    text.Append('\f');
                    break;
                case 'n':
                    text.Append('\n');
                    break;
                case 'r':
                    text.Append('\r');
                    break;
                case 't':
                    text.Append('\t');
                    break;
                case 'u':
                    if (json.Length - index < 4)
                    {
                        fail(ref success, RestKitConstants.UnterminatedString, start);
                        return null;
                    }
                    uint unit;
                    if (!parseHex(json, index, out unit))
                    {
                        fail(ref success, RestKitConstants.BadEscape, index - 2);
                        return string.Empty;
                    }
                    if (unit >= 0xD800 && unit <= 0xDBFF)
                    {
                        uint low;
                        if (json.Length - index < 10 || json[index + 4] != '\\' || json[index + 5] != 'u' ||
                            !parseHex(json, index + 6, out low) || low < 0xDC00 || low > 0xDFFF)
                        {
                            fail(ref success, RestKitConstants.BadSurrogate, index - 2);
                            return string.Empty;
                        }
                        text.Append((char)unit);
                        text.Append((char)low);
                        index += 10;
                    }
                    else if (unit >= 0xDC00 && unit <= 0xDFFF)
                    {
                        fail(ref success, RestKitConstants.BadSurrogate, index - 2);
                        return string.Empty;
                    }
                    else
                    {
                        text.Append((char)unit);
                        index += 4;
                    }
                    break;
            }
        }
    }

    private static bool parseHex(char[] json, int start, out uint value)
    {
        return uint.TryParse(new string(json, start, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture,
                             out value);
    }

    private static object parseNumber(char[] json, ref int index, ref bool success)
    {
        skipWhitespace(json, ref index);
        int last = lastNumberIndex(json, index);
        string text = new string(json, index, last - index + 1);
        object value;
        if (!isNumberText(text))
        {
            fail(ref success, RestKitConstants.MalformedNumber, index);
            value = 0L;
        }
        else if (text.IndexOf(kDecimalPoint, StringComparison.OrdinalIgnoreCase) >= 0 ||
            text.IndexOf(kExponentMarker, StringComparison.OrdinalIgnoreCase) >= 0)
        {
            double number;
            if (!double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out number) ||
                double.IsInfinity(number))
                fail(ref success, RestKitConstants.MalformedNumber, index);
            else
                number = JsonDoubleRounding.Correct(text, number);
            // The parse drops the sign of a negative zero.
            if (number == 0 && text[0] == '-')
                number = BitConverter.Int64BitsToDouble(long.MinValue);
            value = number;
        }
        else
        {
            long number;
            if (!long.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out number))
                fail(ref success, RestKitConstants.IntegerTooLarge, index);
            value = number;
        }
        index = last + 1;
        return value;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, the whole text.
    internal static bool isNumberText(string text)
    {
        int i = 0;
        int n = text.Length;
        if (i < n && text[i] == '-')
            i++;
        if (i < n && text[i] == '0')
            i++;
        else if (!skipDigits(text, ref i))
            return false;
        if (i < n && text[i] == '.')
        {
            i++;
            if (!skipDigits(text, ref i))
                return false;
        }
        if (i < n && (text[i] == 'e' || text[i] == 'E'))
        {
            i++;
            if (i < n && (text[i] == '+' || text[i] == '-'))
                i++;
            if (!skipDigits(text, ref i))
                return false;
        }
        return i == n;
    }

    private static bool skipDigits(string text, ref int i)
    {
        int first = i;
        while (i < text.Length && text[i] >= '0' && text[i] <= '9')
            i++;
        return i > first;
    }

    private static int lastNumberIndex(char[] json, int index)
    {
        int last = index;
        while (last < json.Length && kNumberCharacters.IndexOf(json[last]) >= 0)
            last++;
        return last - 1;
    }

    private static void skipWhitespace(char[] json, ref int index)
    {
        while (index < json.Length && kWhitespace.IndexOf(json[index]) >= 0)
            index++;
    }

    private static JsonToken peekToken(char[] json, int index)
    {
        return nextToken(json, ref index);
    }

    // The token that a character opens on its own (punctuation, a string, a number); None for others.
    internal static JsonToken TokenStartingWith(char c)
    {
        switch (c)
        {
            case '{':
                return JsonToken.ObjectOpen;
            case '}':
                return JsonToken.ObjectClose;
            case '[':
                return JsonToken.ArrayOpen;
            case ']':
                return JsonToken.ArrayClose;
            case ':':
                return JsonToken.Colon;
            case ',':
                return JsonToken.Comma;
            case '"':
                return JsonToken.String;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return JsonToken.Number;
        return JsonToken.None;
    }

    private static JsonToken nextToken(char[] json, ref int index)
    {
        skipWhitespace(json, ref index);
        if (index == json.Length)
            return JsonToken.None;
        JsonToken token = TokenStartingWith(json[index++]);
        if (token != JsonToken.None)
            return token;
        index--;
        int remaining = json.Length - index;
        if (remaining >= 5 && json[index] == 'f' && json[index + 1] == 'a' && json[index + 2] == 'l' &&
            json[index + 3] == 's' && json[index + 4] == 'e')
        {
            index += 5;
            return JsonToken.False;
        }
        if (remaining >= 4 && json[index] == 't' && json[index + 1] == 'r' && json[index + 2] == 'u' &&
            json[index + 3] == 'e')
        {
            index += 4;
            return JsonToken.True;
        }
        if (remaining >= 4 && json[index] == 'n' && json[index + 1] == 'u' && json[index + 2] == 'l' &&
            json[index + 3] == 'l')
        {
            index += 4;
            return JsonToken.Null;
        }
        return JsonToken.None;
    }

    // ---- writing

    // The containers and objects being written, so that a value containing itself is refused
    // instead of recursing without end.
    private sealed class WriteState
    {
        public readonly HashSet<object> open = new HashSet<object>(IdentityComparer.instance);
        public int depth;
    }

    private sealed class IdentityComparer : IEqualityComparer<object>
    {
        public static readonly IdentityComparer instance = new IdentityComparer();

        public new bool Equals(object a, object b)
        {
            return ReferenceEquals(a, b);
        }

        public int GetHashCode(object value)
        {
            return RuntimeHelpers.GetHashCode(value);
        }
    }

    public static string writeValue(object value)
    {
        StringBuilder builder = new StringBuilder(kBuilderCapacity);
        try
        {
            return writeAny(currentStrategy, value, builder) ? builder.ToString() : null;
        }
        catch (Exception)
        {
            // A member or a sequence that cannot be read fails the write like a refused value.
            return null;
        }
    }

    public static bool writeAny(JsonMappingStrategy strategy, object value, StringBuilder builder)
    {
        return writeAny(strategy, value, builder, new WriteState());
    }

    private static bool writeAny(JsonMappingStrategy strategy, object value, StringBuilder builder, WriteState state)
    {
        string text = value as string;
        if (text != null)
            return writeString(text, builder);
        if (value == null)
        {
            builder.Append("null");
            return true;
        }
        if (value is bool)
        {
            builder.Append((bool)value ? "true" : "false");
            return true;
        }
        if (isNumeric(value))
            return writeNumber(value, builder);
        // Only containers and mapped objects nest.
        if (state.depth >= RestKitConstants.MaxNestingDepth || !state.open.Add(value))
            return false;
        state.depth++;
        try
        {
            return writeNested(strategy, value, builder, state);
        }
        finally
        {
            state.depth--;
            state.open.Remove(value);
        }
    }

    private static bool writeNested(JsonMappingStrategy strategy, object value, StringBuilder builder,
                                    WriteState state)
    {
        IDictionary<string, object> objectMap = value as IDictionary<string, object>;
        if (objectMap != null)
            return writeObject(strategy, objectMap.Keys, objectMap.Values, builder, state);
        IDictionary<string, string> textMap = value as IDictionary<string, string>;
        if (textMap != null)
            return writeObject(strategy, textMap.Keys, textMap.Values, builder, state);
        IDictionary map = value as IDictionary;
        if (map != null)
            return writeObject(strategy, map.Keys, map.Values, builder, state);
        IEnumerable sequence = value as IEnumerable;
        if (sequence != null)
            return writeArray(strategy, sequence, builder, state);
        object form;
        if (!strategy.TryMakeJsonValue(value, out form))
            return false;
        // An enumeration's value is a whole number: it is written without a fraction mark.
        if (value is Enum && (form is double || form is float))
            return writeNumber(Convert.ToDecimal(form, CultureInfo.InvariantCulture), builder);
        // The mapped form stands in the object's place: it takes no further nesting level.
        if (form is IEnumerable && !(form is string))
            return writeNested(strategy, form, builder, state);
        return writeAny(strategy, form, builder, state);
    }

    private static bool writeObject(JsonMappingStrategy strategy, IEnumerable keys, IEnumerable values,
                                    StringBuilder builder, WriteState state)
    {
        builder.Append('{');
        IEnumerator key = keys.GetEnumerator();
        IEnumerator value = values.GetEnumerator();
        try
        {
            bool first = true;
            while (key.MoveNext() && value.MoveNext())
            {
                if (!first)
                    builder.Append(',');
                first = false;
                string name = key.Current as string;
                bool written = name != null ? writeString(name, builder)
                                            : writeAny(strategy, key.Current, builder, state);
                if (!written)
                    return false;
                builder.Append(':');
                if (!writeAny(strategy, value.Current, builder, state))
                    return false;
            }
        }
        finally
        {
            release(key);
            release(value);
        }
        builder.Append('}');
        return true;
    }

    private static bool writeArray(JsonMappingStrategy strategy, IEnumerable sequence, StringBuilder builder,
                                   WriteState state)
    {
        builder.Append('[');
        IEnumerator item = sequence.GetEnumerator();
        try
        {
            bool first = true;
            while (item.MoveNext())
            {
                if (!first)
                    builder.Append(',');
                first = false;
                if (!writeAny(strategy, item.Current, builder, state))
                    return false;
            }
        }
        finally
        {
            release(item);
        }
        builder.Append(']');
        return true;
    }

    private static void release(IEnumerator enumerator)
    {
        IDisposable disposable = enumerator as IDisposable;
        if (disposable != null)
            disposable.Dispose();
    }

    public static bool writeString(string text, StringBuilder builder)
    {
        builder.Append('"');
        foreach (char c in text)
        {
            switch (c)
            {
                case '"':
                    builder.Append("\\\"");
                    break;
                case '\\':
                    builder.Append("\\\\");
                    break;
                case '\b':
                    builder.Append("\\b");
                    break;
                case '\f':
                    builder.Append("\\f");
                    break;
                case '\n':
                    builder.Append("\\n");
                    break;
                case '\r':
                    builder.Append("\\r");
                    break;
                case '\t':
                    builder.Append("\\t");
                    break;
                default:
                    // Strict readers refuse raw control characters inside a string.
                    if (c < ' ')
                        builder.Append("\\u00").Append(kHexDigits[c >> 4]).Append(kHexDigits[c & 0xF]);
                    else
                        builder.Append(c);
                    break;
            }
        }
        builder.Append('"');
        return true;
    }

    // NaN and the infinities have no JSON form: writing them fails.
    public static bool writeNumber(object number, StringBuilder builder)
    {
        CultureInfo invariant = CultureInfo.InvariantCulture;
        if (number is long)
            builder.Append(((long)number).ToString(invariant));
        else if (number is ulong)
            builder.Append(((ulong)number).ToString(invariant));
        else if (number is int)
            builder.Append(((int)number).ToString(invariant));
        else if (number is uint)
            builder.Append(((uint)number).ToString(invariant));
        else if (number is decimal)
            builder.Append(((decimal)number).ToString(invariant));
        else if (number is float)
        {
            float single = (float)number;
            if (float.IsNaN(single) || float.IsInfinity(single))
                return false;
            appendFloatingText(single.ToString(invariant), BitConverter.DoubleToInt64Bits(single) < 0, builder);
        }
        else if (number is double)
        {
            double wide = (double)number;
            if (double.IsNaN(wide) || double.IsInfinity(wide))
                return false;
            appendFloatingText(wide.ToString(kDoubleFormat, invariant), BitConverter.DoubleToInt64Bits(wide) < 0, builder);
        }
        else
        {
            double wide = Convert.ToDouble(number, invariant);
            if (double.IsNaN(wide) || double.IsInfinity(wide))
                return false;
            builder.Append(wide.ToString(kDoubleFormat, invariant));
        }
        return true;
    }

    // A floating value keeps its sign and a fraction or exponent mark, so that it reads back as a
    // double and not as an integer.
    private static void appendFloatingText(string text, bool negative, StringBuilder builder)
    {
        if (negative && text[0] != '-')
            builder.Append('-');
        builder.Append(text);
        if (text.IndexOfAny(kFloatingMarks) < 0)
            builder.Append(".0");
    }

    public static bool isNumeric(object value)
    {
        return value is sbyte || value is byte || value is short || value is ushort || value is int || value is uint ||
               value is long || value is ulong || value is float || value is double || value is decimal;
    }
}
