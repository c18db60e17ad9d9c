using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using ScriptChecks;
using VeltoEngine;

namespace GameChecks
{
    // A store over two scratch folders standing for the device's data folder and the cloud documents.
    public class ScratchStore : ProfileStore
    {
        public string local;
        public string cloud;
        public string synced;
        public bool cloudStore = true;
        public string model = "iPhone7,2";
        public string id = "abc";
        public readonly HashSet<string> notDownloaded = new HashSet<string>();

        protected override string LocalFolder() { return local; }
        protected override string CloudFolder() { return cloud; }
        protected override string BaseFolder() { return synced; }
        protected override bool CloudStoreAvailable() { return cloudStore; }
        // Told each time the store asks whether a cloud file is here.
        public Action<string> askedDownloaded;
        protected override bool IsCloudFileDownloaded(string name)
        {
            if (askedDownloaded != null)
                askedDownloaded(name);
            return !notDownloaded.Contains(name);
        }
        // A new start of the program, in this process.
        public void NewStart() { ForgetEarlierStart(); }

        protected override string DeviceModel() { return model; }
        protected override string DeviceIdentifier() { return id; }

        // The error number the disk gives every file it is asked to keep (0: the real fsync).
        public int syncError;
        // The merge checks make thousands of saves; what reaches the disk is not what they check.
        public bool skipSync;
        protected override int SyncToDisk(FileStream file)
        {
            if (skipSync && syncError == 0)
            {
                file.Flush();
                return 0;
            }
            return syncError != 0 ? syncError : base.SyncToDisk(file);
        }
        public int RealSyncToDisk(FileStream file) { return base.SyncToDisk(file); }
    }

    internal sealed class ProfileScene
    {
        public readonly StatsScene scene = new StatsScene();
        public readonly string root;
        public readonly ScratchStore store;

        public ProfileScene(bool cloudStore)
        {
            root = Path.Combine(Path.GetTempPath(), "velto-profiles-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(Path.Combine(root, "local"));
            Directory.CreateDirectory(Path.Combine(root, "cloud"));
            store = scene.Add<ScratchStore>("store");
            store.local = Path.Combine(root, "local");
            store.cloud = Path.Combine(root, "cloud");
            store.synced = Path.Combine(root, "synced");
            store.cloudStore = cloudStore;
            store.cloudEnabled = true;
            store.NewStart();
            scene.tracker.profile = null;
        }

        public StatProfile Own { get { return scene.tracker.profile; } }

        public string Local(string name) { return Path.Combine(store.local, name); }
        public string Cloud(string name) { return Path.Combine(store.cloud, name); }
        public string Synced(uint version)
        {
            string name = store.OwnFileName() + "." + version.ToString("x8") + ProfileStore.BaseSuffix;
            return Path.Combine(store.synced, name);
        }

        // This device's record (text form) with a currency, a best distance and a lineage text (null: none),
        // newer than anything before it.
        public string PutOwn(string folder, int currency, int best, string descent)
        {
            StatProfile record = new StatProfile(store.model, store.id);
            record.ownCurrency = currency;
            record.ownStat15 = best;
            record.Descent = descent;
            string path = Path.Combine(folder, store.OwnFileName());
            File.WriteAllText(path, store.ToText(record), new UTF8Encoding(false));
            File.SetLastWriteTimeUtc(path, DateTime.UtcNow.AddMinutes(1));
            return path;
        }

        // Points the store at the folders of another install of the device (prefix "": the first one).
        public void Use(string prefix)
        {
            store.local = Path.Combine(root, prefix + "local");
            store.cloud = Path.Combine(root, prefix + "cloud");
            store.synced = Path.Combine(root, prefix + "synced");
            Directory.CreateDirectory(store.local);
            Directory.CreateDirectory(store.cloud);
        }

        // The program starts again: the own record is loaded afresh.
        public void Restart()
        {
            store.NewStart();
            store.loaded = false;
            scene.tracker.profile = null;
            store.Sync();
        }

        // A record file of the given device as the store writes it (text form), with a write time.
        public string Put(string folder, string model, string id, int currency, DateTime time)
        {
            StatProfile record = new StatProfile(model, id);
            record.Currency = currency;
            record.Stat16 = 1;
            string name = ProfileStore.BuildFileName(model, id, store.textExtension);
            string path = Path.Combine(folder, name);
            File.WriteAllText(path, store.ToText(record), new UTF8Encoding(false));
            File.SetLastWriteTimeUtc(path, time);
            return path;
        }

        public void Clear()
        {
            scene.Clear();
            Directory.Delete(root, true);
        }
    }

    public static class ProfileChecks
    {
        private static readonly DateTime Older = new DateTime(2026, 1, 1, 10, 0, 0, DateTimeKind.Utc);
        private static readonly DateTime Newer = new DateTime(2026, 1, 2, 10, 0, 0, DateTimeKind.Utc);

        public static void Names(CheckTable table)
        {
            table.Equal("model, separator, MD5 digits, extension",
                        ProfileStore.BuildFileName("iPhone7,2", "abc", ".xml"), "iPhone7,2_90015.xml");
            table.Equal("a slash becomes the separator", ProfileStore.BuildFileName("a/b", "abc", ".dat"),
                        "a_b_90015.dat");

            ProfileScene s = new ProfileScene(false);
            string[] refused = {"../x.xml", "a/b.xml", "..", ".", "", "x.dat", "sub\\x.xml", "/etc/x.xml"};
            foreach (string name in refused)
                table.Bool("document name refused: " + name, s.store.IsProfileName(name), false);
            table.Bool("a bare name with the extension", s.store.IsProfileName("iPad_12345.xml"), true);

            PlayerPrefs.DeleteKey(ProfileStore.CloudPreferenceKey);
            ProfileStore fresh = s.scene.Add<ProfileStore>("fresh");
            table.Int("the cloud switch reads 1 when absent", PlayerPrefs.GetInt(ProfileStore.CloudPreferenceKey), 1);
            table.Bool("and the cloud is on", fresh.cloudEnabled, true);
            s.store.SetCloudEnabled(false);
            table.Int("switched off it reads 0", PlayerPrefs.GetInt(ProfileStore.CloudPreferenceKey), 0);
            table.Bool("and the cloud steps stop", s.store.IsCloudAvailable(), false);
            PlayerPrefs.DeleteKey(ProfileStore.CloudPreferenceKey);
            s.Clear();
        }

        public static void FirstStart(CheckTable table)
        {
            ProfileScene s = new ProfileScene(true);
            s.store.Save();
            table.Int("a save before any sync writes nothing", Directory.GetFiles(s.store.local).Length, 0);
            table.Bool("and logs the refusal", s.store.GetLog().Contains("Not saved"), true);

            s.store.Sync();
            table.Equal("a new record with the device model", s.Own.DeviceModel, "iPhone7,2");
            table.Equal("and identifier", s.Own.DeviceId, "abc");
            s.Own.Currency = 12;
            s.store.Save();
            string[] files = Directory.GetFiles(s.store.local);
            table.Int("one file", files.Length, 1);
            table.Equal("named from them", Path.GetFileName(files[0]), "iPhone7,2_90015.xml");
            byte[] bytes = File.ReadAllBytes(files[0]);
            string head = Encoding.ASCII.GetString(bytes, 0, 38);
            table.Equal("the XML declaration first, no byte-order mark", head,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
            table.Bool("mirrored to the cloud", File.Exists(s.Cloud("iPhone7,2_90015.xml")), true);
            table.Int("no temporary file left", Directory.GetFiles(s.store.local, "*.tmp").Length, 0);

            // A failing write keeps the old file whole and is logged.
            s.Own.Currency = 99;
            string temporary = files[0] + ProfileStore.TemporarySuffix;
            Directory.CreateDirectory(temporary);
            s.store.Save();
            Directory.Delete(temporary);
            table.Bool("a failed write keeps the old bytes", Equal(File.ReadAllBytes(files[0]), bytes), true);
            table.Bool("and says where", s.store.GetLog().Contains("Could not write " + files[0]), true);

            // A save cut short leaves its temporary file; the next start removes it and loads the old one.
            File.WriteAllText(temporary, "<?xml");
            string copyLeftover = s.Local("iPad4,1_12345.xml" + ProfileStore.TemporarySuffix);
            File.WriteAllText(copyLeftover, "<?xml");
            string cloudOwn = s.Cloud("iPhone7,2_90015.xml" + ProfileStore.TemporarySuffix);
            File.WriteAllText(cloudOwn, "<?xml");
            string cloudOther = s.Cloud("iPad4,1_12345.xml" + ProfileStore.TemporarySuffix);
            File.WriteAllText(cloudOther, "<?xml");
            string keptLeftover = s.Synced(0x1234abcdu) + ProfileStore.TemporarySuffix;
            File.WriteAllText(keptLeftover, "<?xml");
            s.store.NewStart();
            s.store.loaded = false;
            s.scene.tracker.profile = null;
            s.store.Sync();
            table.Equal("leftovers of copies cut short: local, own in the cloud, another device's in the " +
                            "cloud, a kept version",
                        File.Exists(copyLeftover) + " " + File.Exists(cloudOwn) + " " +
                            File.Exists(cloudOther) + " " + File.Exists(keptLeftover),
                        "False False True False");
            File.WriteAllText(temporary, "<?xml");
            s.store.cloudStore = false;
            s.store.NewStart();
            s.store.loaded = false;
            s.scene.tracker.profile = null;
            s.store.Sync();
            table.Int("the old profile is loaded", s.Own.Currency, 12);
            table.Bool("the temporary file is gone", File.Exists(temporary), false);
            s.Clear();
        }

        // A save or a copy whose bytes the disk did not confirm keeps the old file, logged, and noted for the
        // next start; the native fsync reports the error the runtime's own flush drops.
        public static void Flushes(CheckTable table)
        {
            ProfileScene s = new ProfileScene(true);
            s.store.Sync();
            s.Own.Currency = 12;
            s.store.Save();
            string own = s.Local(s.store.OwnFileName());
            string mirrored = s.Cloud(s.store.OwnFileName());
            byte[] saved = File.ReadAllBytes(own);
            table.Bool("a first save reaches both copies", Equal(File.ReadAllBytes(mirrored), saved), true);

            s.store.syncError = 5; // EIO
            s.Own.Currency = 40;
            s.store.ClearLog();
            table.Bool("a save the disk did not take fails", s.store.WriteProfile(s.Own), false);
            table.Bool("the old profile stays", Equal(File.ReadAllBytes(own), saved), true);
            table.Bool("the cloud copy stays", Equal(File.ReadAllBytes(mirrored), saved), true);
            table.Bool("the reason is logged", s.store.GetLog().Contains("the disk did not take"), true);
            table.Bool("the failure is noted for the next start",
                       File.Exists(own + ProfileStore.UnsavedSuffix), true);
            table.Int("no temporary file is left", Directory.GetFiles(s.store.local, "*.tmp").Length, 0);
            table.Bool("a copy the disk did not take fails", s.store.CopyFile(own, mirrored), false);
            table.Bool("and keeps its destination", Equal(File.ReadAllBytes(mirrored), saved), true);

            s.store.syncError = 0;
            table.Bool("once the disk takes it the save succeeds", s.store.WriteProfile(s.Own), true);
            table.Bool("and the note is gone", File.Exists(own + ProfileStore.UnsavedSuffix), false);
            table.Bool("and the synced version is whole",
                       Equal(File.ReadAllBytes(s.Synced(ProfileDescent.Version(s.Own))),
                             File.ReadAllBytes(own)),
                       true);

            using (FileStream file =
                       new FileStream(Path.Combine(s.root, "plain"), FileMode.Create, FileAccess.Write))
                table.Int("the native fsync of a plain file", s.store.RealSyncToDisk(file), 0);
            using (FileStream device = new FileStream("/dev/null", FileMode.Open, FileAccess.Write))
                table.Int("reports the error of a file that cannot be kept (EINVAL)",
                          s.store.RealSyncToDisk(device), 22);
            s.Clear();
        }

        public static void CloudMerge(CheckTable table)
        {
            ProfileScene s = new ProfileScene(true);
            string own = s.Put(s.store.local, "iPhone7,2", "abc", 5, Older);
            string ownCloud = s.Put(s.store.cloud, "iPhone7,2", "abc", 40, Newer);
            string other = s.Put(s.store.cloud, "iPad4,1", "other", 7, Older);
            // Left-over file of this device under an older model name: it must not count twice.
            s.Put(s.store.cloud, "iPhone6,1", "abc", 1000, Older);
            StatProfile empty = new StatProfile();
            File.WriteAllText(s.Cloud("cloudempty.xml"), s.store.ToText(empty));
            File.WriteAllText(s.Local("localempty.xml"), s.store.ToText(empty));
            // A document notice ahead of the start's sync is left to it: the sync reads every document.
            s.store.autoSync = true;
            s.store.OnDocumentStoreUpdated(
                iCloudDocument.parseList("[{\"filename\":\"" + Path.GetFileName(other) + "\",\"isDownloaded\":true}]"));
            table.Equal("a notice before the first sync takes nothing over",
                        s.store.otherDevices.Count + " " + File.Exists(s.Local(Path.GetFileName(other))), "0 False");
            s.store.autoSync = false;
            s.store.Sync();

            table.Bool("the newer cloud copy replaces the local file",
                       Equal(File.ReadAllBytes(own), File.ReadAllBytes(ownCloud)), true);
            table.Bool("with the same last-write time", File.GetLastWriteTimeUtc(own) == Newer, true);
            table.Int("the loaded record is the cloud copy", s.Own.ownCurrency, 40);
            table.Bool("the other device's file is copied in",
                       File.Exists(s.Local(Path.GetFileName(other))), true);
            table.Int("one other device", s.store.otherDevices.Count, 1);
            table.Int("the combined currency adds it", s.Own.Currency, 47);
            table.Bool("an empty local record is set aside",
                       File.Exists(s.Local("localempty.xml.bad")) && !File.Exists(s.Local("localempty.xml")), true);
            table.Bool("an empty cloud record stays", File.Exists(s.Cloud("cloudempty.xml")), true);

            table.Bool("a record of this device is no other device",
                       s.store.AddOrReplaceOtherDevice(new StatProfile("iPhone5,1", "abc")), false);
            table.Int("and is not added", s.store.otherDevices.Count, 1);
            s.Clear();
        }

        public static void Copies(CheckTable table)
        {
            ProfileScene s = new ProfileScene(true);
            string source = s.Put(s.store.cloud, "iPad4,1", "other", 7, Newer);
            string destination = s.Put(s.store.local, "iPad4,1", "other", 3, Older);
            Directory.CreateDirectory(destination + ProfileStore.TemporarySuffix);
            int copied = 0;
            List<string> local = s.store.MergeFolders(new List<string> {destination}, new List<string> {source},
                                                      ref copied);
            table.Bool("a failed copy reports failure", s.store.CopyFile(source, destination), false);
            table.Int("the merge does not count it", copied, 0);
            table.Bool("the stale copy keeps its older time", File.GetLastWriteTimeUtc(destination) == Older, true);
            table.Equal("the local entry stays", local[0], destination);
            Directory.Delete(destination + ProfileStore.TemporarySuffix);
            table.Bool("the next merge copies it", s.store.CopyFile(source, destination), true);
            table.Bool("with the source's time", File.GetLastWriteTimeUtc(destination) == Newer, true);

            // The copy's time is set only to the microsecond: the next merge sees the same version, not
            // a newer local file to copy out again at every start.
            s.store.Sync();
            s.Own.Currency = 9;
            s.store.Save();
            string mirrored = s.Cloud(s.store.OwnFileName());
            s.store.ClearLog();
            copied = 0;
            s.store.MergeFolders(new List<string> {s.Local(s.store.OwnFileName())}, new List<string> {mirrored},
                                 ref copied);
            table.Equal("a saved file and its mirror are the same version",
                        s.store.GetLog().Contains("Newer") + " " + copied, "False 0");

            s.store.notDownloaded.Add("x.xml");
            File.WriteAllText(s.Cloud("x.xml"), "");
            table.Bool("a file not downloaded is not copied", s.store.CopyFile(s.Cloud("x.xml"), s.Local("x.xml")),
                       false);

            // Document names from the cloud are bare names; nothing lands outside the data folder.
            s.store.autoSync = true;
            s.store.Sync();
            string outside = Path.GetFileName(s.Put(s.root, "iPod5,1", "evil", 1000, Newer));
            int before = s.store.otherDevices.Count;
            string json = "[{\"filename\":\"../" + outside + "\",\"isDownloaded\":true}]";
            s.store.OnDocumentStoreUpdated(iCloudDocument.parseList(json));
            table.Bool("a name with .. is refused", s.store.GetLog().Contains("Ignored the document ../" + outside),
                       true);
            table.Int("and nothing outside the folder is read", s.store.otherDevices.Count, before);
            s.Clear();
        }

        private static StatProfile Record(int currency, int best, int progress, int slot, int rating)
        {
            StatProfile record = new StatProfile("iPhone7,2", "abc");
            record.ownCurrency = currency;
            record.ownStat15 = best;
            record.ownProgress = progress;
            record.ownProgressSlot1 = slot;
            record.ownStat49 = rating;
            return record;
        }

        private static string Values(StatProfile r)
        {
            return r.ownCurrency + " " + r.ownStat15 + " " + r.ownProgress + " " + r.ownProgressSlot1 + " " + r.ownStat49;
        }

        // Two copies of the own record that both changed since they agreed, and a save that finds the
        // cloud copy changed elsewhere.
        public static void Merges(CheckTable table)
        {
            StatProfile agreed = Record(100, 10, 2, 3, 0);
            var cases = new[]
            {
                new {what = "gains on both sides add, bests take the larger", mine = Record(150, 80, 2, 3, 0),
                     theirs = Record(400, 20, 2, 3, 0), newer = false, merged = "450 80 2 3 0"},
                new {what = "a value changed on one side only comes from it", mine = Record(100, 5, 2, 3, 0),
                     theirs = Record(400, 10, 2, 3, 0), newer = false, merged = "400 5 2 3 0"},
                new {what = "both spent it all: not below 0", mine = Record(0, 10, 2, 3, 1),
                     theirs = Record(20, 10, 2, 3, -1), newer = true, merged = "0 10 2 3 -1"},
                new {what = "the slots go with the higher progress", mine = Record(100, 10, 3, 0, 0),
                     theirs = Record(100, 10, 2, -1, 0), newer = true, merged = "100 10 3 0 0"},
                new {what = "on the same progress a completed slot wins", mine = Record(100, 10, 2, 5, 1),
                     theirs = Record(100, 10, 2, -1, -1), newer = false, merged = "100 10 2 -1 1"},
            };
            foreach (var c in cases)
                table.Equal(c.what, Values(ProfileStore.Merge(c.mine, c.theirs, agreed, c.newer)), c.merged);

            ProfileScene s = new ProfileScene(true);
            s.store.Sync();
            s.Own.Currency = 100;
            s.store.Save();
            string cloud = s.Cloud(s.store.OwnFileName());
            s.Put(s.store.cloud, "iPhone7,2", "abc", 400, Newer);
            s.Own.Stat15 = 80;
            s.store.Save();
            StatProfile mirrored = s.store.LoadFile(cloud);
            table.Equal("a save merges a cloud copy changed elsewhere: held, cloud",
                        s.Own.ownCurrency + " " + s.Own.ownStat15 + ", " +
                        (mirrored != null ? mirrored.ownCurrency + " " + mirrored.ownStat15 : "none"), "400 80, 400 80");
            s.Own.Currency = 350;
            s.store.Save();
            mirrored = s.store.LoadFile(cloud);
            table.Equal("the next save has nothing to merge",
                        s.Own.ownCurrency + " " + (mirrored != null ? mirrored.ownCurrency.ToString() : "none"),
                        "350 350");
            s.Clear();
        }

        // The tally's text and its merges alone: an older game's parts and this game's read, forks of one
        // id counted once where the parts keep their versions' changes, and a tally cut past its
        // longest text still read.
        public static void TallyTexts(CheckTable table)
        {
            // Tally parts as an older game wrote them (no changes) still read; a part with its versions'
            // changes and a shared count reads back as it was written.
            Tally older = Tally.Parse("r:1=3 0000000a:3:1=9:00000003.00000002.00000001:0000000b");
            table.Equal("an older game's part: read, no changes",
                        older != null ? older.installs[10].count + " " + older.installs[10].changes.Count : "none",
                        "3 0");
            const string parts = "r: 0000000a:2:1=9:00000002.00000001::1=4.1=5 " +
                                 "0000000c:2:1=2:00000005.00000004:0000000a:1=2.1=3:1";
            Tally read = Tally.Parse(parts);
            table.Equal("changes and a shared count: read back as written", read != null ? read.Text() : "none",
                        " | " + parts);

            // b's part of id a, from 100 at a1 then 5; c's fork (7 three times) from a1; d, cloned from c
            // after c1 and c2, made 2 twice on: d's part holds c1 and c2 too, and they count once.
            Func<bool, string> merge = changes =>
            {
                Tally mine = Tally.Parse("r: 0000000a:2:1=105:00000b01.000000a1::1=5.1=100 " +
                                         "0000c0de:3:1=21:000000c3.000000c2.000000c1:0000000a:1=7.1=7.1=7");
                Tally theirs =
                    Tally.Parse("r: 0000000a:5:1=118:000000d2.000000d1.000000c2.000000c1.000000a1::" +
                                "1=2.1=2.1=7.1=7.1=100");
                if (!changes)
                {
                    foreach (Tally tally in new[] {mine, theirs})
                        foreach (TallyEntry entry in tally.installs.Values)
                            entry.changes.Clear();
                }
                List<uint> lost = new List<uint>(), doubtful = new List<uint>();
                Tally merged = Tally.Merge(mine, theirs, new List<uint> {10}, null, lost, doubtful);
                return merged.Value(1) + " lost " + lost.Count + " doubtful " + doubtful.Count;
            };
            table.Equal("a clone's clone holding its saves: each counts once", merge(true),
                        "130 lost 0 doubtful 0");
            // Without the changes b's gain cannot be told apart and c's may count twice: both are said.
            table.Equal("the same in an older game's tallies, no version kept", merge(false),
                        "139 lost 1 doubtful 1");

            // A tally of many installs cut to their newest versions at a save past its longest text, a
            // fork's part among them that shares two versions with another part: the cut tally still
            // reads, and counts what the record holds.
            {
                StringBuilder cut = new StringBuilder("r:");
                int coins = 1;
                cut.Append(" 0f0f0f0f:3:4=1:000000f3.000000f2.000000f1:00001000:4=1.4=1.4=1:2");
                Func<uint, int, string> part = (id, count) =>
                {
                    StringBuilder text = new StringBuilder(" " + id.ToString("x8") + ":" + count + ":4=" + count + ":");
                    for (int i = count; i >= 1; i--)
                        text.Append(i == count ? "" : ".").Append((id * 256 + (uint)i).ToString("x8"));
                    text.Append("::");
                    for (int i = 0; i < count; i++)
                        text.Append(i == 0 ? "" : ".").Append("4=1");
                    return text.ToString();
                };
                uint next = 0x1000;
                while (cut.Length + 3 + part(next, 64).Length < 16 * 1024 - 40)
                {
                    cut.Append(part(next++, 64));
                    coins += 64;
                }
                int last = 1;
                while (cut.Length + 3 + part(next, last + 1).Length < 16 * 1024)
                    last++;
                cut.Append(part(next, last));
                coins += last;
                StatProfile many = new StatProfile("iPhone7,2", "abc");
                many.ownCurrency = coins;
                many.Descent = ProfileDescent.ValuesCrc(many).ToString("x8") + " 00000001 | " + cut;
                Tally before = ProfileDescent.ReadTally(many);
                many.ownCurrency += 5;
                ProfileDescent.Advance(many, 0xabcdef01);
                Tally after = ProfileDescent.ReadTally(many);
                table.Equal("a tally cut past its longest: still read, every coin counted",
                            (before != null && before.Matches(new StatProfile("iPhone7,2", "abc") {ownCurrency = coins})) +
                                " " + (after != null ? after.Value(4) + " of " + many.ownCurrency : "unread") +
                                " " + (after != null && after.installs[0x0f0f0f0f].shared <= after.installs[0x0f0f0f0f].changes.Count),
                            "True " + (coins + 5) + " of " + (coins + 5) + " True");
            }

        }

        // One device on two installs that push to clouds of their own (a restored backup): when the copy
        // of one arrives in the cloud of the other, both keep what they gained since the backup, at the
        // start and at a save, and the merged copy arriving back is taken whole, not added again. The
        // same change made on both from one version is two versions, one of each install.
        public static void Descents(CheckTable table)
        {
            var twins = new[]
            {
                new {what = "both gained", here = 20, there = 30, best = 0, atSave = false, merged = 53},
                new {what = "both gained the same coins", here = 20, there = 20, best = 50, atSave = false,
                     merged = 43},
                new {what = "the same change on both: two versions", here = 20, there = 20, best = 0,
                     atSave = false, merged = 43},
                new {what = "only there", here = 0, there = 30, best = 0, atSave = false, merged = 33},
                new {what = "only here", here = 20, there = 0, best = 0, atSave = false, merged = 23},
                new {what = "both gained, met at a save", here = 20, there = 30, best = 0, atSave = true,
                     merged = 53},
            };
            foreach (var c in twins)
            {
                ProfileScene s = new ProfileScene(true);
                string name = s.store.OwnFileName();
                s.store.Sync();
                s.Own.Currency = 3;
                s.store.Save();
                string here = s.Local(name);
                string hereCloud = s.Cloud(name);
                s.Use("twin-");
                File.Copy(here, s.Local(name));
                s.Restart();
                s.Own.Currency += c.there;
                s.Own.Stat15 = c.best;
                s.store.Save();
                string thereCloud = s.Cloud(name);
                s.Use("");
                s.Restart();
                s.Own.Currency += c.here;
                s.store.Save();
                File.Copy(thereCloud, hereCloud, true);
                File.SetLastWriteTimeUtc(hereCloud, DateTime.UtcNow.AddMinutes(1));
                if (c.atSave)
                    s.store.Save();
                else
                    s.Restart();
                StatProfile cloud = s.store.LoadFile(hereCloud);
                table.Equal(c.what + ": held, cloud",
                            s.Own.ownCurrency + ", " + (cloud != null ? cloud.ownCurrency : -1),
                            c.merged + ", " + c.merged);

                File.Copy(hereCloud, thereCloud, true);
                File.SetLastWriteTimeUtc(thereCloud, DateTime.UtcNow.AddMinutes(2));
                s.Use("twin-");
                s.Restart();
                table.Int(c.what + ": the merge arriving back is taken as it is", s.Own.ownCurrency,
                          c.merged);
                s.Clear();
            }

        }

        // The lineage text of a cloud copy, whole, damaged, missing or longer than kept, tells whether
        // the local copy was built on it.
        public static void Lineages(CheckTable table)
        {
            // Here 3 was pushed, then 23 with the best distance 80; the cloud copy, 33 from the other
            // install, says it descends from the first push unless its lineage text is damaged or missing.
            Func<uint, uint, string, string> lineage = (crc, version, parent) =>
                crc.ToString("x8") + " " + version.ToString("x8") + " " + parent;
            StatProfile thirtyThree = new StatProfile("iPhone7,2", "abc");
            thirtyThree.ownCurrency = 33;
            uint crc33 = ProfileDescent.ValuesCrc(thirtyThree);
            // A line of 40 versions with the first push at a place: a longer line than kept is read to its
            // newest versions.
            Func<int, string> longLine = at =>
            {
                StringBuilder text = new StringBuilder(crc33.ToString("x8"));
                for (int i = 1; i <= 40; i++)
                    text.Append(' ').Append(i == at ? "{0}" : (0x10000000u + (uint)i).ToString("x8"));
                return text.ToString();
            };
            var copies = new[]
            {
                new {what = "from the first push", descent = lineage(crc33, 0x1234abcdu, "{0}"),
                     kept = "53 80"},
                new {what = "changed since by a game that does not keep the text",
                     descent = lineage(crc33 ^ 1, 0x1234abcdu, "{0}"), kept = "53 80"},
                new {what = "from the second push", descent = lineage(crc33, 0x1234abcdu, "{1}"),
                     kept = "33 0"},
                new {what = "a longer line, the push among its newest", descent = longLine(30),
                     kept = "53 80"},
                new {what = "a longer line, the push past its newest", descent = longLine(36),
                     kept = "33 80"},
                new {what = "no lineage", descent = (string)null, kept = "33 80"},
                new {what = "a damaged lineage", descent = "not a lineage", kept = "33 80"},
                new {what = "a crc of seven digits",
                     descent = lineage(crc33, 0x1234abcdu, "{0}").Substring(1),
                     kept = "33 80"},
                new {what = "a crc alone", descent = crc33.ToString("x8"), kept = "33 80"},
                new {what = "not hex", descent = "g" + lineage(crc33, 0x1234abcdu, "{0}").Substring(1),
                     kept = "33 80"},
            };
            foreach (var c in copies)
            {
                ProfileScene s = new ProfileScene(true);
                s.store.Sync();
                s.Own.Currency = 3;
                s.store.Save();
                uint first = ProfileDescent.Version(s.Own);
                s.Own.Currency = 23;
                s.Own.Stat15 = 80;
                s.store.Save();
                uint second = ProfileDescent.Version(s.Own);
                string descent = c.descent != null
                                     ? string.Format(c.descent, first.ToString("x8"), second.ToString("x8"))
                                     : null;
                s.PutOwn(s.store.cloud, 33, 0, descent);
                s.Restart();
                bool alike = Equal(File.ReadAllBytes(s.Local(s.store.OwnFileName())),
                                   File.ReadAllBytes(s.Cloud(s.store.OwnFileName())));
                table.Equal(c.what + ": kept, both copies alike",
                            s.Own.ownCurrency + " " + s.Own.ownStat15 + ", " + alike, c.kept + ", True");
                s.Clear();
            }

        }

        // Copies without a lineage: an older game's agreed copy and a cloud copy larger in every value are
        // built on; the line of this game's saves keeps its limit, and so many versions are kept.
        public static void LineagesOfOlderCopies(CheckTable table)
        {
            // An older game wrote no lineage and kept the agreed copy under the own name alone: a cloud copy
            // equal to it is one the local copy was built on, so coins spent here stay spent.
            ProfileScene o = new ProfileScene(true);
            string ownName = o.store.OwnFileName();
            o.PutOwn(o.store.cloud, 3, 0, null);
            Directory.CreateDirectory(o.store.synced);
            File.Copy(o.Cloud(ownName), Path.Combine(o.store.synced, ownName + ProfileStore.BaseSuffix));
            o.PutOwn(o.store.local, 1, 0, null);
            o.Restart();
            table.Equal("an older game's agreed copy: kept, both copies alike",
                        o.Own.ownCurrency + ", " +
                            Equal(File.ReadAllBytes(o.Local(ownName)), File.ReadAllBytes(o.Cloud(ownName))),
                        "1, True");
            o.Clear();

            // A save that takes a cloud copy without a lineage builds the next version on it.
            ProfileScene u = new ProfileScene(true);
            u.store.Sync();
            u.Own.Currency = 3;
            u.store.Save();
            u.PutOwn(u.store.cloud, 40, 0, null);
            uint taken = ProfileDescent.Version(u.store.LoadFile(u.Cloud(u.store.OwnFileName())));
            u.store.Save();
            int held = u.Own.ownCurrency;
            u.Own.Currency += 1;
            u.store.Save();
            table.Equal("a cloud copy without a lineage, larger in every value: taken, then built on",
                        held + " " + ProfileDescent.Lineage(u.Own).IndexOf(taken), "40 1");
            u.Clear();

            // The lineage text: a save that changes nothing makes no version; the versions kept for merges
            // are those the own file descends from.
            ProfileScene t = new ProfileScene(true);
            t.store.Sync();
            t.Own.Currency = 1;
            t.store.Save();
            string once = t.Own.Descent;
            t.store.Save();
            table.Equal("an unchanged save keeps the lineage", t.Own.Descent, once);
            for (int i = 2; i < ProfileDescent.MaxVersions + 6; i++)
            {
                t.Own.Currency = i;
                t.store.Save();
            }
            table.Int("the lineage holds at most its limit", ProfileDescent.Lineage(t.Own).Count,
                      ProfileDescent.MaxVersions);
            table.Int("and so many versions are kept",
                      Directory.GetFiles(t.store.synced, "*" + ProfileStore.BaseSuffix).Length,
                      ProfileDescent.MaxVersions);
            t.Clear();
        }

        // Three installs of one device sharing the cloud folder, each with a sandbox of its own.
        private sealed class Installs
        {
            public readonly ProfileScene s = new ProfileScene(true);
            public readonly string shared;
            private readonly int count;

            public Installs(int count = 3)
            {
                this.count = count;
                shared = s.store.cloud;
                s.store.skipSync = true;
            }

            public string Cloud { get { return Path.Combine(shared, s.store.OwnFileName()); } }

            // The program of install `which` starts, online or not.
            public void Start(int which, bool online)
            {
                s.Use("install" + which + "-");
                s.store.cloud = shared;
                s.store.cloudStore = online;
                s.Restart();
            }

            // A save after the coins changed by `change`.
            public void Save(int change)
            {
                s.Own.Currency = s.Own.ownCurrency + change;
                s.store.Save();
            }

            // The coins of a saved copy, read from its text by element name alone.
            public static int Coins(string path)
            {
                System.Xml.XmlDocument document = new System.Xml.XmlDocument();
                document.Load(path);
                System.Xml.XmlNode node = document.SelectSingleNode("/StatProfile/Currency");
                return node != null ? int.Parse(node.InnerText, System.Globalization.CultureInfo.InvariantCulture) : 0;
            }

            // A copy of the cloud file as it is now, put back later as if it came back from a device that
            // kept it.
            public byte[] Snapshot() { return File.ReadAllBytes(Cloud); }

            public void PutBack(byte[] bytes)
            {
                File.WriteAllBytes(Cloud, bytes);
                File.SetLastWriteTimeUtc(Cloud, DateTime.UtcNow.AddMinutes(5));
            }

            // Every install goes online twice in turn, so all hold the one merged copy; its coins, or -1
            // where a copy differs from the cloud's.
            public int Settle()
            {
                for (int round = 0; round < 2; round++)
                {
                    for (int i = 0; i < count; i++)
                    {
                        Start(i, true);
                        s.store.Save();
                    }
                }
                int coins = Coins(Cloud);
                for (int i = 0; i < count; i++)
                {
                    s.Use("install" + i + "-");
                    if (Coins(s.Local(s.store.OwnFileName())) != coins)
                        return -1;
                }
                return coins;
            }
        }

        // The merge keeps every coin however many saves a copy made since the two copies last met: one
        // install offline for more saves than the lineage keeps while another gains, a stale copy coming
        // back after more saves than that, and three installs in random schedules of 1 to 200 offline
        // saves between syncs with stale copies coming back, counted apart from the game's reader.
        public static void Schedules(CheckTable table)
        {
            Schedules(table, 0, 25);
            foreach (int offline in new[] {31, 32, 33, 40})
            {
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(10);
                installs.Start(1, true);
                installs.Save(0);
                installs.Start(0, false);
                for (int i = 0; i < offline; i++)
                    installs.Save(1);
                installs.Start(1, true);
                installs.Save(50);
                installs.Start(0, true);
                installs.Save(0);
                table.Int(offline + " saves offline while another install gains 50",
                          Installs.Coins(installs.Cloud), 10 + offline + 50);
                installs.s.Clear();
            }
            foreach (int later in new[] {31, 33, 40})
            {
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(30);
                byte[] stale = installs.Snapshot();
                for (int i = 0; i < later; i++)
                    installs.Save(i % 2 == 0 ? -3 : 2);
                int coins = installs.s.Own.ownCurrency;
                installs.PutBack(stale);
                installs.Start(0, true);
                table.Equal("a stale copy back after " + later + " saves: held, cloud",
                            installs.s.Own.ownCurrency + ", " + Installs.Coins(installs.Cloud),
                            coins + ", " + coins);
                installs.s.Clear();
            }

            // The own file put back from an older copy of this install (a restore): its next versions go on
            // under a new id, so they are not taken for the versions the install already made.
            {
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(30);
                string own = installs.s.Local(installs.s.store.OwnFileName());
                byte[] older = File.ReadAllBytes(own);
                for (int i = 0; i < 3; i++)
                    installs.Save(5);
                File.WriteAllBytes(own, older);
                installs.Start(0, false);
                installs.Save(7);
                installs.Save(7);
                installs.s.store.cloudStore = true;
                installs.s.store.Save();
                table.Equal("an own file put back from an older copy, saved on and met with the cloud: held, cloud",
                            installs.s.Own.ownCurrency + ", " + Installs.Coins(installs.Cloud), "59, 59");
                installs.s.Clear();
            }

            // A sandbox copied whole, install id and all, into a second install: the two copies of the one id
            // gain 20 and 30 from 10 offline and merge by their line; the merge then meets the second's copy
            // again, whose tally counts from nothing, and keeps both gains.
            {
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(10);
                foreach (string folder in new[] {"local", "synced"})
                {
                    Directory.CreateDirectory(Path.Combine(installs.s.root, "install1-" + folder));
                    foreach (string file in Directory.GetFiles(Path.Combine(installs.s.root, "install0-" + folder)))
                        File.Copy(file, Path.Combine(installs.s.root, "install1-" + folder, Path.GetFileName(file)));
                }
                installs.Start(0, false);
                installs.Save(20);
                installs.Start(1, false);
                installs.Save(30);
                installs.Start(1, true);
                installs.Save(0);
                installs.Start(0, true);
                installs.Save(0);
                table.Int("one install id in two sandboxes, each gaining offline", installs.Settle(), 60);
                installs.s.Clear();
            }

        }

        // A cache cleared at every start makes a new install each time, till the tally is past what is
        // kept and starts again from the values: the installs it counted are not counted again on top.
        // Twenty installs in turn, each saving a few times online at each turn, until each has made more
        // versions than a part names and the tally is past its longest text: cut at each save, it still
        // tells how each part stands to the other copy's, so every coin is kept and no merge says a doubt.
        // The old game's cut kept one version of each part, and the copies' next merges could not tell.
        public static void TallyCut(CheckTable table, bool online)
        {
            System.Random random = new System.Random(20);
            Installs installs = new Installs(20);
            int earned = 0, saves = 0;
            bool cut = false;
            for (int round = 0; round < 12; round++)
            {
                for (int which = 0; which < 20; which++)
                {
                    installs.Start(which, true);
                    installs.s.store.cloudStore = online;
                    for (int i = random.Next(6, 11); i > 0; i--)
                    {
                        int change = random.Next(3) == 0 ? -random.Next(1, 3) : random.Next(1, 6);
                        earned += change;
                        installs.Save(change);
                        saves++;
                    }
                    installs.s.store.cloudStore = true;
                    installs.s.store.Save();
                    // The cloud's tally names fewer versions of some part than one keeps where it fits.
                    Tally tally = ProfileDescent.ReadTally(installs.s.Own);
                    foreach (TallyEntry part in new List<TallyEntry>(tally.installs.Values))
                        cut = cut || part.made.Count < Math.Min(part.count, TallyEntry.MaxMade);
                }
            }
            int coins = installs.Settle();
            string log = installs.s.store.GetLog();
            int doubts = 0;
            foreach (string marker in new[] {"Not related: ", "Counted but never seen: ", "Counted twice maybe: "})
                for (int at = log.IndexOf(marker, StringComparison.Ordinal); at >= 0;
                     at = log.IndexOf(marker, at + 1, StringComparison.Ordinal))
                    doubts++;
            table.Equal("20 installs past the tally's longest text, " + (online ? "online" : "synced at each turn's end") +
                            ": every coin, no doubt said",
                        cut + " " + coins + " doubts " + doubts, "True " + earned + " doubts 0");
            installs.s.Clear();
        }

        public static void TallyCap(CheckTable table)
        {
            foreach (int starts in new[] {50, 100})
            {
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(10);
                installs.Start(1, true);
                installs.Save(0);
                for (int start = 0; start < starts; start++)
                {
                    installs.Start(0, true);
                    installs.s.store.synced = Path.Combine(installs.s.root, "cleared-cache-" + start);
                    installs.s.Restart();
                    foreach (StatField field in StatProfile.Fields)
                    {
                        if (field.rule == StatReadRule.Sum)
                            field.setOwn(installs.s.Own, field.getOwn(installs.s.Own) + 1);
                    }
                    installs.s.store.Save();
                }
                installs.Start(1, true);
                installs.Save(50);
                installs.Start(0, true);
                installs.Save(0);
                table.Int(starts + " starts with a cleared cache, then another install gains 50",
                          Installs.Coins(installs.Cloud), 10 + starts + 50);
                installs.s.Clear();
            }
        }

        // Schedules `from` to `from + schedules - 1`, two groups of 25 making the 50, so that neither
        // group runs long on a busy machine.
        public static void Schedules(CheckTable table, int from, int schedules)
        {
            int exact = 0;
            string first = null;
            for (int schedule = from; schedule < from + schedules; schedule++)
            {
                System.Random random = new System.Random(1000 + schedule);
                Installs installs = new Installs();
                installs.Start(0, true);
                installs.Save(500);
                int earned = 500;
                List<byte[]> seen = new List<byte[]> {installs.Snapshot()};
                for (int step = 0; step < 6; step++)
                {
                    int which = random.Next(3);
                    installs.Start(which, random.Next(4) == 0);
                    int saves = 1 + random.Next(200);
                    for (int i = 0; i < saves; i++)
                    {
                        int change = random.Next(3) == 0 ? -random.Next(1, 4) : random.Next(0, 6);
                        earned += change;
                        installs.Save(change);
                    }
                    installs.s.store.cloudStore = true;
                    if (random.Next(3) != 0)
                        installs.s.store.Save();
                    if (File.Exists(installs.Cloud))
                        seen.Add(installs.Snapshot());
                    if (random.Next(3) == 0)
                        installs.PutBack(seen[random.Next(seen.Count)]);
                }
                int coins = installs.Settle();
                if (coins == earned)
                    exact++;
                else if (first == null)
                    first = "schedule " + schedule + ": " + coins + " where " + earned + " were earned";
                installs.s.Clear();
            }
            table.Equal("random schedules " + from + " to " + (from + schedules - 1) +
                            " of three installs keeping every coin",
                        exact + " of " + schedules + (first != null ? "; " + first : ""),
                        schedules + " of " + schedules);
        }

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "symlink")]
        private static extern int symlink(string target, string path);

        // Another device's local copy whose read fails (EIO: a link to the process's memory, read at
        // address 0) is left as it is though its cloud copy is newer, and the run goes on without it.
        public static void RefusedReads(CheckTable table)
        {
            ProfileScene s = new ProfileScene(true);
            string other = s.Put(s.store.cloud, "iPad4,1", "other", 7, Newer);
            string local = s.Local(Path.GetFileName(other));
            if (symlink("/proc/self/mem", local) != 0)
            {
                table.Bool("a link can be made", false, true);
                s.Clear();
                return;
            }
            s.store.Sync();
            table.Equal("the unreadable copy stays, the run goes on without it, and says so",
                        (new FileInfo(local).Attributes.HasFlag(FileAttributes.ReparsePoint) || IsLink(local)) +
                            " " + s.store.otherDevices.Count + " " +
                            s.store.GetLog().Contains("Could not read " + local),
                        "True 0 True");
            File.Delete(local);
            s.Clear();
        }

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "mkfifo")]
        private static extern int mkfifo(string path, int mode);

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "open")]
        private static extern int open(string path, int flags);

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "close")]
        private static extern int close(int descriptor);

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "write")]
        private static extern IntPtr write(int descriptor, byte[] bytes, IntPtr count);

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "socket")]
        private static extern int socket(int domain, int type, int protocol);

        [System.Runtime.InteropServices.DllImport("libc", EntryPoint = "bind")]
        private static extern int bind(int descriptor, byte[] address, int length);

        // A Unix socket bound at path (its descriptor), or -1.
        private static int BoundSocket(string path)
        {
            byte[] name = Encoding.UTF8.GetBytes(path);
            byte[] address = new byte[2 + 108];
            int descriptor = name.Length < 108 ? socket(1, 1, 0) : -1;
            if (descriptor < 0)
                return -1;
            address[0] = 1; // AF_UNIX
            Array.Copy(name, 0, address, 2, name.Length);
            if (bind(descriptor, address, address.Length) == 0)
                return descriptor;
            close(descriptor);
            return -1;
        }

        // Opens and closes path with the flags every few milliseconds until stopped: a store held on a
        // FIFO there is let go, so that a fault fails the check instead of hanging it.
        private sealed class Releaser
        {
            private readonly System.Threading.Thread thread;
            private bool stopped;

            public Releaser(string path, int flags)
            {
                thread = new System.Threading.Thread(() =>
                {
                    while (!System.Threading.Volatile.Read(ref stopped))
                    {
                        int descriptor = open(path, flags);
                        if (descriptor >= 0)
                            close(descriptor);
                        System.Threading.Thread.Sleep(5);
                    }
                });
                thread.Start();
            }

            public void Stop()
            {
                System.Threading.Volatile.Write(ref stopped, true);
                thread.Join();
            }
        }

        // Something other than a file in the own file's place (a FIFO, a link to a device) is set aside
        // without the start waiting on it, and the start goes on from the whole cloud copy. A FIFO's
        // watcher lets a start held on it go, so that a fault fails the check instead of hanging it.
        public static void NotFiles(CheckTable table)
        {
            // A FIFO that a writer holds open reads as "nothing yet" rather than as its end.
            // A socket cannot be opened at all.
            foreach (string kind in new[] {"a FIFO", "a FIFO a writer holds open", "a FIFO a writer filled and holds open",
                                           "a socket", "a link to /dev/zero"})
            {
                ProfileScene s = new ProfileScene(true);
                s.PutOwn(s.store.cloud, 77, 5, null);
                string local = s.Local(s.store.OwnFileName());
                bool fifo = kind.StartsWith("a FIFO");
                int bound = kind == "a socket" ? BoundSocket(local) : -1;
                if (kind == "a socket" ? bound < 0 : (fifo ? mkfifo(local, 0x180) : symlink("/dev/zero", local)) != 0)
                {
                    table.Bool(kind + " can be made", false, true);
                    s.Clear();
                    continue;
                }
                // O_RDWR opens a FIFO at once and counts as a writer for as long as it is held.
                int held = kind.StartsWith("a FIFO a writer") ? open(local, 2) : -1;
                byte[] some = Encoding.ASCII.GetBytes("<StatProfile");
                if (kind == "a FIFO a writer filled and holds open")
                    table.Int("the FIFO takes a few bytes", (int)write(held, some, (IntPtr)some.Length), some.Length);
                bool started = false;
                System.Threading.Thread watcher = new System.Threading.Thread(() =>
                {
                    // O_WRONLY | O_NONBLOCK opens only while a reader waits on the FIFO.
                    while (!System.Threading.Volatile.Read(ref started))
                    {
                        int descriptor = open(local, 1 | 0x800);
                        if (descriptor >= 0)
                            close(descriptor);
                        System.Threading.Thread.Sleep(5);
                    }
                });
                if (fifo)
                    watcher.Start();
                s.store.Sync();
                System.Threading.Volatile.Write(ref started, true);
                if (fifo)
                    watcher.Join();
                if (held >= 0)
                    close(held);
                if (bound >= 0)
                    close(bound);
                table.Equal(kind + " in the own file's place: coins, kept aside",
                            s.Own.ownCurrency + " " + File.Exists(local + ProfileStore.BadSuffix),
                            "77 True");
                s.Clear();
            }
        }

        // Nothing the store writes waits on a FIFO either: not one given a file's name between its check
        // and its copy, nor one in the place of its temporary file or of its note of a failed save.
        public static void NotFilesBeside(CheckTable table)
        {
            {
                ProfileScene s = new ProfileScene(true);
                string cloud = s.PutOwn(s.store.cloud, 77, 5, null);
                bool swapped = false;
                s.store.askedDownloaded = name =>
                {
                    if (swapped || name != s.store.OwnFileName())
                        return;
                    File.Delete(cloud);
                    swapped = mkfifo(cloud, 0x180) == 0;
                };
                Releaser releaser = new Releaser(cloud, 1 | 0x800);
                s.store.Sync();
                releaser.Stop();
                s.store.askedDownloaded = null;
                table.Equal("a cloud copy that became a FIFO before its copy: swapped, refused, no empty local file",
                            swapped + " " + s.store.GetLog().Contains("Could not copy " + cloud) + " " +
                                (!File.Exists(s.Local(s.store.OwnFileName())) ||
                                 new FileInfo(s.Local(s.store.OwnFileName())).Length > 0),
                            "True True True");
                s.Clear();
            }
            {
                ProfileScene s = new ProfileScene(false);
                s.store.Sync();
                string own = s.Local(s.store.OwnFileName());
                mkfifo(own + ProfileStore.TemporarySuffix, 0x180);
                Releaser releaser = new Releaser(own + ProfileStore.TemporarySuffix, 0x800);
                s.Own.Currency = 31;
                bool saved = s.store.WriteProfile(s.Own);
                releaser.Stop();
                s.Restart();
                table.Equal("a FIFO in the place of the temporary file: saved, and read again",
                            saved + " " + s.Own.Currency, "True 31");
                s.Clear();
            }
            {
                ProfileScene s = new ProfileScene(false);
                s.store.Sync();
                string marker = s.Local(s.store.OwnFileName()) + ProfileStore.UnsavedSuffix;
                mkfifo(marker, 0x180);
                Releaser releaser = new Releaser(marker, 0x800);
                s.store.syncError = 5; // EIO
                bool saved = s.store.WriteProfile(s.Own);
                releaser.Stop();
                table.Equal("a FIFO in the place of the note of a failed save: noted in a preference",
                            saved + " " + PlayerPrefs.HasKey(ProfileStore.UnsavedPreferenceKey), "False True");
                PlayerPrefs.DeleteKey(ProfileStore.UnsavedPreferenceKey);
                s.Clear();
            }
        }

        private static bool IsLink(string path)
        {
            return (File.GetAttributes(path) & FileAttributes.ReparsePoint) != 0;
        }

        // The tutorial counts as done when any device finished it; the score markers refresh each time.
        public static void Apply(CheckTable table)
        {
            ProfileScene s = new ProfileScene(false);
            TutorialController tutorial = s.scene.Add<TutorialController>("tutorial");
            ScoreMarkers markers = s.scene.Add<ScoreMarkers>("markers");
            Player player = s.scene.Add<Player>("player");
            s.store.Sync();
            table.Equal("a first start: tutorial not ready, no boost warning, markers refreshed",
                        tutorial.ready + " " + player.boostWarningEnabled + " " + markers.showBestRequests,
                        "False False 1");
            StatProfile other = new StatProfile("iPad4,1", "other");
            other.ownStat44 = 1;
            s.Own.OtherDevices = new List<StatProfile> {other};
            s.Own.ownStat05 = 1;
            s.store.ApplyProfile();
            table.Equal("done on another device", tutorial.ready + " " + player.boostWarningEnabled + " " +
                                                  markers.showBestRequests, "True True 2");
            other.ownStat44 = 0;
            s.store.ApplyProfile();
            table.Bool("undone everywhere", tutorial.ready, false);
            s.Clear();
        }

        public static void Reads(CheckTable table)
        {
            ProfileScene s = new ProfileScene(false);
            string dtd = "<?xml version=\"1.0\"?><!DOCTYPE StatProfile [<!ENTITY a \"aaaa\">]>" +
                         "<StatProfile><DeviceModel>&a;</DeviceModel></StatProfile>";
            File.WriteAllText(s.Local("dtd.xml"), dtd);
            table.Bool("a document type declaration is refused", s.store.LoadFile(s.Local("dtd.xml")) == null, true);
            File.WriteAllText(s.Local("big.xml"), "<?xml version=\"1.0\"?><StatProfile>" +
                                                  new string(' ', 70 * 1024) + "</StatProfile>");
            table.Bool("a file over 64 KiB is refused", s.store.LoadFile(s.Local("big.xml")) == null, true);
            table.Bool("and logged", s.store.GetLog().Contains("Too large"), true);

            s.store.format = SaveFormat.Binary;
            // Tag 3 (model) claiming 2 GiB in a five-byte file.
            File.WriteAllBytes(s.Local("long.dat"), new byte[] {0x1A, 0xFF, 0xFF, 0xFF, 0xFF, 0x07});
            table.Bool("a length beyond the data is refused", s.store.LoadFile(s.Local("long.dat")) == null, true);
            table.Bool("before anything is allocated for it",
                       s.store.GetLog().Contains("A length beyond the data in field 3"), true);
            s.store.Sync();
            s.Own.Currency = 31;
            s.store.Save();
            StatProfile back = s.store.LoadFile(s.Local(s.store.OwnFileName()));
            table.Equal("the binary file reads back", back != null ? back.DeviceModel + " " + back.Currency : "none",
                        "iPhone7,2 31");
            s.Clear();

            // Elements a newer game writes stay in the text form through a save.
            ProfileScene t = new ProfileScene(false);
            string own = t.Put(t.store.local, "iPhone7,2", "abc", 5, Older);
            File.WriteAllText(own, File.ReadAllText(own).Replace("</StatProfile>",
                                                                 "<Stat99>8</Stat99><Box a=\"1\"><In /></Box></StatProfile>"));
            t.store.Sync();
            t.Own.Currency = 6;
            t.store.Save();
            string saved = File.ReadAllText(own);
            table.Equal("a newer game's elements kept through a save",
                        saved.Contains("<Currency>6</Currency>") + " " + saved.Contains("<Stat99>8</Stat99>") + " " +
                        saved.Contains("<Box a=\"1\">"), "True True True");
            t.Clear();
        }

        private static bool Equal(byte[] a, byte[] b)
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; i++)
            {
                if (a[i] != b[i])
                    return false;
            }
            return true;
        }
    }
}
