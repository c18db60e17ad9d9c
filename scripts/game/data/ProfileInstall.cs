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

// The install's identity: the random id that names its versions of the profile, kept with its count
// beside the merge bases, and the stamp that tells the install's own file from a copy of it.
public partial class ProfileStore
{
    private uint install;
    private string installPath;
    private bool installReadable;
    private int installCount;

    // This install's id, which names its versions of the profile and its part of their tally: random,
    // kept beside the merge bases with the number of versions the install has made. An id that cannot
    // be read or kept is a new one for the run, which only starts a new count. A copy of the sandbox
    // (or a restore of an older one) carries the file but never its stamp: the device, inode and
    // change time of the file as this install last wrote it, kept in a second file. An install file
    // that does not match its stamp has been copied or put back, and its id and count may already be
    // spent elsewhere: the install goes on under a new id.
    private uint InstallId()
    {
        string folder = BaseFolder();
        string path = string.IsNullOrEmpty(folder) ? null : Path.Combine(folder, OwnFileName() + InstallSuffix);
        if (install != 0 && path == installPath)
            return install;
        installPath = path;
        installReadable = true;
        installCount = 0;
        try
        {
            string[] words = path != null && File.Exists(path) ? fileEncoding.GetString(ReadNow(path, 256)).Trim().Split(' ') : new string[0];
            uint kept;
            if (words.Length == 2 &&
                uint.TryParse(words[0], NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out kept) &&
                int.TryParse(words[1], NumberStyles.None, CultureInfo.InvariantCulture, out installCount) && kept != 0)
            {
                string stamp = FileStamp(path);
                string sealPath = path + StampSuffix;
                string written = File.Exists(sealPath) ? fileEncoding.GetString(ReadNow(sealPath, 256)).Trim() : "";
                if (stamp != null && SameStamp(path, stamp, written))
                {
                    install = kept;
                    return install;
                }
                string text = "the install file " + path + " is not the one this install wrote (" +
                              (written.Length == 0 ? "it has no stamp" : "it was copied or put back") + "): its id " +
                              kept.ToString("x8", CultureInfo.InvariantCulture) +
                              " may be in use elsewhere, so this install goes on under a new one";
                Log(text + LineEnd);
                Debug.Log("ProfileStore: " + text);
                KeepFormer(kept);
            }
        }
        catch (Exception error)
        {
            Log("Could not read " + path + ": " + error.Message + LineEnd);
            Debug.LogError("ProfileStore: could not read the install file " + path + " or its stamp: " +
                           error.Message + "; this run goes on under a new install id, kept for this run only");
            installReadable = false;
        }
        return NewInstallId();
    }

    private uint NewInstallId()
    {
        do
            install = BitConverter.ToUInt32(Guid.NewGuid().ToByteArray(), 0);
        while (install == 0);
        installCount = 0;
        KeepInstall(0);
        return install;
    }

    private void KeepInstall(int count)
    {
        installCount = count;
        if (installPath == null || !installReadable)
            return;
        string writing = installPath;
        try
        {
            Directory.CreateDirectory(Path.GetDirectoryName(installPath));
            // Both files are replaced, never written over: a sandbox copied as hard links shares them
            // with the original until then, and a write in place would hand this id to the other.
            byte[] text = fileEncoding.GetBytes(install.ToString("x8", CultureInfo.InvariantCulture) + " " +
                                                count.ToString(CultureInfo.InvariantCulture));
            ReplaceThroughTemporary(installPath, text);
            // Killed before the stamp is written, the next start only takes a new id.
            writing = installPath + StampSuffix;
            string stamp = FileStamp(installPath);
            if (stamp == null)
                throw new IOException("its stamp cannot be taken");
            byte[] sealBytes = fileEncoding.GetBytes(stamp);
            ReplaceThroughTemporary(installPath + StampSuffix, sealBytes);
        }
        catch (Exception error)
        {
            Log("Could not keep the install id in " + installPath + ": " + error.Message + LineEnd);
            Debug.LogError("ProfileStore: could not write " + writing + ": " + error.Message + "; the install id " +
                           install.ToString("x8", CultureInfo.InvariantCulture) + " and its count are not kept, " +
                           "so the next start may go on under a new one");
            DeleteQuietly(installPath + TemporarySuffix);
            DeleteQuietly(installPath + StampSuffix + TemporarySuffix);
        }
    }

    // The versions this install made under its id, beside the install file, the id first and then the
    // versions, oldest first: a copy whose part of this id counts fewer versions than the other names
    // is one this install went on from only if it made that part's newest version itself. A list that
    // cannot be kept only leaves a later merge to say a doubt it could have settled.
    private const string MadeSuffix = ".made";
    private const int MaxMadeKept = 1024;

    private List<string> MadeUnderThisId()
    {
        return MadeIn(InstallId());
    }

    // The versions the list beside the install file names for `id`: none unless it heads the list.
    private List<string> MadeIn(uint id)
    {
        List<string> made = new List<string>();
        string path = installPath != null ? installPath + MadeSuffix : null;
        try
        {
            if (path == null || !Beside(path))
                return made;
            string[] lines = fileEncoding.GetString(ReadNow(path, 16 * 1024)).Split('\n');
            if (lines[0] != id.ToString("x8", CultureInfo.InvariantCulture))
                return made;
            for (int i = 1; i < lines.Length; i++)
            {
                if (lines[i].Length == 8)
                    made.Add(lines[i]);
            }
        }
        catch (Exception error)
        {
            Log("Could not read " + path + ": " + error.Message + LineEnd);
            WarnBeside(path, "read", error, "the versions this install made are not known in this run");
        }
        return made;
    }

    private bool MadeHere(uint version)
    {
        return MadeUnderThisId().Contains(version.ToString("x8", CultureInfo.InvariantCulture));
    }

    private void KeepMade(uint version)
    {
        if (installPath == null || !installReadable)
            return;
        List<string> made = MadeUnderThisId();
        made.Add(version.ToString("x8", CultureInfo.InvariantCulture));
        if (made.Count > MaxMadeKept)
            made.RemoveRange(0, made.Count - MaxMadeKept);
        made.Insert(0, install.ToString("x8", CultureInfo.InvariantCulture));
        string path = installPath + MadeSuffix;
        try
        {
            ReplaceThroughTemporary(path, fileEncoding.GetBytes(string.Join("\n", made.ToArray())));
        }
        catch (Exception error)
        {
            Log("Could not keep the versions made in " + path + ": " + error.Message + LineEnd);
            WarnBeside(path, "write", error, "the versions this install made are not kept");
            DeleteQuietly(path + TemporarySuffix);
        }
    }

    // The ids this sandbox went on under before its install file was found copied or put back, each
    // with the versions made under it here, a line each ("id version version ..."), oldest first. The
    // profile still holds those ids' parts as this sandbox left them, and another copy of the sandbox may
    // have gone on under them: a merge that cannot tell whether one went on from the other's part says
    // so, as for the install's own id.
    private const string FormerSuffix = ".former";
    private const int MaxFormerKept = 16;

    private List<string[]> FormerIds()
    {
        List<string[]> former = new List<string[]>();
        string path = installPath != null ? installPath + FormerSuffix : null;
        try
        {
            if (path == null || !Beside(path))
                return former;
            foreach (string line in fileEncoding.GetString(ReadNow(path, 256 * 1024)).Split('\n'))
            {
                string[] words = line.Trim().Split(' ');
                if (words[0].Length == 8)
                    former.Add(words);
            }
        }
        catch (Exception error)
        {
            Log("Could not read " + path + ": " + error.Message + LineEnd);
            WarnBeside(path, "read", error, "the ids this sandbox went on under before are not known in this run");
        }
        return former;
    }

    // The versions made here under `id`: this install's own, or a former id's; null for an id this
    // sandbox never went on under.
    private List<string> MadeUnder(uint id)
    {
        if (id == InstallId())
            return MadeUnderThisId();
        string digits = id.ToString("x8", CultureInfo.InvariantCulture);
        foreach (string[] words in FormerIds())
        {
            if (words[0] == digits)
                return new List<string>(words).GetRange(1, words.Length - 1);
        }
        return null;
    }

    private void KeepFormer(uint id)
    {
        if (installPath == null)
            return;
        List<string[]> former = FormerIds();
        List<string> line = MadeIn(id);
        line.Insert(0, id.ToString("x8", CultureInfo.InvariantCulture));
        former.Add(line.ToArray());
        if (former.Count > MaxFormerKept)
            former.RemoveRange(0, former.Count - MaxFormerKept);
        List<string> lines = new List<string>();
        foreach (string[] words in former)
            lines.Add(string.Join(" ", words));
        string path = installPath + FormerSuffix;
        try
        {
            ReplaceThroughTemporary(path, fileEncoding.GetBytes(string.Join("\n", lines.ToArray())));
        }
        catch (Exception error)
        {
            Log("Could not keep the former install id in " + path + ": " + error.Message + LineEnd);
            WarnBeside(path, "write", error, "the id this sandbox went on under before is not kept");
            DeleteQuietly(path + TemporarySuffix);
        }
    }

    // The files beside the install file whose read or write failed in this run, each told once.
    private static readonly HashSet<string> warnedBeside = new HashSet<string>();

    // Whether a file beside the install file is there to read; throws when something else is in its place.
    private static bool Beside(string path)
    {
        if (Directory.Exists(path))
            throw new IOException("a folder of that name is in the way");
        return File.Exists(path);
    }

    // A list beside the install file that cannot be read or kept only leaves a later merge to say a
    // doubt it could have settled: said once a run, with the file and the reason.
    private void WarnBeside(string path, string what, Exception error, string then)
    {
        if (!warnedBeside.Add(path))
            return;
        Debug.LogWarning("ProfileStore: could not " + what + " " + path + ": " + error.Message.TrimEnd('.') + "; " +
                         then + ", so a later merge may say a doubt it could have settled");
    }

    [DllImport("__Internal", EntryPoint = "statx", SetLastError = true)]
    private static extern int NativeStatx(int folder, string path, int flags, uint mask, byte[] buffer);

    private const int CurrentFolder = -100;
    private const uint BasicStats = 0x7ff;
    private const int StatxBytes = 256;

    // The statx record of path in folder (a descriptor, or CurrentFolder); null when it cannot be taken.
    private static byte[] Stats(int folder, string path, int flags, uint mask)
    {
        byte[] buffer = new byte[StatxBytes];
        try
        {
            return NativeStatx(folder, path, flags, mask, buffer) == 0 ? buffer : null;
        }
        catch (EntryPointNotFoundException)
        {
            return null;
        }
    }

    [DllImport("__Internal", EntryPoint = "statfs", SetLastError = true)]
    private static extern int NativeStatfs(string path, byte[] buffer);

    // File systems whose device and inode numbers are not the file's own from one mount to the next
    // (given at each mount, or by a server or a layer below): exFAT, FAT, FUSE, tmpfs and ramfs,
    // overlayfs, NFS, SMB, 9p, Ceph, AFS.
    private static readonly long[] MountNumberedFileSystems = {
        0x2011BAB0, 0x4d44, 0x65735546, 0x01021994, 0x858458f6, 0x794c7630, 0x6969, 0xfe534d42,
        0xff534d42, 0x517b, 0x01021997, 0x00c36400, 0x5346414f, 0x6b414653,
    };

    // Tests stand for another file system, and for a mount that numbers the files again, with these.
    private const string StampFileSystemVariable = "VELTO_PROFILE_STAMP_FILE_SYSTEM";
    private const string StampRenumberVariable = "VELTO_PROFILE_STAMP_RENUMBER";

    // The file system's type of path (statfs), or 0 when it cannot be taken.
    private static long FileSystemType(string path)
    {
        string given = Environment.GetEnvironmentVariable(StampFileSystemVariable);
        long type;
        if (!string.IsNullOrEmpty(given) &&
            long.TryParse(given, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out type))
            return type;
        byte[] buffer = new byte[256];
        try
        {
            return NativeStatfs(path, buffer) == 0 ? BitConverter.ToInt64(buffer, 0) : 0;
        }
        catch (EntryPointNotFoundException)
        {
            return 0;
        }
    }

    // Whether the file's stamp is the one written: its device, inode and change time; where the file
    // system numbers its files at each mount, its change time alone (the last field), to the 2 s the
    // coarsest of them keeps on the disk (a time read back after a mount is cut to what the disk keeps).
    // A copy such a stamp cannot tell is told by the saved data when the two copies meet.
    private static bool SameStamp(string path, string stamp, string written)
    {
        if (stamp == written)
            return true;
        if (Array.IndexOf(MountNumberedFileSystems, FileSystemType(path)) < 0)
            return false;
        string[] mine = stamp.Split(' ');
        string[] theirs = written.Split(' ');
        double now, then;
        return mine.Length == 3 && theirs.Length == 3 &&
               double.TryParse(mine[2], NumberStyles.AllowDecimalPoint | NumberStyles.AllowLeadingSign,
                               CultureInfo.InvariantCulture, out now) &&
               double.TryParse(theirs[2], NumberStyles.AllowDecimalPoint | NumberStyles.AllowLeadingSign,
                               CultureInfo.InvariantCulture, out then) &&
               Math.Abs(now - then) <= 2.0;
    }

    // What a copy of the file cannot carry: its device and inode, and its change time, which only the
    // clock sets. Null when it cannot be taken.
    private static string FileStamp(string path)
    {
        byte[] buffer = Stats(CurrentFolder, path, 0, BasicStats);
        if (buffer == null)
            return null;
        ulong renumber;
        string given = Environment.GetEnvironmentVariable(StampRenumberVariable);
        if (string.IsNullOrEmpty(given) ||
            !ulong.TryParse(given, NumberStyles.None, CultureInfo.InvariantCulture, out renumber))
            renumber = 0;
        ulong inode = BitConverter.ToUInt64(buffer, 32) + renumber;
        long changedSeconds = BitConverter.ToInt64(buffer, 96);
        uint changedNanoseconds = BitConverter.ToUInt32(buffer, 104);
        uint deviceMajor = BitConverter.ToUInt32(buffer, 136);
        uint deviceMinor = BitConverter.ToUInt32(buffer, 140) + (uint)renumber;
        return string.Format(CultureInfo.InvariantCulture, "{0}:{1} {2} {3}.{4:D9}", deviceMajor, deviceMinor,
                             inode, changedSeconds, changedNanoseconds);
    }

    // The install's id for the record's next version. A record that holds fewer of this install's versions
    // than it has made (its file was put back from an older copy) goes on under a new id, or its next
    // versions would be counted as ones it already made; so does one that holds more (another copy of
    // the sandbox made them under the same id, a copy whose install file's stamp could not tell).
    private uint InstallIdFor(StatProfile record)
    {
        uint id = InstallId();
        int versions = ProfileDescent.VersionsOf(record, id);
        if (versions == installCount)
            return id;
        // More than it made: a copy of the sandbox (or the one it was put back from) made them.
        Log((versions < installCount ? "The profile holds fewer of this install's versions than it made"
                                     : "The profile holds more of this install's versions than it made") +
            "; a new install id" + LineEnd);
        return NewInstallId();
    }
}
