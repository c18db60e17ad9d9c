using VeltoEngine;
using ScriptChecks;

namespace UIKitScripts
{
    // Drag and drop between grids, and the camera dragger's own rules.
    public static class DragChecks
    {
        private static UIDraggableItem Item(UIPanel panel, GameObject parent, string name)
        {
            QuadWidget q = UIScene.Quad(panel, name, 0, UIScene.Look(name));
            q.SetSize(10, 10);
            q.transform.parent = parent.transform;
            UIDraggableItem item = q.gameObject.AddComponentOfType<UIDraggableItem>();
            item.Start();
            return item;
        }

        private static UIGridLayout Grid(UIPanel panel, string name, int items)
        {
            GameObject go = UIScene.Object(name, panel.gameObject);
            go.AddComponentOfType<UIDropContainer>().Start();
            for (int i = 0; i < items; i++)
                Item(panel, go, name + " item " + i);
            UIGridLayout grid = go.AddComponentOfType<UIGridLayout>();
            grid.Start();
            return grid;
        }

        private static void Touch(int id, Vector2 travel)
        {
            UICamera.pointerId = id;
            UICamera.currentPointer = new UICamera.MouseOrTouch();
            UICamera.currentPointer.totalDelta = travel;
        }

        public static void DragAndDrop(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIPanel panel = UIScene.Panel("dragging", 0);

            // Which travels pick an item up, by restriction; the diagonal counts for both axes.
            object[,] picks = {
                { UIDraggableItem.Axis.Free, 0F, 5F, true },
                { UIDraggableItem.Axis.HorizontalOnly, 3F, -3F, true },
                { UIDraggableItem.Axis.HorizontalOnly, 2F, 3F, false },
                { UIDraggableItem.Axis.VerticalOnly, -3F, 3F, true },
                { UIDraggableItem.Axis.VerticalOnly, 3F, 2F, false },
                { UIDraggableItem.Axis.HoldToDrag, 5F, 5F, false },
            };
            GameObject loose = UIScene.Object("loose", panel.gameObject);
            for (int i = 0; i < picks.GetLength(0); i++)
            {
                UIDraggableItem item = Item(panel, loose, "pick " + i);
                item.restriction = (UIDraggableItem.Axis)picks[i, 0];
                Touch(0, new Vector2((float)picks[i, 1], (float)picks[i, 2]));
                item.OnDragBegin();
                table.Bool(picks[i, 0] + " with travel (" + picks[i, 1] + ", " + picks[i, 2] + ") picks up", item.carried,
                           (bool)picks[i, 3]);
            }

            // Without a scale root the carried item moves by the delta; a second finger neither moves nor
            // drops it.
            UIGridLayout left = Grid(panel, "left", 3);
            UIGridLayout right = Grid(panel, "right", 2);
            UIDraggableItem moved = left.transform.GetChild(1).GetComponent<UIDraggableItem>();
            Touch(3, Vector2.zero);
            moved.OnDragBegin();
            Vector3 start = moved.transform.localPosition;
            moved.OnDragMove(new Vector2(4F, -2F));
            table.Same("no scale root: moved by the delta", moved.transform.localPosition - start, new Vector3(4F, -2F, 0F));
            UICamera.pointerId = 4;
            UICamera.hoverTarget = right.gameObject;
            moved.OnDragMove(new Vector2(50F, 50F));
            moved.OnDragFinish();
            table.Equal("a second finger: still carried, not moved",
                        moved.carried + " " + (moved.transform.localPosition - start).x, "True 4");
            table.Equal("the old grid is asked to arrange at pick-up", left.arrangePending + " " + left.enabled, "True True");

            // The carrying finger drops it into the other grid; both grids re-arrange, the old one again now
            // that the item has left it.
            left.Update();
            UICamera.pointerId = 3;
            moved.OnDragFinish();
            table.Equal("dropped: parent, carried, touch", moved.transform.parent.name + " " + moved.carried + " "
                        + (moved.touchId == UIDraggableItem.NotCarried), "right False True");
            table.Equal("both grids asked to arrange", left.arrangePending + " " + right.arrangePending, "True True");
            left.Update();
            right.Update();
            table.Equal("the new grid's third cell", moved.transform.localPosition.x + " " + right.transform.childCount, "25 3");
            table.Equal("the old grid closed up", left.transform.GetChild(1).name + " " + left.transform.GetChild(1).localPosition.x,
                        "left item 2 15");

            // A drop over nothing goes back to the parent it came from.
            Touch(5, Vector2.zero);
            moved.OnDragBegin();
            UICamera.hoverTarget = null;
            moved.OnDragFinish();
            table.Equal("a drop over no container returns it", moved.transform.parent.name, "right");

            // A copy is carried and the source stays; dropping the copy removes it.
            UIDraggableItem source = left.transform.GetChild(0).GetComponent<UIDraggableItem>();
            source.dragCopy = true;
            Vector3 sourceAt = source.transform.localPosition;
            Touch(6, Vector2.zero);
            source.OnDragBegin();
            GameObject copyObject = UICamera.currentPointer.dragTarget;
            UIDraggableItem copy = copyObject ? copyObject.GetComponent<UIDraggableItem>() : null;
            table.Equal("a copy is carried, the source is not",
                        (copy && copy != source ? copy.carried.ToString() : "no copy") + " " + source.carried, "True False");
            copy.OnDragMove(new Vector2(30F, 0F));
            UICamera.hoverTarget = right.gameObject;
            copy.OnDragFinish();
            table.Equal("the dropped copy leaves every grid; the source never moved",
                        (!copyObject || copyObject.transform.parent == null) + " " + left.transform.childCount + " " + right.transform.childCount + " "
                        + (source.transform.localPosition == sourceAt), "True 2 3 True");

            // The carrying layer takes the item while it is dragged, and only its own registration clears.
            GameObject layerObject = UIScene.Object("layer", panel.gameObject);
            UIDragDropLayer layer = layerObject.AddComponentOfType<UIDragDropLayer>();
            layer.OnEnable();
            UIDraggableItem lifted = right.transform.GetChild(0).GetComponent<UIDraggableItem>();
            Touch(7, Vector2.zero);
            lifted.OnDragBegin();
            table.Equal("carried under the layer", lifted.transform.parent.name, "layer");
            // A touch has no hover target: the drop goes onto what lies under the carrying pointer.
            UICamera.hoverTarget = null;
            UICamera.currentPointer.target = left.gameObject;
            lifted.OnDragFinish();
            table.Equal("dropped by a touch into the left grid", lifted.transform.parent.name, "left");
            UIDragDropLayer.current = panel.transform;
            layer.OnDisable();
            table.Bool("a layer keeps another's registration", UIDragDropLayer.current == panel.transform, true);
            UIDragDropLayer.current = null;

            BehaviourChecks.ResetCamera();
            UIScene.Clear();
        }

        private static Camera PixelCamera()
        {
            Camera cam = UIScene.Object("drag camera", null).AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 500F;
            cam.nearClipPlane = -10F;
            cam.farClipPlane = 10F;
            UICamera.eventCamera = cam;
            return cam;
        }

        private static void PointAt(float x, float y)
        {
            UICamera.currentPointer.position = new Vector2(x, y);
        }

        // On a 1000 x 1000 screen through an orthographic camera of size 500: a pixel is a unit.
        public static void MoverAndResizer(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            PixelCamera();
            GameObject target = UIScene.Object("moved", null);
            UIDragMover mover = target.AddComponentOfType<UIDragMover>();
            mover.moveTarget = target.transform;
            mover.mode = UIDragMover.Mode.Rigid;
            Touch(0, Vector2.zero);
            UICamera.lastHitPoint = Vector3.zero;
            PointAt(500F, 500F);
            mover.OnPressChange(true);
            mover.OnDragMove(Vector2.zero);
            table.Same("the first drag message moves nothing", target.transform.position, Vector3.zero);
            PointAt(530F, 480F);
            mover.OnDragMove(Vector2.zero);
            table.Near("then it follows the pointer", target.transform.position, new Vector3(30F, -20F, 0F), 1e-3F);
            table.Equal("and the click is dropped", UICamera.currentPointer.clickMode, UIClickMode.NoClick);
            mover.dragAxes = new Vector3(0F, 1F, 0F);
            PointAt(560F, 470F);
            mover.OnDragMove(Vector2.zero);
            table.Near("a y-only mover ignores x", target.transform.position, new Vector3(30F, -30F, 0F), 1e-3F);
            UICamera.pointerId = 1;
            PointAt(900F, 900F);
            mover.OnDragMove(Vector2.zero);
            table.Near("another touch moves nothing", target.transform.position, new Vector3(30F, -30F, 0F), 1e-3F);

            // Resizing from the bottom-right corner stays within the limits either way.
            UIPanel panel = UIScene.Panel("resizing", 0);
            QuadWidget w = UIScene.Quad(panel, "resized", 0, UIScene.Look("resized"));
            w.SetSize(200, 200);
            w.transform.localPosition = Vector3.zero;
            UIDragResizer resizer = w.gameObject.AddComponentOfType<UIDragResizer>();
            resizer.resizeTarget = w;
            resizer.maxWidth = 300;
            resizer.maxHeight = 260;
            float[,] moves = { { 900F, 100F, 300F, 260F }, { 100F, 900F, 100F, 100F }, { 620F, 390F, 220F, 210F }, { 520F, 490F, 120F, 110F } };
            for (int i = 0; i < moves.GetLength(0); i++)
            {
                UICamera.pointerId = 0;
                PointAt(600F, 400F);
                resizer.OnDragBegin();
                PointAt(moves[i, 0], moves[i, 1]);
                resizer.OnDragMove(Vector2.zero);
                resizer.OnDragFinish();
                table.Equal("resize dragged from (600, 400) to (" + moves[i, 0] + ", " + moves[i, 1] + ")",
                            w.width + " x " + w.height, moves[i, 2] + " x " + moves[i, 3]);
                w.SetSize(200, 200);
                w.transform.localPosition = Vector3.zero;
            }
            BehaviourChecks.ResetCamera();
            UICamera.eventCamera = null;
            UIScene.Clear();
        }

        public static void CameraDragger(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            GameObject rootless = UIScene.Object("map camera", null);
            UICameraDragger broken = rootless.AddComponentOfType<UICameraDragger>();
            broken.Start();
            table.Bool("without a bounds root: disabled", broken.enabled, false);

            GameObject go = UIScene.Object("camera", null);
            GameObject bounds = UIScene.Object("bounds", null);
            UICameraDragger dragger = go.AddComponentOfType<UICameraDragger>();
            dragger.boundsRoot = bounds.transform;
            dragger.mode = UIDragMover.Mode.Coast;
            dragger.Start();
            Touch(0, Vector2.zero);
            dragger.Press(true);
            dragger.Drag(new Vector2(2F, 1F));
            table.Same("soft start: the first drag only arms", go.transform.localPosition, Vector3.zero);
            dragger.Drag(new Vector2(2F, 1F));
            table.Same("the next drag moves against the delta", go.transform.localPosition, new Vector3(-2F, -1F, 0F));
            table.Equal("and the click is dropped", UICamera.currentPointer.clickMode, UIClickMode.NoClick);
            dragger.Press(false);
            dragger.Press(true);
            dragger.Drag(new Vector2(9F, 9F));
            table.Same("a new press arms again", go.transform.localPosition, new Vector3(-2F, -1F, 0F));

            // The wheel the other way drops what was pending before adding.
            dragger.wheelFactor = 1F;
            dragger.Scroll(2F);
            dragger.Scroll(-0.5F);
            dragger.Press(false);
            dragger.currentMomentum = Vector2.zero;
            dragger.Update();
            table.Bool("reversed wheel: only the new turn remains (momentum x between -10 and 0)",
                       dragger.currentMomentum.x < 0F && dragger.currentMomentum.x > -10.1F, true);
            BehaviourChecks.ResetCamera();
            UIScene.Clear();
        }
    }
}
