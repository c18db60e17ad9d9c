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

public enum SaveFormat
{
    Text = 0,
    Binary = 1,
}

// Why a profile file does not read as a whole record of its device.
public enum ProfileDamage
{
    None,
    Unreadable,
    Checksum,
    NoDevice,
    OtherDevice,
    NoModel,
    // Not damage: the open or a read of the file itself failed (no permission, no descriptor left, a
    // failing disk), so nothing is known of what it holds. It stays where it is and is read again at
    // the next start; nothing is written over it before then.
    CannotRead,
}

// A string writer whose reported encoding is UTF-8, so the XML declaration names UTF-8.
public class Utf8StringWriter : StringWriter
{
    public Utf8StringWriter() : base(CultureInfo.InvariantCulture)
    {
    }

    public override Encoding Encoding
    {
        get { return Encoding.UTF8; }
    }
}

// Owns the saved statistics: the device's own record in one file of the persistent data folder,
// mirrored with the cloud documents folder, and the records of the player's other devices, which
// the own record combines its reads over.
public partial class ProfileStore : SceneSingleton<ProfileStore>
{
    public const string CloudPreferenceKey = "CloudSaveEnabled";
    public const string NameSeparator = "_";
    public const string BadSuffix = ".bad";
    public const string TemporarySuffix = ".tmp";
    public const string BaseSuffix = ".synced";
    // Left beside the profile while its last save failed; where even that cannot be written, the
    // preference key below stands for it.
    public const string UnsavedSuffix = ".unsaved";
    public const string UnsavedPreferenceKey = "ProfileSaveFailed";
    public const string UnsavedBasePreferenceKey = "ProfileBaseSaveFailed";
    public const string InstallSuffix = ".install";
    public const string StampSuffix = ".stamp";
    // Records are well under 1 KiB; anything this large is not one.
    public const long MaxFileBytes = 64 * 1024;
    private const string ReservedDocumentName = ".DS_Store";
    private const string NotDownloadedMarker = "(c) ";
    private const string Filler = " ";
    private const string LineEnd = "\n";

    public string textExtension = ".xml";
    public string binaryExtension = ".dat";
    public List<StatProfile> otherDevices = new List<StatProfile>();
    // Made at the first text read or write: building it costs the start-up hundreds of
    // milliseconds, and the binary format never needs it.
    private XmlSerializer xmlSerializer;
    private readonly Utf8StringWriter textWriter = new Utf8StringWriter();
    private StringBuilder textBuffer;
    private readonly Encoding fileEncoding = new UTF8Encoding(false);
    private readonly MySerializer binarySerializer = new MySerializer();
    private string ownFileName;
    private readonly StringBuilder log = new StringBuilder();
    public bool cloudEnabled;
    public SaveFormat format = SaveFormat.Text;
    public bool loaded;
    public bool autoSync;
    public bool initialised;
    public bool syncPending;
    public float spareDelay = 10.0F;
    public int saveRequests;
    // What a damaged own file held before its damage; the start goes on from it when no whole copy is left.
    private StatProfile recovered;
    // The files of this run whose open or read failed, with the error: none of them is written over,
    // moved or pruned until a later start reads them.
    private readonly Dictionary<string, string> refusedReads = new Dictionary<string, string>();
    // What a failed save left only in memory, with the file it is the profile of: a scene reload makes
    // a new store, which reads the file again, so it is kept for the process, over every read of the
    // file, until a save writes it.
    private static StatProfile unsaved;
    private static string unsavedPath;
    // The failed save is told once until a save succeeds; the quit's loss once.
    private static bool unsavedTold;
    private static bool unsavedLossTold;
    private bool quitting;
    // Why the last write of a file failed.
    private string writeError = "";

    // Where the files live and what the device and the cloud bridge answer; tests replace them.
    protected virtual string LocalFolder()
    {
        return Application.persistentDataPath;
    }

    protected virtual string CloudFolder()
    {
        return iCloudBinding.DocumentsDirectory();
    }

    protected virtual bool CloudStoreAvailable()
    {
        return iCloudBinding.DocumentStoreAvailable();
    }

    protected virtual bool IsCloudFileDownloaded(string name)
    {
        return iCloudBinding.IsFileDownloaded(name);
    }

    protected virtual string DeviceModel()
    {
        return SystemInfo.deviceModel;
    }

    protected virtual string DeviceIdentifier()
    {
        return SystemInfo.deviceUniqueIdentifier;
    }

    private void Awake()
    {
        if (!PlayerPrefs.HasKey(CloudPreferenceKey))
            StorePreference(1);
        cloudEnabled = PlayerPrefs.GetInt(CloudPreferenceKey) == 1;
        log.Length = 0;
        textBuffer = textWriter.GetStringBuilder();
    }

    // The cloud bridge's receiver goes with the scene's services object on a reload; the scene that
    // comes in makes it again.
    private new void OnEnable()
    {
        base.OnEnable();
        ServiceManagerBase.ensureManager(typeof(iCloudManager));
        iCloudManager.onUbiquityIdentityDidChange += OnIdentityChanged;
        iCloudManager.onEntitlementsMissing += OnEntitlementsMissing;
        iCloudManager.onDocumentStoreUpdated += OnDocumentStoreUpdated;
    }

    private void OnDisable()
    {
        iCloudManager.onUbiquityIdentityDidChange -= OnIdentityChanged;
        iCloudManager.onEntitlementsMissing -= OnEntitlementsMissing;
        iCloudManager.onDocumentStoreUpdated -= OnDocumentStoreUpdated;
    }

    private void OnApplicationPause(bool paused)
    {
        if (paused && autoSync && loaded)
            Save();
    }

    private void OnApplicationQuit()
    {
        quitting = true;
        if (autoSync && loaded)
            Save();
        if (unsaved == null || unsavedLossTold)
            return;
        unsavedLossTold = true;
        Debug.LogWarning("ProfileStore: the profile could not be saved to " + unsavedPath + " before the quit (" +
                         writeError + "); what was gained since the last save is not kept");
    }

    private static StatProfile Own
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
        set
        {
            RunTracker tracker = RunTracker.Instance;
            if (tracker != null)
                tracker.profile = value;
        }
    }

    public void Initialise()
    {
        Initialise(true);
    }

    // Without `syncNow` the automatic sync waits for StartAutomaticSync.
    public void Initialise(bool syncNow)
    {
        if (initialised)
            return;
        initialised = true;
        Log("Cloud documents " + (CloudStoreAvailable() ? "available" : "not available") + ", cloud " +
            (cloudEnabled ? "on" : "off") + LineEnd);
        if (syncNow)
            StartAutomaticSync();
    }

    public void StartAutomaticSync()
    {
        if (!autoSync || loaded)
            return;
        Log("Automatic sync" + LineEnd);
        Sync();
    }

    public void Save()
    {
        saveRequests += 1;
        MissionBoard board = MissionBoard.Instance;
        if (board != null)
            board.SaveToProfile();
        Log("Save requested" + LineEnd);
        StatProfile own = Own;
        if (!loaded || own == null)
        {
            Log("Not saved: no profile has been loaded yet" + LineEnd);
            Debug.Log("ProfileStore: not saved, no profile has been loaded yet");
            return;
        }
        if (OwnFileRefused())
        {
            // What this run holds started from nothing: written, it would replace the player's progress.
            Log("Not saved: " + OwnPath() + " could not be read or moved aside at the start" + LineEnd);
            Debug.Log("ProfileStore: not saved, the profile could not be read or moved aside at the start");
            NoteFailedSave(true);
            return;
        }
        WriteProfile(StampProfile(own));
        Log("Save done" + LineEnd);
    }

    private string OwnPath()
    {
        return Path.Combine(LocalFolder(), OwnFileName());
    }

    private string OwnCloudPath()
    {
        return Path.Combine(CloudFolder(), OwnFileName());
    }

    private bool OwnFileRefused()
    {
        return refusedReads.ContainsKey(OwnPath());
    }

    // The own file is not mirrored, merged with its cloud copy or pruned of merge bases while its cloud
    // copy, a merge base or the own file itself could not be read in this run.
    private bool OwnMirrorHeld()
    {
        if (refusedReads.Count == 0)
            return false;
        if (OwnFileRefused() || refusedReads.ContainsKey(OwnCloudPath()))
            return true;
        foreach (string path in refusedReads.Keys)
        {
            if (IsBasePath(path))
                return true;
        }
        return false;
    }

    private bool IsBasePath(string path)
    {
        string name = Path.GetFileName(path);
        return SameFolder(Path.GetDirectoryName(path), BaseFolder()) &&
               name.StartsWith(OwnFileName(), StringComparison.Ordinal) &&
               name.EndsWith(BaseSuffix, StringComparison.Ordinal);
    }

    // A file whose read failed is named once a run, with what the run does without it.
    private void NoteRefusedRead(string path, string error)
    {
        if (refusedReads.ContainsKey(path))
            return;
        refusedReads[path] = error;
        string then;
        string what;
        if (path == OwnPath())
        {
            what = "the profile ";
            then = "; it is left as it is and read again at the next start, and this run saves nothing";
        }
        else if (path == OwnCloudPath())
        {
            what = "the cloud copy ";
            then = "; it is left as it is and read again at the next start, and this run does not copy the " +
                   "profile to the cloud";
        }
        else if (IsBasePath(path))
        {
            what = "the merge base ";
            then = "; it is left as it is and read again at the next start, and this run does not copy the " +
                   "profile to the cloud";
        }
        else
        {
            what = "";
            then = "; it is left as it is and read again at the next start";
        }
        Log("Could not read " + path + ": " + error + LineEnd);
        Debug.LogError("ProfileStore: could not read " + what + path + ": " + error + then);
    }

    public const string UnreadTitleKey = "profile_unread_title";
    public const string UnreadTextKey = "profile_unread_text";
    public const string UnreadButtonKey = "ok";
    // Shown once a run: a level reload makes a new store.
    private static bool unreadNoticeShown;

    // Whether this run could not read the own profile: it shows what the start could read, and its
    // gains are not saved.
    public bool OwnProfileUnread()
    {
        return refusedReads.ContainsKey(OwnPath());
    }

    // Tells the player, once a run, that the saved progress could not be read: the menu's coins are
    // not theirs, and this run keeps nothing.
    public void ShowUnreadNotice()
    {
        if (unreadNoticeShown || !OwnProfileUnread())
            return;
        DialogManager dialog = DialogManager.Instance;
        if (dialog == null || dialog.shown)
            return;
        unreadNoticeShown = true;
        dialog.ShowNotice(LocalizationTable.Get(UnreadTitleKey), LocalizationTable.Get(UnreadTextKey),
                          LocalizationTable.Get(UnreadButtonKey));
        Debug.Log("ProfileStore: the player is told that the profile could not be read");
    }

    // Whether the path may be written: never over a file this run could not read.
    private bool MayReplace(string path)
    {
        if (!refusedReads.ContainsKey(path))
            return true;
        Log("Not written, it could not be read in this run: " + path + LineEnd);
        return false;
    }

    public StatProfile StampProfile(StatProfile record)
    {
        record.SavedAt = DateTime.Now;
        record.DeviceModel = DeviceModel();
        record.DeviceId = DeviceIdentifier();
        Log("Stamped the profile of " + record.DeviceModel + LineEnd);
        return record;
    }

    public bool WriteProfile(StatProfile record)
    {
        string name = OwnFileName();
        uint id = InstallIdFor(record);
        ProfileDescent.Advance(record, id);
        if (ProfileDescent.VersionsOf(record, id) != installCount)
        {
            KeepInstall(ProfileDescent.VersionsOf(record, id));
            uint made = ProfileDescent.NewestOf(record, id);
            if (made != 0)
                KeepMade(made);
        }
        byte[] bytes = Encode(record);
        if (bytes == null || !WriteFile(LocalFolder(), name, bytes))
        {
            NoteFailedSave(true);
            KeepUnsaved(record);
            return false;
        }
        NoteFailedSave(false);
        ForgetUnsaved();
        if (IsCloudAvailable() && OwnMirrorHeld())
        {
            Log("Not copied to the cloud: a file of the profile could not be read in this run" + LineEnd);
        }
        else if (IsCloudAvailable())
        {
            string local = Path.Combine(LocalFolder(), name);
            StatProfile cloud = CloudCopyOfOwn();
            StatProfile merged = null;
            bool guessed = false;
            CloudRelation relation =
                cloud != null ? Relate(record, cloud, false, out merged, out guessed) : CloudRelation.Behind;
            if (OwnMirrorHeld())
            {
                Log("Not copied to the cloud: a file of the profile could not be read in this run" + LineEnd);
                return true;
            }
            if (relation == CloudRelation.Ahead || relation == CloudRelation.Merged)
            {
                // The cloud copy changed elsewhere since this one was built: its changes are kept too.
                CopyValues(relation == CloudRelation.Ahead ? cloud : merged, record);
                ProfileDescent.Settle(record);
                Log((relation == CloudRelation.Ahead ? "Taken from the cloud: " : "Merged with the cloud: ") +
                    name + LineEnd);
                if (relation == CloudRelation.Merged)
                    Debug.Log("ProfileStore: the profile changed in the cloud since the last save; the two " +
                              "copies are merged" + MergeNote(guessed));
                bytes = Encode(record);
                if (bytes == null || !WriteFile(LocalFolder(), name, bytes))
                {
                    NoteFailedSave(true);
                    KeepUnsaved(record);
                    return false;
                }
                RememberVersion(cloud);
            }
            Log("Copying the profile to the cloud" + LineEnd);
            if (CopyFile(local, Path.Combine(CloudFolder(), name)))
                RememberVersions(record);
        }
        return true;
    }

    // The file's bytes, or null when the record cannot be serialized.
    private byte[] Encode(StatProfile record)
    {
        string name = OwnFileName();
        byte[] bytes;
        try
        {
            if (format != SaveFormat.Text)
            {
                using (MemoryStream memory = new MemoryStream())
                {
                    binarySerializer.Serialize(memory, record);
                    bytes = MySerializer.Seal(memory.ToArray());
                }
            }
            else
            {
                string text = ToText(record);
                if (string.IsNullOrEmpty(text))
                    return null;
                bytes = fileEncoding.GetBytes(text);
            }
        }
        catch (Exception error)
        {
            Log("Could not serialize the profile: " + error.Message + LineEnd);
            writeError = "it could not be serialized: " + error.Message;
            Debug.LogError("ProfileStore: could not serialize the profile " + name + ": " + error.Message);
            return null;
        }
        return bytes;
    }

    // A failed save is remembered until a save succeeds, so the next start can say that the run's gains
    // since the save before are lost.
    private void NoteFailedSave(bool failed)
    {
        string marker = Path.Combine(LocalFolder(), OwnFileName() + UnsavedSuffix);
        if (!failed)
        {
            DeleteQuietly(marker);
            if (PlayerPrefs.HasKey(UnsavedPreferenceKey))
                PlayerPrefs.DeleteKey(UnsavedPreferenceKey);
            return;
        }
        try
        {
            NativeClose(OpenToWriteNow(marker, Truncate));
        }
        catch (Exception error)
        {
            Log("Could not note the failed save in " + marker + ": " + error.Message + LineEnd);
            try
            {
                PlayerPrefs.SetInt(UnsavedPreferenceKey, 1);
            }
            catch (Exception)
            {
            }
        }
    }

    // The record a save could not write stays this process's profile until a save writes it: told
    // once, with why the write failed.
    private void KeepUnsaved(StatProfile record)
    {
        unsaved = record;
        unsavedPath = OwnPath();
        if (unsavedTold || quitting)
            return;
        unsavedTold = true;
        Debug.LogWarning("ProfileStore: the profile could not be saved to " + unsavedPath + " (" + writeError +
                         "); what was gained since the last save is kept while the game runs and saved at the " +
                         "next save that can");
    }

    // A start of the program begins without what a failed save of an earlier start left in memory: the
    // checks play several starts in one process.
    protected static void ForgetEarlierStart()
    {
        unsaved = null;
        unsavedPath = null;
        unsavedTold = false;
        unsavedLossTold = false;
    }

    private void ForgetUnsaved()
    {
        if (unsaved != null)
            Debug.Log("ProfileStore: the profile is saved to " + unsavedPath + " again, with what was gained " +
                      "while it could not be");
        unsaved = null;
        unsavedPath = null;
        unsavedTold = false;
    }

    // A read of the own file while a save of this process has failed: the record not written goes on,
    // with what the file holds that it lacks (a copy changed elsewhere that came in through the cloud).
    private StatProfile KeptOver(StatProfile read)
    {
        StatProfile record = unsaved;
        Log("Kept the profile a save could not write" + LineEnd);
        if (read == null)
            return record;
        StatProfile merged;
        bool guessed;
        CloudRelation relation = Relate(record, read, true, out merged, out guessed);
        if (relation == CloudRelation.Ahead)
        {
            CopyValues(read, record);
        }
        else if (relation == CloudRelation.Merged)
        {
            CopyValues(merged, record);
            ProfileDescent.Settle(record);
            Debug.Log("ProfileStore: the saved profile changed since the save that failed; the two are merged" +
                      MergeNote(guessed));
        }
        return record;
    }

    private void ReportFailedSave()
    {
        string marker = Path.Combine(LocalFolder(), OwnFileName() + UnsavedSuffix);
        bool noted = File.Exists(marker) || PlayerPrefs.HasKey(UnsavedPreferenceKey);
        if (!noted)
            return;
        Debug.LogWarning("ProfileStore: the last save of " + Path.Combine(LocalFolder(), OwnFileName()) +
                         " failed; what was gained after the save before it is lost");
        DeleteQuietly(marker);
        if (PlayerPrefs.HasKey(UnsavedPreferenceKey))
            PlayerPrefs.DeleteKey(UnsavedPreferenceKey);
    }

    // Where the copies of the own record that went to or came from the cloud are kept, one file a
    // version: the merge of two copies that both changed since a version is made against it.
    protected virtual string BaseFolder()
    {
        return Application.temporaryCachePath;
    }

    private string VersionPath(uint version)
    {
        string folder = BaseFolder();
        string digits = version.ToString("x8", CultureInfo.InvariantCulture);
        if (string.IsNullOrEmpty(folder))
            return null;
        return Path.Combine(folder, OwnFileName() + "." + digits + BaseSuffix);
    }

    // The kept copy of a version, or null. An older game kept one copy, as the device and the cloud last
    // agreed on it, under the own name and the suffix alone: it stands for the version of its values.
    private StatProfile ReadVersion(uint version)
    {
        string folder = BaseFolder();
        if (string.IsNullOrEmpty(folder))
            return null;
        string older = Path.Combine(folder, OwnFileName() + BaseSuffix);
        foreach (string path in new[] {VersionPath(version), older})
        {
            StatProfile kept = File.Exists(path) ? LoadFile(path) : null;
            if (kept != null && ProfileDescent.Version(kept) == version)
                return kept;
        }
        return null;
    }

    private void RememberVersion(StatProfile record)
    {
        string path = record != null ? VersionPath(ProfileDescent.Version(record)) : null;
        if (path == null || OwnMirrorHeld())
            return;
        // A kept copy that cannot be read now is not written over either.
        if ((File.Exists(path) && LoadFile(path) != null) || !MayReplace(path))
            return;
        byte[] bytes = Encode(record);
        if (bytes == null)
            return;
        try
        {
            Directory.CreateDirectory(BaseFolder());
            ReplaceThroughTemporary(path, bytes);
        }
        catch (Exception error)
        {
            Log("Could not keep the synced copy " + path + ": " + error.Message + LineEnd);
            Debug.LogError("ProfileStore: could not write the merge base " + path + ": " + error.Message);
            DeleteQuietly(path + TemporarySuffix);
            NoteFailedBase(path);
        }
    }

    // A merge base that could not be written is remembered beside the profile (or in a preference) until
    // the next start, which warns of it: a later merge with a copy changed elsewhere needs it.
    private void NoteFailedBase(string path)
    {
        string marker = Path.Combine(LocalFolder(), OwnFileName() + BaseSuffix + UnsavedSuffix);
        try
        {
            int descriptor = OpenToWriteNow(marker, Append);
            try
            {
                WriteAll(descriptor, fileEncoding.GetBytes(path + LineEnd));
            }
            finally
            {
                NativeClose(descriptor);
            }
        }
        catch (Exception error)
        {
            Log("Could not note the failed merge base in " + marker + ": " + error.Message + LineEnd);
            try
            {
                PlayerPrefs.SetString(UnsavedBasePreferenceKey, path);
            }
            catch (Exception)
            {
            }
        }
    }

    private void ReportFailedBases()
    {
        string marker = Path.Combine(LocalFolder(), OwnFileName() + BaseSuffix + UnsavedSuffix);
        List<string> paths = new List<string>();
        bool readable = true;
        try
        {
            if (File.Exists(marker))
            {
                foreach (string line in fileEncoding.GetString(ReadNow(marker, MaxFileBytes)).Split('\n'))
                {
                    if (line.Length > 0 && !paths.Contains(line))
                        paths.Add(line);
                }
            }
        }
        catch (Exception error)
        {
            Log("Could not read " + marker + ": " + error.Message + LineEnd);
            paths.Add(BaseFolder());
            readable = false;
        }
        if (PlayerPrefs.HasKey(UnsavedBasePreferenceKey))
        {
            string noted = PlayerPrefs.GetString(UnsavedBasePreferenceKey);
            if (!paths.Contains(noted))
                paths.Add(noted);
            PlayerPrefs.DeleteKey(UnsavedBasePreferenceKey);
        }
        foreach (string path in paths)
            Debug.LogWarning("ProfileStore: the last write of the merge base " + path +
                             " failed; a merge with a copy changed elsewhere since may not find what the two " +
                             "copies shared");
        // A note that cannot be read now is told again at the next start.
        if (readable)
            DeleteQuietly(marker);
    }

    // Keeps the version the own file now holds and drops the kept versions it does not descend from.
    private void RememberVersions(StatProfile current)
    {
        RememberVersion(current);
        string folder = BaseFolder();
        if (string.IsNullOrEmpty(folder) || OwnMirrorHeld())
            return;
        List<uint> line = ProfileDescent.Lineage(current);
        string prefix = OwnFileName() + ".";
        foreach (string file in SafeFiles(folder))
        {
            string name = Path.GetFileName(file);
            if (!name.StartsWith(prefix, StringComparison.Ordinal) ||
                !name.EndsWith(BaseSuffix, StringComparison.Ordinal))
                continue;
            int length = Math.Max(0, name.Length - prefix.Length - BaseSuffix.Length);
            string digits = name.Substring(prefix.Length, length);
            uint version;
            if (!uint.TryParse(digits, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture,
                               out version) ||
                !line.Contains(version))
                DeleteQuietly(file);
        }
    }

    // The own file's cloud copy when it is there, downloaded and whole.
    private StatProfile CloudCopyOfOwn()
    {
        string name = OwnFileName();
        string path = Path.Combine(CloudFolder(), name);
        return File.Exists(path) && IsCloudFileDownloaded(name) ? LoadFile(path) : null;
    }

    // At the start, before the folders are mirrored: when the local and the cloud copy of the own file
    // differ, their lineages tell which one was built on the other; when neither was, they are merged and
    // the merge written to both.
    private void ReconcileOwnCopies(List<string> local)
    {
        string name = OwnFileName();
        string cloudPath = Path.Combine(CloudFolder(), name);
        if (local.Count != 1 || !File.Exists(cloudPath) || !IsCloudFileDownloaded(name))
            return;
        StatProfile mine = LoadFile(local[0]);
        StatProfile theirs = LoadFile(cloudPath);
        if (mine == null || theirs == null)
            return;
        bool theirsNewer = File.GetLastWriteTimeUtc(cloudPath) > File.GetLastWriteTimeUtc(local[0]);
        StatProfile merged;
        bool guessed;
        switch (Relate(mine, theirs, theirsNewer, out merged, out guessed))
        {
            case CloudRelation.Same:
            case CloudRelation.Held:
                return;
            case CloudRelation.Behind:
                Log("Changed only locally: " + name + LineEnd);
                CopyFile(local[0], cloudPath);
                return;
            case CloudRelation.Ahead:
                Log("Changed only in the cloud: " + name + LineEnd);
                CopyFile(cloudPath, local[0]);
                return;
        }
        byte[] bytes = Encode(merged);
        if (bytes == null || !WriteFile(LocalFolder(), name, bytes))
        {
            // The merge goes on in memory (over a save of this process that failed, the next save's
            // merge with the cloud copy takes it again).
            NoteFailedSave(true);
            if (unsaved == null)
                KeepUnsaved(merged);
            return;
        }
        CopyFile(local[0], cloudPath);
        RememberVersion(theirs);
        Debug.Log("ProfileStore: the profile changed here and in the cloud since they last agreed; the two copies " +
                  "are merged" + MergeNote(guessed));
    }

    // Once both copies of the own file hold the same version, it is kept for the next merge.
    private void RememberAgreedCopy(List<string> local)
    {
        string name = OwnFileName();
        string cloudPath = Path.Combine(CloudFolder(), name);
        if (local.Count != 1 || !File.Exists(cloudPath) || !IsCloudFileDownloaded(name))
            return;
        StatProfile mine = LoadFile(local[0]);
        StatProfile theirs = LoadFile(cloudPath);
        if (mine != null && theirs != null && ProfileDescent.Version(mine) == ProfileDescent.Version(theirs) &&
            !OwnMirrorHeld())
            RememberVersions(mine);
    }

    private XmlSerializer TextSerializer()
    {
        if (xmlSerializer == null)
            xmlSerializer = new XmlSerializer(typeof(StatProfile));
        return xmlSerializer;
    }

    public string ToText(StatProfile record)
    {
        Log("Text of the profile of " + record.DeviceModel + LineEnd);
        if (textBuffer == null)
            textBuffer = textWriter.GetStringBuilder();
        textBuffer.Length = 0;
        TextSerializer().Serialize(textWriter, record);
        return textBuffer.ToString();
    }

    [DllImport("__Internal", EntryPoint = "fsync", SetLastError = true)]
    private static extern int NativeFileSync(int descriptor);

    [DllImport("__Internal", EntryPoint = "strerror")]
    private static extern IntPtr NativeErrorText(int error);

    [DllImport("__Internal", EntryPoint = "open", SetLastError = true)]
    private static extern int NativeOpen(string path, int flags);

    [DllImport("__Internal", EntryPoint = "read", SetLastError = true)]
    private static extern IntPtr NativeRead(int descriptor, byte[] buffer, IntPtr count);

    [DllImport("__Internal", EntryPoint = "close")]
    private static extern int NativeClose(int descriptor);

    [DllImport("__Internal", EntryPoint = "open", SetLastError = true)]
    private static extern int NativeOpen(string path, int flags, int mode);

    [DllImport("__Internal", EntryPoint = "write", SetLastError = true)]
    private static extern IntPtr NativeWrite(int descriptor, byte[] buffer, IntPtr count);

    private const int Interrupted = 4;
    private const int NothingReadyNow = 11;

    // O_RDONLY | O_NONBLOCK | O_CLOEXEC: a FIFO in a saved file's place must not hold the start.
    private const int OpenToReadNow = 0x800 | 0x80000;
    // O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, with O_TRUNC or O_APPEND.
    private const int OpenToWrite = 0x1 | 0x40 | 0x800 | 0x80000;
    private const int Truncate = 0x200;
    private const int Append = 0x400;
    private const int NoSuchFile = 2;
    // A socket, or a device without its driver.
    private const int NoDevice = 6;
    private const int EmptyPath = 0x1000;
    private const uint TypeOnly = 0x1;

    // Whether the descriptor is a regular file (taken as one when the system cannot tell).
    private static bool IsRegular(int descriptor)
    {
        byte[] buffer = Stats(descriptor, "", EmptyPath, TypeOnly);
        return buffer == null || (BitConverter.ToUInt16(buffer, 28) & 0xf000) == 0x8000;
    }

    // The file's bytes, at most `limit` + 1 of them, read without waiting on a FIFO (which reads as
    // what it holds now, empty while a writer has it open or after the last one left), a socket
    // (which reads as empty) or a device (which reads past the limit); throws FileNotFoundException
    // when it is not there and IOException when the open or a read fails, or with `fileOnly` when
    // what was opened is not a regular file.
    private static byte[] ReadNow(string path, long limit, bool fileOnly = false)
    {
        int descriptor = NativeOpen(path, OpenToReadNow);
        if (descriptor < 0)
        {
            int error = Marshal.GetLastWin32Error();
            if (error == NoSuchFile)
                throw new FileNotFoundException("no such file", path);
            if (error == NoDevice && !fileOnly)
                return new byte[0];
            throw new IOException(error == NoDevice ? "not a regular file"
                                                    : "cannot open: " + Marshal.PtrToStringAnsi(NativeErrorText(error)));
        }
        try
        {
            if (fileOnly && !IsRegular(descriptor))
                throw new IOException("not a regular file");
            using (MemoryStream memory = new MemoryStream())
            {
                byte[] chunk = new byte[8192];
                while (memory.Length <= limit)
                {
                    long read = (long)NativeRead(descriptor, chunk, (IntPtr)chunk.Length);
                    if (read < 0)
                    {
                        int error = Marshal.GetLastWin32Error();
                        if (error == Interrupted)
                            continue;
                        if (error == NothingReadyNow)
                            break;
                        throw new IOException(Marshal.PtrToStringAnsi(NativeErrorText(error)));
                    }
                    if (read == 0)
                        break;
                    memory.Write(chunk, 0, (int)read);
                }
                return memory.ToArray();
            }
        }
        finally
        {
            NativeClose(descriptor);
        }
    }

    // A descriptor to write the regular file at path, made when missing, never waiting on a FIFO in its
    // place; throws IOException when the open fails or something else is there.
    private static int OpenToWriteNow(string path, int mode)
    {
        int descriptor = NativeOpen(path, OpenToWrite | mode, 0x1b6);
        if (descriptor < 0)
        {
            int error = Marshal.GetLastWin32Error();
            throw new IOException(error == NoDevice ? "not a regular file"
                                                    : Marshal.PtrToStringAnsi(NativeErrorText(error)));
        }
        if (!IsRegular(descriptor))
        {
            NativeClose(descriptor);
            throw new IOException("not a regular file");
        }
        return descriptor;
    }

    private static void WriteAll(int descriptor, byte[] bytes)
    {
        while (bytes.Length > 0)
        {
            long written = (long)NativeWrite(descriptor, bytes, (IntPtr)bytes.Length);
            if (written < 0)
            {
                int error = Marshal.GetLastWin32Error();
                if (error == Interrupted)
                    continue;
                throw new IOException(Marshal.PtrToStringAnsi(NativeErrorText(error)));
            }
            byte[] rest = new byte[bytes.Length - written];
            Array.Copy(bytes, written, rest, 0, rest.Length);
            bytes = rest;
        }
    }

    // Sends the file's bytes to the disk: 0 once the disk has them, else the error number. The
    // runtime's own Flush(true) drops the result of the fsync it makes.
    protected virtual int SyncToDisk(FileStream file)
    {
        file.Flush();
        return NativeFileSync((int)file.SafeFileHandle.DangerousGetHandle()) == 0
                   ? 0
                   : Marshal.GetLastWin32Error();
    }

    private void FlushToDisk(FileStream file, string path)
    {
        int error = SyncToDisk(file);
        if (error != 0)
            throw new IOException("the disk did not take " + path + ": " +
                                  Marshal.PtrToStringAnsi(NativeErrorText(error)));
    }

    // Writes bytes to a temporary file beside path, sends it to the disk and renames it over path, so
    // that path is the old file or the new one whole at every moment; throws when any step fails,
    // leaving the temporary file to the caller. The bytes go through the system's own write, so that a
    // refusal reads as the system gives it (the runtime names a file-size limit as no error it knows).
    private void ReplaceThroughTemporary(string path, byte[] bytes)
    {
        string temporary = path + TemporarySuffix;
        if (Directory.Exists(path))
            throw new IOException("a folder of that name is in the way");
        // Made afresh: whatever has the temporary name (a FIFO would hold the write) is a left-over.
        DeleteQuietly(temporary);
        using (FileStream file = new FileStream(temporary, FileMode.CreateNew, FileAccess.Write))
        {
            WriteAll((int)file.SafeFileHandle.DangerousGetHandle(), bytes);
            FlushToDisk(file, temporary);
        }
        if (File.Exists(path))
            File.Replace(temporary, path, null);
        else
            File.Move(temporary, path);
    }

    // Only a regular file is copied, and without waiting: the name may have gone to a FIFO since the
    // source was judged.
    private void CopyThroughTemporary(string source, string destination)
    {
        byte[] bytes = ReadNow(source, MaxFileBytes, true);
        if (bytes.Length > MaxFileBytes)
            throw new IOException("larger than " + MaxFileBytes + " bytes");
        ReplaceThroughTemporary(destination, bytes);
    }

    // Written to a temporary file in the same folder, flushed to disk and renamed over the old file,
    // so a failed or interrupted write leaves the old file whole.
    private bool WriteFile(string folder, string name, byte[] bytes)
    {
        string path = Path.Combine(folder, name);
        string temporary = path + TemporarySuffix;
        Log("Writing " + (SameFolder(folder, LocalFolder()) ? "in the local folder" : "in " + folder) + LineEnd);
        if (!MayReplace(path))
        {
            writeError = "it could not be read in this run";
            return false;
        }
        if (Directory.Exists(path))
        {
            Log("Not written, a folder is in the way: " + path + LineEnd);
            writeError = "a folder of that name is in the way";
            Debug.LogError("ProfileStore: could not write " + path + ": a folder of that name is in the way");
            return false;
        }
        try
        {
            ReplaceThroughTemporary(path, bytes);
            return true;
        }
        catch (Exception error)
        {
            Log("Could not write " + path + ": " + error.Message + LineEnd);
            Debug.LogError("ProfileStore: could not write " + path + ": " + error.Message);
            writeError = error.Message;
            DeleteQuietly(temporary);
            return false;
        }
    }

    public void Sync()
    {
        // The count lists the cloud folder; the first sync does not wait for downloads.
        if (loaded && CountPendingCloudDownloads() > 0)
        {
            Log("Waiting for cloud downloads" + LineEnd);
            return;
        }
        Log("Sync" + LineEnd);
        int copied;
        if (!loaded)
        {
            // A save of this process that failed is no loss yet: its record goes on.
            if (unsaved == null || unsavedPath != OwnPath())
                ReportFailedSave();
            ReportFailedBases();
            RemoveLeftoverTemporaries();
            List<StatProfile> own = LoadProfiles(CollectFiles(true, out copied), true);
            if (unsaved != null && unsavedPath == OwnPath())
            {
                Own = KeptOver(own.Count > 0 ? own[0] : null);
            }
            else if (own.Count == 1)
            {
                Own = own[0];
                Log("Loaded the own profile" + LineEnd);
            }
            else if (own.Count > 1)
            {
                Own = own[0];
                Log("Loaded the first of " + own.Count + " own profiles" + LineEnd);
            }
            else if (recovered != null)
            {
                Own = recovered;
                Log("Went on from the fields read before the damage" + LineEnd);
            }
            else
            {
                Own = new StatProfile(DeviceModel(), DeviceIdentifier());
                Log("Created a new profile" + LineEnd);
            }
            if (Own != null && Own != unsaved && ProfileDescent.Dropped(Own))
                Debug.LogWarning("ProfileStore: the tally of installs in " + OwnPath() + " is past what is kept or " +
                                 "damaged; it starts again from the values, and a merge with a copy changed " +
                                 "elsewhere goes by the versions the two share, which may not keep every coin");
            if (Own != null && Own != unsaved && (own.Count > 0 || Own == recovered))
                ProfileDescent.Settle(Own);
            Log("Own profile ready" + LineEnd);
            PrintLoaded(Own);
        }
        List<string> others = CollectFiles(false, out copied);
        if (others.Count > 0 && loaded && copied == 0)
        {
            Log("Other devices unchanged" + LineEnd);
        }
        else if (others.Count > 0)
        {
            otherDevices = LoadProfiles(others, false);
            Log("Loaded " + otherDevices.Count + " other devices" + LineEnd);
        }
        StatProfile record = Own;
        if (record != null)
            record.OtherDevices = otherDevices;
        loaded = true;
        ApplyProfile();
        Log("Sync done" + LineEnd);
    }

    // What a start goes on from, on the standard output: the balance, the bests, the unlock level
    // (characters up to the mission cursor + 1) and the selected character.
    private static void PrintLoaded(StatProfile record)
    {
        if (record == null)
            return;
        Console.WriteLine("Profile currency " + record.Currency + " best distance " + record.Stat15 + " best score " +
                          record.BestScore + " unlock level " + (record.Progress + 1) + " character " + record.Stat71);
    }

    // What another device's copies brought while the game runs, on the standard output like the start's
    // line: the files taken over and the balance and best distance over all devices.
    private static void PrintTakenOver(List<string> names, StatProfile record)
    {
        if (record == null)
            return;
        Console.WriteLine("Profile took over " + string.Join(", ", names.ToArray()) + "; currency " + record.Currency +
                          " best distance " + record.Stat15);
    }

    // A save or copy that was cut short leaves its temporary file; the files themselves are whole.
    // Only this device writes into the local folder and the kept versions, so every temporary profile
    // file there is ours; in the cloud folder only the own file's is.
    private void RemoveLeftoverTemporaries()
    {
        RemoveFilesEnding(LocalFolder(), CurrentExtension() + TemporarySuffix);
        RemoveFilesEnding(BaseFolder(), BaseSuffix + TemporarySuffix);
        if (IsCloudAvailable())
            DeleteQuietly(Path.Combine(CloudFolder(), OwnFileName() + TemporarySuffix));
    }

    private void RemoveFilesEnding(string folder, string suffix)
    {
        try
        {
            if (!string.IsNullOrEmpty(folder) && Directory.Exists(folder))
            {
                foreach (string file in Directory.GetFiles(folder))
                {
                    if (file.EndsWith(suffix, StringComparison.Ordinal))
                        DeleteQuietly(file);
                }
            }
        }
        catch (Exception error)
        {
            Log("Could not list " + folder + ": " + error.Message + LineEnd);
        }
    }

    public void SetCloudEnabled(bool value)
    {
        cloudEnabled = value;
        StorePreference(value ? 1 : 0);
        if (value)
            Sync();
    }

    public void RunPendingSync()
    {
        syncPending = false;
        Sync();
    }

    public void ResetProfile()
    {
        recovered = null;
        Own = new StatProfile();
        otherDevices = new List<StatProfile>();
        loaded = false;
        initialised = false;
        Initialise();
    }

    public string GetLog()
    {
        return log.ToString();
    }

    public void ClearLog()
    {
        log.Length = 0;
    }

    public void Log(string text)
    {
        log.Append(text);
    }

    public string ListFiles(bool local)
    {
        bool cloud = !local && IsCloudAvailable();
        if (!local && !cloud)
            return "No cloud" + LineEnd;
        string folder = cloud ? CloudFolder() : LocalFolder();
        string[] files = SafeFiles(folder);
        if (files.Length == 0)
            return "No files" + LineEnd;
        StringBuilder text = new StringBuilder();
        foreach (string file in files)
        {
            string name = Path.GetFileName(file);
            int width = name.Length;
            if (cloud && !IsCloudFileDownloaded(name))
            {
                text.Append(NotDownloadedMarker);
                width += 4;
            }
            text.Append(name);
            for (int i = width; i < 30; i++)
                text.Append(Filler);
            text.Append(File.GetLastWriteTime(file).ToString(CultureInfo.CurrentCulture)).Append(LineEnd);
        }
        return text.ToString();
    }

    public void DeleteAllFiles(bool local)
    {
        if (!local && !IsCloudAvailable())
        {
            Log("Nothing deleted: no cloud" + LineEnd);
            return;
        }
        int deleted = 0;
        foreach (string file in SafeFiles(local ? LocalFolder() : CloudFolder()))
        {
            try
            {
                File.Delete(file);
                deleted++;
            }
            catch (Exception error)
            {
                Log("Could not delete " + file + ": " + error.Message + LineEnd);
            }
        }
        Log(deleted > 0 ? "Deleted " + deleted + " files" + LineEnd : "Nothing deleted" + LineEnd);
    }

    public int CountFiles()
    {
        int count = SafeFiles(LocalFolder()).Length;
        if (IsCloudAvailable())
            count += SafeFiles(CloudFolder()).Length;
        return count;
    }

    public bool IsCloudAvailable()
    {
        return CloudStoreAvailable() && cloudEnabled;
    }

    public string OwnFileName()
    {
        if (ownFileName == null)
            ownFileName = BuildFileName(DeviceModel(), DeviceIdentifier(), CurrentExtension());
        return ownFileName;
    }

    public string CurrentExtension()
    {
        return format != SaveFormat.Text ? binaryExtension : textExtension;
    }

    // The model with file-name-forbidden characters replaced, the separator, then the first five hex
    // digits of the MD5 of the identifier (a name only, not a security use).
    public static string BuildFileName(string model, string id, string extension)
    {
        StringBuilder name = new StringBuilder();
        char[] forbidden = Path.GetInvalidFileNameChars();
        foreach (char c in model ?? string.Empty)
        {
            if (Array.IndexOf(forbidden, c) >= 0 || c == '\\' || c == ':')
                name.Append(NameSeparator);
            else
                name.Append(c);
        }
        name.Append(NameSeparator);
        StringBuilder digits = new StringBuilder();
        // The provider itself: the factory reads the runtime's configuration file first.
        using (MD5 md5 = new MD5CryptoServiceProvider())
        {
            foreach (byte b in md5.ComputeHash(Encoding.ASCII.GetBytes(id ?? string.Empty)))
                digits.Append(b.ToString("x2"));
        }
        name.Append(digits.ToString(0, 5));
        name.Append(extension);
        return name.ToString();
    }

    public List<string> CollectFiles(bool own, out int copied)
    {
        copied = 0;
        List<string> list = FindFiles(LocalFolder(), own);
        if (own)
            list = SetAsideDamaged(list);
        if (IsCloudAvailable())
        {
            if (own)
                ReconcileOwnCopies(list);
            List<string> cloud = FindFiles(CloudFolder(), own);
            list = MergeFolders(list, cloud, ref copied);
            if (own)
                RememberAgreedCopy(list);
        }
        return list;
    }

    // An own file that cannot be read whole is moved out of the way under a ".bad" name, with a
    // warning, so that neither the next save nor the cloud mirror replaces anything with it or it
    // with an empty record unseen. What it held before the damage is kept in `recovered` when it
    // carries this device's identifier.
    private List<string> SetAsideDamaged(List<string> files)
    {
        List<string> whole = new List<string>();
        foreach (string file in files)
        {
            StatProfile partial;
            ProfileDamage damage;
            if (LoadFile(file, out partial, out damage) != null || damage == ProfileDamage.None)
            {
                if (File.Exists(file))
                    whole.Add(file);
                continue;
            }
            // Told where it was refused; it stays where it is.
            if (damage == ProfileDamage.CannotRead)
                continue;
            // A record cut short is trusted only when it names this device; one that reads to its end
            // is this device's file and keeps what it holds.
            bool kept = partial != null &&
                        (partial.DeviceId == DeviceIdentifier() ||
                         (damage != ProfileDamage.Unreadable && HoldsStatistics(partial)));
            if (kept && recovered == null)
            {
                if (damage != ProfileDamage.Unreadable || string.IsNullOrEmpty(partial.DeviceModel))
                    partial.DeviceModel = DeviceModel();
                partial.DeviceId = DeviceIdentifier();
                recovered = partial;
            }
            string bad = SetAside(file);
            // A damaged file that stays in its place is not saved over: what it still holds may be read
            // once it can be moved.
            if (bad == null)
                refusedReads[file] = "it could not be moved aside";
            string going = damage == ProfileDamage.Unreadable ? "; going on from the values read before the damage"
                                                              : "; going on from the values it still reads";
            Debug.LogWarning("ProfileStore: the profile " + file + " is damaged" + DamageText(damage) +
                             (kept ? going : "") +
                             (bad != null ? "; it is kept as " + bad
                                          : "; it could not be moved aside, and this run saves nothing over it"));
        }
        return whole;
    }

    private static string DamageText(ProfileDamage damage)
    {
        switch (damage)
        {
            case ProfileDamage.Checksum: return " (its checksum does not match)";
            case ProfileDamage.NoDevice: return " (it names no device)";
            case ProfileDamage.OtherDevice: return " (it names another device)";
            case ProfileDamage.NoModel: return " (it names no device model)";
            default: return "";
        }
    }

    private static bool HoldsStatistics(StatProfile record)
    {
        foreach (StatField field in StatProfile.Fields)
        {
            if (field.getOwn(record) != 0)
                return true;
        }
        return false;
    }

    // A damaged copy never replaces a whole one.
    private bool IsWhole(string path)
    {
        return LoadFile(path) != null;
    }

    // There and readable, but not a whole record of its device.
    private bool IsDamaged(string path)
    {
        StatProfile partial;
        ProfileDamage damage;
        return LoadFile(path, out partial, out damage) == null && damage != ProfileDamage.None &&
               damage != ProfileDamage.CannotRead;
    }

    public List<string> FindFiles(string folder, bool own)
    {
        Log((own ? "Own" : "Other") + " files in " + folder + LineEnd);
        List<string> found = new List<string>();
        bool cloud = SameFolder(folder, CloudFolder());
        string extension = CurrentExtension();
        foreach (string file in SafeFiles(folder))
        {
            string name = Path.GetFileName(file);
            if (Path.GetExtension(name) != extension)
                continue;
            if (own ? name == OwnFileName()
                    : name != OwnFileName() && !(cloud && !IsCloudFileDownloaded(name)))
                found.Add(file);
        }
        Log(found.Count + " found" + LineEnd);
        return found;
    }

    public List<string> MergeFolders(List<string> local, List<string> cloud, ref int copied)
    {
        Log(local.Count + " local, " + cloud.Count + " cloud" + LineEnd);
        string localFolder = LocalFolder();
        string cloudFolder = CloudFolder();
        foreach (string c in cloud)
        {
            string name = Path.GetFileName(c);
            if (name == OwnFileName() && OwnMirrorHeld())
            {
                Log("Not mirrored in this run: " + name + LineEnd);
                continue;
            }
            bool seen = false;
            for (int i = 0; i < local.Count; i++)
            {
                if (Path.GetFileName(local[i]) != name)
                    continue;
                seen = true;
                bool newer = File.GetLastWriteTimeUtc(c) - File.GetLastWriteTimeUtc(local[i]) > SameTimeTolerance;
                if (newer && IsWhole(c))
                {
                    Log("Newer in the cloud: " + name + LineEnd);
                    string target = Path.Combine(localFolder, name);
                    if (CopyFile(c, target))
                    {
                        local[i] = target;
                        copied++;
                    }
                }
            }
            if (!seen && !IsWhole(c))
            {
                Log("Not taken, unreadable in the cloud: " + name + LineEnd);
                if (name == OwnFileName() && IsDamaged(c))
                    Debug.LogWarning("ProfileStore: the cloud copy " + c + " is damaged; it is not taken");
            }
            else if (!seen)
            {
                Log("Only in the cloud: " + name + LineEnd);
                string target = Path.Combine(localFolder, name);
                if (CopyFile(c, target))
                {
                    local.Add(target);
                    copied++;
                }
            }
        }
        foreach (string l in local)
        {
            string name = Path.GetFileName(l);
            if (name == OwnFileName() && OwnMirrorHeld())
                continue;
            bool seen = false;
            foreach (string c in cloud)
            {
                if (Path.GetFileName(c) != name)
                    continue;
                seen = true;
                bool newer = File.GetLastWriteTimeUtc(l) - File.GetLastWriteTimeUtc(c) > SameTimeTolerance;
                bool damaged = !IsWhole(c);
                if ((newer || damaged) && IsWhole(l))
                {
                    if (damaged && name == OwnFileName() && IsDamaged(c))
                        Debug.LogWarning("ProfileStore: the cloud copy " + c + " is damaged; the local copy replaces it");
                    Log((newer ? "Newer locally: " : "Unreadable in the cloud: ") + name + LineEnd);
                    CopyFile(l, Path.Combine(cloudFolder, name));
                }
            }
            if (!seen && IsWhole(l))
            {
                Log("Only local: " + name + LineEnd);
                CopyFile(l, Path.Combine(cloudFolder, name));
            }
        }
        return local;
    }

    // The copy takes the source's last-write time, so the next merge does not copy it back; a failed
    // copy keeps the destination's own time and reports failure.
    public bool CopyFile(string source, string destination)
    {
        string folder = Path.GetDirectoryName(source);
        if (!File.Exists(source) || (SameFolder(folder, CloudFolder()) && !IsCloudFileDownloaded(Path.GetFileName(source))))
        {
            Log("Not copied, missing: " + source + LineEnd);
            return false;
        }
        if (!MayReplace(destination))
            return false;
        string temporary = destination + TemporarySuffix;
        try
        {
            DateTime time = File.GetLastWriteTimeUtc(source);
            CopyThroughTemporary(source, destination);
            File.SetLastWriteTimeUtc(destination, time);
            return true;
        }
        catch (Exception error)
        {
            Log("Could not copy " + source + " to " + destination + ": " + error.Message + LineEnd);
            Debug.LogError("ProfileStore: could not copy " + source + " to " + destination + ": " + error.Message);
            DeleteQuietly(temporary);
            return false;
        }
    }

    // Records of other devices that carry the own identifier (a left-over file of this device) are
    // skipped, or their statistics would count twice. Nothing is deleted here: an empty local record
    // is set aside under a ".bad" name, a cloud file is left to its owner.
    public List<StatProfile> LoadProfiles(List<string> files, bool own)
    {
        List<StatProfile> list = new List<StatProfile>();
        string ownId = DeviceIdentifier();
        foreach (string file in files)
        {
            StatProfile record = LoadFile(file);
            if (record == null)
            {
                Log("Skipped unreadable " + file + LineEnd);
                continue;
            }
            if (string.IsNullOrEmpty(record.DeviceModel) && record.Stat16 == 0)
            {
                Log("Skipped empty profile " + file + LineEnd);
                if (SameFolder(Path.GetDirectoryName(file), LocalFolder()))
                {
                    string bad = SetAside(file);
                    Debug.LogWarning("ProfileStore: the profile " + file + " names no device and holds no distance" +
                                     (bad != null ? "; it is kept as " + bad : "; it could not be moved aside"));
                }
                continue;
            }
            if (!own && record.DeviceId == ownId)
            {
                Log("Skipped a profile of this device under another name: " + file + LineEnd);
                continue;
            }
            list.Add(record);
        }
        return list;
    }

    // The name the file now has, or null when it could not be moved.
    private string SetAside(string file)
    {
        try
        {
            string bad = file + BadSuffix;
            if (File.Exists(bad))
                File.Delete(bad);
            File.Move(file, bad);
            return bad;
        }
        catch (Exception error)
        {
            Log("Could not set aside " + file + ": " + error.Message + LineEnd);
            return null;
        }
    }

    public StatProfile LoadFile(string path)
    {
        StatProfile partial;
        ProfileDamage damage;
        return LoadFile(path, out partial, out damage);
    }

    // The record, or null when the file is missing (`damage` None) or is not a whole record of its
    // device; `partial` then holds what was read: the fields before the damage where the format gives
    // them (the binary form reads in order), or the whole record when only its checksum or its device
    // is wrong. The own file must name this device and its model.
    public StatProfile LoadFile(string path, out StatProfile partial, out ProfileDamage damage)
    {
        partial = null;
        damage = ProfileDamage.None;
        StatProfile seed = null;
        Log("Reading " + path + LineEnd);
        string folder = Path.GetDirectoryName(path);
        if (!File.Exists(path) ||
            (format != SaveFormat.Text && SameFolder(folder, CloudFolder()) && !IsCloudFileDownloaded(Path.GetFileName(path))))
        {
            Log("Missing: " + path + LineEnd);
            return null;
        }
        // The open and the read of the file apart from the reading of its bytes: a file that cannot be
        // opened or read now is not damaged, and nothing may be written over it.
        byte[] bytes;
        try
        {
            bytes = ReadNow(path, MaxFileBytes);
            if (bytes.Length > MaxFileBytes)
            {
                Log("Too large to be a profile (over " + MaxFileBytes + " bytes): " + path + LineEnd);
                damage = ProfileDamage.Unreadable;
                return null;
            }
        }
        catch (FileNotFoundException)
        {
            Log("Missing: " + path + LineEnd);
            return null;
        }
        catch (Exception error)
        {
            damage = ProfileDamage.CannotRead;
            NoteRefusedRead(path, error.Message.TrimEnd('.'));
            return null;
        }
        try
        {
            StatProfile record;
            int start = 0;
            MySerializer.SealState seal = MySerializer.SealState.Unsealed;
            if (format != SaveFormat.Text)
                seal = MySerializer.CheckSeal(bytes, out start);
            using (MemoryStream memory = new MemoryStream(bytes, start, bytes.Length - start, false))
            {
                if (format != SaveFormat.Text)
                {
                    seed = new StatProfile();
                    record = binarySerializer.Deserialize(memory, seed, typeof(StatProfile)) as StatProfile;
                }
                else
                {
                    XmlReaderSettings settings = new XmlReaderSettings();
                    settings.DtdProcessing = DtdProcessing.Prohibit;
                    settings.XmlResolver = null;
                    using (XmlReader reader = XmlReader.Create(memory, settings))
                        record = TextSerializer().Deserialize(reader) as StatProfile;
                }
            }
            if (record == null || record.GetType() != typeof(StatProfile))
            {
                damage = ProfileDamage.Unreadable;
                return null;
            }
            bool ownFile = Path.GetFileName(path) == OwnFileName();
            if (seal == MySerializer.SealState.Damaged)
                damage = ProfileDamage.Checksum;
            else if (ownFile && string.IsNullOrEmpty(record.DeviceId))
                damage = ProfileDamage.NoDevice;
            else if (ownFile && record.DeviceId != DeviceIdentifier())
                damage = ProfileDamage.OtherDevice;
            else if (ownFile && string.IsNullOrEmpty(record.DeviceModel))
                damage = ProfileDamage.NoModel;
            if (damage != ProfileDamage.None)
            {
                Log("Damaged" + DamageText(damage) + ": " + path + LineEnd);
                partial = record;
                return null;
            }
            Log("Read the profile of " + record.DeviceModel + LineEnd);
            return record;
        }
        catch (Exception error)
        {
            Log("Could not read " + path + ": " + error.Message + LineEnd);
            damage = ProfileDamage.Unreadable;
            if (seed != null && (seed.DeviceId != null || seed.DeviceModel != null))
                partial = seed;
            return null;
        }
    }

    public void ApplyProfile()
    {
        Log("Applying the profile" + LineEnd);
        StatProfile record = Own;
        if (record == null)
            return;
        Player player = (Player)FindObjectOfType(typeof(Player));
        if (player != null)
            player.boostWarningEnabled = record.Stat05 == 1;
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial != null)
            tutorial.ready = record.Stat44 == 1;
        Log(string.Format(CultureInfo.InvariantCulture, "Progress {0}: {1} {2} {3}", record.Progress,
                          record.ProgressSlot1, record.ProgressSlot2, record.ProgressSlot3) + LineEnd);
        MissionBoard board = MissionBoard.Instance;
        if (board != null)
            board.LoadFromProfile();
        ScoreMarkers markers = ScoreMarkers.Instance;
        if (markers != null)
            markers.ShowBest();
    }

    public void OnDocumentStoreUpdated(List<iCloudDocument> documents)
    {
        Log("Cloud documents updated" + LineEnd);
        if (!(autoSync && cloudEnabled))
        {
            Log("Ignored: automatic sync or cloud off" + LineEnd);
            return;
        }
        // The start's sync, still to come, reads every document.
        if (!loaded)
        {
            Log("Ignored: the profile is not loaded yet" + LineEnd);
            return;
        }
        bool changed = false;
        List<string> taken = new List<string>();
        foreach (iCloudDocument d in documents ?? new List<iCloudDocument>())
        {
            string name = d != null ? d.filename : null;
            if (!IsProfileName(name))
            {
                Log("Ignored the document " + name + LineEnd);
                continue;
            }
            if (name == ReservedDocumentName || !d.isDownloaded || !IsCloudCopyNewer(name))
                continue;
            if (name == OwnFileName())
            {
                Log("The own file is not taken over" + LineEnd);
                continue;
            }
            string cloudPath = Path.Combine(CloudFolder(), name);
            StatProfile record = LoadFile(cloudPath);
            if (record == null)
            {
                Log("Not taken over, unreadable: " + name + LineEnd);
                continue;
            }
            changed = true;
            Log("Taking over " + name + LineEnd);
            CopyFile(cloudPath, Path.Combine(LocalFolder(), name));
            AddOrReplaceOtherDevice(record);
            taken.Add(name);
        }
        if (changed)
        {
            Log("Other devices changed" + LineEnd);
            ApplyProfile();
            PrintTakenOver(taken, Own);
        }
        else
        {
            Log("No cloud document changed" + LineEnd);
        }
    }

    // Document names come from other devices: only a bare file name with the current extension.
    public bool IsProfileName(string name)
    {
        return !string.IsNullOrEmpty(name) && name != "." && name != ".." && Path.GetFileName(name) == name &&
               name.IndexOf('/') < 0 && name.IndexOf('\\') < 0 && name.IndexOf('\0') < 0 &&
               Path.GetExtension(name) == CurrentExtension();
    }

    private bool IsCloudCopyNewer(string name)
    {
        string local = Path.Combine(LocalFolder(), name);
        if (!File.Exists(local))
        {
            Log("No local copy of " + name + LineEnd);
            return true;
        }
        return File.GetLastWriteTimeUtc(Path.Combine(CloudFolder(), name)) - File.GetLastWriteTimeUtc(local) >
               SameTimeTolerance;
    }

    // A copy takes its source's last-write time only as finely as the file system sets it (read back
    // finer), so a copy that is less than a millisecond older is the same version, not an older one.
    private static readonly TimeSpan SameTimeTolerance = TimeSpan.FromMilliseconds(1);

    public bool AddOrReplaceOtherDevice(StatProfile record)
    {
        Log("Other device " + record.DeviceModel + LineEnd);
        if (record.DeviceId == DeviceIdentifier())
        {
            Log("Skipped: the record is this device's" + LineEnd);
            return false;
        }
        bool replaced = false;
        for (int i = 0; i < otherDevices.Count; i++)
        {
            if (otherDevices[i].DeviceId != record.DeviceId)
                continue;
            otherDevices[i] = record;
            replaced = true;
            Log("Replaced" + LineEnd);
        }
        if (!replaced)
        {
            Log("Added" + LineEnd);
            otherDevices.Add(record);
        }
        StatProfile own = Own;
        if (own != null)
            own.OtherDevices = otherDevices;
        return replaced;
    }

    public int CountPendingCloudDownloads()
    {
        if (!IsCloudAvailable())
            return 0;
        int count = 0;
        foreach (string file in SafeFiles(CloudFolder()))
        {
            if (!IsCloudFileDownloaded(Path.GetFileName(file)))
                count++;
        }
        return count;
    }

    private void OnIdentityChanged()
    {
        Log("Cloud identity changed" + LineEnd);
    }

    private void OnEntitlementsMissing()
    {
        Log("Cloud entitlements missing" + LineEnd);
    }

    private void StorePreference(int value)
    {
        try
        {
            PlayerPrefs.SetInt(CloudPreferenceKey, value);
        }
        catch (Exception error)
        {
            Debug.LogError("ProfileStore: could not store " + CloudPreferenceKey + ": " + error.Message);
        }
    }

    private string[] SafeFiles(string folder)
    {
        try
        {
            if (string.IsNullOrEmpty(folder) || !Directory.Exists(folder))
                return new string[0];
            List<string> files = new List<string>();
            foreach (string file in Directory.GetFiles(folder))
            {
                if (!file.EndsWith(TemporarySuffix, StringComparison.Ordinal))
                    files.Add(file);
            }
            return files.ToArray();
        }
        catch (Exception error)
        {
            Log("Could not list " + folder + ": " + error.Message + LineEnd);
            return new string[0];
        }
    }

    private static bool SameFolder(string a, string b)
    {
        if (string.IsNullOrEmpty(a) || string.IsNullOrEmpty(b))
            return false;
        return Path.GetFullPath(a).TrimEnd('/') == Path.GetFullPath(b).TrimEnd('/');
    }

    private static void DeleteQuietly(string path)
    {
        try
        {
            if (File.Exists(path))
                File.Delete(path);
        }
        catch (Exception)
        {
        }
    }
}
