using VeltoEngine;
using ScriptChecks;

namespace GameChecks
{
    // The growable list over each element type the toolkit and the game keep in one, each with its
    // own equality: search, removal, trimming and enumeration.
    public static class GrowListTypeChecks
    {
        private static void Element<T>(CheckTable table, string type, T a, T b)
        {
            GrowList<T> list = new GrowList<T>();
            list.InsertAt(0, a);
            table.Bool(type + ": inserting at 0 into an empty list appends",
                       list.count == 1 && list.items.Length == 32, true);
            list.Add(b);
            list.Add(a);
            table.Int(type + ": IndexOf", list.FindIndex(b), 1);
            table.Bool(type + ": Contains an equal copy", list.Includes(a), true);
            table.Bool(type + ": Remove of a doubled value", list.RemoveFirst(a), true);
            table.Bool(type + ": removes the first only",
                       list.count == 2 && list[0].Equals(b) && list[1].Equals(a), true);
            table.Bool(type + ": the vacated slot reads the default", list[2].Equals(default(T)), true);
            T[] trimmed = list.ToTrimmedArray();
            table.Bool(type + ": ToArray returns the list's own storage",
                       trimmed == list.items && trimmed.Length == 2, true);
            int seen = 0;
            foreach (T item in list)
                seen += item.Equals(a) || item.Equals(b) ? 1 : 100;
            table.Int(type + ": enumerates the live elements", seen, 2);
            table.Bool(type + ": Pop", list.TakeLast().Equals(a) && list.count == 1, true);
            list.ResetCount();
            table.Bool(type + ": ToArray of an empty list is none", list.ToTrimmedArray() == null, true);
        }

        private static UICamera.DepthEntry Depth(int depth, string name)
        {
            UICamera.DepthEntry entry = new UICamera.DepthEntry();
            entry.depth = depth;
            entry.point = new Vector3(depth, 0F, 0F);
            entry.target = new GameObject(name);
            return entry;
        }

        public static void Types(CheckTable table)
        {
            Element(table, "Color", new Color(1F, 0F, 0F, 1F), new Color(0F, 1F, 0F, 0.5F));
            Element(table, "float", 1.5F, -2F);
            Element(table, "Vector3", new Vector3(1F, 2F, 3F), new Vector3(3F, 2F, 1F));
            Element(table, "int", 7, -7);
            Element(table, "Vector2", new Vector2(1F, 2F), new Vector2(2F, 1F));
            Element(table, "Color32", new Color32(1, 2, 3, 4), new Color32(4, 3, 2, 1));
            Element(table, "Vector4", new Vector4(1F, 2F, 3F, 4F), new Vector4(4F, 3F, 2F, 1F));
            UICamera.DepthEntry near = Depth(1, "near");
            UICamera.DepthEntry far = Depth(5, "far");
            Element(table, "DepthEntry", near, far);

            // Field-by-field: the same depth on another object is another entry.
            GrowList<UICamera.DepthEntry> hits = new GrowList<UICamera.DepthEntry>();
            UICamera.DepthEntry twin = Depth(1, "twin");
            hits.Add(far);
            hits.Add(twin);
            hits.Add(near);
            table.Int("DepthEntry: equal depth on another object is not equal", hits.FindIndex(near), 2);
            hits.SortBy((l, r) => l.depth - r.depth);
            table.Bool("DepthEntry: sorted by depth, equal depths kept in order",
                       hits[0].target == twin.target && hits[1].target == near.target && hits[2].target == far.target,
                       true);
            Object.DestroyImmediate(near.target);
            Object.DestroyImmediate(far.target);
            Object.DestroyImmediate(twin.target);
        }
    }
}
