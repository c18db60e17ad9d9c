using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    // Logs the enter and exit events an object receives.
    public class HoverProbe : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler
    {
        public void HandlePointerEnter(PointerEventData data) { ProbeLog.Lines.Add("enter " + name); }
        public void HandlePointerExit(PointerEventData data) { ProbeLog.Lines.Add("exit " + name); }
    }

    // Logs each navigation move the selected object receives.
    public class MoveProbe : MonoBehaviour, IMoveHandler
    {
        public void HandleMove(MoveEventData data) { ProbeLog.Lines.Add("move " + data.direction); }
    }

    // Opens the per-finger record step to a check.
    public class TouchProbeSource : TouchSource
    {
        public PointerEventData Feed(Touch touch, out bool pressed, out bool released)
        {
            return TouchPointerData(touch, out pressed, out released);
        }
    }

    public static class PointerChecks
    {
        private static GameObject s_HeldCenter;
        private static GameObject s_HeldTarget;
        private static MouseAndAxesSource s_HeldSource;

        // The host sets the axis and steps time between the calls of HeldAxisStart, HeldAxisFrame
        // and HeldAxisMoves.
        public static void HeldAxisStart(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            s_HeldCenter = new GameObject("navigation center");
            UIEventCenter center = s_HeldCenter.AddComponentOfType<UIEventCenter>();
            s_HeldSource = s_HeldCenter.AddComponentOfType<MouseAndAxesSource>();
            s_HeldTarget = new GameObject("navigation target");
            s_HeldTarget.AddComponentOfType<MoveProbe>();
            center.SetSelection(s_HeldTarget);
            table.Bool("the target is selected", center.selection == s_HeldTarget, true);
        }

        public static void HeldAxisFrame(CheckTable table)
        {
            if (ProbeLog.Lines.Count == 0)
                s_Origin = Time.unscaledTime;
            ProbeLog.Lines.Add("t" + Mathf.RoundToInt((Time.unscaledTime - s_Origin) * 1000F));
            s_HeldSource.SendNavigation();
            table.Bool("a frame", true, true);
        }

        private static float s_Origin;

        public static void HeldAxisMoves(CheckTable table)
        {
            // The move at once comes from the press; after it the held 0.7 repeats ten times a second,
            // each repeat 0.1 s after the previous move.
            table.Equal("moves by milliseconds since the press", ProbeLog.Take(),
                        "t0 move TowardUp t50 t99 t101 move TowardUp t150 t200 t202 move TowardUp t250");
            Object.DestroyImmediate(s_HeldTarget);
            Object.DestroyImmediate(s_HeldCenter);
        }

        private static Touch MakeTouch(int id, TouchPhase phase, Vector2 position)
        {
            object touch = new Touch();
            System.Type type = typeof(Touch);
            System.Reflection.BindingFlags flags =
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance;
            type.GetField("m_TouchId", flags).SetValue(touch, id);
            type.GetField("m_Phase", flags).SetValue(touch, phase);
            type.GetField("m_Position", flags).SetValue(touch, position);
            return (Touch)touch;
        }

        public static void TouchPhases(CheckTable table)
        {
            GameObject centerObject = new GameObject("touch center");
            centerObject.AddComponentOfType<UIEventCenter>();
            TouchProbeSource source = centerObject.AddComponentOfType<TouchProbeSource>();
            bool pressed, released;
            PointerEventData data = source.Feed(MakeTouch(4, TouchPhase.Moved, new Vector2(10F, 10F)),
                                                out pressed, out released);
            table.Bool("first seen moving: pressed", pressed, true);
            table.Bool("and not released", released, false);
            table.Bool("and no movement yet", data.movement == Vector2.zero, true);
            source.Feed(MakeTouch(4, TouchPhase.Moved, new Vector2(13F, 14F)), out pressed, out released);
            table.Bool("moving on: no second press", pressed, false);
            table.Bool("the step from the last position", data.movement == new Vector2(3F, 4F), true);
            source.Feed(MakeTouch(5, TouchPhase.Stationary, new Vector2(1F, 1F)), out pressed, out released);
            table.Bool("first seen stationary: pressed", pressed, true);
            Object.DestroyImmediate(centerObject);
        }

        public static void Directions(CheckTable table)
        {
            object[][] cases = {
                new object[] { 0.5F, 0.5F, NavigationDirection.TowardUp },
                new object[] { 0.3F, 0.3F, NavigationDirection.NoDirection },
                new object[] { -0.7F, 0.2F, NavigationDirection.TowardLeft },
                new object[] { 0.7F, -0.2F, NavigationDirection.TowardRight },
                new object[] { -0.5F, -0.5F, NavigationDirection.TowardDown },
                new object[] { 0.6F, 0F, NavigationDirection.TowardRight },
                new object[] { 0.59F, 0F, NavigationDirection.NoDirection },
            };
            foreach (object[] c in cases)
            {
                float x = (float)c[0];
                float y = (float)c[1];
                table.Equal("direction of (" + x + ", " + y + ")", InputSource.DirectionOf(x, y), c[2]);
            }
            table.Equal("a dead zone of 0 takes any push", InputSource.DirectionOf(0.01F, 0F, 0F),
                        NavigationDirection.TowardRight);
        }

        private static GameObject Node(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.SetParent(parent.transform, false);
            go.AddComponentOfType<HoverProbe>();
            return go;
        }

        public static void Hover(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            GameObject centerObject = new GameObject("center");
            UIEventCenter center = centerObject.AddComponentOfType<UIEventCenter>();
            ProbeSource source = centerObject.AddComponentOfType<ProbeSource>();
            GameObject root = Node("root", null);
            GameObject parent = Node("parent", root);
            GameObject child = Node("child", parent);
            GameObject sibling = Node("sibling", parent);
            GameObject other = Node("other", null);
            PointerEventData data = new PointerEventData(center);

            source.UpdateHoverTarget(data, child);
            table.Equal("entering from nothing: the target first, then every ancestor", ProbeLog.Take(),
                        "enter child enter parent enter root");
            source.UpdateHoverTarget(data, child);
            table.Equal("the same target again: nothing", ProbeLog.Take(), "");
            source.UpdateHoverTarget(data, sibling);
            table.Equal("child to sibling: exit to the child only, enter to the sibling only", ProbeLog.Take(),
                        "exit child enter sibling");
            source.UpdateHoverTarget(data, parent);
            table.Equal("to the shared parent: exit to the sibling only", ProbeLog.Take(), "exit sibling");
            source.UpdateHoverTarget(data, child);
            table.Equal("from the parent down to a child: enter to the child only", ProbeLog.Take(), "enter child");
            source.UpdateHoverTarget(data, other);
            table.Equal("to another tree: exit up the old one, enter the new", ProbeLog.Take(),
                        "exit child exit parent exit root enter other");
            source.UpdateHoverTarget(data, child);
            ProbeLog.Lines.Clear();
            source.UpdateHoverTarget(data, null);
            table.Equal("to empty space: exit to the object and every ancestor", ProbeLog.Take(),
                        "exit child exit parent exit root");
            table.Bool("the record hovers nothing", data.hoverTarget == null, true);

            table.Bool("shared ancestor of two siblings", InputSource.SharedAncestor(child, sibling) == parent, true);
            table.Bool("shared ancestor of separate trees", InputSource.SharedAncestor(child, other) == null, true);
            table.Bool("shared ancestor with nothing", InputSource.SharedAncestor(null, child) == null, true);

            List<RaycastResult> hits = new List<RaycastResult>();
            table.Bool("no hits: a cleared result", InputSource.FirstUsableHit(hits).hitObject == null, true);
            RaycastResult empty = new RaycastResult();
            RaycastResult hit = new RaycastResult();
            hit.hitObject = sibling;
            hits.Add(empty);
            hits.Add(hit);
            table.Bool("the first hit with an object", InputSource.FirstUsableHit(hits).hitObject == sibling, true);

            table.Bool("drag without threshold starts at once",
                       PointerInputSource.DragStarts(Vector2.zero, Vector2.zero, 5F, false), true);
            table.Bool("drag at exactly the threshold starts",
                       PointerInputSource.DragStarts(Vector2.zero, new Vector2(3F, 4F), 5F, true), true);
            table.Bool("drag below the threshold waits",
                       PointerInputSource.DragStarts(Vector2.zero, new Vector2(3F, 3.9F), 5F, true), false);

            MouseAndAxesSource mouse = centerObject.AddComponentOfType<MouseAndAxesSource>();
            table.Bool("the mouse source is off on this device by default", mouse.IsSupported(), false);
            mouse.allowOnMobile = true;
            table.Bool("and on once allowed", mouse.IsSupported(), true);
            TouchSource touch = centerObject.AddComponentOfType<TouchSource>();
            table.Bool("touch is supported without allowOnStandalone", touch.IsSupported() && !touch.allowOnStandalone, true);
            table.Bool("no record for a key: not over an object", touch.IsPointerOverObject(-1), false);

            Object.DestroyImmediate(root);
            Object.DestroyImmediate(other);
            Object.DestroyImmediate(centerObject);
        }

        public static void ColliderRaycasts(CheckTable table)
        {
            GameObject go = new GameObject("physics raycaster");
            ColliderRaycaster raycaster = go.AddComponentOfType<ColliderRaycaster>();
            Collider2DRaycaster raycaster2D = go.AddComponentOfType<Collider2DRaycaster>();
            PointerEventData data = new PointerEventData(null);
            List<RaycastResult> results = new List<RaycastResult>();
            raycaster.CollectHits(data, results);
            raycaster2D.CollectHits(data, results);
            table.Bool("no camera anywhere: no view camera", raycaster.viewCamera == null, true);
            table.Int("and nothing appended", results.Count, 0);
            table.Int("no camera: all layers", raycaster.effectiveLayers, -1);
            table.Int("no camera: the deepest view", raycaster.viewDepth, 16777215);
            table.Bool("listed while enabled", ActiveRaycasters.All.Contains(raycaster), true);
            raycaster.enabled = false;
            table.Bool("unlisted once disabled", ActiveRaycasters.All.Contains(raycaster), false);
            Object.DestroyImmediate(go);
        }
    }
}
