using System;
using ScriptChecks;

namespace UIScripts
{
    // The canvas UI module's check groups, each a table of what script code computed against what is expected.
    public static class UIChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Pools": CoreChecks.Pools(table); break;
                case "PoolGivenBackTwice": CoreChecks.GivenBackTwice(table); break;
                case "Assign": CoreChecks.Assign(table); break;
                case "ColorBlock": CoreChecks.ColorBlocks(table); break;
                case "Transitions": CoreChecks.Transitions(table); break;
                case "CanvasBehaviour": EventChecks.Behaviour(table); break;
                case "EventData": EventChecks.Data(table); break;
                case "Dispatch": DispatchChecks.Dispatch(table); break;
                case "DispatchFailures": DispatchChecks.Failures(table); break;
                case "NestedHierarchySends": DispatchChecks.NestedSends(table); break;
                case "Sources": CenterChecks.Sources(table); break;
                case "Selection": CenterChecks.Selection(table); break;
                case "HitOrder": CenterChecks.HitOrder(table); break;
                case "Callbacks": CallbackTableChecks.Rows(table); break;
                case "CallbackRowsRefused": CallbackTableChecks.Refused(table); break;
                case "RebuildQueue": RebuildChecks.Stages(table); break;
                case "RebuildRefusals": RebuildChecks.Refusals(table); break;
                case "LayoutSizeQueries": LayoutChecks.SizeQueries(table); break;
                case "LayoutRebuild": LayoutChecks.Rebuild(table); break;
                case "LinearLayout": LayoutChecks.LinearGroups(table); break;
                case "CellGrid": LayoutChecks.Grid(table); break;
                case "SizeFitters": LayoutChecks.Fitters(table); break;
                case "ResolutionScaler": LayoutChecks.Scaler(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
