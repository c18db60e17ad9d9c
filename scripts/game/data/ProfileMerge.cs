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
        // A root an older game folded the other's parts into gives them back, as far as its line tells.
        List<uint> folded = new List<uint>();
        if (mineTally != null && theirsTally != null && mineTally.Matches(mine) && theirsTally.Matches(theirs))
        {
            Tally mineUnfolded = Tally.Unfold(mineTally, mineLine, theirsTally, theirsLine, folded);
            theirsTally = Tally.Unfold(theirsTally, theirsLine, mineTally, mineLine, folded);
            mineTally = mineUnfolded;
            NoteFolded(folded);
        }
        bool tallied = mineTally != null && theirsTally != null && mineTally.Matches(mine) &&
                       theirsTally.Matches(theirs) && mineTally.SameRoot(theirsTally);
        List<uint> forks = new List<uint>();
        List<uint> unsure = new List<uint>();
        if (tallied)
        {
            // One install id whose parts went on apart is two copies' changes, whatever the counts say.
            forks = Tally.Forks(mineTally, mineLine, theirsTally, theirsLine, unsure);
            bool behind = forks.Count == 0 && theirsTally.CountedBy(mineTally);
            bool ahead = forks.Count == 0 && mineTally.CountedBy(theirsTally);
            if (behind && !ahead)
            {
                WarnUnseen(theirsLine, mineLine, unsure, true, "the cloud copy", "its");
                return CloudRelation.Behind;
            }
            if (ahead && !behind)
            {
                WarnUnseen(mineLine, theirsLine, unsure, false, "this copy", "this copy's");
                return CloudRelation.Ahead;
            }
            tallied = forks.Count > 0 || !behind;
            if (tallied)
                WarnUnrelated(unsure, mineTally, theirsTally);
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
        List<uint> doubtful = new List<uint>();
        if (tallied && forks.Count > 0)
        {
            Tally from = ForkBase(mineLine, theirsLine, mineTally, theirsTally, forks);
            List<uint> lost = new List<uint>();
            tally = Tally.Merge(mineTally, theirsTally, forks, from, lost, doubtful);
            NoteForks(forks, lost, mineTally, theirsTally);
            foreach (StatField field in StatProfile.Fields)
            {
                if (field.rule == StatReadRule.Sum)
                    field.setOwn(merged, tally.Value(field.tag));
            }
        }
        else if (tallied)
        {
            // The summed statistics are each install's changes, whatever the two copies last shared.
            tally = Tally.Merge(mineTally, theirsTally, doubtful);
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
        NoteDoubtful(doubtful);
        if (agreed == null && !tallied && SameValues(merged, mine))
            return CloudRelation.Behind;
        if (agreed == null && !tallied && SameValues(merged, theirs))
            return CloudRelation.Ahead;
        ProfileDescent.MarkMerge(merged, mineLine, theirsLine, tally);
        guessed = agreed == null && !tallied;
        return CloudRelation.Merged;
    }

    // The newest version both lines hold whose kept copy is one every forked part went on from.
    private Tally ForkBase(List<uint> mineLine, List<uint> theirsLine, Tally mineTally, Tally theirsTally,
                           List<uint> forks)
    {
        foreach (uint version in mineLine)
        {
            if (!theirsLine.Contains(version))
                continue;
            StatProfile kept = ReadVersion(version);
            Tally tally = kept != null ? ProfileDescent.ReadTally(kept) : null;
            if (tally == null || !tally.Matches(kept) || !tally.SameRoot(mineTally))
                continue;
            bool parted = true;
            foreach (uint id in forks)
                parted = parted && tally.Parted(id, mineTally.installs[id], mineLine, theirsTally.installs[id],
                                                theirsLine);
            if (parted)
                return tally;
        }
        return null;
    }

    // Says which install ids went on apart on two copies, and what could not be kept. This install
    // goes on under a new id: its old one is spent on both.
    private void NoteForks(List<uint> forks, List<uint> lost, Tally mineTally, Tally theirsTally)
    {
        foreach (uint id in forks)
        {
            string digits = id.ToString("x8", CultureInfo.InvariantCulture);
            Log("Forked install id: " + digits + LineEnd);
            if (lost.Contains(id))
            {
                TallyEntry a = mineTally.installs[id], b = theirsTally.installs[id];
                bool mineKept = a.count != b.count ? a.count > b.count : a.MadeAt(a.count) > b.MadeAt(b.count);
                uint version = mineKept ? b.MadeAt(b.count) : a.MadeAt(a.count);
                Debug.LogWarning("ProfileStore: " + (mineKept ? "the cloud copy" : "this copy") + " of " +
                                 OwnFileName() + " (version " + version.ToString("x8", CultureInfo.InvariantCulture) +
                                 ") and the other both went on under install id " + digits + " (a sandbox put " +
                                 "back or cloned with its caches), and no kept version shows what they shared: " +
                                 "what " + (mineKept ? "its" : "this copy's") + " version gained there is not kept");
            }
            else
                Debug.Log("ProfileStore: this copy and the cloud copy of " + OwnFileName() + " both went on " +
                          "under install id " + digits + " (a sandbox put back or cloned with its caches); " +
                          "the gains of both are kept");
            if (id == InstallId())
                NewInstallId();
        }
    }

    // Parts that one copy's root may hold, folded into it by an older game, where the versions kept do
    // not tell: said once a merge, with what may count twice.
    private void NoteFolded(List<uint> folded)
    {
        if (folded.Count == 0)
            return;
        List<string> ids = new List<string>();
        foreach (uint id in folded)
            ids.Add(id.ToString("x8", CultureInfo.InvariantCulture));
        Log("Folded maybe: " + string.Join(" ", ids.ToArray()) + LineEnd);
        Debug.LogWarning("ProfileStore: a copy of " + OwnFileName() + " that an older game merged counts from values " +
                         "that may already hold what install id" + (ids.Count > 1 ? "s " : " ") +
                         string.Join(", ", ids.ToArray()) + " of the other copy gained, and the versions kept do " +
                         "not tell: those gains and spends may count twice");
    }

    // Parts of a fork that name the same versions where what those versions changed is not kept (a
    // tally an older game wrote): the merge cannot count them once, and the log says so.
    private void NoteDoubtful(List<uint> doubtful)
    {
        foreach (uint id in doubtful)
        {
            string digits = id.ToString("x8", CultureInfo.InvariantCulture);
            Log("Counted twice maybe: " + digits + LineEnd);
            Debug.LogWarning("ProfileStore: copies of " + OwnFileName() + " that went on under install id " + digits +
                             " (a sandbox put back or cloned with its caches) hold versions in common whose " +
                             "changes are not kept: what those versions gained or spent may count twice");
        }
    }

    // A copy the tallies call counted by the other, where some part of it can be told from the other's
    // by neither (an older game's tally, or a part that counts more versions of its install than are
    // kept), must be in the other's line or (a cloud copy) be one this install kept as it came or went.
    // One that is neither may have been made under an install id spent twice (a sandbox copied or put
    // back with an install file that is not its own): it is not kept, and the log says so.
    private void WarnUnseen(List<uint> dropped, List<uint> kept, List<uint> unsure, bool cloud, string which,
                            string whose)
    {
        // A cloud copy this install saved itself is one it went on from.
        if (unsure.Count == 0 || kept.Contains(dropped[0]) ||
            (cloud && (ReadVersion(dropped[0]) != null || MadeHere(dropped[0]))))
            return;
        string version = dropped[0].ToString("x8", CultureInfo.InvariantCulture);
        Log("Counted but never seen: " + which + " " + version + LineEnd);
        Debug.Log("ProfileStore: " + which + " of " + OwnFileName() + " (version " + version +
                  ") counts no version the other lacks, but the versions kept do not show the other made from it: " +
                  "if an install id was used by two copies of a sandbox, what " + whose + " version gained there " +
                  "is not kept");
    }

    // Parts of one install id in two copies that both changed, where the part that counts more names
    // too few of its versions to show whether it went on from the other's newest (more versions made
    // since than a part keeps): the merge keeps the part that counts more, and if the two went on apart
    // (a sandbox put back or cloned with its caches) the other's gains there are not kept. That is said
    // of this install's own id, and of an id this sandbox went on under before it was copied or put
    // back, unless this sandbox made the other's newest version itself; and of another id where copies
    // of it are known to have gone on apart (a fork's part of it).
    private void WarnUnrelated(List<uint> unsure, Tally mineTally, Tally theirsTally)
    {
        foreach (uint id in unsure)
        {
            TallyEntry a = mineTally.installs[id], b = theirsTally.installs[id];
            bool cloudFewer = b.count <= a.count;
            TallyEntry fewer = cloudFewer ? b : a;
            uint newest = fewer.MadeAt(fewer.count);
            if (newest == 0)
                continue;
            List<string> made = MadeUnder(id);
            if (made != null ? cloudFewer && made.Contains(newest.ToString("x8", CultureInfo.InvariantCulture))
                             : !HasForkPart(mineTally, id) && !HasForkPart(theirsTally, id))
                continue;
            string digits = id.ToString("x8", CultureInfo.InvariantCulture);
            Log("Not related: " + digits + LineEnd);
            Debug.LogWarning("ProfileStore: this copy and the cloud copy of " + OwnFileName() + " both count versions " +
                             "of install id " + digits + ", and the versions kept do not show whether " +
                             (cloudFewer ? "this copy" : "the cloud copy") + " went on from the other's version " +
                             newest.ToString("x8", CultureInfo.InvariantCulture) + ": if the two went on apart " +
                             "(a sandbox put back or cloned with its caches), what " +
                             (cloudFewer ? "the cloud copy's" : "this copy's") + " version gained there is not kept");
        }
    }

    private static bool HasForkPart(Tally tally, uint id)
    {
        foreach (TallyEntry part in tally.installs.Values)
        {
            if (part.of == id)
                return true;
        }
        return false;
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
