using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class EventChecks
    {
        public static void Behaviour(CheckTable table)
        {
            GameObject asleep = new GameObject("asleep");
            asleep.SetActive(false);
            OperationalProbe fresh = asleep.AddComponentOfType<OperationalProbe>();
            table.Bool("enabled but its enable not seen: not operational", fresh.enabled && !fresh.IsOperational(), true);
            asleep.SetActive(true);
            table.Bool("after OnEnable: operational", fresh.IsOperational(), true);
            fresh.enabled = false;
            table.Bool("after OnDisable: not operational", fresh.enabledSeen || fresh.IsOperational(), false);
            fresh.enabled = true;
            table.Bool("enabled again", fresh.IsOperational(), true);
            asleep.SetActive(false);
            table.Bool("inactive object: not operational", fresh.IsOperational(), false);
            table.Bool("live: not gone", fresh.IsGone(), false);
            Object.DestroyImmediate(asleep);
            table.Bool("destroyed, reference held: gone", fresh.IsGone(), true);
        }

        public static void Data(CheckTable table)
        {
            PointerEventData data = new PointerEventData(null);
            table.Int("pointer key default", data.pointerKey, -1);
            table.Bool("drag threshold on by default", data.applyDragThreshold, true);
            table.Equal("primary button by default", data.pointerButton, PointerButton.Primary);
            table.Bool("no hits yet: no hover camera", data.hoverCamera == null && data.pressCamera == null, true);

            GameObject a = new GameObject("a");
            GameObject b = new GameObject("b");
            data.pressTarget = a;
            table.Bool("first press: previous stays null", data.previousPressTarget == null, true);
            data.pressTarget = b;
            table.Bool("a new target moves the old one to previous", data.previousPressTarget == a, true);
            data.pressTarget = b;
            table.Bool("the same target again leaves previous", data.previousPressTarget == a, true);
            data.pressTarget = null;
            table.Bool("null after a press moves the old target", data.previousPressTarget == b && data.pressTarget == null, true);

            Vector2[] movements = {new Vector2(0F, 0F), new Vector2(1e-20F, 0F), new Vector2(0F, -1e-20F), new Vector2(3F, 4F)};
            bool[] moved = {false, true, true, true};
            for (int i = 0; i < movements.Length; i++)
            {
                data.movement = movements[i];
                data.wheelDelta = movements[i];
                table.Bool("HasMoved " + movements[i].x + "," + movements[i].y, data.HasMoved(), moved[i]);
                table.Bool("HasScrolled " + movements[i].x + "," + movements[i].y, data.HasScrolled(), moved[i]);
            }

            // Eight lines: position, movement, click allowed, hover, press, previous press, drag, threshold.
            data.pressTarget = a;
            string[] lines = data.ToString().TrimEnd('\n').Split('\n');
            table.Int("the text form's lines", lines.Length, 8);
            table.Equal("its press and previous press lines", lines[4].Trim() + " | " + lines[5].Trim(),
                        "Press target: a | Previous press target: none");

            GameObject hostObject = new GameObject("raycaster");
            ProbeRaycaster raycaster = hostObject.AddComponentOfType<ProbeRaycaster>();
            RaycastResult hit = new RaycastResult();
            hit.hitObject = a;
            table.Bool("no raycaster: not usable", hit.IsUsable(), false);
            hit.raycaster = raycaster;
            table.Bool("object and raycaster: usable", hit.IsUsable(), true);
            RaycastResult copy = hit;
            copy.Reset();
            table.Bool("a copy is reset on its own", hit.IsUsable() && !copy.IsUsable() && copy.sortDepth == 0, true);
            Object.DestroyImmediate(a);
            table.Bool("hit object destroyed, reference still set: not usable", (object)hit.hitObject != null && !hit.IsUsable(), true);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(hostObject);
            table.Int("the raycaster left the active list when it went", ActiveRaycasters.All.Count, 0);
        }
    }
}
