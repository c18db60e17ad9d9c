using System;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace TweenScripts
{
    // Subscriptions per event and owner, delivery order and dead owners.
    public static class EventChecks
    {
        static string s_Seen = "";

        static void ListenA(LTEvent e)
        {
            s_Seen += "A" + e.eventId + ":" + (e.payload ?? "null") + " ";
        }

        static void ListenB(LTEvent e)
        {
            s_Seen += "B ";
        }

        static void Clear()
        {
            TweenEngine.listenerCallbacks = null;
            TweenEngine.listenerOwners = null;
            TweenEngine.listenerSearchBound = 0;
            s_Seen = "";
        }

        public static void Run(CheckTable table)
        {
            Clear();
            table.Bool("Unsubscribe before any Subscribe", TweenEngine.Unsubscribe(3, ListenA), false);
            GameObject owner = Rig.Make("owner", Vector3.zero);
            Action<LTEvent> a = ListenA;
            TweenEngine.Subscribe(owner, 3, a);
            TweenEngine.Subscribe(owner, 3, a);
            TweenEngine.Raise(3, "x");
            table.Equal("the same subscription twice is kept once", s_Seen, "A3:x ");
            s_Seen = "";
            LTEvent first = null;
            LTEvent second = null;
            TweenEngine.Subscribe(owner, 3, e => first = e);
            TweenEngine.Subscribe(owner, 3, e => second = e);
            TweenEngine.Raise(3);
            table.Equal("null payload", s_Seen, "A3:null ");
            table.Bool("one event record per delivered call", first != null && second != null && first != second, true);
            table.Int("event id", second.eventId, 3);

            Clear();
            Action<LTEvent> b = ListenB;
            TweenEngine.Subscribe(owner, 4, a);
            TweenEngine.Subscribe(owner, 4, b);
            table.Bool("Unsubscribe column 0", TweenEngine.Unsubscribe(owner, 4, a), true);
            TweenEngine.Subscribe(owner, 4, b);
            TweenEngine.Raise(4);
            table.Equal("a resubscription fills column 0 and is called twice", s_Seen, "B B ");
            table.Bool("a new callback object for the same method", TweenEngine.Unsubscribe(owner, 4, new Action<LTEvent>(ListenB)),
                       false);

            Clear();
            GameObject doomed = Rig.Make("doomed owner", Vector3.zero);
            TweenEngine.Subscribe(doomed, 5, a);
            TweenEngine.Subscribe(owner, 5, b);
            Object.DestroyImmediate(doomed);
            TweenEngine.Raise(5);
            table.Equal("a dead owner's listener is not called", s_Seen, "B ");
            table.Bool("and its entry is cleared", TweenEngine.listenerCallbacks[50] == null, true);
            TweenEngine.Subscribe(owner, 5, a);
            s_Seen = "";
            TweenEngine.Raise(5, 1);
            table.Equal("the freed column is taken again", s_Seen, "A5:1 B ");

            Clear();
            TweenEngine.Subscribe(owner, 10, a);
            TweenEngine.Subscribe(owner, -1, a);
            table.Bool("ids outside 0..9 register nothing", TweenEngine.listenerSearchBound == 0, true);
            TweenEngine.Raise(10);
            table.Equal("and raise nothing", s_Seen, "");
            Clear();
        }

        // The eleventh live listener of one event is refused with an error line.
        public static void RowFull(CheckTable table)
        {
            Clear();
            GameObject owner = Rig.Make("busy owner", Vector3.zero);
            for (int i = 0; i < 11; i++)
            {
                string mark = i < 100 ? "x" : "";
                TweenEngine.Subscribe(owner, 2, e => s_Seen += mark);
            }
            TweenEngine.Raise(2);
            table.Int("ten listeners stored", s_Seen.Length, 10);
            Clear();
        }
    }
}
