using System;
using System.Collections.Generic;
using System.Globalization;

// The secondary JSON reader: no failure flag, so a place where no value starts reads as null and
// reading goes on. Objects are plain maps of strings to values, arrays plain lists.
public class JsonBasicReader
{
    private const string kWhitespace = " \t\n\r";
    private const string kNumberCharacters = "0123456789+-.eE";

    private readonly char[] json;
    private int index;
    // Set once the text nests deeper than the limit: the whole read is then null.
    private bool tooDeep;

    private JsonBasicReader(string text)
    {
        json = text.ToCharArray();
    }

    // A malformed or out-of-range number with a decimal point raises a format error.
    public static object read(string text)
    {
        if (text == null)
            return null;
        JsonBasicReader reader = new JsonBasicReader(text);
        object value = reader.parseValue(0);
        return reader.tooDeep ? null : value;
    }

    private object parseValue(int depth)
    {
        switch (peekToken())
        {
            case JsonToken.String:
                return parseString();
            case JsonToken.Number:
                return parseNumber();
            case JsonToken.ObjectOpen:
                return parseObject(depth + 1);
            case JsonToken.ArrayOpen:
                return parseArray(depth + 1);
            case JsonToken.True:
                nextToken();
                return bool.Parse("true");
            case JsonToken.False:
                nextToken();
                return bool.Parse("false");
            case JsonToken.None:
                return null;
        }
        // A token that starts no value (null included) is passed over.
        nextToken();
        return null;
    }

    private Dictionary<string, object> parseObject(int depth)
    {
        Dictionary<string, object> map = new Dictionary<string, object>();
        nextToken();
        if (depth > RestKitConstants.MaxNestingDepth)
        {
            tooDeep = true;
            return map;
        }
        while (!tooDeep)
        {
            switch (peekToken())
            {
                case JsonToken.None:
                    return map;
                case JsonToken.Comma:
                    nextToken();
                    continue;
                case JsonToken.ObjectClose:
                    nextToken();
                    return map;
            }
            string key = parseString();
            if (nextToken() != JsonToken.Colon)
                return map;
            map[key] = parseValue(depth);
        }
        return map;
    }

    private List<object> parseArray(int depth)
    {
        List<object> list = new List<object>();
        nextToken();
        if (depth > RestKitConstants.MaxNestingDepth)
        {
            tooDeep = true;
            return list;
        }
        while (!tooDeep)
        {
            switch (peekToken())
            {
                case JsonToken.None:
                    return list;
                case JsonToken.Comma:
                    nextToken();
                    continue;
                case JsonToken.ArrayClose:
                    nextToken();
                    return list;
            }
            list.Add(parseValue(depth));
        }
        return list;
    }

    // An unterminated string gives what was collected.
    private string parseString()
    {
        string text = "";
        skipWhitespace();
        index++;
        while (index < json.Length)
        {
            char c = json[index++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                text += c;
                continue;
            }
            if (index >= json.Length)
                break;
            c = json[index++];
            switch (c)
            {
                case '"':
                case '\\':
                case '/':
                    text += c;
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'u':
                    if (json.Length - index >= 4)
                    {
                        string digits = new string(json, index, 4);
                        uint unit;
                        if (uint.TryParse(digits, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture,
                                          out unit) && (unit < 0xD800 || unit > 0xDFFF))
                            text += (char)unit;
                        else
                            text += digits;
                        index += 4;
                    }
                    break;
            }
        }
        return text;
    }

    private object parseNumber()
    {
        skipWhitespace();
        int start = index;
        while (index < json.Length && kNumberCharacters.IndexOf(json[index]) >= 0)
            index++;
        string text = new string(json, start, index - start);
        double real;
        if (text.IndexOf('.') >= 0)
        {
            if (!double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out real) ||
                double.IsInfinity(real))
                throw new FormatException("The number " + text + " is malformed or out of range");
            return real;
        }
        long number;
        if (long.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out number))
            return number;
        // Digits beyond 64 bits read as the nearest double; other malformed integers as 0.
        if (isPlainInteger(text) &&
            double.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out real) &&
            !double.IsInfinity(real))
            return real;
        return 0L;
    }

    private static bool isPlainInteger(string text)
    {
        int first = text.Length > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        if (first == text.Length)
            return false;
        for (int i = first; i < text.Length; i++)
        {
            if (text[i] < '0' || text[i] > '9')
                return false;
        }
        return true;
    }

    private void skipWhitespace()
    {
        while (index < json.Length && kWhitespace.IndexOf(json[index]) >= 0)
            index++;
    }

    private JsonToken peekToken()
    {
        int saved = index;
        JsonToken token = nextToken();
        index = saved;
        return token;
    }

    private JsonToken nextToken()
    {
        skipWhitespace();
        if (index == json.Length)
            return JsonToken.None;
        JsonToken token = JsonTokenCodec.TokenStartingWith(json[index++]);
        if (token != JsonToken.None)
            return token;
        index--;
        if (matches("false"))
            return JsonToken.False;
        if (matches("true"))
            return JsonToken.True;
        if (matches("null"))
            return JsonToken.Null;
        return JsonToken.None;
    }

    private bool matches(string literal)
    {
        if (json.Length - index < literal.Length)
            return false;
        for (int i = 0; i < literal.Length; i++)
        {
            if (json[index + i] != literal[i])
                return false;
        }
        index += literal.Length;
        return true;
    }
}
