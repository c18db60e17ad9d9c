using System;
using System.Collections.Generic;
using System.Globalization;

// One file of the cloud documents folder, as the bridge's document query reports it.
public class iCloudDocument
{
    private static readonly DateTime kEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    public string filename;
    public bool isDownloaded;
    public DateTime contentChangedDate;

    public iCloudDocument(IDictionary<string, object> map)
    {
        object value;
        if (map.TryGetValue("filename", out value))
            filename = textOf(value);
        if (map.TryGetValue("isDownloaded", out value))
            isDownloaded = bool.Parse(textOf(value).Trim());
        if (map.TryGetValue("contentChangedDate", out value))
            contentChangedDate = kEpoch.AddSeconds(double.Parse(textOf(value), CultureInfo.InvariantCulture));
    }

    private static string textOf(object value)
    {
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    public static List<iCloudDocument> parseList(string json)
    {
        IList<object> items = json.textToList();
        List<iCloudDocument> documents = new List<iCloudDocument>(items.Count);
        foreach (object item in items)
            documents.Add(new iCloudDocument((IDictionary<string, object>)item));
        return documents;
    }

    public override string ToString()
    {
        return string.Format(CultureInfo.InvariantCulture, "<iCloudDocument> filename: {0}, isDownloaded: {1}, contentChangedDate: {2}",
                             filename, isDownloaded, contentChangedDate);
    }
}
