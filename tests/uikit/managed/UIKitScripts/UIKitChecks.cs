using System;
using ScriptChecks;

namespace UIKitScripts
{
    // The toolkit's check groups, each a table of what script code computed against what is expected.
    public static class UIKitChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            int colon = group.IndexOf(':');
            if (colon > 0)
            {
                int step = int.Parse(group.Substring(colon + 1));
                switch (group.Substring(0, colon))
                {
                    case "Frames": FrameChecks.Step(table, step); break;
                    case "InputFrames": InputFrameChecks.Step(table, step); break;
                    case "Density": ScrollChecks.Density(table, step); break;
                    case "Typewriter": TypewriterChecks.Step(table, step); break;
                    default: throw new ArgumentException("no such group: " + group);
                }
                return table.Rows;
            }
            switch (group)
            {
                case "GrowList": GrowListChecks.Run(table); break;
                case "Geometry": GeometryChecks.Run(table); break;
                case "Singleton": SingletonChecks.Singleton(table); break;
                case "Extensions": SingletonChecks.Extensions(table); break;
                case "Glyphs": GlyphChecks.Run(table); break;
                case "TextMarkup": TextLayoutChecks.Markup(table); break;
                case "TextMeasure": TextLayoutChecks.Measure(table); break;
                case "TextPrint": TextLayoutChecks.Print(table); break;
                case "TextCaret": TextLayoutChecks.Caret(table); break;
                case "KitFont": TextLayoutChecks.Font(table); break;
                case "TextEngineGlyphs": TextLayoutChecks.EngineGlyphs(table); break;
                case "TextDynamicFont": TextLayoutChecks.DynamicFont(table); break;
                case "LabelSizes": LabelChecks.Sizes(table); break;
                case "LabelEffects": LabelChecks.Effects(table); break;
                case "LabelQueries": LabelChecks.Queries(table); break;
                case "InputEditing": TextInputChecks.Editing(table); break;
                case "InputSurrogates": TextInputChecks.Surrogates(table); break;
                case "InputSaving": TextInputChecks.Saving(table); break;
                case "InputDisplay": TextInputChecks.Display(table); break;
                case "LocalizedText": TextInputChecks.Localised(table); break;
                case "TextLog": TextLogChecks.Run(table); break;
                case "WidgetSizes": WidgetChecks.Sizes(table); break;
                case "WidgetAnchors": WidgetChecks.Anchors(table); break;
                case "WidgetOrder": WidgetChecks.Order(table); break;
                case "WidgetMeshData": WidgetChecks.MeshData(table); break;
                case "WidgetTree": WidgetChecks.Tree(table); break;
                case "BatchMeshes": BatchChecks.Meshes(table); break;
                case "BatchIndexCache": BatchChecks.IndexCache(table); break;
                case "BatchShaderNames": BatchChecks.ShaderNames(table); break;
                case "PanelRenderQueues": BatchChecks.RenderQueues(table); break;
                case "PanelClipping": BatchChecks.Clipping(table); break;
                case "PanelEmptyBatch": BatchChecks.EmptyBatch(table); break;
                case "PanelMembers": BatchChecks.Members(table); break;
                case "PanelVisibility": BatchChecks.Visibility(table); break;
                case "CallbackLists": CallbackChecks.Lists(table); break;
                case "CallbackArguments": CallbackChecks.Arguments(table); break;
                case "CallbackMismatch": CallbackChecks.Mismatch(table); break;
                case "CallbackRefused": CallbackChecks.Refused(table); break;
                case "CallbackThrowing": CallbackChecks.Throwing(table); break;
                case "CsvRows": LocalizationChecks.CsvRows(table); break;
                case "CsvOpenQuote": LocalizationChecks.CsvOpenQuote(table); break;
                case "KeyValues": LocalizationChecks.KeyValues(table); break;
                case "LocalizationTable": LocalizationChecks.Table(table); break;
                case "LocalizationStored": LocalizationChecks.StoredChoice(table); break;
                case "LocalizationFlat": LocalizationChecks.FlatForm(table); break;
                case "TextFiles": LocalizationChecks.TextFiles(table); break;
                case "InputPointers": InputChecks.Pointers(table); break;
                case "InputKeys": InputChecks.Keys(table); break;
                case "DelegateListener": InputChecks.Listener(table); break;
                case "CameraList": CameraListChecks.Run(table); break;
                case "Tooltip": PlacementChecks.Tooltip(table); break;
                case "ViewportCamera": PlacementChecks.Viewport(table); break;
                case "ScreenAnchor": PlacementChecks.Anchor(table); break;
                case "ScreenStretch": PlacementChecks.Stretch(table); break;
                case "PlacementWithRoot": PlacementChecks.RootAndCamera(table); break;
                case "InputRelease": InputChecks.Release(table); break;
                case "InputTooltipAndScroll": InputChecks.TooltipAndScroll(table); break;
                case "PlacementWhileAnimating": PlacementChecks.WhileAnimating(table); break;
                case "PushButton": BehaviourChecks.PushButton(table); break;
                case "SpriteButtons": BehaviourChecks.SpriteButtons(table); break;
                case "PressReactions": BehaviourChecks.PressReactions(table); break;
                case "DataMessages": BehaviourChecks.Messenger(table); break;
                case "LegacyNavigation": BehaviourChecks.LegacyNavigation(table); break;
                case "EventHooks": BehaviourChecks.Hooks(table); break;
                case "KeyShortcuts": BehaviourChecks.Shortcuts(table); break;
                case "KeyNavigation": BehaviourChecks.Navigation(table); break;
                case "ClipPlayer": PlaybackChecks.ClipPlayer(table); break;
                case "Switches": PlaybackChecks.Switches(table); break;
                case "TweenTriggers": PlaybackChecks.TweenTriggers(table); break;
                case "DebugOverlay": PlaybackChecks.Overlay(table); break;
                case "Progress": ValueChecks.Progress(table); break;
                case "Sliders": ValueChecks.Sliders(table); break;
                case "ScrollTrack": ValueChecks.ScrollTrack(table); break;
                case "WidgetGeometry": ScrollChecks.Geometry(table); break;
                case "DragScroller": ScrollChecks.Scroller(table); break;
                case "Centring": ScrollChecks.Centring(table); break;
                case "RecycledList": ScrollChecks.Recycled(table); break;
                case "GridLayout": LayoutChecks.Grid(table); break;
                case "TableLayout": LayoutChecks.Table(table); break;
                case "DragAndDrop": DragChecks.DragAndDrop(table); break;
                case "CameraDragger": DragChecks.CameraDragger(table); break;
                case "MoverAndResizer": DragChecks.MoverAndResizer(table); break;
                case "PickerValues": PickerChecks.Values(table); break;
                case "PickerPopup": PickerChecks.Popup(table); break;
                case "Persisters": PickerChecks.Persisters(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
