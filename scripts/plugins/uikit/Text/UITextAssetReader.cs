using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using VeltoEngine;

// Walks the UTF-8 bytes of a text asset line by line: comma-separated rows or key=value lines.
public class UITextAssetReader
{
    // Receives the cells of the last row read; reused by the next row.
    private static readonly GrowList<string> rowCells = new GrowList<string>();

    private readonly byte[] data;
    private int position;
    // Named in warnings: the asset's name or the file's path.
    private readonly string source;

    public UITextAssetReader(byte[] bytes) : this(bytes, null)
    {
    }

    public UITextAssetReader(TextAsset asset) : this(asset != null ? asset.bytes : null, asset != null ? asset.name : null)
    {
    }

    private UITextAssetReader(byte[] bytes, string source)
    {
        data = bytes;
        this.source = string.IsNullOrEmpty(source) ? "text data" : source;
    }

    // Only files of the bundle's Data folder: a path from a preference or a download reaches nothing else.
    public static UITextAssetReader FromFile(string path)
    {
        string fullPath = DataFolderPath(path);
        if (fullPath == null)
        {
            Debug.LogError("UITextAssetReader: refused to read \"" + path + "\": text files are read only from the Data folder.");
            return new UITextAssetReader(null, path);
        }
        try
        {
            return new UITextAssetReader(File.ReadAllBytes(fullPath), path);
        }
        catch (Exception e)
        {
            Debug.LogError("UITextAssetReader: could not read \"" + fullPath + "\": " + e.Message);
            return new UITextAssetReader(null, path);
        }
    }

    // The full path of a file below the Data folder, or null.
    private static string DataFolderPath(string path)
    {
        if (string.IsNullOrEmpty(path))
            return null;
        try
        {
            string root = Path.GetFullPath(Application.dataPath).TrimEnd(Path.DirectorySeparatorChar);
            string full = Path.GetFullPath(path);
            return full.StartsWith(root + Path.DirectorySeparatorChar, StringComparison.Ordinal) ? full : null;
        }
        catch (Exception)
        {
            return null;
        }
    }

    public bool HasMore
    {
        get { return data != null && position < data.Length; }
    }

    public static string DecodeUtf8(byte[] bytes, int start, int count)
    {
        return Encoding.UTF8.GetString(bytes, start, count);
    }

    public string NextLine()
    {
        return NextLine(true);
    }

    // One end-of-line byte is consumed: a CR LF pair leaves the LF to begin the next line.
    public string NextLine(bool skipBlank)
    {
        if (data == null)
            return null;
        int end = data.Length;
        if (skipBlank)
        {
            while (position < end && data[position] < 32)
                position++;
        }
        if (position >= end)
        {
            position = end;
            return null;
        }
        int start = position;
        while (position < end && data[position] != 13 && data[position] != 10)
            position++;
        string line = DecodeUtf8(data, start, position - start);
        if (position < end)
            position++;
        return line;
    }

    // Comment lines, lines without a key or a value and repeats of a key are skipped (the first stays).
    public Dictionary<string, string> ReadKeyValuePairs()
    {
        Dictionary<string, string> pairs = new Dictionary<string, string>();
        char[] separator = {'='};
        while (HasMore)
        {
            string line = NextLine();
            if (line == null)
                break;
            if (line.StartsWith(UIKitConstants.CommentPrefix))
                continue;
            string[] parts = line.Split(separator, 2, StringSplitOptions.RemoveEmptyEntries);
            if (parts.Length != 2)
                continue;
            string key = parts[0].Trim();
            if (!pairs.ContainsKey(key))
                pairs.Add(key, parts[1].Trim().Replace(UIKitConstants.LineBreakEscape, "\n"));
        }
        return pairs;
    }

    private static string Escaped(string line)
    {
        return line.Replace(UIKitConstants.LineBreakEscape, "\n");
    }

    private static void AddCell(string line, int start, int end)
    {
        rowCells.Add(line.Substring(start, end - start).Replace("\"\"", "\""));
    }

    // One row into the shared cell list; null when no row is left. A quoted cell may span lines.
    public GrowList<string> NextCsvRow()
    {
        rowCells.ResetCount();
        string line = "";
        bool inQuotes = false;
        int cellStart = 0;
        while (HasMore)
        {
            if (inQuotes)
            {
                string next = NextLine(false);
                if (next == null)
                    break;
                line = line + "\n" + Escaped(next);
            }
            else
            {
                string next = NextLine(true);
                if (next == null)
                    return null;
                line = Escaped(next);
                cellStart = 0;
            }

            for (int i = cellStart; i < line.Length; i++)
            {
                char c = line[i];
                if (c == ',')
                {
                    if (!inQuotes)
                    {
                        AddCell(line, cellStart, i);
                        cellStart = i + 1;
                    }
                }
                else if (c == '"')
                {
                    if (!inQuotes)
                    {
                        cellStart = i + 1;
                        inQuotes = true;
                    }
                    else if (i + 1 >= line.Length)
                    {
                        AddCell(line, cellStart, i);
                        return rowCells;
                    }
                    else if (line[i + 1] == '"')
                    {
                        i++;
                    }
                    else
                    {
                        AddCell(line, cellStart, i);
                        inQuotes = false;
                        cellStart = i + 1;
                        if (line[i + 1] == ',')
                        {
                            i++;
                            cellStart = i + 1;
                        }
                    }
                }
            }

            // A quoted cell goes on over the next line, even when its opening quote ended this one.
            if (inQuotes)
                continue;
            if (cellStart < line.Length)
                AddCell(line, cellStart, line.Length);
            return rowCells;
        }

        if (!inQuotes)
            return null;
        // Keep what the open cell holds rather than dropping the row.
        AddCell(line, cellStart, line.Length);
        Debug.LogWarning("UITextAssetReader: a quoted cell in " + source +
                         " is still open at the end of the data; its row ends there.");
        return rowCells;
    }
}
