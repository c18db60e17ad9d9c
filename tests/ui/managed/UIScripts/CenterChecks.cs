using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class CenterChecks
    {
        // One engine frame of the center.
        private static void Frame(UIEventCenter center)
        {
            typeof(UIEventCenter).GetMethod("Update", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(center, null);
        }

        private static ProbeSource AddSource(GameObject go, string label)
        {
            ProbeSource source = go.AddComponentOfType<ProbeSource>();
            source.label = label;
            return source;
        }

        public static void Sources(CheckTable table)
        {
            UIEventCenter.ActiveInstance = null;
            ProbeLog.Lines.Clear();
            GameObject go = new GameObject("center");
            UIEventCenter center = go.AddComponentOfType<UIEventCenter>();
            table.Bool("the first enabled center is the active one", UIEventCenter.ActiveInstance == center, true);
            GameObject otherObject = new GameObject("second center");
            UIEventCenter other = otherObject.AddComponentOfType<UIEventCenter>();
            table.Bool("a second one stays inactive", UIEventCenter.ActiveInstance == center, true);

            ProbeSource first = AddSource(go, "first");
            ProbeSource second = AddSource(go, "second");
            AddSource(otherObject, "elsewhere").wants = true;
            Frame(other);
            table.Equal("an inactive center does nothing", ProbeLog.Take(), "");

            second.wants = true;
            Frame(center);
            table.Equal("the first source that wants activation; no frame processing in the switch", ProbeLog.Take(), "second+");
            Frame(center);
            table.Equal("the next frame it runs", ProbeLog.Take(), "second runs");
            table.Bool("it is in charge", center.activeSource == second, true);
            first.wants = true;
            Frame(center);
            table.Equal("an earlier source that wants it takes over", ProbeLog.Take(), "second- first+");
            Frame(center);
            table.Equal("and runs the frame after", ProbeLog.Take(), "first runs");

            center.enabled = false;
            table.Equal("disabling the center deactivates its source", ProbeLog.Take(), "first-");
            table.Bool("and leaves no active center", UIEventCenter.ActiveInstance == null, true);
            center.enabled = true;
            first.wants = false;
            second.wants = false;
            first.supported = false;
            Frame(center);
            table.Equal("none wants it and none is active: the first supported", ProbeLog.Take(), "second+");

            first.supported = true;
            first.wants = true;
            first.enabled = false;
            Frame(center);
            table.Equal("a disabled source leaves the list and is not chosen", ProbeLog.Take(), "second runs");
            second.enabled = false;
            Frame(center);
            table.Equal("the active source disabled: deactivated, not run", ProbeLog.Take(), "second-");
            table.Bool("and nothing is in charge", center.activeSource == null, true);
            first.enabled = true;
            Frame(center);
            table.Equal("an enabled source takes over", ProbeLog.Take(), "first+");
            Object.DestroyImmediate(first);
            Frame(center);
            table.Equal("the active source destroyed: dropped without a call", ProbeLog.Take(), "");
            table.Bool("nothing in charge after it", (object)center.activeSource == null, true);
            table.Bool("no source: the pointer is over nothing", center.IsPointerOverObject(), false);
            string[] lines = center.ToString().TrimEnd('\n').Split('\n');
            table.Equal("text form: selection, previous, two empty lines, the source", lines.Length + " " + lines[2] + lines[3] +
                        (lines[4].Length > 0), "5 True");
            Object.DestroyImmediate(otherObject);
            Object.DestroyImmediate(go);
            ProbeLog.Lines.Clear();
        }

        public static void Selection(CheckTable table)
        {
            UIEventCenter.ActiveInstance = null;
            ProbeLog.Lines.Clear();
            GameObject go = new GameObject("center");
            UIEventCenter center = go.AddComponentOfType<UIEventCenter>();
            GameObject a = new GameObject("a");
            SelectProbe aProbe = a.AddComponentOfType<SelectProbe>();
            GameObject b = new GameObject("b");
            b.AddComponentOfType<SelectProbe>();

            center.SetSelection(a);
            table.Equal("select a", ProbeLog.Take(), "select a");
            table.Bool("with the shared record", aProbe.lastData == center.sharedEventData, true);
            center.SetSelection(a);
            table.Equal("selecting the selected object sends nothing", ProbeLog.Take(), "");
            table.Bool("and keeps previousSelection", center.previousSelection == null, true);
            BaseEventData record = new BaseEventData(center);
            record.selection = b;
            table.Equal("a record's selection setter goes through the center", ProbeLog.Take(), "deselect a select b");
            table.Bool("carrying that record", aProbe.lastData == record, true);
            table.Bool("previous is a", center.previousSelection == a && center.selection == b, true);
            center.SetSelection(null);
            table.Equal("null deselects", ProbeLog.Take(), "deselect b");
            table.Bool("nothing selected, previous is b", center.selection == null && center.previousSelection == b, true);

            // A select handler asking for another change is refused; the host counts the error.
            GameObject c = new GameObject("c");
            GameObject d = new GameObject("d");
            c.AddComponentOfType<SelectProbe>().selectInstead = d;
            d.AddComponentOfType<SelectProbe>();
            center.SetSelection(c);
            table.Equal("a nested change is refused", ProbeLog.Take(), "select c");
            table.Bool("c stays selected, the guard is cleared", center.selection == c && !center.isChangingSelection, true);
            center.SetSelection(d);
            table.Equal("a later change goes through", ProbeLog.Take(), "deselect c select d");

            foreach (GameObject o in new[] {go, a, b, c, d})
                Object.DestroyImmediate(o);
        }

        private static RaycastResult Hit(ProbeRaycaster raycaster, int sortDepth, float distance, float index)
        {
            RaycastResult hit = new RaycastResult();
            hit.hitObject = raycaster.gameObject;
            hit.raycaster = raycaster;
            hit.sortDepth = sortDepth;
            hit.hitDistance = distance;
            hit.orderIndex = index;
            return hit;
        }

        private static Camera MakeCamera(List<GameObject> made, float depth)
        {
            GameObject go = new GameObject("camera " + depth, typeof(Camera));
            made.Add(go);
            Camera camera = go.GetComponent<Camera>();
            camera.depth = depth;
            return camera;
        }

        private static ProbeRaycaster MakeRaycaster(List<GameObject> made, string name, Camera camera, int order, int draw)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            ProbeRaycaster raycaster = go.AddComponentOfType<ProbeRaycaster>();
            raycaster.seenThrough = camera;
            raycaster.order = order;
            raycaster.draw = draw;
            return raycaster;
        }

        public static void HitOrder(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            Camera low = MakeCamera(made, 0F);
            Camera high = MakeCamera(made, 1F);
            ProbeRaycaster front = MakeRaycaster(made, "front", high, 0, 0);
            ProbeRaycaster back = MakeRaycaster(made, "back", low, 5, 5);
            ProbeRaycaster blind = MakeRaycaster(made, "blind", null, 1, 0);
            ProbeRaycaster plain = MakeRaycaster(made, "plain", low, 1, 0);
            ProbeRaycaster drawn = MakeRaycaster(made, "drawn", low, 1, 3);

            // name, a, b, expected sign of CompareHits(a, b)
            object[][] cases = {
                new object[] {"the camera drawn last first", Hit(front, 0, 9F, 1F), Hit(back, 9, 1F, 0F), -1},
                new object[] {"and the other way", Hit(back, 9, 1F, 0F), Hit(front, 0, 9F, 1F), 1},
                new object[] {"no camera: from the order priority on", Hit(blind, 0, 1F, 0F), Hit(back, 0, 1F, 1F), 1},
                new object[] {"greater order priority first", Hit(back, 0, 1F, 1F), Hit(plain, 0, 1F, 0F), -1},
                new object[] {"greater draw priority first", Hit(drawn, 0, 1F, 1F), Hit(plain, 0, 1F, 0F), -1},
                new object[] {"greater sort depth first", Hit(plain, 2, 5F, 1F), Hit(plain, 1, 1F, 0F), -1},
                new object[] {"nearer first", Hit(plain, 1, 1F, 1F), Hit(plain, 1, 2F, 0F), -1},
                new object[] {"appended first", Hit(plain, 1, 1F, 0F), Hit(plain, 1, 1F, 1F), -1},
                new object[] {"appended later", Hit(plain, 1, 1F, 1F), Hit(plain, 1, 1F, 0F), 1},
            };
            foreach (object[] row in cases)
            {
                int order = UIEventCenter.CompareHits((RaycastResult)row[1], (RaycastResult)row[2]);
                table.Int((string)row[0], order < 0 ? -1 : (order > 0 ? 1 : 0), (int)row[3]);
            }

            // Every enabled raycaster appends to one list, which is then sorted; a disabled one is skipped.
            UIEventCenter.ActiveInstance = null;
            GameObject centerObject = new GameObject("center");
            made.Add(centerObject);
            UIEventCenter center = centerObject.AddComponentOfType<UIEventCenter>();
            back.hitNames = new[] {"back"};
            front.hitNames = new[] {"front"};
            plain.hitNames = new[] {"plain"};
            plain.enabled = false;
            ProbeLog.Lines.Clear();
            List<RaycastResult> results = new List<RaycastResult> {Hit(blind, 0, 0F, 0F)};
            center.RaycastEverything(new PointerEventData(center), results);
            List<string> names = new List<string>();
            foreach (RaycastResult hit in results)
                names.Add(hit.hitObject.name + "@" + hit.orderIndex);
            table.Equal("all raycasters into one cleared list, sorted", string.Join(" ", names.ToArray()), "front@0 back@1");
            ProbeLog.Lines.Clear();
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
        }
    }
}
