using System;
using ScriptChecks;

namespace UIKitScripts
{
    // GrowList<T> as the toolkit uses it: capacities, appends, trimming and clearing of vacated slots.
    public static class GrowListChecks
    {
        public static void Run(CheckTable table)
        {
            GrowList<int> list = new GrowList<int>();
            table.Bool("new list has no storage", list.items == null, true);
            list.Add(1);
            table.Int("first Add capacity", list.items.Length, 32);
            for (int i = 2; i <= 32; i++)
                list.Add(i);
            table.Int("32 Adds capacity", list.items.Length, 32);
            list.Add(33);
            table.Int("33rd Add capacity", list.items.Length, 64);
            table.Int("33rd Add count", list.count, 33);

            GrowList<string> names = new GrowList<string>();
            names.Add("a");
            names.Add("b");
            names.InsertAt(2, "at count");
            names.InsertAt(-1, "negative");
            names.InsertAt(0, "front");
            table.Equal("InsertAt order", string.Join(",", names.ToTrimmedArray()), "front,a,b,at count,negative");
            table.Int("trimmed capacity", names.items.Length, 5);
            names.Add("x");
            table.Int("trimmed list grows to 32", names.items.Length, 32);

            GrowList<string> empty = new GrowList<string>();
            empty.Add("gone");
            empty.ResetCount();
            table.Equal("ResetCount keeps slot 0", empty[0], "gone");
            table.Bool("ToTrimmedArray of empty is null", empty.ToTrimmedArray() == null, true);
            table.Bool("ToTrimmedArray of empty drops storage", empty.items == null, true);
            table.Equal("TakeLast on empty", empty.TakeLast(), null);
            table.Int("TakeLast on empty keeps count", empty.count, 0);
            table.Int("TakeLast on empty int", new GrowList<int>().TakeLast(), 0);

            GrowList<string> removal = new GrowList<string>();
            foreach (string s in new[] {"p", "q", "r", "q"})
                removal.Add(s);
            table.Bool("RemoveFirst found", removal.RemoveFirst("q"), true);
            table.Equal("RemoveFirst keeps order", string.Join(",", removal), "p,r,q");
            table.Equal("RemoveFirst clears top slot", removal[3], null);
            table.Bool("RemoveFirst missing", removal.RemoveFirst("z"), false);
            removal.EraseAt(0);
            table.Equal("EraseAt", string.Join(",", removal), "r,q");
            table.Equal("EraseAt clears top slot", removal[2], null);
            removal.EraseAt(5);
            table.Int("EraseAt out of range", removal.count, 2);
            table.Equal("TakeLast", removal.TakeLast(), "q");
            table.Equal("TakeLast clears its slot", removal[1], null);
            table.Bool("Includes", removal.Includes("r"), true);
            table.Int("FindIndex missing", removal.FindIndex("q"), -1);
            table.Int("FindIndex without storage", new GrowList<string>().FindIndex("q"), -1);

            // Stable: equal keys keep their order.
            GrowList<string> sorted = new GrowList<string>();
            foreach (string s in new[] {"3a", "1a", "2a", "1b", "3b", "2b", "0a"})
                sorted.Add(s);
            sorted.SortBy((l, r) => l[0] - r[0]);
            table.Equal("SortBy is stable", string.Join(",", sorted), "0a,1a,1b,2a,2b,3a,3b");
        }
    }
}
