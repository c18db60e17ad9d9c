using System.Collections.Generic;

// A decoded JSON object; its text form is its own indented encoding.
public class JsonMap : Dictionary<string, object>
{
    public JsonMap() {}

    public override string ToString()
    {
        string json = JsonTokenCodec.writeValue(this);
        string formatted = json != null ? JsonFormatter.formatText(json) : null;
        return formatted ?? string.Empty;
    }
}

// A decoded JSON array; its text form is its own indented encoding.
public class JsonList : List<object>
{
    public JsonList() {}

    public JsonList(int capacity) : base(capacity) {}

    public override string ToString()
    {
        string json = JsonTokenCodec.writeValue(this);
        string formatted = json != null ? JsonFormatter.formatText(json) : null;
        return formatted ?? string.Empty;
    }
}
