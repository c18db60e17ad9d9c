using System;
using System.Collections.Generic;
using System.Xml;
using System.Xml.Serialization;

// How a statistic's read combines the own record with the records of the player's other devices.
public enum StatReadRule
{
    Own,
    Sum,
    Max,
    AtHighestProgress,
}

// One persisted statistic: its name, tag and read rule, and the accessors of a record's own value.
public sealed class StatField
{
    public readonly string name;
    public readonly int tag;
    public readonly StatReadRule rule;
    public readonly Func<StatProfile, int> getOwn;
    public readonly Action<StatProfile, int> setOwn;

    public StatField(string name, int tag, StatReadRule rule, Func<StatProfile, int> getOwn,
                     Action<StatProfile, int> setOwn)
    {
        this.name = name;
        this.tag = tag;
        this.rule = rule;
        this.getOwn = getOwn;
        this.setOwn = setOwn;
    }
}

// One device's lifetime statistics. Game code writes the own values through the properties and reads
// values combined over the other devices' records by each field's rule. The text form holds the own
// values under the property names; the combined reads stay out of it.
[Serializable]
public class StatProfile
{
    [XmlIgnore]
    public List<StatProfile> OtherDevices;
    public string DeviceId;
    public string DeviceModel;
    public DateTime SavedAt;
    [XmlElement("Currency")]
    public int ownCurrency;
    [XmlElement("Stat05")]
    public int ownStat05;
    [XmlElement("Stat06")]
    public int ownStat06;
    [XmlElement("Stat07")]
    public int ownStat07;
    [XmlElement("Stat08")]
    public int ownStat08;
    [XmlElement("Stat09")]
    public int ownStat09;
    [XmlElement("Stat10")]
    public int ownStat10;
    [XmlElement("Stat11")]
    public int ownStat11;
    [XmlElement("Stat12")]
    public int ownStat12;
    [XmlElement("Stat26")]
    public int ownStat26;
    [XmlElement("BestScore")]
    public int ownBestScore;
    [XmlElement("Stat41")]
    public int ownStat41;
    [XmlElement("Stat42")]
    public int ownStat42;
    [XmlElement("Stat15")]
    public int ownStat15;
    [XmlElement("Stat73")]
    public int ownStat73;
    [XmlElement("Progress")]
    public int ownProgress;
    [XmlElement("ProgressSlot1")]
    public int ownProgressSlot1;
    [XmlElement("ProgressSlot2")]
    public int ownProgressSlot2;
    [XmlElement("ProgressSlot3")]
    public int ownProgressSlot3;
    [XmlElement("Stat49")]
    public int ownStat49;
    [XmlElement("Stat44")]
    public int ownStat44;
    [XmlElement("Stat35")]
    public int ownStat35;
    [XmlElement("Stat13")]
    public int ownStat13;
    [XmlElement("Stat51")]
    public int ownStat51;
    [XmlElement("Stat14")]
    public int ownStat14;
    [XmlElement("Stat16")]
    public int ownStat16;
    [XmlElement("Stat36")]
    public int ownStat36;
    [XmlElement("Stat17")]
    public int ownStat17;
    [XmlElement("Stat18")]
    public int ownStat18;
    [XmlElement("Stat19")]
    public int ownStat19;
    [XmlElement("Stat20")]
    public int ownStat20;
    [XmlElement("Stat21")]
    public int ownStat21;
    [XmlElement("Stat22")]
    public int ownStat22;
    [XmlElement("Stat23")]
    public int ownStat23;
    [XmlElement("Stat24")]
    public int ownStat24;
    [XmlElement("Stat27")]
    public int ownStat27;
    [XmlElement("Stat28")]
    public int ownStat28;
    [XmlElement("Stat29")]
    public int ownStat29;
    [XmlElement("Stat31")]
    public int ownStat31;
    [XmlElement("Stat32")]
    public int ownStat32;
    [XmlElement("Stat34")]
    public int ownStat34;
    [XmlElement("Stat25")]
    public int ownStat25;
    [XmlElement("Stat57")]
    public int ownStat57;
    [XmlElement("Stat60")]
    public int ownStat60;
    [XmlElement("Stat33")]
    public int ownStat33;
    [XmlElement("Stat53")]
    public int ownStat53;
    [XmlElement("Stat54")]
    public int ownStat54;
    [XmlElement("Stat58")]
    public int ownStat58;
    [XmlElement("Stat59")]
    public int ownStat59;
    [XmlElement("Stat37")]
    public int ownStat37;
    [XmlElement("Stat38")]
    public int ownStat38;
    [XmlElement("Stat39")]
    public int ownStat39;
    [XmlElement("Stat40")]
    public int ownStat40;
    [XmlElement("Stat50")]
    public int ownStat50;
    [XmlElement("Stat52")]
    public int ownStat52;
    [XmlElement("Stat55")]
    public int ownStat55;
    [XmlElement("Stat56")]
    public int ownStat56;
    [XmlElement("Stat61")]
    public int ownStat61;
    [XmlElement("Stat62")]
    public int ownStat62;
    [XmlElement("Stat63")]
    public int ownStat63;
    [XmlElement("Stat64")]
    public int ownStat64;
    [XmlElement("Stat65")]
    public int ownStat65;
    [XmlElement("Stat66")]
    public int ownStat66;
    [XmlElement("Stat67")]
    public int ownStat67;
    [XmlElement("Stat68")]
    public int ownStat68;
    [XmlElement("Stat69")]
    public int ownStat69;
    [XmlElement("Stat70")]
    public int ownStat70;
    [XmlElement("Stat71")]
    public int ownStat71;
    [XmlElement("Stat72")]
    public int ownStat72;
    // Which copies of the own file this one descends from (the profile store's lineage text); absent in
    // files of older games.
    public string Descent;
    // What a newer game saved that this one does not know, written back unchanged: whole binary
    // fields, and elements of the text form.
    [XmlIgnore]
    public byte[] UnknownFields;
    [XmlAnyElement]
    public XmlElement[] UnknownElements;
    [XmlIgnore]
    public int Unsaved1 = 5;
    [XmlIgnore]
    public int Unsaved2 = 5;
    [XmlIgnore]
    public int Unsaved3 = 5;
    [XmlIgnore]
    public int Unsaved4 = 5;

    public StatProfile()
    {
    }

    public StatProfile(string model, string id)
    {
        SavedAt = DateTime.Now;
        DeviceModel = model;
        DeviceId = id;
    }

    // In declaration order; the accessors are bound once, so a read allocates nothing.
    public static readonly StatField[] Fields =
    {
        new StatField("Currency", 4, StatReadRule.Sum, p => p.ownCurrency, (p, v) => p.ownCurrency = v),
        new StatField("Stat05", 5, StatReadRule.Max, p => p.ownStat05, (p, v) => p.ownStat05 = v),
        new StatField("Stat06", 6, StatReadRule.Max, p => p.ownStat06, (p, v) => p.ownStat06 = v),
        new StatField("Stat07", 7, StatReadRule.Max, p => p.ownStat07, (p, v) => p.ownStat07 = v),
        new StatField("Stat08", 8, StatReadRule.Sum, p => p.ownStat08, (p, v) => p.ownStat08 = v),
        new StatField("Stat09", 9, StatReadRule.Max, p => p.ownStat09, (p, v) => p.ownStat09 = v),
        new StatField("Stat10", 10, StatReadRule.Max, p => p.ownStat10, (p, v) => p.ownStat10 = v),
        new StatField("Stat11", 11, StatReadRule.Max, p => p.ownStat11, (p, v) => p.ownStat11 = v),
        new StatField("Stat12", 12, StatReadRule.Max, p => p.ownStat12, (p, v) => p.ownStat12 = v),
        new StatField("Stat26", 26, StatReadRule.Sum, p => p.ownStat26, (p, v) => p.ownStat26 = v),
        new StatField("BestScore", 43, StatReadRule.Max, p => p.ownBestScore, (p, v) => p.ownBestScore = v),
        new StatField("Stat41", 41, StatReadRule.Max, p => p.ownStat41, (p, v) => p.ownStat41 = v),
        new StatField("Stat42", 42, StatReadRule.Max, p => p.ownStat42, (p, v) => p.ownStat42 = v),
        new StatField("Stat15", 15, StatReadRule.Max, p => p.ownStat15, (p, v) => p.ownStat15 = v),
        new StatField("Stat73", 73, StatReadRule.Max, p => p.ownStat73, (p, v) => p.ownStat73 = v),
        new StatField("Progress", 45, StatReadRule.Max, p => p.ownProgress, (p, v) => p.ownProgress = v),
        new StatField("ProgressSlot1", 46, StatReadRule.AtHighestProgress, p => p.ownProgressSlot1, (p, v) => p.ownProgressSlot1 = v),
        new StatField("ProgressSlot2", 47, StatReadRule.AtHighestProgress, p => p.ownProgressSlot2, (p, v) => p.ownProgressSlot2 = v),
        new StatField("ProgressSlot3", 48, StatReadRule.AtHighestProgress, p => p.ownProgressSlot3, (p, v) => p.ownProgressSlot3 = v),
        new StatField("Stat49", 49, StatReadRule.Own, p => p.ownStat49, (p, v) => p.ownStat49 = v),
        new StatField("Stat44", 44, StatReadRule.Max, p => p.ownStat44, (p, v) => p.ownStat44 = v),
        new StatField("Stat35", 35, StatReadRule.Sum, p => p.ownStat35, (p, v) => p.ownStat35 = v),
        new StatField("Stat13", 13, StatReadRule.Sum, p => p.ownStat13, (p, v) => p.ownStat13 = v),
        new StatField("Stat51", 51, StatReadRule.Sum, p => p.ownStat51, (p, v) => p.ownStat51 = v),
        new StatField("Stat14", 14, StatReadRule.Sum, p => p.ownStat14, (p, v) => p.ownStat14 = v),
        new StatField("Stat16", 16, StatReadRule.Sum, p => p.ownStat16, (p, v) => p.ownStat16 = v),
        new StatField("Stat36", 36, StatReadRule.Sum, p => p.ownStat36, (p, v) => p.ownStat36 = v),
        new StatField("Stat17", 17, StatReadRule.Sum, p => p.ownStat17, (p, v) => p.ownStat17 = v),
        new StatField("Stat18", 18, StatReadRule.Max, p => p.ownStat18, (p, v) => p.ownStat18 = v),
        new StatField("Stat19", 19, StatReadRule.Max, p => p.ownStat19, (p, v) => p.ownStat19 = v),
        new StatField("Stat20", 20, StatReadRule.Max, p => p.ownStat20, (p, v) => p.ownStat20 = v),
        new StatField("Stat21", 21, StatReadRule.Max, p => p.ownStat21, (p, v) => p.ownStat21 = v),
        new StatField("Stat22", 22, StatReadRule.Max, p => p.ownStat22, (p, v) => p.ownStat22 = v),
        new StatField("Stat23", 23, StatReadRule.Max, p => p.ownStat23, (p, v) => p.ownStat23 = v),
        new StatField("Stat24", 24, StatReadRule.Sum, p => p.ownStat24, (p, v) => p.ownStat24 = v),
        new StatField("Stat27", 27, StatReadRule.Sum, p => p.ownStat27, (p, v) => p.ownStat27 = v),
        new StatField("Stat28", 28, StatReadRule.Sum, p => p.ownStat28, (p, v) => p.ownStat28 = v),
        new StatField("Stat29", 29, StatReadRule.Sum, p => p.ownStat29, (p, v) => p.ownStat29 = v),
        new StatField("Stat31", 31, StatReadRule.Sum, p => p.ownStat31, (p, v) => p.ownStat31 = v),
        new StatField("Stat32", 32, StatReadRule.Sum, p => p.ownStat32, (p, v) => p.ownStat32 = v),
        new StatField("Stat34", 34, StatReadRule.Sum, p => p.ownStat34, (p, v) => p.ownStat34 = v),
        new StatField("Stat25", 25, StatReadRule.Sum, p => p.ownStat25, (p, v) => p.ownStat25 = v),
        new StatField("Stat57", 57, StatReadRule.Sum, p => p.ownStat57, (p, v) => p.ownStat57 = v),
        new StatField("Stat60", 60, StatReadRule.Sum, p => p.ownStat60, (p, v) => p.ownStat60 = v),
        new StatField("Stat33", 33, StatReadRule.Sum, p => p.ownStat33, (p, v) => p.ownStat33 = v),
        new StatField("Stat53", 53, StatReadRule.Sum, p => p.ownStat53, (p, v) => p.ownStat53 = v),
        new StatField("Stat54", 54, StatReadRule.Sum, p => p.ownStat54, (p, v) => p.ownStat54 = v),
        new StatField("Stat58", 58, StatReadRule.Sum, p => p.ownStat58, (p, v) => p.ownStat58 = v),
        new StatField("Stat59", 59, StatReadRule.Sum, p => p.ownStat59, (p, v) => p.ownStat59 = v),
        new StatField("Stat37", 37, StatReadRule.Sum, p => p.ownStat37, (p, v) => p.ownStat37 = v),
        new StatField("Stat38", 38, StatReadRule.Sum, p => p.ownStat38, (p, v) => p.ownStat38 = v),
        new StatField("Stat39", 39, StatReadRule.Sum, p => p.ownStat39, (p, v) => p.ownStat39 = v),
        new StatField("Stat40", 40, StatReadRule.Sum, p => p.ownStat40, (p, v) => p.ownStat40 = v),
        new StatField("Stat50", 50, StatReadRule.Sum, p => p.ownStat50, (p, v) => p.ownStat50 = v),
        new StatField("Stat52", 52, StatReadRule.Sum, p => p.ownStat52, (p, v) => p.ownStat52 = v),
        new StatField("Stat55", 55, StatReadRule.Sum, p => p.ownStat55, (p, v) => p.ownStat55 = v),
        new StatField("Stat56", 56, StatReadRule.Sum, p => p.ownStat56, (p, v) => p.ownStat56 = v),
        new StatField("Stat61", 61, StatReadRule.Sum, p => p.ownStat61, (p, v) => p.ownStat61 = v),
        new StatField("Stat62", 62, StatReadRule.Sum, p => p.ownStat62, (p, v) => p.ownStat62 = v),
        new StatField("Stat63", 63, StatReadRule.Sum, p => p.ownStat63, (p, v) => p.ownStat63 = v),
        new StatField("Stat64", 64, StatReadRule.Sum, p => p.ownStat64, (p, v) => p.ownStat64 = v),
        new StatField("Stat65", 65, StatReadRule.Sum, p => p.ownStat65, (p, v) => p.ownStat65 = v),
        new StatField("Stat66", 66, StatReadRule.Sum, p => p.ownStat66, (p, v) => p.ownStat66 = v),
        new StatField("Stat67", 67, StatReadRule.Sum, p => p.ownStat67, (p, v) => p.ownStat67 = v),
        new StatField("Stat68", 68, StatReadRule.Sum, p => p.ownStat68, (p, v) => p.ownStat68 = v),
        new StatField("Stat69", 69, StatReadRule.Sum, p => p.ownStat69, (p, v) => p.ownStat69 = v),
        new StatField("Stat70", 70, StatReadRule.Sum, p => p.ownStat70, (p, v) => p.ownStat70 = v),
        new StatField("Stat71", 71, StatReadRule.Own, p => p.ownStat71, (p, v) => p.ownStat71 = v),
        new StatField("Stat72", 72, StatReadRule.Max, p => p.ownStat72, (p, v) => p.ownStat72 = v),
    };

    public const int HighestTag = 73;

    private static readonly StatField[] s_ByTag = IndexByTag();
    private static readonly Dictionary<string, StatField> s_ByName = IndexByName();

    private static StatField[] IndexByTag()
    {
        StatField[] byTag = new StatField[HighestTag + 1];
        foreach (StatField field in Fields)
            byTag[field.tag] = field;
        return byTag;
    }

    private static Dictionary<string, StatField> IndexByName()
    {
        Dictionary<string, StatField> byName = new Dictionary<string, StatField>();
        foreach (StatField field in Fields)
            byName.Add(field.name, field);
        return byName;
    }

    // The statistic persisted under a tag; null for tags that carry none (1, 30, above 73).
    public static StatField FieldOfTag(int tag)
    {
        return tag >= 0 && tag < s_ByTag.Length ? s_ByTag[tag] : null;
    }

    // The statistic of a property name; null for any other name.
    public static StatField FieldNamed(string name)
    {
        StatField field;
        return name != null && s_ByName.TryGetValue(name, out field) ? field : null;
    }

    public int Read(StatField field)
    {
        List<StatProfile> others = OtherDevices;
        int count = others != null ? others.Count : 0;
        int own = field.getOwn(this);
        if (count == 0 || field.rule == StatReadRule.Own)
            return own;
        switch (field.rule)
        {
            case StatReadRule.Sum:
            {
                int sum = 0;
                for (int i = 0; i < count; i++)
                    sum = unchecked(sum + field.getOwn(others[i]));
                return unchecked(sum + own);
            }
            case StatReadRule.Max:
            {
                int acc = 0;
                for (int i = 0; i < count; i++)
                {
                    int v = field.getOwn(others[i]);
                    acc = v > acc ? v : acc;
                }
                return own > acc ? own : acc;
            }
            default:
            {
                // The slot states of the device that reached the highest progress; on a tie
                // -2 wins over -1, and -1 over any progress.
                int bestKey = ownProgress;
                int best = own;
                for (int i = 0; i < count; i++)
                {
                    int k = others[i].ownProgress;
                    int v = field.getOwn(others[i]);
                    if (k > bestKey)
                    {
                        bestKey = k;
                        best = v;
                    }
                    else if (k == bestKey)
                    {
                        if (v == -2 || best == -2)
                            best = -2;
                        else if (v == -1 || best == -1)
                            best = -1;
                        else
                            best = v > best ? v : best;
                    }
                }
                return best;
            }
        }
    }

    [XmlIgnore]
    public int Currency
    {
        get { return Read(Fields[0]); }
        set { ownCurrency = value; }
    }

    [XmlIgnore]
    public int Stat05
    {
        get { return Read(Fields[1]); }
        set { ownStat05 = value; }
    }

    [XmlIgnore]
    public int Stat06
    {
        get { return Read(Fields[2]); }
        set { ownStat06 = value; }
    }

    [XmlIgnore]
    public int Stat07
    {
        get { return Read(Fields[3]); }
        set { ownStat07 = value; }
    }

    [XmlIgnore]
    public int Stat08
    {
        get { return Read(Fields[4]); }
        set { ownStat08 = value; }
    }

    [XmlIgnore]
    public int Stat09
    {
        get { return Read(Fields[5]); }
        set { ownStat09 = value; }
    }

    [XmlIgnore]
    public int Stat10
    {
        get { return Read(Fields[6]); }
        set { ownStat10 = value; }
    }

    [XmlIgnore]
    public int Stat11
    {
        get { return Read(Fields[7]); }
        set { ownStat11 = value; }
    }

    [XmlIgnore]
    public int Stat12
    {
        get { return Read(Fields[8]); }
        set { ownStat12 = value; }
    }

    [XmlIgnore]
    public int Stat26
    {
        get { return Read(Fields[9]); }
        set { ownStat26 = value; }
    }

    [XmlIgnore]
    public int BestScore
    {
        get { return Read(Fields[10]); }
        set { ownBestScore = value; }
    }

    [XmlIgnore]
    public int Stat41
    {
        get { return Read(Fields[11]); }
        set { ownStat41 = value; }
    }

    [XmlIgnore]
    public int Stat42
    {
        get { return Read(Fields[12]); }
        set { ownStat42 = value; }
    }

    [XmlIgnore]
    public int Stat15
    {
        get { return Read(Fields[13]); }
        set { ownStat15 = value; }
    }

    [XmlIgnore]
    public int Stat73
    {
        get { return Read(Fields[14]); }
        set { ownStat73 = value; }
    }

    [XmlIgnore]
    public int Progress
    {
        get { return Read(Fields[15]); }
        set { ownProgress = value; }
    }

    [XmlIgnore]
    public int ProgressSlot1
    {
        get { return Read(Fields[16]); }
        set { ownProgressSlot1 = value; }
    }

    [XmlIgnore]
    public int ProgressSlot2
    {
        get { return Read(Fields[17]); }
        set { ownProgressSlot2 = value; }
    }

    [XmlIgnore]
    public int ProgressSlot3
    {
        get { return Read(Fields[18]); }
        set { ownProgressSlot3 = value; }
    }

    [XmlIgnore]
    public int Stat49
    {
        get { return Read(Fields[19]); }
        set { ownStat49 = value; }
    }

    [XmlIgnore]
    public int Stat44
    {
        get { return Read(Fields[20]); }
        set { ownStat44 = value; }
    }

    [XmlIgnore]
    public int Stat35
    {
        get { return Read(Fields[21]); }
        set { ownStat35 = value; }
    }

    [XmlIgnore]
    public int Stat13
    {
        get { return Read(Fields[22]); }
        set { ownStat13 = value; }
    }

    [XmlIgnore]
    public int Stat51
    {
        get { return Read(Fields[23]); }
        set { ownStat51 = value; }
    }

    [XmlIgnore]
    public int Stat14
    {
        get { return Read(Fields[24]); }
        set { ownStat14 = value; }
    }

    [XmlIgnore]
    public int Stat16
    {
        get { return Read(Fields[25]); }
        set { ownStat16 = value; }
    }

    [XmlIgnore]
    public int Stat36
    {
        get { return Read(Fields[26]); }
        set { ownStat36 = value; }
    }

    [XmlIgnore]
    public int Stat17
    {
        get { return Read(Fields[27]); }
        set { ownStat17 = value; }
    }

    [XmlIgnore]
    public int Stat18
    {
        get { return Read(Fields[28]); }
        set { ownStat18 = value; }
    }

    [XmlIgnore]
    public int Stat19
    {
        get { return Read(Fields[29]); }
        set { ownStat19 = value; }
    }

    [XmlIgnore]
    public int Stat20
    {
        get { return Read(Fields[30]); }
        set { ownStat20 = value; }
    }

    [XmlIgnore]
    public int Stat21
    {
        get { return Read(Fields[31]); }
        set { ownStat21 = value; }
    }

    [XmlIgnore]
    public int Stat22
    {
        get { return Read(Fields[32]); }
        set { ownStat22 = value; }
    }

    [XmlIgnore]
    public int Stat23
    {
        get { return Read(Fields[33]); }
        set { ownStat23 = value; }
    }

    [XmlIgnore]
    public int Stat24
    {
        get { return Read(Fields[34]); }
        set { ownStat24 = value; }
    }

    [XmlIgnore]
    public int Stat27
    {
        get { return Read(Fields[35]); }
        set { ownStat27 = value; }
    }

    [XmlIgnore]
    public int Stat28
    {
        get { return Read(Fields[36]); }
        set { ownStat28 = value; }
    }

    [XmlIgnore]
    public int Stat29
    {
        get { return Read(Fields[37]); }
        set { ownStat29 = value; }
    }

    [XmlIgnore]
    public int Stat31
    {
        get { return Read(Fields[38]); }
        set { ownStat31 = value; }
    }

    [XmlIgnore]
    public int Stat32
    {
        get { return Read(Fields[39]); }
        set { ownStat32 = value; }
    }

    [XmlIgnore]
    public int Stat34
    {
        get { return Read(Fields[40]); }
        set { ownStat34 = value; }
    }

    [XmlIgnore]
    public int Stat25
    {
        get { return Read(Fields[41]); }
        set { ownStat25 = value; }
    }

    [XmlIgnore]
    public int Stat57
    {
        get { return Read(Fields[42]); }
        set { ownStat57 = value; }
    }

    [XmlIgnore]
    public int Stat60
    {
        get { return Read(Fields[43]); }
        set { ownStat60 = value; }
    }

    [XmlIgnore]
    public int Stat33
    {
        get { return Read(Fields[44]); }
        set { ownStat33 = value; }
    }

    [XmlIgnore]
    public int Stat53
    {
        get { return Read(Fields[45]); }
        set { ownStat53 = value; }
    }

    [XmlIgnore]
    public int Stat54
    {
        get { return Read(Fields[46]); }
        set { ownStat54 = value; }
    }

    [XmlIgnore]
    public int Stat58
    {
        get { return Read(Fields[47]); }
        set { ownStat58 = value; }
    }

    [XmlIgnore]
    public int Stat59
    {
        get { return Read(Fields[48]); }
        set { ownStat59 = value; }
    }

    [XmlIgnore]
    public int Stat37
    {
        get { return Read(Fields[49]); }
        set { ownStat37 = value; }
    }

    [XmlIgnore]
    public int Stat38
    {
        get { return Read(Fields[50]); }
        set { ownStat38 = value; }
    }

    [XmlIgnore]
    public int Stat39
    {
        get { return Read(Fields[51]); }
        set { ownStat39 = value; }
    }

    [XmlIgnore]
    public int Stat40
    {
        get { return Read(Fields[52]); }
        set { ownStat40 = value; }
    }

    [XmlIgnore]
    public int Stat50
    {
        get { return Read(Fields[53]); }
        set { ownStat50 = value; }
    }

    [XmlIgnore]
    public int Stat52
    {
        get { return Read(Fields[54]); }
        set { ownStat52 = value; }
    }

    [XmlIgnore]
    public int Stat55
    {
        get { return Read(Fields[55]); }
        set { ownStat55 = value; }
    }

    [XmlIgnore]
    public int Stat56
    {
        get { return Read(Fields[56]); }
        set { ownStat56 = value; }
    }

    [XmlIgnore]
    public int Stat61
    {
        get { return Read(Fields[57]); }
        set { ownStat61 = value; }
    }

    [XmlIgnore]
    public int Stat62
    {
        get { return Read(Fields[58]); }
        set { ownStat62 = value; }
    }

    [XmlIgnore]
    public int Stat63
    {
        get { return Read(Fields[59]); }
        set { ownStat63 = value; }
    }

    [XmlIgnore]
    public int Stat64
    {
        get { return Read(Fields[60]); }
        set { ownStat64 = value; }
    }

    [XmlIgnore]
    public int Stat65
    {
        get { return Read(Fields[61]); }
        set { ownStat65 = value; }
    }

    [XmlIgnore]
    public int Stat66
    {
        get { return Read(Fields[62]); }
        set { ownStat66 = value; }
    }

    [XmlIgnore]
    public int Stat67
    {
        get { return Read(Fields[63]); }
        set { ownStat67 = value; }
    }

    [XmlIgnore]
    public int Stat68
    {
        get { return Read(Fields[64]); }
        set { ownStat68 = value; }
    }

    [XmlIgnore]
    public int Stat69
    {
        get { return Read(Fields[65]); }
        set { ownStat69 = value; }
    }

    [XmlIgnore]
    public int Stat70
    {
        get { return Read(Fields[66]); }
        set { ownStat70 = value; }
    }

    [XmlIgnore]
    public int Stat71
    {
        get { return Read(Fields[67]); }
        set { ownStat71 = value; }
    }

    [XmlIgnore]
    public int Stat72
    {
        get { return Read(Fields[68]); }
        set { ownStat72 = value; }
    }
}
