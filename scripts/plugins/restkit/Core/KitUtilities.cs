using System;
using System.Text;
using Debug = VeltoEngine.Debug;

// Logging of values as indented JSON, and random letters for nonces and names.
public static class KitUtilities
{
    private static Random s_RandomSource;

    private static Random randomSource
    {
        get
        {
            if (s_RandomSource == null)
                s_RandomSource = new Random(Environment.TickCount);
            return s_RandomSource;
        }
    }

    public static string randomLetters(int count)
    {
        StringBuilder letters = new StringBuilder(count > 0 ? count : 0);
        for (int i = 0; i < count; i++)
            letters.Append((char)((int)Math.Floor(26.0 * randomSource.NextDouble()) + 65));
        return letters.ToString();
    }

    public static void logValue(object value)
    {
        logText(JsonCodec.writeValue(value));
    }

    public static void logText(string json)
    {
        string text = string.Empty;
        if (json != null)
        {
            // Text the formatter cannot indent is logged as it came rather than lost.
            text = JsonFormatter.formatText(json);
            if (text == null)
                text = json;
        }
        try
        {
            Debug.Log(text);
        }
        catch (Exception)
        {
            Console.WriteLine(text);
        }
    }
}
