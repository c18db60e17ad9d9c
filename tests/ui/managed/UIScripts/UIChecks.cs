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
                case "Directions": PointerChecks.Directions(table); break;
                case "Hover": PointerChecks.Hover(table); break;
                case "HeldAxisStart": PointerChecks.HeldAxisStart(table); break;
                case "HeldAxisFrame": PointerChecks.HeldAxisFrame(table); break;
                case "HeldAxisMoves": PointerChecks.HeldAxisMoves(table); break;
                case "TouchPhases": PointerChecks.TouchPhases(table); break;
                case "ColliderRaycasts": PointerChecks.ColliderRaycasts(table); break;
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
                case "Graphic": GraphicsChecks.Run(table, GraphicsChecks.Base); break;
                case "GraphicWithoutRenderer": GraphicsChecks.Run(table, GraphicsChecks.WithoutRenderer); break;
                case "HitFilters": GraphicsChecks.Run(table, GraphicsChecks.Filters); break;
                case "GraphicRegistry": GraphicsChecks.Run(table, GraphicsChecks.Registry); break;
                case "SpriteGeometry": GraphicsChecks.Run(table, GraphicsChecks.SpriteGeometry); break;
                case "SpriteSettings": GraphicsChecks.Run(table, GraphicsChecks.SpriteSettings); break;
                case "AlphaHits": GraphicsChecks.Run(table, GraphicsChecks.AlphaHits); break;
                case "UnreadableHits": GraphicsChecks.Run(table, GraphicsChecks.UnreadableHits); break;
                case "TextureGraphic": GraphicsChecks.Run(table, GraphicsChecks.TextureGraphics); break;
                case "Masks": GraphicsChecks.Run(table, GraphicsChecks.Masks); break;
                case "VertexEffects": GraphicsChecks.Run(table, GraphicsChecks.Effects); break;
                case "ControlStates": ControlChecks.Run(table, ControlChecks.States); break;
                case "CanvasGroupWalk": ControlChecks.Run(table, ControlChecks.CanvasGroups); break;
                case "Navigation": ControlChecks.Run(table, ControlChecks.Navigation); break;
                case "ClickButton": ControlChecks.Run(table, ControlChecks.Buttons); break;
                case "Toggles": ControlChecks.Run(table, ControlChecks.Toggles); break;
                case "Slider": ControlChecks.Run(table, ControlChecks.Sliders); break;
                case "HandleBar": ControlChecks.Run(table, ControlChecks.HandleBars); break;
                case "ScrollPane": ControlChecks.Run(table, ControlChecks.Panes); break;
                case "TextGraphic": GraphicsChecks.Run(table, TextChecks.Graphics); break;
                case "TextRules": GraphicsChecks.Run(table, TextChecks.Rules); break;
                case "TextEditing": GraphicsChecks.Run(table, TextChecks.Editing); break;
                case "TextKeys": GraphicsChecks.Run(table, TextChecks.Keys); break;
                case "TextSurrogates": GraphicsChecks.Run(table, TextChecks.Surrogates); break;
                case "TextClusters": GraphicsChecks.Run(table, TextChecks.Clusters); break;
                case "TextRebuildFailure": GraphicsChecks.Run(table, TextChecks.RebuildFailure); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
