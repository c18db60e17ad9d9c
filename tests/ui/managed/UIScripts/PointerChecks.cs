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

    public static class PointerChecks
    {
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
