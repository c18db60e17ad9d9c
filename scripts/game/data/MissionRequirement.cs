using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using System.Xml;
using System.Xml.Schema;
using System.Xml.Serialization;
using VeltoEngine;

public enum RequirementKind
{
    PlayerStateIn = 0,
    HeightRange = 1,
    SpeedRange = 2,
    DistanceRange = 3,
    AngleRange = 4,
    OverPit = 5,
    WorldObjectFlag = 6,
    BoostLevelRange = 7,
    PursuerShown = 8,
    FlashVisible = 9,
    PursuerGapRange = 10,
    ModeInMask = 11,
    PlacerStage = 12,
    EffectValueRange = 13,
    RunTimeRange = 14,
    EffectEntryActive = 15,
}

// One condition on the player or the world that must hold while a mission counts. It keeps no state:
// every ask evaluates it afresh.
[Serializable]
public class MissionRequirement : IXmlSerializable
{
    public const string RequirementElement = "Requirement";
    public const string StateElement = "State";
    public const string ModeElement = "Mode";
    public const string MinAttribute = "min";
    public const string MaxAttribute = "max";
    public const string MinValueAttribute = "minValue";
    public const string MaxValueAttribute = "maxValue";
    public const string MinTimeAttribute = "minTime";
    public const string MaxTimeAttribute = "maxTime";
    public const string OverPitAttribute = "overPit";
    public const string FlagAttribute = "flag";
    public const string ExternalFlagAttribute = "shown";
    public const string LogPrefix = "Mission XML";

    public Player.PlayerState[] allowedStates = new Player.PlayerState[0];
    public RequirementKind kind;
    public float minHeight;
    public float maxHeight;
    public float minSpeed;
    public float maxSpeed;
    public int minDistance;
    public int maxDistance;
    public float minAngle;
    public float maxAngle;
    public bool wantedOverPit;
    public int objectIndex;
    public bool wantedFlag = true;
    public float minBoost;
    public float maxBoost;
    public bool wantedExternalFlag;
    public float minGap;
    public float maxGap;
    public bool wantedFlash;
    public int modeMask;
    public int stageIndex;
    public float minEffectValue;
    public float maxEffectValue;
    public float minTime;
    public float maxTime;
    public int effectIndex;

    // Open below, closed above; NaN on either side fails.
    private static bool InRange(float min, float value, float max)
    {
        return min < value && value <= max;
    }

    public bool IsMet()
    {
        Player player = Player.Instance;
        switch (kind)
        {
            case RequirementKind.PlayerStateIn:
                return player != null && allowedStates != null &&
                       Array.IndexOf(allowedStates, player.state) >= 0;
            case RequirementKind.HeightRange:
                return player != null && InRange(minHeight, player.effectiveHeight, maxHeight);
            case RequirementKind.SpeedRange:
                return player != null && InRange(minSpeed, player.speed, maxSpeed);
            case RequirementKind.DistanceRange:
            {
                RunTracker tracker = RunTracker.InstanceIfExists;
                if (tracker == null || tracker.run == null)
                    return false;
                int distance = tracker.run.distance;
                return minDistance < distance && distance <= maxDistance;
            }
            case RequirementKind.AngleRange:
                return player != null && InRange(minAngle, player.bodyAngle, maxAngle);
            case RequirementKind.OverPit:
                return player != null && player.overPit;
            case RequirementKind.WorldObjectFlag:
            {
                WorldObjectManager world = WorldObjectManager.Instance;
                if (world == null || world.objects == null || objectIndex < 0 || objectIndex >= world.objects.Length ||
                    world.objects[objectIndex] == null)
                    return false;
                return world.objects[objectIndex].flag == wantedFlag;
            }
            case RequirementKind.BoostLevelRange:
            {
                if (player == null || player.primaryController == null)
                    return false;
                float level = player.primaryController.boostLevel;
                return minBoost <= level && level <= maxBoost;
            }
            case RequirementKind.PursuerShown:
            {
                PursuitDirector director = PursuitDirector.Instance;
                return director != null && director.started;
            }
            case RequirementKind.FlashVisible:
                return player != null && player.flashVisible == wantedFlash;
            case RequirementKind.PursuerGapRange:
            {
                PursuitDirector director = PursuitDirector.Instance;
                return director != null && director.pursuer != null &&
                       InRange(minGap, director.pursuer.gapToPlayer, maxGap);
            }
            case RequirementKind.ModeInMask:
            {
                CharacterAppearance appearance = CharacterAppearance.Instance;
                if (appearance == null)
                    return false;
                int mode = (int)appearance.currentMode;
                return (modeMask & (1 << (mode % 32))) != 0;
            }
            case RequirementKind.PlacerStage:
            {
                SpawnZoneManager zones = SpawnZoneManager.Instance;
                return zones != null && zones.currentZone == stageIndex;
            }
            case RequirementKind.EffectValueRange:
            {
                SkyCycle sky = SkyCycle.Instance;
                return sky != null && InRange(minEffectValue, sky.level, maxEffectValue);
            }
            case RequirementKind.RunTimeRange:
            {
                RunTracker tracker = RunTracker.InstanceIfExists;
                return tracker != null && tracker.run != null && InRange(minTime, tracker.run.time, maxTime);
            }
            case RequirementKind.EffectEntryActive:
            {
                SkyCycle sky = SkyCycle.Instance;
                if (sky == null || sky.weatherLayers == null || effectIndex < 0 || effectIndex >= sky.weatherLayers.Length ||
                    sky.weatherLayers[effectIndex] == null)
                    return false;
                return sky.weatherLayers[effectIndex].intensity >= 0.2F;
            }
            default:
                return false;
        }
    }

    public static bool AllMet(MissionRequirement[] requirements)
    {
        if (requirements == null)
            return true;
        foreach (MissionRequirement requirement in requirements)
        {
            if (requirement != null && !requirement.IsMet())
                return false;
        }
        return true;
    }

    private static string Number(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    public override string ToString()
    {
        StringBuilder text = new StringBuilder("Requirement ").Append(kind);
        switch (kind)
        {
            case RequirementKind.PlayerStateIn:
                text.Append(" states ");
                foreach (Player.PlayerState state in allowedStates ?? new Player.PlayerState[0])
                    text.Append(state).Append(' ');
                break;
            case RequirementKind.HeightRange: text.Append(" ").Append(Number(minHeight)).Append("..").Append(Number(maxHeight)); break;
            case RequirementKind.SpeedRange: text.Append(" ").Append(Number(minSpeed)).Append("..").Append(Number(maxSpeed)); break;
            case RequirementKind.DistanceRange: text.Append(" ").Append(minDistance).Append("..").Append(maxDistance); break;
            case RequirementKind.AngleRange: text.Append(" ").Append(Number(minAngle)).Append("..").Append(Number(maxAngle)); break;
            case RequirementKind.OverPit: text.Append(" wanted ").Append(wantedOverPit); break;
            case RequirementKind.WorldObjectFlag: text.Append(" object ").Append(objectIndex).Append(" wanted ").Append(wantedFlag); break;
            case RequirementKind.BoostLevelRange: text.Append(" ").Append(Number(minBoost)).Append("..").Append(Number(maxBoost)); break;
            case RequirementKind.PursuerShown: text.Append(" wanted ").Append(wantedExternalFlag); break;
            case RequirementKind.FlashVisible: text.Append(" wanted ").Append(wantedFlash); break;
            case RequirementKind.PursuerGapRange: text.Append(" ").Append(Number(minGap)).Append("..").Append(Number(maxGap)); break;
            case RequirementKind.ModeInMask: text.Append(" mask ").Append(modeMask); break;
            case RequirementKind.PlacerStage: text.Append(" stage ").Append(stageIndex); break;
            case RequirementKind.EffectValueRange: text.Append(" ").Append(Number(minEffectValue)).Append("..").Append(Number(maxEffectValue)); break;
            case RequirementKind.RunTimeRange: text.Append(" ").Append(Number(minTime)).Append("..").Append(Number(maxTime)); break;
            case RequirementKind.EffectEntryActive: text.Append(" entry ").Append(effectIndex); break;
        }
        return text.ToString().TrimEnd();
    }

    public static void LogXmlError(XmlReader reader, string message)
    {
        IXmlLineInfo lines = reader as IXmlLineInfo;
        if (lines != null && lines.HasLineInfo())
            Debug.LogError(LogPrefix + " (line " + lines.LineNumber + ", position " + lines.LinePosition + "): " + message);
        else
            Debug.LogError(LogPrefix + ": " + message);
    }

    // Exact member names only: no numbers, no case folding, no lists.
    public static bool TryParseEnum<T>(string text, ref T value) where T : struct
    {
        if (text == null || !Enum.IsDefined(typeof(T), text))
            return false;
        value = (T)Enum.Parse(typeof(T), text);
        return true;
    }

    public XmlSchema GetSchema()
    {
        return null;
    }

    // Names of the list entries that kinds 6, 11, 12 and 15 address by position.
    public static string[] EntryNames(RequirementKind kind)
    {
        List<string> names = new List<string>();
        switch (kind)
        {
            case RequirementKind.WorldObjectFlag:
                return Mission.ItemNames(31);
            case RequirementKind.ModeInMask:
            {
                CharacterAppearance appearance = CharacterAppearance.Instance;
                if (appearance != null && appearance.views != null)
                    foreach (ModeSwitch view in appearance.views)
                        names.Add(view != null ? view.name : null);
                break;
            }
            case RequirementKind.PlacerStage:
                return Mission.ItemNames(28);
            case RequirementKind.EffectEntryActive:
                return Mission.ItemNames(29);
        }
        return names.ToArray();
    }

    private bool ReadFloat(XmlReader reader, string name, out float value)
    {
        value = 0F;
        string text = reader.GetAttribute(name);
        if (text == null)
        {
            LogXmlError(reader, "the " + kind + " requirement has no " + name + " attribute");
            return false;
        }
        if (!float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value))
        {
            value = 0F;
            LogXmlError(reader, "the " + kind + " requirement's " + name + " is not a number: " + text);
            return false;
        }
        return true;
    }

    private void ReadInt(XmlReader reader, string name, ref int field)
    {
        string text = reader.GetAttribute(name);
        int value;
        if (text == null)
            LogXmlError(reader, "the " + kind + " requirement has no " + name + " attribute");
        else if (int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value))
            field = value;
        else
            LogXmlError(reader, "the " + kind + " requirement's " + name + " is not an integer: " + text);
    }

    private void ReadFlag(XmlReader reader, string name, ref bool field, bool required)
    {
        string text = reader.GetAttribute(name);
        if (text == null)
        {
            if (required)
                LogXmlError(reader, "the " + kind + " requirement has no " + name + " attribute");
            return;
        }
        try
        {
            field = XmlConvert.ToBoolean(text);
        }
        catch (FormatException)
        {
            LogXmlError(reader, "the " + kind + " requirement's " + name + " is not true or false: " + text);
        }
    }

    private int ReadEntryIndex(XmlReader reader)
    {
        string name = reader.GetAttribute(Mission.TitleAttribute);
        if (name == null)
        {
            LogXmlError(reader, "the " + kind + " requirement has no " + Mission.TitleAttribute + " attribute");
            return 0;
        }
        int index = Array.IndexOf(EntryNames(kind), name);
        if (index >= 0)
            return index;
        LogXmlError(reader, "the " + kind + " requirement names an unknown entry: " + name);
        return 0;
    }

    public void ReadXml(XmlReader reader)
    {
        try
        {
            ReadFields(reader);
        }
        catch (XmlException error)
        {
            LogXmlError(reader, "a requirement is not well-formed XML: " + error.Message);
        }
    }

    private void ReadFields(XmlReader reader)
    {
        reader.MoveToContent();
        string text = reader.GetAttribute(Mission.TypeAttribute);
        if (!TryParseEnum(text, ref kind))
        {
            LogXmlError(reader, text == null ? "a requirement has no " + Mission.TypeAttribute + " attribute"
                                             : "unknown requirement kind: " + text);
            return;
        }
        float min, max;
        switch (kind)
        {
            case RequirementKind.PlayerStateIn:
            {
                List<Player.PlayerState> states = new List<Player.PlayerState>();
                bool any = false;
                while (reader.ReadToFollowing(StateElement))
                {
                    any = true;
                    string name = reader.ReadElementContentAsString();
                    Player.PlayerState state = 0;
                    if (TryParseEnum(name, ref state))
                        states.Add(state);
                    else
                        LogXmlError(reader, "unknown player state: " + name);
                }
                if (!any)
                    LogXmlError(reader, "the PlayerStateIn requirement lists no " + StateElement);
                allowedStates = states.ToArray();
                break;
            }
            case RequirementKind.HeightRange:
                ReadFloat(reader, MinAttribute, out minHeight);
                ReadFloat(reader, MaxAttribute, out maxHeight);
                break;
            case RequirementKind.SpeedRange:
                ReadFloat(reader, MinAttribute, out minSpeed);
                ReadFloat(reader, MaxAttribute, out maxSpeed);
                break;
            case RequirementKind.AngleRange:
                ReadFloat(reader, MinAttribute, out minAngle);
                ReadFloat(reader, MaxAttribute, out maxAngle);
                break;
            case RequirementKind.BoostLevelRange:
                ReadFloat(reader, MinAttribute, out minBoost);
                ReadFloat(reader, MaxAttribute, out maxBoost);
                break;
            case RequirementKind.PursuerGapRange:
                ReadFloat(reader, MinAttribute, out minGap);
                ReadFloat(reader, MaxAttribute, out maxGap);
                break;
            case RequirementKind.DistanceRange:
                ReadInt(reader, MinAttribute, ref minDistance);
                ReadInt(reader, MaxAttribute, ref maxDistance);
                break;
            case RequirementKind.OverPit:
                ReadFlag(reader, OverPitAttribute, ref wantedOverPit, true);
                break;
            case RequirementKind.WorldObjectFlag:
                objectIndex = ReadEntryIndex(reader);
                ReadFlag(reader, FlagAttribute, ref wantedFlag, false);
                break;
            case RequirementKind.PursuerShown:
                ReadFlag(reader, ExternalFlagAttribute, ref wantedExternalFlag, true);
                break;
            case RequirementKind.FlashVisible:
                ReadFlag(reader, FlagAttribute, ref wantedFlash, false);
                break;
            case RequirementKind.ModeInMask:
            {
                modeMask = 0;
                string[] names = EntryNames(kind);
                while (reader.ReadToFollowing(ModeElement))
                {
                    string name = reader.ReadElementContentAsString();
                    int index = Array.IndexOf(names, name);
                    if (index >= 0)
                        modeMask |= 1 << (index % 32);
                    else
                        LogXmlError(reader, "unknown mode: " + name);
                }
                if (modeMask == 0)
                    LogXmlError(reader, "the ModeInMask requirement allows no mode");
                break;
            }
            case RequirementKind.PlacerStage:
                stageIndex = ReadEntryIndex(reader);
                break;
            case RequirementKind.EffectValueRange:
                if (ReadFloat(reader, MinValueAttribute, out min))
                    minEffectValue = min;
                if (ReadFloat(reader, MaxValueAttribute, out max))
                    maxEffectValue = max;
                break;
            case RequirementKind.RunTimeRange:
                if (ReadFloat(reader, MinTimeAttribute, out min))
                    minTime = min;
                if (ReadFloat(reader, MaxTimeAttribute, out max))
                    maxTime = max;
                break;
            case RequirementKind.EffectEntryActive:
                effectIndex = ReadEntryIndex(reader);
                break;
        }
    }

    private static void WriteRange(XmlWriter writer, string minName, float min, string maxName, float max)
    {
        writer.WriteAttributeString(minName, Number(min));
        writer.WriteAttributeString(maxName, Number(max));
    }

    private static string Flag(bool value)
    {
        return value ? Mission.TrueText : Mission.FalseText;
    }

    private void WriteEntryName(XmlWriter writer, int index)
    {
        string[] names = EntryNames(kind);
        writer.WriteAttributeString(Mission.TitleAttribute,
                                    index >= 0 && index < names.Length ? names[index] ?? string.Empty : string.Empty);
    }

    public void WriteXml(XmlWriter writer)
    {
        writer.WriteStartElement(RequirementElement);
        writer.WriteAttributeString(Mission.TypeAttribute, kind.ToString());
        switch (kind)
        {
            case RequirementKind.PlayerStateIn:
                foreach (Player.PlayerState state in allowedStates ?? new Player.PlayerState[0])
                    writer.WriteElementString(StateElement, state.ToString());
                break;
            case RequirementKind.HeightRange: WriteRange(writer, MinAttribute, minHeight, MaxAttribute, maxHeight); break;
            case RequirementKind.SpeedRange: WriteRange(writer, MinAttribute, minSpeed, MaxAttribute, maxSpeed); break;
            case RequirementKind.AngleRange: WriteRange(writer, MinAttribute, minAngle, MaxAttribute, maxAngle); break;
            case RequirementKind.BoostLevelRange: WriteRange(writer, MinAttribute, minBoost, MaxAttribute, maxBoost); break;
            case RequirementKind.PursuerGapRange: WriteRange(writer, MinAttribute, minGap, MaxAttribute, maxGap); break;
            case RequirementKind.DistanceRange:
                writer.WriteAttributeString(MinAttribute, minDistance.ToString(CultureInfo.InvariantCulture));
                writer.WriteAttributeString(MaxAttribute, maxDistance.ToString(CultureInfo.InvariantCulture));
                break;
            case RequirementKind.OverPit: writer.WriteAttributeString(OverPitAttribute, Flag(wantedOverPit)); break;
            case RequirementKind.WorldObjectFlag:
                WriteEntryName(writer, objectIndex);
                writer.WriteAttributeString(FlagAttribute, Flag(wantedFlag));
                break;
            case RequirementKind.PursuerShown: writer.WriteAttributeString(ExternalFlagAttribute, Flag(wantedExternalFlag)); break;
            case RequirementKind.FlashVisible: writer.WriteAttributeString(FlagAttribute, Flag(wantedFlash)); break;
            case RequirementKind.ModeInMask:
            {
                string[] names = EntryNames(kind);
                for (int i = 0; i < names.Length; i++)
                    if ((modeMask & (1 << (i % 32))) != 0)
                        writer.WriteElementString(ModeElement, names[i] ?? string.Empty);
                break;
            }
            case RequirementKind.PlacerStage: WriteEntryName(writer, stageIndex); break;
            case RequirementKind.EffectEntryActive: WriteEntryName(writer, effectIndex); break;
            case RequirementKind.EffectValueRange:
                WriteRange(writer, MinValueAttribute, minEffectValue, MaxValueAttribute, maxEffectValue);
                break;
            case RequirementKind.RunTimeRange: WriteRange(writer, MinTimeAttribute, minTime, MaxTimeAttribute, maxTime); break;
        }
        writer.WriteEndElement();
    }
}
