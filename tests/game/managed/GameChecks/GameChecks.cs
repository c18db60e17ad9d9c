using System;
using ScriptChecks;

namespace GameChecks
{
    // The game scripts' check groups, each a table of what script code computed against what is expected.
    public static class GameChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Easing": HelperChecks.Easing(table); break;
                case "Helpers": HelperChecks.Helpers(table); break;
                case "Xml": HelperChecks.Xml(table); break;
                case "Ranges": RangeChecks.Ranges(table); break;
                case "PersistentSingleton": SingletonChecks.Persistent(table); break;
                case "SceneSingleton": SingletonChecks.Scene(table); break;
                case "KitSingleton": SingletonChecks.Kit(table); break;
                case "Registry": KitChecks.Registry(table); break;
                case "Arrays": KitChecks.Arrays(table); break;
                case "Clock": KitChecks.Clock(table); break;
                case "Fader": KitChecks.Fader(table); break;
                case "Grid": GridChecks.Grid(table); break;
                case "Preset": PresetChecks.Preset(table); break;
                case "EffectFactors": EffectChecks.Factors(table); break;
                case "EffectTracks": EffectChecks.Tracks(table); break;
                case "EffectSteps": EffectChecks.Steps(table); break;
                case "Pages": EffectChecks.Pages(table); break;
                case "UntargetedStep": EffectChecks.Untargeted(table); break;
                case "Interface": InterfaceChecks.Interface(table); break;
                case "Dialog": DialogChecks.Dialog(table); break;
                case "PopupPool": DialogChecks.Pool(table); break;
                case "Tiers": ScreenChecks.Tiers(table); break;
                case "Counters": ScreenChecks.Counters(table); break;
                case "Rows": RowChecks.Rows(table); break;
                case "StatRefs": StatsChecks.StatRefs(table); break;
                case "Chains": StatsChecks.Chains(table); break;
                case "Runs": StatsChecks.Runs(table); break;
                case "Slots": StatsChecks.Slots(table); break;
                case "RecordBytes": RecordChecks.Bytes(table); break;
                case "RecordBadMessages": RecordChecks.BadMessages(table); break;
                case "RecordReadRules": RecordChecks.ReadRules(table); break;
                case "RecordTextForm": RecordChecks.TextForm(table); break;
                case "RecordWriteFile": RecordChecks.WriteFile(table); break;
                case "RecordReadFile": RecordChecks.ReadFile(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
