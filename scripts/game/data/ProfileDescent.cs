using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

// The lineage of a copy of the own profile, kept in its Descent text: the CRC-32 of the values it was
// written with, then its own version and the versions it was built on, newest first, as eight hex
// digits each. A save that changes the values makes a new version, named by its values, the version it
// was built on and the install that made it (a random id kept in the install's sandbox), so the same
// change made on two installs from one version is two versions. A copy without the text or with a
// damaged one does not say what it descends from: it is its own version alone, named by the CRC of its
// values, as is a copy changed since by a game that does not keep the text (in front of what the text
// says).
//
// The line keeps only the newest versions; what a merge of the summed statistics needs at any age is
// the tally that follows the line after a "|": the values the summed statistics started from ("r:"
// then tag=value pairs), and for each install its id, the number of versions it made and its net change
// of each summed statistic ("ID:COUNT:" then tag=value pairs). A copy whose every install counts no
// more versions than another's is one that other copy was built on, and two copies that both went on
// add each install's change from the copy that counts more of its versions. Older lines have no tally
// and still read and merge by the line alone. A tally grown past its longest text (many installs, each
// cleared cache making a new one) starts again from the values ("r!:"): its values hold changes other
// copies still count apart, so it is the same root only as a tally that starts from the same values.
//
// Each install's part also names the versions it made, newest first (":" then the versions joined by
// "."; an older game's part has none): two copies whose parts of one install id share a count but not
// the version made at it went on apart under one id (a sandbox put back from a snapshot, a disk image
// cloned), however their install files looked, and a merge keeps both sides' changes. Then (":" and
// the changes joined by "."; a part without them still reads) what each of those versions changed, so
// that a merge can split two parts at the last version they share and count what both hold once.
public static class ProfileDescent
{
    public const int MaxVersions = 32;
    private const string TallyMark = "|";
    private const string RootMark = "r";
    // The tally's longest text: a few installs' changes of every summed statistic are a few KiB.
    private const int MaxTallyLength = 16 * 1024;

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
        List<uint> line = Parse(LinePart(record.Descent));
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

    // Writes the lineage the copy reads as into its text; a copy without a tally starts one from its
    // values.
    public static void Settle(StatProfile record)
    {
        Tally tally = ReadTally(record) ?? Tally.StartingFrom(record, Dropped(record));
        List<uint> line = Lineage(record);
        record.Descent = Format(ValuesCrc(record), line) + TallyText(tally, line);
    }

    // Before a save: values changed since the text was written make a new version of this install, built
    // on the old line, and the install's tally takes what the summed statistics changed by.
    public static void Advance(StatProfile record, uint install)
    {
        uint crc = ValuesCrc(record);
        List<uint> line = Parse(LinePart(record.Descent));
        Tally tally = ReadTally(record);
        if (line != null && line[0] == crc && tally != null && tally.Matches(record))
            return;
        // A record never written (a first start) counts from nothing, so its first changes are its own.
        if (tally == null)
            tally = record.Descent != null ? Tally.StartingFrom(record, Dropped(record)) : new Tally();
        if (line != null)
            line.RemoveAt(0);
        else
            line = new List<uint>();
        // A random part: two copies making the same change under one id still make two versions.
        uint version = NewVersion(crc, line.Count > 0 ? line[0] : 0, install,
                                  BitConverter.ToUInt32(Guid.NewGuid().ToByteArray(), 4));
        tally.Count(record, install, version);
        Prepend(line, version);
        record.Descent = Format(crc, line) + TallyText(tally, line);
    }

    // The tally of the copy, or null when it has none or a damaged one.
    public static Tally ReadTally(StatProfile record)
    {
        string text = record.Descent;
        int at = text != null ? text.IndexOf(" " + TallyMark + " ", StringComparison.Ordinal) : -1;
        if (at < 0 || text.Length - at > MaxTallyLength)
            return null;
        return Tally.Parse(text.Substring(at + 3));
    }

    // Whether the copy carries a tally that cannot be read (past its longest text or damaged).
    public static bool Dropped(StatProfile record)
    {
        string text = record.Descent;
        return text != null && text.IndexOf(" " + TallyMark + " ", StringComparison.Ordinal) >= 0 &&
               ReadTally(record) == null;
    }

    // The versions this install has made in the copy's history.
    public static int VersionsOf(StatProfile record, uint install)
    {
        Tally tally = ReadTally(record);
        TallyEntry entry;
        return tally != null && tally.installs.TryGetValue(install, out entry) ? entry.count : 0;
    }

    // The newest version of this install's that the copy names, or 0.
    public static uint NewestOf(StatProfile record, uint install)
    {
        Tally tally = ReadTally(record);
        TallyEntry entry;
        return tally != null && tally.installs.TryGetValue(install, out entry) ? entry.MadeAt(entry.count) : 0;
    }

    // A merge of two copies is a new version built on both lines, taken in turn, newest first; either
    // side merging the same two versions names it alike. `tally`, when given, goes with it.
    public static void MarkMerge(StatProfile merged, List<uint> mine, List<uint> theirs, Tally tally)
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
        merged.Descent = Format(crc, line) + (tally != null ? TallyText(tally, line) : "");
    }

    // Each install's part names its versions and their changes even once its newest has left the line:
    // a copy put back or cloned under that id is told from it by them alone. A text past its longest
    // keeps fewer of each part's newest versions, halving them until it fits, first of the installs
    // whose newest has left the line, then of all: the versions next to a part's newest are the ones
    // another copy's part of it most likely stopped at, and what tells how the two stand.
    private static string TallyText(Tally tally, List<uint> line)
    {
        string text = tally.Text();
        if (text.Length <= MaxTallyLength)
            return text;
        foreach (bool all in new[] {false, true})
        {
            for (int kept = TallyEntry.MaxMade / 2; kept >= 1; kept /= 2)
            {
                foreach (TallyEntry entry in tally.installs.Values)
                {
                    if (entry.made.Count > kept && (all || !line.Contains(entry.made[0])))
                        entry.Keep(kept);
                }
                text = tally.Text();
                if (text.Length <= MaxTallyLength)
                    return text;
            }
        }
        return text;
    }

    private static string LinePart(string text)
    {
        if (text == null)
            return null;
        int at = text.IndexOf(" " + TallyMark, StringComparison.Ordinal);
        return at >= 0 ? text.Substring(0, at) : text;
    }

    private static void Prepend(List<uint> line, uint version)
    {
        line.Remove(version);
        line.Insert(0, version);
        if (line.Count > MaxVersions)
            line.RemoveRange(MaxVersions, line.Count - MaxVersions);
    }

    public static uint NewVersion(params uint[] words)
    {
        byte[] bytes = new byte[4 * words.Length];
        for (int i = 0; i < bytes.Length; i++)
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

// One install's part of a tally: how many versions it made and its net change of each summed statistic
// (by tag; absent is 0).
public sealed class TallyEntry
{
    // The versions of an install's part kept in it, newest first.
    public const int MaxMade = 64;
    public int count;
    public SortedDictionary<int, int> sums = new SortedDictionary<int, int>();
    // made[i] is the version the install wrote at count - i; empty in an older game's tally.
    public List<uint> made = new List<uint>();
    // changes[i] is what the version made[i] changed, for the newest versions this game wrote.
    public List<SortedDictionary<int, int>> changes = new List<SortedDictionary<int, int>>();
    // Not 0 for the changes one side of a fork of install `of` made since the two parted (written by no
    // install: a merge makes it again from the two sides).
    public uint of;
    // In a fork's part, how many of its oldest versions another part of the tally counts: their changes
    // are left out of its sums.
    public int shared;

    // Keeps the newest `kept` versions named.
    public void Keep(int kept)
    {
        if (made.Count > kept)
            made.RemoveRange(kept, made.Count - kept);
        if (changes.Count > made.Count)
            changes.RemoveRange(made.Count, changes.Count - made.Count);
        // A fork's part cut past its shared versions no longer names them (a merge then says its doubt):
        // a shared count past the changes kept would make the whole tally unreadable.
        if (shared > changes.Count)
            shared = changes.Count;
    }

    // What the versions made after `at` changed together, or null when the part does not say.
    public SortedDictionary<int, int> ChangesAfter(int at)
    {
        int back = count - at;
        if (back < 0 || back > changes.Count)
            return null;
        SortedDictionary<int, int> sum = new SortedDictionary<int, int>();
        for (int i = 0; i < back; i++)
        {
            foreach (KeyValuePair<int, int> pair in changes[i])
                Add(sum, pair.Key, pair.Value);
        }
        return sum;
    }

    public static void Add(SortedDictionary<int, int> sums, int tag, int change)
    {
        int value;
        value = unchecked((sums.TryGetValue(tag, out value) ? value : 0) + change);
        if (value == 0)
            sums.Remove(tag);
        else
            sums[tag] = value;
    }

    public TallyEntry Clone()
    {
        TallyEntry copy = (TallyEntry)MemberwiseClone();
        copy.sums = new SortedDictionary<int, int>(sums);
        copy.made = new List<uint>(made);
        copy.changes = new List<SortedDictionary<int, int>>(changes);
        return copy;
    }

    // The version written at `at`, or 0 when the part does not name it.
    public uint MadeAt(int at)
    {
        int back = count - at;
        return back >= 0 && back < made.Count ? made[back] : 0;
    }

    public int Sum(int tag)
    {
        int value;
        return sums.TryGetValue(tag, out value) ? value : 0;
    }
}

public enum PartRelation
{
    Counted,
    Forked,
    Unknown,
}

// What the summed statistics of a copy are made of (ProfileDescent).
public sealed class Tally
{
    public SortedDictionary<int, int> root = new SortedDictionary<int, int>();
    public SortedDictionary<uint, TallyEntry> installs = new SortedDictionary<uint, TallyEntry>();
    // Started again from the values of a copy whose tally was dropped.
    public bool restarted;

    public static Tally StartingFrom(StatProfile record, bool restarted)
    {
        Tally tally = new Tally();
        tally.restarted = restarted;
        foreach (StatField field in StatProfile.Fields)
        {
            int value = field.getOwn(record);
            if (field.rule == StatReadRule.Sum && value != 0)
                tally.root[field.tag] = value;
        }
        return tally;
    }

    private static int Get(SortedDictionary<int, int> sums, int tag)
    {
        int value;
        return sums.TryGetValue(tag, out value) ? value : 0;
    }

    // The value the tally gives a summed statistic.
    public int Value(int tag)
    {
        int value = Get(root, tag);
        foreach (TallyEntry entry in installs.Values)
            value = unchecked(value + entry.Sum(tag));
        return value;
    }

    public bool Matches(StatProfile record)
    {
        foreach (StatField field in StatProfile.Fields)
        {
            if (field.rule == StatReadRule.Sum && field.getOwn(record) != Value(field.tag))
                return false;
        }
        return true;
    }

    // A new version of the install: what the record's summed statistics changed by since the tally
    // was written is the install's (a change a game without the tally made included).
    public void Count(StatProfile record, uint install, uint version)
    {
        TallyEntry entry;
        if (!installs.TryGetValue(install, out entry))
        {
            entry = new TallyEntry();
            installs[install] = entry;
        }
        SortedDictionary<int, int> changed = new SortedDictionary<int, int>();
        foreach (StatField field in StatProfile.Fields)
        {
            if (field.rule != StatReadRule.Sum)
                continue;
            int change = unchecked(field.getOwn(record) - Value(field.tag));
            if (change == 0)
                continue;
            TallyEntry.Add(entry.sums, field.tag, change);
            changed[field.tag] = change;
        }
        entry.count += 1;
        entry.made.Insert(0, version);
        entry.changes.Insert(0, changed);
        entry.Keep(TallyEntry.MaxMade);
    }

    // Whether the two tallies count from the same values; a copy that started from nothing (a first
    // start, offline) counts from whatever the other started from.
    public bool SameRoot(Tally other)
    {
        if (restarted != other.restarted)
            return false;
        if (!restarted && (root.Count == 0 || other.root.Count == 0))
            return true;
        if (root.Count != other.root.Count)
            return false;
        foreach (KeyValuePair<int, int> pair in root)
        {
            if (Get(other.root, pair.Key) != pair.Value)
                return false;
        }
        return true;
    }

    // Whether every version this tally counts is counted by `other` too.
    public bool CountedBy(Tally other)
    {
        foreach (KeyValuePair<uint, TallyEntry> pair in installs)
        {
            TallyEntry theirs;
            if (pair.Value.count > 0 && (!other.installs.TryGetValue(pair.Key, out theirs) || theirs.count < pair.Value.count))
                return false;
        }
        return true;
    }

    // How `small`'s part of an install stands to `big`'s, which counts at least as many of its versions:
    // counted (big went on from it), forked (big holds another version at small's count), or unknown
    // (neither big's part nor its line names the versions to tell).
    public static PartRelation Relation(TallyEntry small, TallyEntry big, List<uint> bigLine)
    {
        if (small.count == 0)
            return PartRelation.Counted;
        uint theirs = small.MadeAt(small.count);
        uint ours = big.MadeAt(small.count);
        if (theirs != 0 && ours != 0)
            return theirs == ours ? PartRelation.Counted : PartRelation.Forked;
        if (theirs != 0 && bigLine.Contains(theirs))
            return PartRelation.Counted;
        return PartRelation.Unknown;
    }

    public Tally Clone()
    {
        Tally copy = new Tally();
        copy.root = new SortedDictionary<int, int>(root);
        copy.restarted = restarted;
        foreach (KeyValuePair<uint, TallyEntry> pair in installs)
            copy.installs[pair.Key] = pair.Value.Clone();
        return copy;
    }

    // An older game that cannot read a part of the tally folds every part into the values its tally
    // starts from and counts its own changes on top. Where this tally's line names a version of a part
    // that `other` holds and this tally does not, its root holds that part up to that version: the part
    // comes out of the root as it stood there, so that a merge counts it once. A part whose versions
    // the line does not name may be in a root that starts from other values than the other's (an older
    // game's, or one started from a copy without a tally) or not: its id goes to `unknown`, unless every
    // version of it was made after the newest version both lines hold.
    public static Tally Unfold(Tally folded, List<uint> line, Tally other, List<uint> otherLine, List<uint> unknown)
    {
        // Two tallies that start from the same values hold the other's missing parts in neither root.
        if (folded == null || other == null || folded.root.Count == 0 || folded.restarted != other.restarted ||
            SameValues(folded.root, other.root))
            return folded;
        Tally copy = null;
        foreach (KeyValuePair<uint, TallyEntry> pair in other.installs)
        {
            TallyEntry part = pair.Value;
            if (folded.installs.ContainsKey(pair.Key) || part.count == 0 || part.shared > 0)
                continue;
            int at = 0;
            for (int k = part.count; k >= 1 && at == 0; k--)
            {
                uint version = part.MadeAt(k);
                if (version == 0)
                    break;
                if (line.Contains(version))
                    at = k;
            }
            SortedDictionary<int, int> after = at > 0 ? part.ChangesAfter(at) : null;
            if (after == null)
            {
                if (!MadeSince(part, otherLine, line) && !unknown.Contains(pair.Key))
                    unknown.Add(pair.Key);
                continue;
            }
            TallyEntry held = part.Clone();
            int newer = part.count - at;
            held.count = at;
            held.made = part.made.GetRange(Math.Min(newer, part.made.Count), part.made.Count - Math.Min(newer, part.made.Count));
            held.changes = part.changes.GetRange(Math.Min(newer, part.changes.Count),
                                                 part.changes.Count - Math.Min(newer, part.changes.Count));
            foreach (KeyValuePair<int, int> change in after)
                TallyEntry.Add(held.sums, change.Key, unchecked(-change.Value));
            if (copy == null)
                copy = folded.Clone();
            copy.installs[pair.Key] = held;
            foreach (KeyValuePair<int, int> sum in held.sums)
                TallyEntry.Add(copy.root, sum.Key, unchecked(-sum.Value));
        }
        return copy ?? folded;
    }

    // Whether every version of the part was made after the newest version both lines hold: a copy that
    // holds any of them names them in its line before that one.
    private static bool MadeSince(TallyEntry part, List<uint> partLine, List<uint> line)
    {
        uint first = part.MadeAt(1);
        int at = first != 0 ? partLine.IndexOf(first) : -1;
        if (at < 0)
            return false;
        for (int i = at + 1; i < partLine.Count; i++)
        {
            if (line.Contains(partLine[i]))
                return true;
        }
        return false;
    }

    private static bool SameValues(SortedDictionary<int, int> a, SortedDictionary<int, int> b)
    {
        if (a.Count != b.Count)
            return false;
        foreach (KeyValuePair<int, int> pair in a)
        {
            if (Get(b, pair.Key) != pair.Value)
                return false;
        }
        return true;
    }

    public TallyEntry Part(uint install)
    {
        TallyEntry entry;
        return installs.TryGetValue(install, out entry) ? entry : new TallyEntry();
    }

    // The installs whose parts in the two tallies went on apart from one count; `unsure`, when given,
    // takes those whose parts neither the tallies nor the lines can relate.
    public static List<uint> Forks(Tally a, List<uint> aLine, Tally b, List<uint> bLine, List<uint> unsure)
    {
        List<uint> forks = new List<uint>();
        foreach (KeyValuePair<uint, TallyEntry> pair in a.installs)
        {
            TallyEntry other;
            // A fork's part is made again by the merge of the fork itself.
            if (!b.installs.TryGetValue(pair.Key, out other) || pair.Value.count == 0 || other.count == 0 ||
                pair.Value.of != 0 || other.of != 0)
                continue;
            PartRelation relation = pair.Value.count <= other.count ? Relation(pair.Value, other, bLine)
                                                                    : Relation(other, pair.Value, aLine);
            if (relation == PartRelation.Forked)
                forks.Add(pair.Key);
            else if (relation == PartRelation.Unknown && unsure != null)
                unsure.Add(pair.Key);
        }
        return forks;
    }

    // Whether this tally's part of `install` is the one both forked parts went on from, the last they
    // share: both hold it, and the versions each made next differ (what they made in common after an
    // older part would count twice).
    public bool Parted(uint install, TallyEntry a, List<uint> aLine, TallyEntry b, List<uint> bLine)
    {
        TallyEntry from = Part(install);
        int at = from.count;
        if (at > a.count || at > b.count ||
            (at > 0 && (Relation(from, a, aLine) != PartRelation.Counted ||
                        Relation(from, b, bLine) != PartRelation.Counted)))
            return false;
        uint x = a.MadeAt(at + 1), y = b.MadeAt(at + 1);
        return x != 0 && y != 0 && x != y;
    }

    // As Merge, where the parts of `forks` went on apart: the part that counts more keeps the id, and
    // what the other made since the last version both made (or, where the parts do not say what each
    // version changed, since `from`, the tally of a kept version both went on from) is a part of its
    // own, named by the fork, so that both sides' changes count and a later merge with that side's next
    // copy replaces it. Without either the other part's changes cannot be told from what the two
    // shared: its id goes to `lost`. Ids whose parts may count a change twice go to `doubtful`.
    public static Tally Merge(Tally mine, Tally theirs, List<uint> forks, Tally from, List<uint> lost,
                              List<uint> doubtful)
    {
        Tally merged = Merge(mine, theirs, null);
        foreach (uint id in forks)
        {
            TallyEntry a = mine.installs[id], b = theirs.installs[id];
            bool aKeeps = a.count != b.count ? a.count > b.count : a.MadeAt(a.count) > b.MadeAt(b.count);
            TallyEntry small = aKeeps ? b : a;
            merged.installs[id] = aKeeps ? a : b;
            // The smaller side as it is now may be a fork's part already (met before): it counts there.
            if (CountedAsPart(merged, id, small))
                continue;
            TallyEntry branch = new TallyEntry();
            branch.of = id;
            int at = Split(small, merged.installs[id]);
            SortedDictionary<int, int> since = at >= 0 ? small.ChangesAfter(at) : null;
            if (since == null && from == null)
            {
                lost.Add(id);
                continue;
            }
            uint startVersion;
            if (since != null)
            {
                startVersion = small.MadeAt(at);
                branch.sums = since;
            }
            else
            {
                TallyEntry start = from.Part(id);
                at = start.count;
                startVersion = start.MadeAt(start.count);
                foreach (StatField field in StatProfile.Fields)
                {
                    int change = unchecked(small.Sum(field.tag) - start.Sum(field.tag));
                    if (field.rule == StatReadRule.Sum && change != 0)
                        branch.sums[field.tag] = change;
                }
            }
            branch.count = small.count - at;
            branch.made.AddRange(small.made.GetRange(0, Math.Min(small.made.Count, branch.count)));
            branch.changes.AddRange(small.changes.GetRange(0, Math.Min(small.changes.Count, branch.made.Count)));
            // Named by the fork (the install and the version of it both went on from, whichever kept
            // version carries it) and made from the two sides now, it replaces what either held under
            // its name (the same side's older changes, or the other side's where the two have swapped
            // which counts more).
            // A third copy that went on from the same version (a clone of a clone) has a part of its own
            // under the next name: only a part that one of the two sides now counts is replaced.
            uint key = 0;
            for (uint turn = 1; turn <= MaxForkNames; turn++)
            {
                uint name = ProfileDescent.NewVersion(startVersion, id, (uint)at, turn);
                TallyEntry held;
                if (!merged.installs.TryGetValue(name, out held))
                {
                    if (key == 0)
                        key = name;
                    break;
                }
                if (held.of != id || Superseded(held, at, small, merged.installs[id]))
                {
                    key = name;
                    break;
                }
            }
            if (key == 0)
            {
                lost.Add(id);
                continue;
            }
            if (branch.count > 0)
                merged.installs[key] = branch;
            else
                merged.installs.Remove(key);
        }
        CountSharedOnce(merged, doubtful);
        return merged;
    }

    // The count of the last version two parts of one id both made, from which each made its own, or
    // -1 when the versions they name do not reach back to it.
    private static int Split(TallyEntry a, TallyEntry b)
    {
        for (int at = Math.Min(a.count, b.count); at >= 0; at--)
        {
            uint x = a.MadeAt(at), y = b.MadeAt(at);
            if (at == 0 || (x != 0 && x == y))
                return at == 0 && a.MadeAt(1) == 0 ? -1 : at;
            if (x == 0 || y == 0)
                return -1;
        }
        return -1;
    }

    // Parts of a fork that name the same versions (a copy cloned after its clone saved, whose parts
    // both hold those saves): each version's change counts in the part of the id or in the fork's part
    // that counts more, and the others leave it out. Ids whose parts cannot say so go to `doubtful`.
    private static void CountSharedOnce(Tally tally, List<uint> doubtful)
    {
        SortedDictionary<uint, List<uint>> families = new SortedDictionary<uint, List<uint>>();
        foreach (KeyValuePair<uint, TallyEntry> pair in tally.installs)
        {
            if (pair.Value.of == 0)
                continue;
            if (!families.ContainsKey(pair.Value.of))
                families[pair.Value.of] = new List<uint>();
            families[pair.Value.of].Add(pair.Key);
        }
        foreach (KeyValuePair<uint, List<uint>> family in families)
        {
            HashSet<uint> held = new HashSet<uint>(tally.Part(family.Key).made);
            List<uint> keys = family.Value;
            keys.Sort((x, y) => tally.installs[x].count != tally.installs[y].count
                                    ? tally.installs[y].count.CompareTo(tally.installs[x].count)
                                    : x.CompareTo(y));
            foreach (uint key in keys)
            {
                TallyEntry part = tally.installs[key];
                int shared = 0;
                bool named = part.made.Count >= part.count;
                while (named && shared < part.count && held.Contains(part.made[part.count - 1 - shared]))
                    shared++;
                bool overlaps = named ? shared != part.shared
                                      : part.made.Count > 0 && held.Contains(part.made[part.made.Count - 1]);
                if (overlaps && (!named || part.changes.Count < part.count))
                {
                    if (!doubtful.Contains(family.Key))
                        doubtful.Add(family.Key);
                }
                else if (overlaps)
                {
                    TallyEntry copy = part.Clone();
                    for (int i = 0; i < Math.Max(shared, part.shared); i++)
                    {
                        int sign = (i < part.shared ? 1 : 0) - (i < shared ? 1 : 0);
                        foreach (KeyValuePair<int, int> change in part.changes[part.count - 1 - i])
                            TallyEntry.Add(copy.sums, change.Key, unchecked(sign * change.Value));
                    }
                    copy.shared = shared;
                    tally.installs[key] = copy;
                }
                held.UnionWith(part.made);
            }
        }
    }

    // Whether a fork's part of `id` in `tally` holds the newest version of `side`.
    private static bool CountedAsPart(Tally tally, uint id, TallyEntry side)
    {
        uint newest = side.MadeAt(side.count);
        if (newest == 0)
            return false;
        foreach (TallyEntry part in tally.installs.Values)
        {
            if (part.of == id && part.made.Contains(newest))
                return true;
        }
        return false;
    }

    // How many copies that went on from one version under one id keep a part each.
    private const uint MaxForkNames = 16;

    // Whether a fork's part `held`, made from `from` on, is counted by `a` or `b` now (an older state
    // of one side); a part neither names the version of is taken to be.
    private static bool Superseded(TallyEntry held, int from, TallyEntry a, TallyEntry b)
    {
        if (held.made.Count == 0)
            return true;
        uint newest = held.MadeAt(held.count), x = a.MadeAt(from + held.count), y = b.MadeAt(from + held.count);
        return newest == x || newest == y || (x == 0 && y == 0) || a.made.Contains(newest) || b.made.Contains(newest);
    }

    // Each install's part from the copy that counts more of its versions; ids whose fork's parts may
    // count a change twice go to `doubtful`, when given.
    public static Tally Merge(Tally mine, Tally theirs, List<uint> doubtful)
    {
        Tally merged = new Tally();
        merged.root = new SortedDictionary<int, int>(mine.root.Count > 0 ? mine.root : theirs.root);
        merged.restarted = mine.restarted;
        foreach (Tally side in new[] {mine, theirs})
        {
            foreach (KeyValuePair<uint, TallyEntry> pair in side.installs)
                Place(merged, pair.Key, pair.Value, 0);
        }
        if (doubtful != null)
            CountSharedOnce(merged, doubtful);
        return merged;
    }

    // Puts `part` under `key`, or keeps the part there that counts more. Two forks' parts that merges
    // which never met named alike (two copies that went on from one version, each met apart) are two
    // sides' changes: the one whose newest version is the larger goes under a name of its own, made
    // from the key and that version, so that every copy names them alike.
    private static void Place(Tally tally, uint key, TallyEntry part, int depth)
    {
        TallyEntry kept;
        if (!tally.installs.TryGetValue(key, out kept))
        {
            tally.installs[key] = part;
            return;
        }
        if (depth < MaxForkNames && part.of != 0 && kept.of == part.of && Apart(kept, part))
        {
            bool partMoves = part.made[0] > kept.made[0];
            TallyEntry moved = partMoves ? part : kept;
            tally.installs[key] = partMoves ? kept : part;
            Place(tally, ProfileDescent.NewVersion(key, moved.made[0]), moved, depth + 1);
            return;
        }
        if (kept.count < part.count)
            tally.installs[key] = part;
    }

    // Whether neither part names the other's newest version: they hold different versions.
    private static bool Apart(TallyEntry a, TallyEntry b)
    {
        return a.made.Count > 0 && b.made.Count > 0 && !a.made.Contains(b.made[0]) && !b.made.Contains(a.made[0]);
    }

    public string Text()
    {
        StringBuilder text = new StringBuilder(" | ").Append(restarted ? "r!:" : "r:");
        Pairs(text, root);
        foreach (KeyValuePair<uint, TallyEntry> pair in installs)
        {
            text.Append(' ').Append(pair.Key.ToString("x8", CultureInfo.InvariantCulture)).Append(':');
            text.Append(pair.Value.count.ToString(CultureInfo.InvariantCulture)).Append(':');
            Pairs(text, pair.Value.sums);
            TallyEntry entry = pair.Value;
            bool changes = entry.changes.Count > 0 || entry.shared > 0;
            if (entry.made.Count > 0 || entry.of != 0 || changes)
                text.Append(':');
            for (int i = 0; i < entry.made.Count; i++)
                text.Append(i == 0 ? "" : ".").Append(entry.made[i].ToString("x8", CultureInfo.InvariantCulture));
            if (entry.of != 0 || changes)
                text.Append(':').Append(entry.of != 0 ? entry.of.ToString("x8", CultureInfo.InvariantCulture) : "");
            if (changes)
                text.Append(':');
            for (int i = 0; i < entry.changes.Count; i++)
            {
                if (i > 0)
                    text.Append('.');
                Pairs(text, entry.changes[i]);
            }
            if (entry.shared > 0)
                text.Append(':').Append(entry.shared.ToString(CultureInfo.InvariantCulture));
        }
        return text.ToString();
    }

    private static void Pairs(StringBuilder text, SortedDictionary<int, int> sums)
    {
        bool first = true;
        foreach (KeyValuePair<int, int> pair in sums)
        {
            if (!first)
                text.Append(',');
            first = false;
            text.Append(pair.Key.ToString(CultureInfo.InvariantCulture)).Append('=');
            text.Append(pair.Value.ToString(CultureInfo.InvariantCulture));
        }
    }

    // The tally of its text, or null when the text is not one.
    public static Tally Parse(string text)
    {
        string[] tokens = text.Split(' ');
        if (tokens.Length < 1 || !(tokens[0].StartsWith("r:", StringComparison.Ordinal) ||
                                   tokens[0].StartsWith("r!:", StringComparison.Ordinal)))
            return null;
        Tally tally = new Tally();
        tally.restarted = tokens[0][1] == '!';
        if (!ParsePairs(tokens[0].Substring(tally.restarted ? 3 : 2), tally.root))
            return null;
        for (int i = 1; i < tokens.Length; i++)
        {
            string[] parts = tokens[i].Split(':');
            uint id;
            TallyEntry entry = new TallyEntry();
            if (parts.Length < 3 || parts.Length > 7 || parts[0].Length != 8 ||
                !uint.TryParse(parts[0], NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out id) ||
                !int.TryParse(parts[1], NumberStyles.None, CultureInfo.InvariantCulture, out entry.count) ||
                tally.installs.ContainsKey(id) || !ParsePairs(parts[2], entry.sums) ||
                (parts.Length >= 4 && (parts[3].Length > 0 || parts.Length == 4) && !ParseVersions(parts[3], entry)) ||
                (parts.Length >= 5 && (parts[4].Length > 0 || parts.Length == 5) &&
                 (parts[4].Length != 8 ||
                  !uint.TryParse(parts[4], NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture,
                                 out entry.of) ||
                  entry.of == 0)) ||
                (parts.Length >= 6 && !ParseChanges(parts[5], entry)) ||
                (parts.Length == 7 &&
                 (!int.TryParse(parts[6], NumberStyles.None, CultureInfo.InvariantCulture, out entry.shared) ||
                  entry.shared > entry.count || entry.shared > entry.changes.Count)))
                return null;
            tally.installs[id] = entry;
        }
        return tally;
    }

    private static bool ParseVersions(string text, TallyEntry entry)
    {
        foreach (string token in text.Split('.'))
        {
            uint version;
            if (token.Length != 8 ||
                !uint.TryParse(token, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out version))
                return false;
            if (entry.made.Count < TallyEntry.MaxMade)
                entry.made.Add(version);
        }
        return entry.made.Count <= entry.count;
    }

    // What the named versions changed, newest first: no more than the versions named.
    private static bool ParseChanges(string text, TallyEntry entry)
    {
        foreach (string token in text.Split('.'))
        {
            SortedDictionary<int, int> change = new SortedDictionary<int, int>();
            if (!ParsePairs(token, change))
                return false;
            entry.changes.Add(change);
        }
        return entry.changes.Count <= entry.made.Count;
    }

    private static bool ParsePairs(string text, SortedDictionary<int, int> sums)
    {
        if (text.Length == 0)
            return true;
        foreach (string pair in text.Split(','))
        {
            int at = pair.IndexOf('=');
            int tag;
            int value;
            if (at <= 0 ||
                !int.TryParse(pair.Substring(0, at), NumberStyles.None, CultureInfo.InvariantCulture, out tag) ||
                !int.TryParse(pair.Substring(at + 1), NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture,
                              out value) ||
                sums.ContainsKey(tag))
                return false;
            sums[tag] = value;
        }
        return true;
    }
}
