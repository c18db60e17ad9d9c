using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class CallbackTableChecks
    {
        private static CallbackEntry Row(CanvasEventKind kind, string label)
        {
            CallbackEntry entry = new CallbackEntry();
            entry.kind = kind;
            entry.callback.Subscribe(data => ProbeLog.Lines.Add(label));
            return entry;
        }

        public static void Rows(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            table.Equal("a new row reacts to Click", new CallbackEntry().kind, CanvasEventKind.Click);
            table.Int("kinds keep their stored values", (int)CanvasEventKind.Cancelled + (int)CanvasEventKind.Navigated * 100, 1116);

            GameObject go = new GameObject("callbacks");
            CanvasEventCallbacks callbacks = go.AddComponentOfType<CanvasEventCallbacks>();
            PointerEventData data = new PointerEventData(null);
            table.Bool("without entries: handled, nothing runs", HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall), true);
            callbacks.entries = new List<CallbackEntry> {Row(CanvasEventKind.Click, "click 1"), Row(CanvasEventKind.Down, "down"),
                                                        Row(CanvasEventKind.Click, "click 2")};
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("two Click rows run in table order", ProbeLog.Take(), "click 1 click 2");

            // Every handler reaches the row of its kind.
            List<CallbackEntry> all = new List<CallbackEntry>();
            for (int kind = 0; kind <= 16; kind++)
                all.Add(Row((CanvasEventKind)kind, kind.ToString()));
            callbacks.entries = all;
            MoveEventData move = new MoveEventData(null);
            BaseEventData plain = new BaseEventData(null);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerEnterCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerExitCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerDownCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerUpCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.DragCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.DropCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.ScrollCall);
            HandlerDispatch.SendTo(go, plain, HandlerDispatch.UpdateSelectedCall);
            HandlerDispatch.SendTo(go, plain, HandlerDispatch.SelectCall);
            HandlerDispatch.SendTo(go, plain, HandlerDispatch.DeselectCall);
            HandlerDispatch.SendTo(go, move, HandlerDispatch.MoveCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.InitializePotentialDragCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.BeginDragCall);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.EndDragCall);
            HandlerDispatch.SendTo(go, plain, HandlerDispatch.SubmitCall);
            HandlerDispatch.SendTo(go, plain, HandlerDispatch.CancelCall);
            table.Equal("each handler fires its kind", ProbeLog.Take(), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");

            // A row appended while the table fires waits for the next event.
            CallbackEntry growing = new CallbackEntry();
            growing.callback.Subscribe(d => callbacks.entries.Add(Row(CanvasEventKind.Click, "appended")));
            callbacks.entries = new List<CallbackEntry> {growing};
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("appended rows wait", ProbeLog.Take(), "");
            callbacks.entries = new List<CallbackEntry> {callbacks.entries[1]};
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("and run on the next", ProbeLog.Take(), "appended");

            // A row from data naming a public method of a shipped script class runs.
            RowTarget target = go.AddComponentOfType<RowTarget>();
            CallbackEntry stored = new CallbackEntry();
            stored.callback.persistentCalls.AddNew();
            stored.callback.persistentCalls.SetEventArgumentCall(0, target, "Clicked");
            stored.callback.MarkPersistentCallsDirty();
            callbacks.entries = new List<CallbackEntry> {stored};
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("a stored row calls a public method", ProbeLog.Take(), "public callbacks");
            Object.DestroyImmediate(go);
        }

        private static CallbackEntry StoredRow(Object target, string method, bool withStringArgument)
        {
            CallbackEntry entry = new CallbackEntry();
            entry.callback.persistentCalls.AddNew();
            if (withStringArgument)
                entry.callback.persistentCalls.SetStringCall(0, target, "Secret", method);
            else
                entry.callback.persistentCalls.SetEventArgumentCall(0, target, method);
            entry.callback.MarkPersistentCallsDirty();
            return entry;
        }

        // Rows from data may not reach non-public methods, directly or through a call by name; the
        // host counts the refusals.
        public static void Refused(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            GameObject go = new GameObject("refusing");
            CanvasEventCallbacks callbacks = go.AddComponentOfType<CanvasEventCallbacks>();
            RowTarget target = go.AddComponentOfType<RowTarget>();
            callbacks.entries = new List<CallbackEntry> {
                StoredRow(target, "Secret", false), StoredRow(target, "SendMessage", true),
                StoredRow(target, "BroadcastMessage", true), StoredRow(target, "Clicked", false),
            };
            PointerEventData data = new PointerEventData(null);
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("only the public script method ran", ProbeLog.Take(), "public refusing");
            HandlerDispatch.SendTo(go, data, HandlerDispatch.PointerClickCall);
            table.Equal("refused once, not at every event", ProbeLog.Take(), "public refusing");
            Object.DestroyImmediate(go);
        }
    }
}
