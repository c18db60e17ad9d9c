using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

// The secondary JSON writer: objects are written member by member, dates as millisecond counts.
// An error inside one value is logged and the rest is still written; a value nested too deep or
// containing itself, or a number with no JSON form, refuses the whole write.
public class JsonBasicWriter
{
    private const BindingFlags kInstanceMembers = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
    private const string kSeparator = ",";
    private static readonly DateTime s_UnixEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    private readonly StringBuilder output = new StringBuilder();
    private readonly List<object> open = new List<object>();

    private sealed class RefusedValue : Exception
    {
        public RefusedValue(string message) : base(message) {}
    }

    // Null only for a refused value.
    public static string write(object value)
    {
        JsonBasicWriter writer = new JsonBasicWriter();
        try
        {
            writer.writeValue(value);
        }
        catch (RefusedValue)
        {
            return null;
        }
        return writer.output.ToString();
    }

    private void writeValue(object value)
    {
        try
        {
            writeAny(value);
        }
        catch (RefusedValue)
        {
            throw;
        }
        catch (Exception error)
        {
            string typeName = value == null ? "null" : value.GetType().FullName;
            KitUtilities.logValue(string.Format(RestKitConstants.WriteValueFailed, typeName, error.Message));
        }
    }

    private void writeAny(object value)
    {
        if (value == null)
        {
            output.Append("null");
            return;
        }
        string text = value as string;
        if (text != null)
        {
            writeString(text);
            return;
        }
        if (value is bool)
        {
            output.Append((bool)value ? "true" : "false");
            return;
        }
        if ((value is double && !isFinite((double)value)) || (value is float && !isFinite((float)value)))
            throw new RefusedValue("a non-finite number");
        if (value.GetType().IsPrimitive)
        {
            output.Append(value);
            return;
        }
        if (value is DateTime)
        {
            double milliseconds = (((DateTime)value).ToUniversalTime() - s_UnixEpoch).TotalMilliseconds;
            writeString(milliseconds.ToString(CultureInfo.InvariantCulture));
            return;
        }
        enter(value);
        try
        {
            writeNested(value);
        }
        finally
        {
            open.RemoveAt(open.Count - 1);
        }
    }

    private static bool isFinite(double value)
    {
        return !double.IsNaN(value) && !double.IsInfinity(value);
    }

    private void enter(object value)
    {
        if (open.Count >= RestKitConstants.MaxNestingDepth)
            throw new RefusedValue("nested too deep");
        foreach (object outer in open)
        {
            if (ReferenceEquals(outer, value))
                throw new RefusedValue("a value containing itself");
        }
        open.Add(value);
    }

    private void writeNested(object value)
    {
        IList list = value as IList;
        if (list != null)
        {
            output.Append('[');
            for (int i = 0; i < list.Count; i++)
            {
                if (i > 0)
                    output.Append(kSeparator);
                writeValue(list[i]);
            }
            output.Append(']');
            return;
        }
        IDictionary<string, object> objectMap = value as IDictionary<string, object>;
        if (objectMap != null)
        {
            output.Append('{');
            bool first = true;
            foreach (KeyValuePair<string, object> entry in objectMap)
            {
                if (!first)
                    output.Append(kSeparator);
                first = false;
                writeMember(entry.Key, entry.Value);
            }
            output.Append('}');
            return;
        }
        IDictionary map = value as IDictionary;
        if (map != null)
        {
            output.Append('{');
            bool first = true;
            foreach (DictionaryEntry entry in map)
            {
                if (!first)
                    output.Append(kSeparator);
                first = false;
                writeMember(entry.Key.ToString(), entry.Value);
            }
            output.Append('}');
            return;
        }
        writeObject(value);
    }

    private void writeObject(object value)
    {
        output.Append('{');
        bool first = true;
        Type type = value.GetType();
        foreach (FieldInfo field in type.GetFields(kInstanceMembers))
        {
            if (field.IsPrivate && field.Name.Contains(RestKitConstants.BackingFieldMarker))
                continue;
            if (!first)
                output.Append(kSeparator);
            first = false;
            writeMember(field.Name, field.GetValue(value));
        }
        foreach (PropertyInfo property in type.GetProperties(kInstanceMembers))
        {
            MethodInfo getter = property.GetGetMethod(true);
            if (getter == null || property.GetIndexParameters().Length > 0)
                continue;
            if (!first)
                output.Append(kSeparator);
            first = false;
            writeMember(property.Name, getter.Invoke(value, null));
        }
        output.Append('}');
    }

    private void writeMember(string name, object value)
    {
        writeString(name);
        output.Append(':');
        writeValue(value);
    }

    // As the token codec writes strings, control characters escaped.
    private void writeString(string text)
    {
        JsonTokenCodec.writeString(text, output);
    }
}
