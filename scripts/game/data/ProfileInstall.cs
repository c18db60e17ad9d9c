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
                if (stamp != null && stamp == written)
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
            }
        }
        catch (Exception error)
        {
            Log("Could not read " + path + ": " + error.Message + LineEnd);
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
        try
        {
            Directory.CreateDirectory(Path.GetDirectoryName(installPath));
            // Both files are replaced, never written over: a sandbox copied as hard links shares them
            // with the original until then, and a write in place would hand this id to the other.
            byte[] text = fileEncoding.GetBytes(install.ToString("x8", CultureInfo.InvariantCulture) + " " +
                                                count.ToString(CultureInfo.InvariantCulture));
            ReplaceThroughTemporary(installPath, delegate(FileStream file) { file.Write(text, 0, text.Length); });
            // Killed before the stamp is written, the next start only takes a new id.
            string stamp = FileStamp(installPath);
            if (stamp == null)
                throw new IOException("its stamp cannot be taken");
            byte[] sealBytes = fileEncoding.GetBytes(stamp);
            ReplaceThroughTemporary(installPath + StampSuffix,
                                    delegate(FileStream file) { file.Write(sealBytes, 0, sealBytes.Length); });
        }
        catch (Exception error)
        {
            Log("Could not keep the install id in " + installPath + ": " + error.Message + LineEnd);
            DeleteQuietly(installPath + TemporarySuffix);
            DeleteQuietly(installPath + StampSuffix + TemporarySuffix);
        }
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

    // What a copy of the file cannot carry: its device and inode, and its change time, which only the
    // clock sets. Null when it cannot be taken.
    private static string FileStamp(string path)
    {
        byte[] buffer = Stats(CurrentFolder, path, 0, BasicStats);
        if (buffer == null)
            return null;
        ulong inode = BitConverter.ToUInt64(buffer, 32);
        long changedSeconds = BitConverter.ToInt64(buffer, 96);
        uint changedNanoseconds = BitConverter.ToUInt32(buffer, 104);
        uint deviceMajor = BitConverter.ToUInt32(buffer, 136);
        uint deviceMinor = BitConverter.ToUInt32(buffer, 140);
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
