using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

// The lineage of a copy of the own profile, kept in its Descent text: the CRC-32 of the values it was
// written with, then its own version and the versions it was built on, newest first, as eight hex
// digits each. A save that changes the values makes a new version, named by its values and the
// version it was built on, so that two runs of the same play write the same file: the same change
// made on two installs from one version is one version. A copy without the text or with a damaged one
// does not say what it descends from: it is its own version alone, named by the CRC of its values, as
// is a copy changed since by a game that does not keep the text (in front of what the text says).
public static class ProfileDescent
{
    public const int MaxVersions = 32;

    public static uint ValuesCrc(StatProfile record)
    {
        StatField[] fields = StatProfile.Fields;
        byte[] bytes = new byte[fields.Length * 4];
        for (int i = 0; i < fields.Length; i++)
        {
            int value = fields[i].getOwn(record);
            for (int b = 0; b < 4; b++)
                bytes[4 * i + b] = (byte)(value >> (8 * b));
        }
        return MySerializer.Crc32(bytes, 0, bytes.Length);
    }

    // The versions the copy descends from, its own first.
    public static List<uint> Lineage(StatProfile record)
    {
        uint crc = ValuesCrc(record);
        List<uint> line = Parse(record.Descent);
        if (line == null)
            return new List<uint> {crc};
        uint written = line[0];
        line.RemoveAt(0);
        if (written != crc)
            Prepend(line, crc);
        return line;
    }

    public static uint Version(StatProfile record)
    {
        return Lineage(record)[0];
    }

    // Writes the lineage the copy reads as into its text.
    public static void Settle(StatProfile record)
    {
        record.Descent = Format(ValuesCrc(record), Lineage(record));
    }

    // Before a save: values changed since the text was written make a new version, built on the old line.
    public static void Advance(StatProfile record)
    {
        uint crc = ValuesCrc(record);
        List<uint> line = Parse(record.Descent);
        if (line != null && line[0] == crc)
            return;
        if (line != null)
            line.RemoveAt(0);
        else
            line = new List<uint>();
        Prepend(line, NewVersion(crc, line.Count > 0 ? line[0] : 0, 0));
        record.Descent = Format(crc, line);
    }

    // A merge of two copies is a new version built on both lines, taken in turn, newest first; either
    // side merging the same two versions names it alike.
    public static void MarkMerge(StatProfile merged, List<uint> mine, List<uint> theirs)
    {
        uint crc = ValuesCrc(merged);
        uint version = NewVersion(crc, Math.Min(mine[0], theirs[0]), Math.Max(mine[0], theirs[0]));
        List<uint> line = new List<uint>();
        for (int i = 0; i < Math.Max(mine.Count, theirs.Count) && line.Count < MaxVersions - 1; i++)
        {
            foreach (List<uint> side in new[] {mine, theirs})
            {
                if (i < side.Count && !line.Contains(side[i]) && line.Count < MaxVersions - 1)
                    line.Add(side[i]);
            }
        }
        Prepend(line, version);
        merged.Descent = Format(crc, line);
    }

    private static void Prepend(List<uint> line, uint version)
    {
        line.Remove(version);
        line.Insert(0, version);
        if (line.Count > MaxVersions)
            line.RemoveRange(MaxVersions, line.Count - MaxVersions);
    }

    private static uint NewVersion(uint crc, uint parent, uint otherParent)
    {
        byte[] bytes = new byte[12];
        uint[] words = {crc, parent, otherParent};
        for (int i = 0; i < 12; i++)
            bytes[i] = (byte)(words[i / 4] >> (8 * (i % 4)));
        return MySerializer.Crc32(bytes, 0, bytes.Length);
    }

    private static string Format(uint crc, List<uint> line)
    {
        StringBuilder text = new StringBuilder(crc.ToString("x8", CultureInfo.InvariantCulture));
        foreach (uint version in line)
            text.Append(' ').Append(version.ToString("x8", CultureInfo.InvariantCulture));
        return text.ToString();
    }

    // The CRC then at least one version, or null when the text is absent or not of that form. A longer
    // line than this game keeps is cut to its newest versions.
    private static List<uint> Parse(string text)
    {
        if (string.IsNullOrEmpty(text) || text.Length > 9 * (MaxVersions + 1) * 4)
            return null;
        string[] tokens = text.Split(' ');
        if (tokens.Length < 2)
            return null;
        List<uint> values = new List<uint>();
        foreach (string token in tokens)
        {
            uint value;
            if (token.Length != 8 || !uint.TryParse(token, NumberStyles.AllowHexSpecifier,
                                                    CultureInfo.InvariantCulture, out value))
                return null;
            if (values.Count <= MaxVersions)
                values.Add(value);
        }
        return values;
    }
}
