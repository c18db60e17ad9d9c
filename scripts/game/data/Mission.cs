using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Xml;
using System.Xml.Schema;
using System.Xml.Serialization;
using VeltoEngine;

public enum MissionType
{
    Stat = 0,
    Sequence = 1,
    Manual = 2,
    Condition = 3,
}

public enum MissionProgressMode
{
    Continuous = 0,
    Cumulative = 1,
    Persistent = 2,
}

// One goal of a mission set: measured from a statistic, a pickup sequence, a scene condition or by
// hand, optionally only while its requirements hold and within a time window.
[Serializable]
public class Mission : IXmlSerializable
{
    public const string MissionElement = "Mission";
    public const string TitleAttribute = "name";
    public const string ProgressModeAttribute = "progress";
    public const string TypeAttribute = "type";
    public const string WindowAttribute = "window";
    public const string SequenceElement = "Sequence";
    public const string MinAAttribute = "minA";
    public const string MinBAttribute = "minB";
    public const string ConfirmAttribute = "confirm";
    public const string KeepOnMissAttribute = "keepOnMiss";
    public const string TargetAttribute = "target";
    public const string StepElement = "Step";
    public const string ConditionElement = "Condition";
    public const string StatElement = "Stat";
    public const string RequirementsElement = "Requirements";
    public const string TrueText = "true";
    public const string FalseText = "false";
    public const string StepSeparator = ",";
    public const string ProgressFormat = "{0} {1}%";
    public static readonly string[] GroupNames = {"GroupA", "GroupB", "GroupC", "GroupD"};

    public string title = "Mission";
    public string nameKey = "mission_name";
    public StatRef statRef;
    public int[] sequenceMasks = new int[0];
    public MissionCondition condition;
    public MissionRequirement[] requirements = new MissionRequirement[0];
    public bool notify = true;
    public MissionProgressMode progressMode = MissionProgressMode.Cumulative;
    public MissionType type = MissionType.Manual;
    public int minEventA;
    public int minEventB;
    public bool needsConfirm = true;
    public bool keepOnMiss;
    public int target = 1;
    public float window;
    public int progress;
    public float timer;
    public bool armed;
    public int sequenceIndex;
    public bool completed;
    public bool acknowledged;

    [NonSerialized] public IEnumerator countdown;
    // The progress a run-long goal had when the level that ran it unloaded: the menu after a run shows
    // it, as the results did, until the next run starts.
    [NonSerialized] public int lastRunPercent;

    // successes / needed in percent: both as floats, the quotient in double, truncated.
    public static int Percent(int part, int whole)
    {
        double value = (double)(float)part / (double)(float)whole * 100.0;
        if (double.IsNaN(value))
            return 0;
        if (value >= int.MaxValue)
            return int.MaxValue;
        if (value <= int.MinValue)
            return int.MinValue;
        return (int)value;
    }

    public int ProgressPercent()
    {
        if (completed)
            return 100;
        switch (type)
        {
            case MissionType.Stat:
            case MissionType.Sequence:
                return Percent(progress, target);
            case MissionType.Condition:
                return condition != null ? condition.percent : 0;
            default:
                return 0;
        }
    }

    public bool RequirementsMet()
    {
        return MissionRequirement.AllMet(requirements);
    }

    public bool IsCompleted()
    {
        if (type == MissionType.Stat)
            Update();
        return completed;
    }

    public void Reset()
    {
        if (progressMode != MissionProgressMode.Persistent && !completed)
        {
            int percent = ProgressPercent();
            if (percent > 0)
                lastRunPercent = percent;
        }
        completed = false;
        if (type == MissionType.Sequence)
            armed = false;
        else if (type == MissionType.Stat && statRef != null)
            statRef.TakeSnapshot();
        else if (type == MissionType.Condition && condition != null)
            condition.ResetCondition();
        if (progressMode != MissionProgressMode.Persistent)
            progress = 0;
    }

    public void Update()
    {
        if (type == MissionType.Condition)
        {
            if (condition != null)
            {
                condition.UpdateCondition();
                if (condition.done)
                    Complete();
            }
            return;
        }
        if (type != MissionType.Stat)
            return;
        if (requirements.Length > 0 || window > 0F || progressMode == MissionProgressMode.Persistent)
        {
            int d = statRef != null ? statRef.TakeDelta() : 0;
            bool met = RequirementsMet();
            if (met && d > 0)
                progress = unchecked(progress + d);
            else if (!met && progressMode == MissionProgressMode.Continuous)
                progress = 0;
        }
        else
        {
            progress = statRef != null ? statRef.Current : 0;
        }
        CheckCompletion();
    }

    public void CheckCompletion()
    {
        if (target > 1 && progress > 0 && window > 0F && timer <= 0F)
        {
            MissionBoard board = MissionBoard.Instance;
            if (board != null)
            {
                countdown = CountDown();
                board.StartCoroutine(countdown);
            }
        }
        if (progress >= target)
            Complete();
    }

    // The time window: progress falls back to 0 when the window runs out before the target.
    public IEnumerator CountDown()
    {
        timer = window;
        while (timer > 0F && !completed)
        {
            timer = (float)((double)timer - Time.deltaTime);
            if (timer <= 0F)
                progress = 0;
            yield return null;
        }
    }

    public void OnPickup(int index)
    {
        if (type != MissionType.Sequence || sequenceMasks == null || sequenceMasks.Length == 0 || !RequirementsMet())
            return;
        int bit = 1 << (index % 32);
        bool matchesStep = (bit & sequenceMasks[sequenceIndex]) != 0;
        bool matchesPrevious = sequenceIndex >= 1 && (bit & sequenceMasks[sequenceIndex - 1]) != 0;
        if (matchesStep)
            sequenceIndex++;
        else if (!matchesPrevious && !keepOnMiss)
            sequenceIndex = 0;
        if (sequenceIndex < sequenceMasks.Length)
            return;
        sequenceIndex = 0;
        if (needsConfirm)
        {
            armed = true;
        }
        else
        {
            progress = unchecked(progress + 1);
            CheckCompletion();
        }
    }

    public void OnEvent(bool ok, int valueA, int valueB)
    {
        sequenceIndex = 0;
        bool hasSteps = sequenceMasks != null && sequenceMasks.Length > 0;
        bool qualifies = hasSteps ? needsConfirm && armed : RequirementsMet();
        if (ok && qualifies && valueA >= minEventA && valueB >= minEventB)
        {
            armed = false;
            progress = unchecked(progress + 1);
            CheckCompletion();
        }
        else if (!ok)
        {
            armed = false;
        }
    }

    public const string CompletedLog = "Mission completed: ";

    public virtual void Complete()
    {
        if (completed)
            return;
        completed = true;
        MissionBoard board = MissionBoard.Instance;
        if (countdown != null && board != null)
            board.StopCoroutine(countdown);
        countdown = null;
        if (!notify)
            return;
        Debug.Log(CompletedLog + title);
        if (board != null)
            board.ShowBanner(LocalizedName());
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null && tracker.run != null)
            tracker.run.countD = unchecked(tracker.run.countD + 1);
    }

    public string LocalizedName()
    {
        return LocalizationTable.Exists(nameKey) ? LocalizationTable.Get(nameKey) : title;
    }

    public string DisplayText()
    {
        string name = LocalizedName();
        if (completed)
            return name;
        int percent = ProgressPercent();
        if (percent == 0)
            percent = lastRunPercent;
        if (percent > 0 && percent < 100)
            return string.Format(CultureInfo.InvariantCulture, ProgressFormat, name, percent);
        return name;
    }

    public override string ToString()
    {
        return DisplayText();
    }

    public static bool AllCompleted(Mission[] missions, bool update)
    {
        if (missions == null)
            return true;
        bool all = true;
        foreach (Mission mission in missions)
        {
            if (mission == null)
                continue;
            if (update && mission.type == MissionType.Stat)
                mission.Update();
            if (!mission.completed)
                all = false;
        }
        return all;
    }

    public string Describe()
    {
        string text = "Mission '" + title + "' " + type + " " + progressMode + " target " + target + " progress " +
                      progress + (completed ? " completed" : string.Empty);
        if (statRef != null)
        {
            text += " stat " + (StatKind)statRef.kind;
            if (statRef.kind == 28)
                text += " " + statRef.Index1Name();
            else if (statRef.kind == 29)
                text += " " + statRef.Index2Name();
            else if (statRef.kind == 31)
                text += " " + statRef.Index3Name();
        }
        if (window > 0F)
            text += " window " + window.ToString(CultureInfo.InvariantCulture);
        if (requirements.Length > 0)
            text += " requirements " + requirements.Length;
        return text;
    }

    public XmlSchema GetSchema()
    {
        return null;
    }

    // The lists whose entry names the item elements of kinds 28, 29 and 31 hold.
    public static string ItemElement(int kind)
    {
        switch (kind)
        {
            case 28: return "Zone";
            case 29: return "Weather";
            case 31: return "WorldObject";
            default: return null;
        }
    }

    public static string[] ItemNames(int kind)
    {
        List<string> names = new List<string>();
        if (kind == 28)
        {
            SpawnZoneManager zones = SpawnZoneManager.Instance;
            if (zones != null && zones.zones != null)
                foreach (SpawnZone zone in zones.zones)
                    names.Add(zone != null ? zone.name : null);
        }
        else if (kind == 29)
        {
            SkyCycle sky = SkyCycle.Instance;
            if (sky != null && sky.weatherLayers != null)
                foreach (WeatherLayer layer in sky.weatherLayers)
                    names.Add(layer != null ? layer.name : null);
        }
        else if (kind == 31)
        {
            WorldObjectManager world = WorldObjectManager.Instance;
            if (world != null && world.objects != null)
                foreach (WorldObject entry in world.objects)
                    names.Add(entry != null ? entry.name : null);
        }
        return names.ToArray();
    }

    private static int[] GroupMasks()
    {
        LevelController level = LevelController.InstanceIfExists;
        if (level == null)
            return new int[4];
        return new[] {level.groupMaskA, level.groupMaskB, level.groupMaskC, level.groupMaskD};
    }

    private static PickupDefinition[] Pickups()
    {
        LevelController level = LevelController.InstanceIfExists;
        return level != null && level.pickups != null ? level.pickups : new PickupDefinition[0];
    }

    private static bool ReadBool(XmlReader reader, string name, bool fallback)
    {
        string text = reader.GetAttribute(name);
        if (text == null)
            return fallback;
        try
        {
            return XmlConvert.ToBoolean(text);
        }
        catch (FormatException)
        {
            MissionRequirement.LogXmlError(reader, "the attribute " + name + " is not true or false: " + text);
            return fallback;
        }
    }

    private static bool TryReadInt(XmlReader reader, string name, ref int field)
    {
        string text = reader.GetAttribute(name);
        if (text == null)
            return false;
        int value;
        if (int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value))
            field = value;
        else
            MissionRequirement.LogXmlError(reader, "the attribute " + name + " is not an integer: " + text);
        return true;
    }

    public void ReadXml(XmlReader reader)
    {
        try
        {
            ReadFields(reader);
        }
        catch (XmlException error)
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' is not well-formed XML: " + error.Message);
        }
    }

    private void ReadFields(XmlReader reader)
    {
        reader.MoveToContent();
        string text = reader.GetAttribute(TitleAttribute);
        if (text != null)
            title = text;
        else
            MissionRequirement.LogXmlError(reader, "a mission has no " + TitleAttribute + " attribute");

        text = reader.GetAttribute(ProgressModeAttribute);
        if (!MissionRequirement.TryParseEnum(text, ref progressMode))
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no valid " + ProgressModeAttribute +
                                                   " attribute: " + (text ?? "none"));

        text = reader.GetAttribute(TypeAttribute);
        if (text == null)
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + TypeAttribute + " attribute");
            return;
        }
        if (!MissionRequirement.TryParseEnum(text, ref type))
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has an unknown type: " + text);

        text = reader.GetAttribute(WindowAttribute);
        window = 0F;
        if (text != null && !float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out window))
        {
            window = 0F;
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has a window that is not a number: " + text);
        }

        statRef = new StatRef();
        statRef.snapshot = -1;

        if (type == MissionType.Sequence)
            ReadSequence(reader);
        else if (type == MissionType.Condition)
            ReadCondition(reader);
        else if (type == MissionType.Stat)
            ReadStat(reader);

        List<MissionRequirement> read = new List<MissionRequirement>();
        while (reader.ReadToFollowing(MissionRequirement.RequirementElement))
        {
            MissionRequirement requirement = new MissionRequirement();
            read.Add(requirement);
            using (XmlReader sub = reader.ReadSubtree())
                requirement.ReadXml(sub);
        }
        requirements = read.ToArray();
    }

    private void ReadSequence(XmlReader reader)
    {
        if (!reader.ReadToFollowing(SequenceElement))
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + SequenceElement + " element");
            return;
        }
        TryReadInt(reader, MinBAttribute, ref minEventB);
        TryReadInt(reader, MinAAttribute, ref minEventA);
        needsConfirm = ReadBool(reader, ConfirmAttribute, true);
        keepOnMiss = ReadBool(reader, KeepOnMissAttribute, false);
        target = 1;
        TryReadInt(reader, TargetAttribute, ref target);
        int[] groups = GroupMasks();
        PickupDefinition[] pickups = Pickups();
        List<int> masks = new List<int>();
        using (XmlReader sub = reader.ReadSubtree())
        {
            while (sub.ReadToFollowing(StepElement))
            {
                string content = sub.ReadElementContentAsString();
                int mask = 0;
                foreach (string token in content.Split(','))
                {
                    int group = Array.IndexOf(GroupNames, token);
                    if (group >= 0)
                    {
                        mask |= groups[group];
                        continue;
                    }
                    int index = -1;
                    for (int i = 0; i < pickups.Length; i++)
                    {
                        if (pickups[i] != null && string.Equals(pickups[i].key, token, StringComparison.Ordinal))
                        {
                            index = i;
                            break;
                        }
                    }
                    if (index >= 0)
                        mask |= 1 << (index % 32);
                    else
                        MissionRequirement.LogXmlError(sub, "the mission '" + title + "' names an unknown pickup: " + token);
                }
                masks.Add(mask);
            }
        }
        sequenceMasks = masks.ToArray();
    }

    private void ReadCondition(XmlReader reader)
    {
        if (!reader.ReadToFollowing(ConditionElement))
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + ConditionElement + " element");
            return;
        }
        string objectName = reader.ReadElementContentAsString();
        GameObject holder = GameObject.Find(objectName);
        if (holder == null)
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' names no scene object: " + objectName);
            return;
        }
        condition = (MissionCondition)holder.GetComponent(typeof(MissionCondition));
        if (condition == null)
            MissionRequirement.LogXmlError(reader, "the object " + objectName + " has no mission condition");
    }

    private void ReadStat(XmlReader reader)
    {
        if (!reader.ReadToFollowing(StatElement))
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + StatElement + " element");
            return;
        }
        string text = reader.GetAttribute(TitleAttribute);
        StatKind kind = 0;
        if (MissionRequirement.TryParseEnum(text, ref kind))
            statRef.kind = (int)kind;
        else
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no valid stat kind: " + (text ?? "none"));
        if (!TryReadInt(reader, TargetAttribute, ref target))
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + TargetAttribute + " attribute");
        string itemElement = ItemElement(statRef.kind);
        if (itemElement == null)
            return;
        if (!reader.ReadToFollowing(itemElement))
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' has no " + itemElement + " element");
            return;
        }
        string itemName = reader.ReadElementContentAsString();
        int index = Array.IndexOf(ItemNames(statRef.kind), itemName);
        if (index < 0)
        {
            MissionRequirement.LogXmlError(reader, "the mission '" + title + "' names an unknown " + itemElement + ": " +
                                                   itemName);
            return;
        }
        if (statRef.kind == 28)
            statRef.index1 = index;
        else if (statRef.kind == 29)
            statRef.index2 = index;
        else
            statRef.index3 = index;
    }

    public void WriteXml(XmlWriter writer)
    {
        writer.WriteAttributeString(TitleAttribute, title ?? string.Empty);
        writer.WriteAttributeString(ProgressModeAttribute, progressMode.ToString());
        writer.WriteAttributeString(TypeAttribute, type.ToString());
        if (window > 0F)
            writer.WriteAttributeString(WindowAttribute, window.ToString(CultureInfo.InvariantCulture));
        if (type == MissionType.Stat)
            WriteStat(writer);
        else if (type == MissionType.Sequence)
            WriteSequence(writer);
        else if (type == MissionType.Condition)
            writer.WriteElementString(ConditionElement, condition != null ? condition.gameObject.name : string.Empty);
        if (requirements == null || requirements.Length == 0)
            return;
        writer.WriteStartElement(RequirementsElement);
        foreach (MissionRequirement requirement in requirements)
            if (requirement != null)
                requirement.WriteXml(writer);
        writer.WriteEndElement();
    }

    private void WriteStat(XmlWriter writer)
    {
        int kind = statRef != null ? statRef.kind : 0;
        writer.WriteStartElement(StatElement);
        writer.WriteAttributeString(TitleAttribute, ((StatKind)kind).ToString());
        writer.WriteAttributeString(TargetAttribute, target.ToString(CultureInfo.InvariantCulture));
        writer.WriteEndElement();
        string itemElement = ItemElement(kind);
        if (itemElement == null)
            return;
        int index = kind == 28 ? statRef.index1 : kind == 29 ? statRef.index2 : statRef.index3;
        string[] names = ItemNames(kind);
        writer.WriteElementString(itemElement, index >= 0 && index < names.Length ? names[index] ?? string.Empty : string.Empty);
    }

    private void WriteSequence(XmlWriter writer)
    {
        writer.WriteStartElement(SequenceElement);
        if (minEventB > 0)
            writer.WriteAttributeString(MinBAttribute, minEventB.ToString(CultureInfo.InvariantCulture));
        if (minEventA > 0)
            writer.WriteAttributeString(MinAAttribute, minEventA.ToString(CultureInfo.InvariantCulture));
        if (!needsConfirm)
            writer.WriteAttributeString(ConfirmAttribute, FalseText);
        if (keepOnMiss)
            writer.WriteAttributeString(KeepOnMissAttribute, TrueText);
        if (target > 1)
            writer.WriteAttributeString(TargetAttribute, target.ToString(CultureInfo.InvariantCulture));
        int[] groups = GroupMasks();
        PickupDefinition[] pickups = Pickups();
        foreach (int mask in sequenceMasks ?? new int[0])
        {
            int group = Array.IndexOf(groups, mask);
            if (group >= 0)
            {
                writer.WriteElementString(StepElement, GroupNames[group]);
                continue;
            }
            List<string> keys = new List<string>();
            for (int i = 0; i < pickups.Length; i++)
                if (pickups[i] != null && (mask & (1 << (i % 32))) != 0)
                    keys.Add(pickups[i].key);
            writer.WriteElementString(StepElement, string.Join(StepSeparator, keys.ToArray()));
        }
        writer.WriteEndElement();
    }
}

// A mission that reports a platform achievement when done, without a banner.
[Serializable]
public class AchievementMission : Mission
{
    public const string LogPrefix = "Achievement mission '";
    public const string LogSuffix = "' completed";

    public int achievementNumber;
    public int reservedA;
    public int reservedB;
    // The service's identifier; empty: the number stands for it.
    public string achievementId;
    public bool known;
    public int reportedPercent;
    public int percent;

    public string Identifier()
    {
        return string.IsNullOrEmpty(achievementId) ? achievementNumber.ToString() : achievementId;
    }

    public override void Complete()
    {
        completed = true;
        GameCenterService service = GameCenterService.Instance;
        if (service == null)
            return;
        service.AppendLog(LogPrefix + title + LogSuffix);
        service.ReportAchievement(Identifier(), 100);
    }

    // Measures a statistic or condition goal again; one that reaches its target completes and reports
    // itself. Other goals keep the percent given them.
    public virtual void Refresh()
    {
        if (type != MissionType.Stat && type != MissionType.Condition)
            return;
        if (!completed)
            Update();
        percent = ProgressPercent();
    }

    public int PercentComplete()
    {
        return completed ? 100 : percent;
    }
}

// Up to three missions completed together.
[Serializable]
public class MissionSet : IXmlSerializable
{
    public Mission[] missions = new Mission[0];

    public XmlSchema GetSchema()
    {
        return null;
    }

    public void ReadXml(XmlReader reader)
    {
        List<Mission> read = new List<Mission>();
        try
        {
            while (reader.ReadToFollowing(Mission.MissionElement))
            {
                Mission mission = new Mission();
                read.Add(mission);
                using (XmlReader sub = reader.ReadSubtree())
                    mission.ReadXml(sub);
            }
        }
        catch (XmlException error)
        {
            MissionRequirement.LogXmlError(reader, "the mission set is not well-formed XML: " + error.Message);
        }
        missions = read.ToArray();
    }

    public void WriteXml(XmlWriter writer)
    {
        foreach (Mission mission in missions ?? new Mission[0])
        {
            if (mission == null)
                continue;
            writer.WriteStartElement(Mission.MissionElement);
            mission.WriteXml(writer);
            writer.WriteEndElement();
        }
    }
}

