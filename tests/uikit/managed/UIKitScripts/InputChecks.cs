using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Writes every UI camera notification its object receives into one shared log.
    public class NoteRecorder : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();
        public bool sendFromTap;

        private void Note(string text)
        {
            log.Add(gameObject.name + "." + text);
        }

        public void OnHoverChange(bool on) { Note("hover " + on); }
        public void OnPressChange(bool on) { Note("press " + on); }
        public void OnSelectChange(bool on) { Note("select " + on); }
        public void OnDragBegin() { Note("dragstart"); }
        public void OnDragMove(Vector2 d) { Note("drag"); }
        public void OnDragEnter(GameObject g) { Note("dragover " + g.name); }
        public void OnDragLeave(GameObject g) { Note("dragout " + g.name); }
        public void OnDragFinish() { Note("dragend"); }
        public void OnDropOnto(GameObject g) { Note("drop " + g.name); }
        public void OnKeyInput(KeyCode k) { Note("key " + (int)k); }
        public void OnDoubleTap() { Note("doubleclick"); }
        public void OnScrollWheel(float amount) { Note("scroll " + amount); }
        public void OnTooltipShow(bool show) { Note("tooltip " + show); }

        public void OnTap()
        {
            Note("click");
            if (sendFromTap)
                UICamera.Dispatch(gameObject, UIKitConstants.DoubleClickNotification, null);
        }

        public static string Take()
        {
            string text = string.Join(", ", log.ToArray());
            log.Clear();
            return text;
        }
    }

    // The UI camera's pointer machine, keys and selection, driven step by step with the targets
    // that the raycast would have found.
    public static class InputChecks
    {
        private static UICamera s_Cam;
        private static readonly HashSet<KeyCode> s_Down = new HashSet<KeyCode>();
        private static readonly HashSet<KeyCode> s_Up = new HashSet<KeyCode>();
        private static float s_Axis;
        private static float s_Scroll;
        private static bool s_Shift;

        public static UICamera MakeCamera()
        {
            GameObject go = UIScene.Object("ui camera", null);
            go.AddComponentOfType<Camera>();
            // A viewport away from every pointer used here: the raycast misses, the fixture names the target.
            go.GetComponent<Camera>().rect = new Rect(0.5F, 0.5F, 0.0001F, 0.0001F);
            UICamera cam = go.AddComponentOfType<UICamera>();
            cam.mouseInput = true;
            cam.keyboardInput = true;
            cam.controllerInput = true;
            UICamera.keyDownQuery = k => s_Down.Contains(k);
            UICamera.keyUpQuery = k => s_Up.Contains(k);
            UICamera.keyHeldQuery = k => s_Shift && k == KeyCode.LeftShift;
            UICamera.axisQuery = n => n == UIKitConstants.VerticalAxisName ? s_Axis
                                    : n == UIKitConstants.ScrollAxisName ? s_Scroll : 0F;
            return cam;
        }

        public static GameObject Receiver(string name)
        {
            GameObject go = UIScene.Object(name, null);
            go.AddComponentOfType<NoteRecorder>();
            return go;
        }

        private static void Reset()
        {
            UICamera.touchPointers.Clear();
            for (int i = 0; i < 3; i++)
                UICamera.mouseButtons[i] = new UICamera.MouseOrTouch();
            UICamera.controllerPointer = new UICamera.MouseOrTouch();
            UICamera.hoverTarget = null;
            UICamera.pendingSelection = null;
            UICamera.nextAxisRepeatTime = -1F;
            s_Down.Clear();
            s_Up.Clear();
            s_Axis = 0F;
            s_Scroll = 0F;
            s_Shift = false;
            UICamera.pendingSelection = null;
            if (UICamera.selection)
                Select(null);
            NoteRecorder.log.Clear();
        }

        private static void Select(GameObject go)
        {
            UICamera.RequestSelection(go, UIInputScheme.Controller);
            s_Cam.ApplyPendingSelection();
        }

        // One step of the mouse pass for button 0: the raycast found target, the mouse moved by delta.
        private static void Mouse(GameObject target, float dx, float dy, bool down, bool up)
        {
            UICamera.MouseOrTouch m = UICamera.mouseButtons[0];
            m.previousTarget = m.target;
            m.target = target;
            UICamera.rayHitObject = target;
            m.delta = new Vector2(dx, dy);
            UICamera.inputScheme = UIInputScheme.Mouse;
            s_Cam.HandleMouseButton(0, down, up);
            UICamera.currentPointer = null;
        }

        // One touch step with the raycast answer fixed to target.
        private static void Touch(int id, int phase, float x, float y, int taps, GameObject target)
        {
            UICamera.fallbackTarget = target;
            s_Cam.HandleTouch(id, phase, new Vector2(x, y), taps);
            UICamera.fallbackTarget = null;
        }

        public static void Pointers(CheckTable table)
        {
            s_Cam = MakeCamera();
            GameObject a = Receiver("A");
            GameObject b = Receiver("B");

            // Mouse: drag distance 4, click distance 10, both against the net movement since the press.
            float[][] moves = {
                new float[] {3F, 0F}, new float[] {0F, 5F}, new float[] {8F, 0F}, new float[] {11F, 0F},
                new float[] {3F, 4F}, new float[] {3F, 0F, -3F, 0F}, new float[] {3F, 0F, 2F, 0F}};
            string still = "A.press True, A.press False, A.hover True, A.select True, A.click";
            string dragged = "A.press True, A.dragstart, A.dragover A, A.drag, A.dragout A, A.dragend, A.press False, A.hover True, A.select True";
            string[] expected = {still, dragged + ", A.click", dragged + ", A.click", dragged, dragged + ", A.click", still,
                                 dragged + ", A.click"};
            for (int i = 0; i < moves.Length; i++)
            {
                Reset();
                Mouse(a, 0F, 0F, true, false);
                for (int k = 0; k < moves[i].Length; k += 2)
                    Mouse(a, moves[i][k], moves[i][k + 1], false, false);
                Mouse(a, 0F, 0F, false, true);
                table.Equal("mouse moves " + string.Join(",", System.Array.ConvertAll(moves[i], v => v.ToString())),
                            NoteRecorder.Take(), expected[i]);
            }

            // Touch: both distances 40.
            Reset();
            Touch(5, 0, 100F, 100F, 1, a);
            Touch(5, 1, 139F, 100F, 1, a);
            Touch(5, 3, 139F, 100F, 1, a);
            table.Equal("touch net 39", NoteRecorder.Take(), "A.press True, A.press False, A.select True, A.click");
            table.Int("the released touch is forgotten", UICamera.touchPointers.Count, 0);
            Reset();
            Touch(5, 0, 100F, 100F, 1, a);
            Touch(5, 1, 141F, 100F, 1, a);
            Touch(5, 3, 141F, 100F, 1, a);
            table.Equal("touch net 41", NoteRecorder.Take(),
                        "A.press True, A.dragstart, A.dragover A, A.drag, A.dragout A, A.dragend, A.press False, A.select True");
            Reset();
            Touch(7, 1, 10F, 10F, 1, a);
            Touch(7, 3, 10F, 10F, 1, a);
            table.Equal("a touch first seen moving presses", NoteRecorder.Take(),
                        "A.press True, A.press False, A.select True, A.click");
            Reset();
            Touch(2, 0, 10F, 10F, 2, a);
            Touch(2, 3, 10F, 10F, 2, a);
            table.Equal("tap count 2", NoteRecorder.Take(), "A.press True, A.press False, A.select True, A.click, A.doubleclick");

            // Sliding from A onto B before the drag distance moves the press there, but its release is
            // no tap of B: the touch began on A.
            Reset();
            Touch(3, 0, 10F, 10F, 1, a);
            Touch(3, 1, 12F, 10F, 1, b);
            Touch(3, 3, 12F, 10F, 1, b);
            table.Equal("slide onto B", NoteRecorder.Take(),
                        "A.press True, A.press False, B.press True, B.dragstart, A.dragover B, A.dragout B, B.dragover B, " +
                        "B.drag, B.dragout B, B.dragend, B.press False, B.select True");
            // B coming under the unmoved finger in the frame the touch began (its screen laid out that
            // frame) is where it began: its release taps B.
            Reset();
            Touch(4, 0, 10F, 10F, 1, a);
            Touch(4, 2, 10F, 10F, 1, b);
            Touch(4, 3, 10F, 10F, 1, b);
            table.Equal("B under the unmoved finger in its first frame", NoteRecorder.Take(),
                        "A.press True, A.press False, B.press True, B.dragstart, A.dragover B, A.dragout B, B.dragover B, " +
                        "B.drag, B.dragout B, B.dragend, B.press False, B.select True, B.click");

            // Double clicks: 0.35 s window on the same record.
            float[] gaps = {0.34F, 0.36F};
            string[] clicks = {"A.click, A.click, A.doubleclick", "A.click, A.click"};
            for (int i = 0; i < gaps.Length; i++)
            {
                Reset();
                Mouse(a, 0F, 0F, true, true);
                UICamera.mouseButtons[0].lastClickTime = UIUnscaledClock.now - gaps[i];
                Mouse(a, 0F, 0F, true, true);
                NoteRecorder.log.RemoveAll(s => !s.Contains("click"));
                table.Equal("clicks " + gaps[i] + " s apart", NoteRecorder.Take(), clicks[i]);
            }

            // A drag released over another object.
            Reset();
            GameObject c = Receiver("C");
            Mouse(a, 0F, 0F, true, false);
            Mouse(a, 6F, 0F, false, false);
            Mouse(b, 6F, 0F, false, false);
            Mouse(c, 6F, 0F, false, false);
            NoteRecorder.log.Clear();
            GameObject before = UICamera.selection;
            Mouse(c, 0F, 0F, false, true);
            table.Equal("drop order", NoteRecorder.Take(),
                        "C.dragout A, A.dragend, A.press False, C.hover True, C.drop A");
            table.Bool("no selection change on a drop", UICamera.selection == before && UICamera.pendingSelection == a, true);
            // The same drag by touch: no hover.
            Reset();
            Touch(4, 0, 10F, 10F, 1, a);
            Touch(4, 1, 60F, 10F, 1, a);
            Touch(4, 1, 70F, 10F, 1, c);
            NoteRecorder.log.Clear();
            Touch(4, 3, 70F, 10F, 1, c);
            table.Equal("touch drop order", NoteRecorder.Take(), "C.dragout A, A.dragend, A.press False, C.drop A");

            // Records: mouse buttons, the controller pointer, touches; nothing for other ids.
            int[] ids = {-1, -3, -4, -99, -100, -101, int.MinValue};
            string[] records = {"mouse 0", "mouse 2", "none", "none", "controller", "none", "none"};
            for (int i = 0; i < ids.Length; i++)
            {
                UICamera.MouseOrTouch r = UICamera.PointerForId(ids[i]);
                string what = r == null ? "none" : r == UICamera.controllerPointer ? "controller"
                            : r == UICamera.mouseButtons[0] ? "mouse 0" : r == UICamera.mouseButtons[2] ? "mouse 2" : "other";
                table.Equal("PointerForId " + ids[i], what, records[i]);
            }
            UICamera.MouseOrTouch t9 = UICamera.PointerForId(9);
            table.Bool("a touch record is made once", t9 == UICamera.PointerForId(9) && t9.isNew, true);
            Reset();
            UIScene.Clear();
        }

        public static void Keys(CheckTable table)
        {
            s_Cam = MakeCamera();
            GameObject a = Receiver("A");
            Reset();
            Select(a);
            NoteRecorder.log.Clear();

            // Axis navigation: above 0.75 a step, then none until the repeat time passes.
            float[] values = {0.8F, 0.75F, -0.8F, -0.75F};
            int[] steps = {1, 0, -1, 0};
            for (int i = 0; i < values.Length; i++)
            {
                UICamera.nextAxisRepeatTime = -1F;
                s_Axis = values[i];
                table.Int("axis " + values[i], UICamera.AxisDirection(UIKitConstants.VerticalAxisName), steps[i]);
            }
            s_Axis = 0.8F;
            UICamera.nextAxisRepeatTime = -1F;
            UICamera.AxisDirection(UIKitConstants.VerticalAxisName);
            table.Near("the next step waits 0.25 s", UICamera.nextAxisRepeatTime - UIUnscaledClock.now, 0.25F, 0.0001F);
            table.Int("held within the wait: no step", UICamera.AxisDirection(UIKitConstants.VerticalAxisName), 0);
            UICamera.nextAxisRepeatTime = UIUnscaledClock.now - 0.001F;
            table.Int("held past the wait: a step", UICamera.AxisDirection(UIKitConstants.VerticalAxisName), 1);
            s_Axis = 0F;

            UICamera.nextAxisRepeatTime = -1F;
            s_Axis = -0.9F;
            s_Cam.HandleKeysAndController();
            s_Axis = 0F;
            table.Equal("axis down sends 274", NoteRecorder.Take(), "A.key 274");

            KeyCode[] keys = {KeyCode.Escape, KeyCode.JoystickButton1, KeyCode.W, KeyCode.LeftArrow, KeyCode.Tab};
            string[] sent = {"A.key 27", "A.key 27", "A.key 273", "A.key 276", "A.key 9"};
            for (int i = 0; i < keys.Length; i++)
            {
                s_Down.Clear();
                s_Down.Add(keys[i]);
                s_Cam.HandleKeysAndController();
                table.Equal("key " + keys[i], NoteRecorder.Take(), sent[i]);
            }
            table.Int("eventKey is cleared after the keys", (int)UICamera.eventKey, 0);

            // Confirm keys press and release the selection.
            KeyCode[] confirms = {KeyCode.Return, KeyCode.JoystickButton0};
            for (int i = 0; i < confirms.Length; i++)
            {
                UICamera.controllerPointer.lastClickTime = -10F;
                s_Down.Clear();
                s_Down.Add(confirms[i]);
                s_Cam.HandleKeysAndController();
                s_Down.Clear();
                s_Up.Add(confirms[i]);
                s_Cam.HandleKeysAndController();
                s_Up.Clear();
                table.Equal("confirm " + (int)confirms[i], NoteRecorder.Take(), "A.press True, A.press False, A.click");
            }

            // With the mouse on, a back key also requests no selection at the end of the frame.
            s_Down.Add(KeyCode.Escape);
            s_Cam.Update();
            s_Down.Clear();
            table.Bool("back key with the mouse: deselection pending", UICamera.pendingSelection == null && UICamera.selection == a, true);
            s_Cam.ApplyPendingSelection();
            table.Bool("and applied at the end of the frame", UICamera.selection == null, true);
            NoteRecorder.log.Clear();

            // A receiver's own notification is dropped while it handles one.
            a.GetComponent<NoteRecorder>().sendFromTap = true;
            UICamera.Dispatch(a, UIKitConstants.ClickNotification, null);
            table.Equal("nested notification", NoteRecorder.Take(), "A.click");
            UICamera.Dispatch(a, UIKitConstants.DoubleClickNotification, null);
            table.Equal("delivered again afterwards", NoteRecorder.Take(), "A.doubleclick");
            a.SetActive(false);
            UICamera.Dispatch(a, UIKitConstants.ClickNotification, null);
            UICamera.Dispatch(null, UIKitConstants.ClickNotification, null);
            table.Equal("inactive or missing objects get nothing", NoteRecorder.Take(), "");
            Reset();
            UIScene.Clear();
        }

        // A pause releases held pointers: no click, but drags still end with their drop.
        public static void Release(CheckTable table)
        {
            s_Cam = MakeCamera();
            GameObject a = Receiver("A");
            GameObject b = Receiver("B");
            Reset();
            Mouse(a, 0F, 0F, true, false);
            Mouse(a, 6F, 0F, false, false);
            Mouse(b, 6F, 0F, false, false);
            Touch(6, 0, 10F, 10F, 1, a);
            NoteRecorder.log.Clear();
            s_Cam.OnApplicationPause(true);
            table.Equal("held mouse drag and touch released by a pause", NoteRecorder.Take(),
                        "A.press False, A.select True, B.dragout A, A.dragend, A.press False, B.hover True, B.drop A");
            table.Int("no pointer stays pressed", UICamera.pressedPointerCount, 0);
            table.Int("the touch record is forgotten", UICamera.touchPointers.Count, 0);
            Reset();
            UIScene.Clear();
        }

        // The camera's update with the mouse resting over A: scrolls go to A, a due tooltip shows
        // once its time has passed or a Shift key is held, and a press hides it.
        public static void TooltipAndScroll(CheckTable table)
        {
            s_Cam = MakeCamera();
            s_Cam.touchInput = false;
            GameObject a = Receiver("A");
            Reset();
            UICamera.hoverTarget = a;
            s_Scroll = -0.5F;
            s_Cam.Update();
            table.Equal("the scroll axis reaches the hovered object", NoteRecorder.Take(), "A.scroll -0.5");
            s_Scroll = 0F;
            s_Cam.tooltipDueTime = UIUnscaledClock.now + 1F;
            s_Cam.Update();
            table.Equal("a tooltip not yet due", NoteRecorder.Take(), "");
            s_Shift = true;
            s_Cam.Update();
            s_Shift = false;
            table.Equal("Shift shows it early", NoteRecorder.Take(), "A.tooltip True");
            table.Bool("and nothing is due after", s_Cam.tooltipDueTime == 0F && s_Cam.tooltipTarget == a, true);
            Mouse(a, 0F, 0F, true, false);
            table.Bool("a press hides it", NoteRecorder.Take().StartsWith("A.tooltip False, A.press True"), true);
            Mouse(a, 0F, 0F, false, true);
            NoteRecorder.log.Clear();
            s_Cam.tooltipDueTime = UIUnscaledClock.now - 0.01F;
            UICamera.tooltipsEnabled = false;
            s_Cam.Update();
            table.Equal("tooltips switched off", NoteRecorder.Take(), "");
            UICamera.tooltipsEnabled = true;
            s_Cam.Update();
            table.Equal("a passed due time shows it", NoteRecorder.Take(), "A.tooltip True");
            s_Cam.SetTooltipVisible(false);
            Reset();
            UIScene.Clear();
        }

        // The delegate listener: one per object, unset delegates ignored, typed arguments passed on.
        public static void Listener(CheckTable table)
        {
            GameObject a = UIScene.Object("relay", null);
            GameObject dropped = UIScene.Object("dropped", null);
            UIDelegateListener l = UIDelegateListener.Attach(a);
            table.Bool("Attach twice gives one listener", l == UIDelegateListener.Attach(a) && a.GetComponents<UIDelegateListener>().Length == 1, true);
            List<string> heard = new List<string>();
            l.onDrop = (go, obj) => heard.Add("drop " + go.name + " " + obj.name);
            l.onPress = (go, on) => heard.Add("press " + go.name + " " + on);
            l.onDrag = (go, d) => heard.Add("drag " + d.x + "," + d.y);
            l.onKey = (go, k) => heard.Add("key " + (int)k);
            l.onDragEnter = go => heard.Add("over " + go.name);
            l.onTap = go => heard.Add("tap " + go.name);
            UICamera.Dispatch(a, UIKitConstants.ClickNotification, null);
            UICamera.Dispatch(a, UIKitConstants.PressNotification, true);
            UICamera.Dispatch(a, UIKitConstants.DragNotification, new Vector2(2F, -3F));
            UICamera.Dispatch(a, UIKitConstants.DropNotification, dropped);
            UICamera.Dispatch(a, UIKitConstants.KeyNotification, KeyCode.Escape);
            UICamera.Dispatch(a, UIKitConstants.DragOverNotification, dropped);
            table.Equal("handled notifications", string.Join("|", heard.ToArray()),
                        "tap relay|press relay True|drag 2,-3|drop relay dropped|key 27|over relay");
            heard.Clear();
            string[] unset = {UIKitConstants.DoubleClickNotification, UIKitConstants.HoverNotification,
                              UIKitConstants.SelectNotification, UIKitConstants.DragStartNotification,
                              UIKitConstants.DragOutNotification, UIKitConstants.DragEndNotification,
                              UIKitConstants.ScrollNotification, UIKitConstants.TooltipNotification,
                              UIKitConstants.SubmitNotification};
            object[] args = {null, true, true, null, dropped, null, 1.5F, true, null};
            for (int i = 0; i < unset.Length; i++)
                UICamera.Dispatch(a, unset[i], args[i]);
            table.Int("notifications without a delegate are ignored", heard.Count, 0);
            table.Bool("Attach of nothing", UIDelegateListener.Attach(null) == null, true);
            UIScene.Clear();
        }
    }
}

namespace UIKitScripts
{
    // Counts the screen-change broadcasts that reach an object below a UI root.
    public class ScreenChangeCounter : MonoBehaviour
    {
        public int heard;

        public void OnScreenResize()
        {
            heard++;
        }
    }

    // UI camera rules that span frames: the host ends the frame (and changes the screen) between steps.
    public static class InputFrameChecks
    {
        private static UICamera s_Cam;
        private static GameObject s_A;
        private static ScreenChangeCounter s_Counter;
        private static int s_Raised;

        private static void Raised()
        {
            s_Raised++;
        }

        public static void Step(CheckTable table, int step)
        {
            if (step == 0)
            {
                s_Cam = InputChecks.MakeCamera();
                s_A = InputChecks.Receiver("A");
                GameObject root = UIScene.Object("root", null);
                root.AddComponentOfType<UIScaleRoot>();
                s_Counter = UIScene.Object("below", root).AddComponentOfType<ScreenChangeCounter>();
                UICamera.screenChanged += Raised;
                s_Cam.LateUpdate();
                s_Raised = 0;
                UICamera.pendingSelection = null;
                // Press and release in one frame: the click selects at once.
                UICamera.MouseOrTouch m = UICamera.mouseButtons[0];
                m.target = s_A;
                m.previousTarget = s_A;
                m.delta = Vector2.zero;
                UICamera.inputScheme = UIInputScheme.Mouse;
                s_Cam.HandleMouseButton(0, true, true);
                table.Bool("a click selects at once", UICamera.selection == s_A, true);
                return;
            }
            table.Bool("and the selection outlasts the end of the frame", UICamera.selection == s_A, true);
            s_Cam.LateUpdate();
            s_Cam.LateUpdate();
            table.Int("a new screen size: one broadcast below the root", s_Counter.heard, 1);
            table.Int("and one screen-change call", s_Raised, 1);
            UICamera.screenChanged -= Raised;
            UICamera.pendingSelection = null;
            UICamera.RequestSelection(null, UIInputScheme.Controller);
            s_Cam.ApplyPendingSelection();
            UIScene.Clear();
        }
    }
}

namespace UIKitScripts
{
    // The UI camera list by depth, the cameras that see a layer, and the body a top panel gets
    // under a UI camera that casts 3D rays.
    public static class CameraListChecks
    {
        private static UICamera Make(string name, float depth, int mask, UIRaycastMode mode)
        {
            GameObject go = UIScene.Object(name, null);
            Camera cam = go.AddComponentOfType<Camera>();
            cam.depth = depth;
            cam.cullingMask = mask;
            UICamera ui = go.AddComponentOfType<UICamera>();
            ui.raycastMode = mode;
            return ui;
        }

        private static string Names()
        {
            string text = "";
            for (int i = 0; i < UICamera.activeCameras.count; i++)
                text += (i > 0 ? " " : "") + UICamera.activeCameras[i].name;
            return text;
        }

        public static void Run(CheckTable table)
        {
            GameObject mainObject = UIScene.Object("main", null);
            Camera main = mainObject.AddComponentOfType<Camera>();
            mainObject.tag = "MainCamera";
            main.cullingMask = -1;
            table.Bool("without UI cameras the main camera sees layer 9", UIKitTools.CameraSeeingLayer(9) == main, true);

            UICamera first = Make("first", 1F, 1 << 9, UIRaycastMode.WidgetsByDepth3D);
            Make("second", 1F, 1 << 9 | 1 << 10, UIRaycastMode.WidgetsByDepth2D);
            UICamera top = Make("top", 5F, 1 << 11, UIRaycastMode.PhysicsWorld3D);
            table.Equal("highest depth first, equal depths in registration order", Names(), "top first second");
            table.Bool("the first live camera handles events", UICamera.firstActiveUICamera == top, true);
            top.enabled = false;
            table.Bool("disabling it hands them to the next", UICamera.firstActiveUICamera == first, true);
            table.Equal("and leaves the list", Names(), "first second");
            top.enabled = true;

            int[] layers = {9, 10, 11, 41, 12};
            string[] ui = {"first", "second", "top", "first", "none"};
            string[] seen = {"first", "second", "top", "first", "main"};
            for (int i = 0; i < layers.Length; i++)
            {
                UICamera found = UICamera.CameraForLayer(layers[i]);
                table.Equal("CameraForLayer " + layers[i], found ? found.name : "none", ui[i]);
                Camera cam = UIKitTools.CameraSeeingLayer(layers[i]);
                table.Equal("CameraSeeingLayer " + layers[i], cam ? cam.name : "none", seen[i]);
            }

            // A top panel gets a kinematic body without gravity under a 3D UI camera only.
            int[] panelLayers = {9, 10, 11};
            string[] bodies = {"kinematic no-gravity", "none", "kinematic no-gravity"};
            for (int i = 0; i < panelLayers.Length; i++)
            {
                GameObject go = UIScene.Object("panel " + panelLayers[i], null);
                go.layer = panelLayers[i];
                UIPanel panel = go.AddComponentOfType<UIPanel>();
                panel.Start();
                Rigidbody body = go.GetComponent<Rigidbody>();
                string what = body ? (body.isKinematic ? "kinematic" : "dynamic") + (body.useGravity ? " gravity" : " no-gravity") : "none";
                table.Equal("panel on layer " + panelLayers[i], what, bodies[i]);
                if (i == 0)
                {
                    GameObject inner = UIScene.Object("inner", go);
                    inner.layer = 9;
                    inner.AddComponentOfType<UIPanel>().Start();
                    table.Bool("a panel inside another gets none", inner.GetComponent<Rigidbody>() == null, true);
                }
            }
            UIScene.Clear();
            table.Int("destroyed cameras leave the list", UICamera.activeCameras.count, 0);
        }
    }
}
