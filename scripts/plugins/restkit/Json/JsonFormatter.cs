using System;
using System.Collections.Generic;
using System.Text;

public enum JsonContextType
{
    Object = 0,
    Array = 1
}

// Re-indents compact JSON text for the log, character by character; it never validates.
public class JsonFormatter
{
    private const string kIndent = "\t";
    private const string kSeparator = " ";
    // Containers deeper than this are copied without line breaks or indents, so that the output
    // grows with the input's length and not with the square of its depth.
    public const int MaxIndentedDepth = 16;

    private readonly Stack<JsonContextType> context = new Stack<JsonContextType>();
    private bool inDoubleString;
    private bool inSingleString;
    private bool inVariableAssignment;
    private char previousChar;

    private bool inString
    {
        get { return inDoubleString || inSingleString; }
    }

    // Null when the brackets do not balance (a comma or a closer outside any container).
    public static string formatText(string json)
    {
        try
        {
            return new JsonFormatter().format(json);
        }
        catch (Exception)
        {
            return null;
        }
    }

    public static void appendIndents(int count, StringBuilder output)
    {
        for (int i = 0; i < count; i++)
            output.Append(kIndent);
    }

    public string format(string json)
    {
        StringBuilder output = new StringBuilder(json.Length * 2);
        foreach (char c in json)
        {
            switch (c)
            {
                case ' ':
                    if (inString)
                        output.Append(c);
                    break;
                case '"':
                    if (!inSingleString && previousChar != '\\')
                        inDoubleString = !inDoubleString;
                    output.Append(c);
                    break;
                case '\'':
                    if (!inDoubleString && previousChar != '\\')
                        inSingleString = !inSingleString;
                    output.Append(c);
                    break;
                case '{':
                    if (!inString && context.Count < MaxIndentedDepth)
                    {
                        if (inVariableAssignment || (context.Count > 0 && context.Peek() == JsonContextType.Object))
                        {
                            output.Append(Environment.NewLine);
                            appendIndents(context.Count, output);
                        }
                    }
                    output.Append(c);
                    if (!inString)
                    {
                        context.Push(JsonContextType.Object);
                        if (context.Count <= MaxIndentedDepth)
                        {
                            output.Append(Environment.NewLine);
                            appendIndents(context.Count, output);
                        }
                    }
                    break;
                case '}':
                    if (!inString)
                    {
                        bool indented = context.Count <= MaxIndentedDepth;
                        if (indented)
                            output.Append(Environment.NewLine);
                        context.Pop();
                        if (indented)
                            appendIndents(context.Count, output);
                    }
                    output.Append(c);
                    break;
                case '[':
                    output.Append(c);
                    if (!inString)
                        context.Push(JsonContextType.Array);
                    break;
                case ']':
                    output.Append(c);
                    if (!inString)
                        context.Pop();
                    break;
                case ',':
                    output.Append(c);
                    if (!inString)
                    {
                        output.Append(kSeparator);
                        if (context.Peek() != JsonContextType.Array)
                        {
                            if (context.Count <= MaxIndentedDepth)
                            {
                                appendIndents(context.Count, output);
                                output.Append(Environment.NewLine);
                                appendIndents(context.Count, output);
                            }
                            inVariableAssignment = false;
                        }
                    }
                    break;
                case ':':
                    if (!inString)
                    {
                        inVariableAssignment = true;
                        output.Append(c);
                        output.Append(kSeparator);
                    }
                    else
                    {
                        output.Append(c);
                    }
                    break;
                default:
                    output.Append(c);
                    break;
            }
            previousChar = c;
        }
        return output.ToString();
    }
}
