using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Security.Cryptography;
using System.Text;
using System.Xml;
using System.Xml.Serialization;
using VeltoEngine;
using VeltoProtobuf;

// How the own profile's local and cloud copies stand to each other, and their merge.
public partial class ProfileStore
{
    // How the cloud copy of the own file stands to this device's copy: the same version, one this copy
    // was built on or came through (Behind), one built on this copy (Ahead), or neither (Merged): then
    // both changed since the newest version they share, and `merged` keeps the changes of both. When they
    // share no kept version, or either does not say what it descends from, each value keeps the larger
    // of the two; a copy is then taken or kept as it is only where it holds the larger of every value.
    private enum CloudRelation
    {
        Same,
        Behind,
        Ahead,
        Merged,
        // A file the answer needs could not be read in this run.
        Held,
    }

    private CloudRelation Relate(StatProfile mine, StatProfile theirs, bool theirsNewer,
                                 out StatProfile merged, out bool guessed)
    {
        merged = null;
        guessed = false;
        List<uint> mineLine = ProfileDescent.Lineage(mine);
        List<uint> theirsLine = ProfileDescent.Lineage(theirs);
        if (mineLine[0] == theirsLine[0])
            return CloudRelation.Same;
        // The tallies tell at any age which copy counts every version of the other.
        Tally mineTally = ProfileDescent.ReadTally(mine);
        Tally theirsTally = ProfileDescent.ReadTally(theirs);
        bool tallied = mineTally != null && theirsTally != null && mineTally.Matches(mine) &&
                       theirsTally.Matches(theirs) && mineTally.SameRoot(theirsTally);
        if (tallied)
        {
            bool behind = theirsTally.CountedBy(mineTally);
            bool ahead = mineTally.CountedBy(theirsTally);
            if (behind && !ahead)
            {
                WarnUnseen(theirsLine, mineLine, true, "the cloud copy", "its");
                return CloudRelation.Behind;
            }
            if (ahead && !behind)
            {
                WarnUnseen(mineLine, theirsLine, false, "this copy", "this copy's");
                return CloudRelation.Ahead;
            }
            tallied = !behind;
        }
        if (!tallied && (mineLine.Contains(theirsLine[0]) || ReadVersion(theirsLine[0]) != null))
            return CloudRelation.Behind;
        if (OwnMirrorHeld())
            return CloudRelation.Held;
        if (!tallied && theirsLine.Contains(mineLine[0]))
            return CloudRelation.Ahead;
        StatProfile agreed = null;
        foreach (uint version in mineLine)
        {
            if (theirsLine.Contains(version))
            {
                agreed = ReadVersion(version);
                break;
            }
        }
        if (OwnMirrorHeld())
            return CloudRelation.Held;
        merged = Merge(mine, theirs, agreed, theirsNewer);
        Tally tally = null;
        if (tallied)
        {
            // The summed statistics are each install's changes, whatever the two copies last shared.
            tally = Tally.Merge(mineTally, theirsTally);
            foreach (StatField field in StatProfile.Fields)
            {
                if (field.rule == StatReadRule.Sum)
                    field.setOwn(merged, tally.Value(field.tag));
            }
        }
        // Merged by the line, a copy of tallied ones counts from the merged values; marked so, it never
        // pairs with a tally that counts from nothing, whose installs' changes those values already hold.
        if (tally == null && (mineTally != null || theirsTally != null))
            tally = Tally.StartingFrom(merged, true);
        if (agreed == null && !tallied && SameValues(merged, mine))
            return CloudRelation.Behind;
        if (agreed == null && !tallied && SameValues(merged, theirs))
            return CloudRelation.Ahead;
        ProfileDescent.MarkMerge(merged, mineLine, theirsLine, tally);
        guessed = agreed == null && !tallied;
        return CloudRelation.Merged;
    }

    // A copy the tallies call counted by the other must be in the other's line, unless the line is
    // longer than is kept, or (a cloud copy) be one this install kept as it came or went. One that is
    // neither was made under an install id spent twice (a sandbox copied or put back with an install
    // file that is not its own): its changes are not kept, and the log says so.
    private void WarnUnseen(List<uint> dropped, List<uint> kept, bool cloud, string which, string whose)
    {
        if (kept.Count >= ProfileDescent.MaxVersions - 1 || kept.Contains(dropped[0]) ||
            (cloud && ReadVersion(dropped[0]) != null))
            return;
        string version = dropped[0].ToString("x8", CultureInfo.InvariantCulture);
        Log("Counted but never seen: " + which + " " + version + LineEnd);
        Debug.LogWarning("ProfileStore: " + which + " of " + OwnFileName() + " (version " + version +
                         ") counts no version the other lacks, but the other never saw it: an install id " +
                         "was used by two copies of a sandbox, and what " + whose + " version gained " +
                         "there is not kept");
    }

    private static string MergeNote(bool guessed)
    {
        return guessed ? "; they share no known version, so each value keeps the larger of the two" : "";
    }

    private static bool SameValues(StatProfile a, StatProfile b)
    {
        foreach (StatField field in StatProfile.Fields)
        {
            if (field.getOwn(a) != field.getOwn(b))
                return false;
        }
        return true;
    }

    // Two copies of the own record that both changed since `agreed`, field by field: a value changed on
    // one side only is taken from it; changed on both, totals add both gains, bests take the larger,
    // the mission slots go with the higher progress, and per-device values come from the newer copy.
    // Without `agreed` what each side gained is not known: totals keep the larger too.
    public static StatProfile Merge(StatProfile mine, StatProfile theirs, StatProfile agreed, bool theirsNewer)
    {
        StatProfile merged = new StatProfile(mine.DeviceModel, mine.DeviceId);
        StatProfile newer = theirsNewer ? theirs : mine;
        merged.UnknownFields = newer.UnknownFields;
        merged.UnknownElements = newer.UnknownElements;
        foreach (StatField field in StatProfile.Fields)
        {
            int m = field.getOwn(mine);
            int t = field.getOwn(theirs);
            int v;
            if (field.rule == StatReadRule.AtHighestProgress)
                v = SlotOfHigherProgress(mine.ownProgress, m, theirs.ownProgress, t);
            else if (agreed == null)
                v = m == t || field.rule == StatReadRule.Sum || field.rule == StatReadRule.Max
                        ? Math.Max(m, t)
                        : field.getOwn(newer);
            else
                v = MergeValue(field.rule, m, t, field.getOwn(agreed), field.getOwn(newer));
            field.setOwn(merged, v);
        }
        return merged;
    }

    // Two equal gains on a total are two gains: the copies are different versions.
    private static int MergeValue(StatReadRule rule, int m, int t, int a, int newer)
    {
        if (t == a)
            return m;
        if (m == a)
            return t;
        if (rule == StatReadRule.Sum)
        {
            int v = unchecked(m + t - a);
            return v < 0 && m >= 0 && t >= 0 ? 0 : v;
        }
        if (m == t)
            return m;
        return rule == StatReadRule.Max ? Math.Max(m, t) : newer;
    }

    private static int SlotOfHigherProgress(int progressA, int a, int progressB, int b)
    {
        if (progressA != progressB)
            return progressA > progressB ? a : b;
        if (a == -2 || b == -2)
            return -2;
        if (a == -1 || b == -1)
            return -1;
        return a > b ? a : b;
    }

    // The own values only; the other devices stay attached.
    private static void CopyValues(StatProfile from, StatProfile to)
    {
        foreach (StatField field in StatProfile.Fields)
            field.setOwn(to, field.getOwn(from));
        to.Descent = from.Descent;
        to.UnknownFields = from.UnknownFields;
        to.UnknownElements = from.UnknownElements;
    }
}
