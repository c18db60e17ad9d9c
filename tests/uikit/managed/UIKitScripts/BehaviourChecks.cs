using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Receives the messages that scene data names; the private one must never be reached by data.
    public class DataMessageProbe : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        public void OnMenuPick(GameObject sender)
        {
            log.Add(gameObject.name + " pick from " + sender.name);
        }

        private void Secret()
        {
            log.Add(gameObject.name + " secret");
        }

        public static string Take()
        {
            string text = string.Join(", ", log.ToArray());
            log.Clear();
            return text;
        }
    }

    // Buttons, press reactions, hooks, shortcuts and the navigation node, driven by calling their
    // notification handlers the way the UI camera delivers them.
    public static class BehaviourChecks
    {
        public static readonly List<string> fired = new List<string>();

        public static string Take()
        {
            string text = string.Join(", ", fired.ToArray());
            fired.Clear();
            return text;
        }

        public static void ResetCamera()
        {
            UICamera.currentPointer = null;
            UICamera.hoverTarget = null;
            UICamera.rayHitObject = null;
            UICamera.pendingSelection = null;
            UICamera.inputScheme = UIInputScheme.Mouse;
            UICamera.textInputFocused = false;
            UICamera.pointerId = -1;
            UICamera.controllerPointer = new UICamera.MouseOrTouch();
        }

        private static UIPushButton Button(UIPanel panel, string name)
        {
            QuadWidget w = UIScene.Quad(panel, name, 0, UIScene.Look(name));
            UIPushButton b = w.gameObject.AddComponentOfType<UIPushButton>();
            b.Awake();
            return b;
        }

        public static void PushButton(CheckTable table)
        {
            ResetCamera();
            fired.Clear();
            UIPanel panel = UIScene.Panel("buttons", 0);
            UIPushButton a = Button(panel, "a");
            UIPushButton b = Button(panel, "b");
            a.gameObject.AddComponentOfType<BoxCollider>();
            b.gameObject.AddComponentOfType<BoxCollider>();
            UICallbackBinding.Append(a.onTap, () => {
                fired.Add("a active=" + (UIPushButton.activeButton == a));
                b.OnTap();
            });
            UICallbackBinding.Append(b.onTap, () => fired.Add("b"));
            a.OnTap();
            table.Equal("a tap fires a with activeButton set; b tapped inside it fires nothing", Take(), "a active=True");
            table.Bool("activeButton is cleared afterwards", UIPushButton.activeButton == null, true);
            b.OnTap();
            table.Equal("b fires on its own tap", Take(), "b");

            // Interactivity follows the collider, or the behaviour's own flag without one.
            a.isInteractive = false;
            table.Equal("a collider button switched off: collider, state",
                        a.GetComponent<BoxCollider>().enabled + " " + a.state, "False Inactive");
            a.OnTap();
            table.Equal("a button that is not interactive does not fire", Take(), "");
            a.isInteractive = true;
            table.Equal("switched on again", a.GetComponent<BoxCollider>().enabled + " " + a.state, "True Idle");
            UIPushButton loose = Button(panel, "loose");
            loose.state = UIStateTint.InteractionState.Highlighted;
            table.Bool("a button without colliders is not interactive", loose.isInteractive, false);
            loose.isInteractive = true;
            table.Equal("setting it enables the behaviour, the state stays",
                        loose.enabled + " " + loose.state, "True Highlighted");
            loose.isInteractive = false;
            table.Equal("and clearing it disables the behaviour, which shows idle", loose.enabled + " " + loose.state,
                        "False Idle");

            // Release over the button.
            object[,] releases = {
                { UIInputScheme.Touch, true, true, UIStateTint.InteractionState.Idle },
                { UIInputScheme.Mouse, true, true, UIStateTint.InteractionState.Highlighted },
                { UIInputScheme.Mouse, true, false, UIStateTint.InteractionState.Idle },
                { UIInputScheme.Controller, true, false, UIStateTint.InteractionState.Highlighted },
                { UIInputScheme.Mouse, false, true, UIStateTint.InteractionState.Idle },
            };
            for (int i = 0; i < releases.GetLength(0); i++)
            {
                UICamera.MouseOrTouch touch = new UICamera.MouseOrTouch();
                touch.target = (bool)releases[i, 1] ? a.gameObject : null;
                UICamera.currentPointer = touch;
                UICamera.inputScheme = (UIInputScheme)releases[i, 0];
                UICamera.hoverTarget = (bool)releases[i, 2] ? a.gameObject : null;
                a.OnPressChange(true);
                string held = a.state.ToString();
                a.OnPressChange(false);
                table.Equal("release " + releases[i, 0] + ", over " + releases[i, 1] + ", hovered " + releases[i, 2],
                            held + " " + a.state, "Held " + releases[i, 3]);
            }
            UICamera.currentPointer = null;
            a.OnPressChange(true);
            table.Equal("a press without an active touch changes nothing", a.state.ToString(), "Idle");

            // A new default colour: re-applied when idle, the highlight kept when highlighted.
            Color red = new Color(1F, 0F, 0F, 1F);
            Color blue = new Color(0F, 0F, 1F, 1F);
            a.state = UIStateTint.InteractionState.Highlighted;
            a.defaultColor = red;
            UIColorTween tw = a.GetComponent<UIColorTween>();
            table.Equal("default colour set while highlighted: state", a.state.ToString(), "Highlighted");
            table.Same("and the tween still heads for the highlight", tw.to, a.highlightedColor);
            a.state = UIStateTint.InteractionState.Idle;
            a.defaultColor = blue;
            table.Same("set while idle: the new colour is tweened in", tw.to, blue);
            a.state = UIStateTint.InteractionState.Inactive;
            a.defaultColor = red;
            table.Same("set while inactive: the inactive colour stays", tw.to, a.inactiveColor);
            a.enabled = false;
            table.Same("disabling returns the target to the default colour at once",
                       a.GetComponent<UIWidget>().color, red);

            // The activator.
            GameObject page = UIScene.Object("page", null);
            UIClickActivator act = a.gameObject.AddComponentOfType<UIClickActivator>();
            act.target = page;
            act.activate = false;
            act.OnTap();
            table.Bool("the activator deactivates its target", page.activeSelf, false);
            UIScene.Clear();
        }

        public static void PressReactions(CheckTable table)
        {
            ResetCamera();
            GameObject go = UIScene.Object("pressed", null);
            go.transform.localPosition = new Vector3(10F, 10F, 0F);
            go.transform.localRotation = Quaternion.Euler(0F, 0F, 30F);
            UIPressOffset offset = go.AddComponentOfType<UIPressOffset>();
            UIPressRotation rotation = go.AddComponentOfType<UIPressRotation>();
            UIPressScale scale = go.AddComponentOfType<UIPressScale>();
            offset.hoverValue = new Vector3(0F, 1F, 0F);
            offset.Start();
            rotation.Start();
            scale.Start();

            offset.OnPressChange(true);
            UIPositionTween pos = go.GetComponent<UIPositionTween>();
            table.Same("offset held by default by (2, -2, 0)", pos.to, new Vector3(12F, 8F, 0F));
            table.Equal("with ease in and out", pos.method, UITweenMethod.EaseInOut);
            UICamera.inputScheme = UIInputScheme.Mouse;
            UICamera.rayHitObject = go;
            offset.OnPressChange(false);
            table.Same("released with the mouse still over it: rest + hover", pos.to, new Vector3(10F, 11F, 0F));
            UICamera.inputScheme = UIInputScheme.Touch;
            offset.OnPressChange(true);
            offset.OnPressChange(false);
            table.Same("released with touch input: rest", pos.to, new Vector3(10F, 10F, 0F));

            rotation.OnHoverChange(true);
            UIRotationTween rot = go.GetComponent<UIRotationTween>();
            Vector3 rest = Quaternion.Euler(0F, 0F, 30F).eulerAngles;
            bool[] downs = { true, false };
            for (int i = 0; i < downs.Length; i++)
            {
                rotation.OnPressChange(downs[i]);
                table.Near("rotation defaults, press " + downs[i] + ": rest", rot.to, rest, 1e-4F);
                rotation.OnHoverChange(downs[i]);
                table.Near("rotation defaults, hover " + downs[i] + ": rest", rot.to, rest, 1e-4F);
            }
            scale.OnHoverChange(true);
            UIScaleTween sc = go.GetComponent<UIScaleTween>();
            table.Near("scale hovered by default", sc.to, new Vector3(1.1F, 1.1F, 1.1F), 1e-6F);
            scale.OnPressChange(true);
            table.Near("scale held by default", sc.to, new Vector3(1.05F, 1.05F, 1.05F), 1e-6F);

            // Disabling snaps back to the rest captured at the first start.
            pos.value = new Vector3(40F, 40F, 0F);
            go.transform.localPosition = new Vector3(50F, 50F, 0F);
            offset.Start();
            offset.enabled = false;
            table.Same("disabled: back at the first rest value", go.transform.localPosition, new Vector3(10F, 10F, 0F));
            offset.OnPressChange(true);
            table.Same("a disabled reaction ignores presses", go.transform.localPosition, new Vector3(10F, 10F, 0F));
            UIScene.Clear();
        }

        public static void Messenger(CheckTable table)
        {
            ResetCamera();
            DataMessageProbe.log.Clear();
            UIKitTools.AllowDataMessage("OnMenuPick");
            GameObject sender = UIScene.Object("sender", null);
            GameObject target = UIScene.Object("target", null);
            GameObject child = UIScene.Object("child", target);
            target.AddComponentOfType<DataMessageProbe>();
            child.AddComponentOfType<DataMessageProbe>();
            UIEventMessenger m = sender.AddComponentOfType<UIEventMessenger>();
            m.target = target;
            m.messageName = "OnMenuPick";
            m.fireOn = UIEventMessenger.FireOn.Released;
            m.OnPressChange(true);
            m.OnPressChange(false);
            UICamera.hoverTarget = null;
            m.OnPressChange(false);
            table.Equal("Released sends on every release, also outside", DataMessageProbe.Take(),
                        "target pick from sender, target pick from sender");
            m.OnTap();
            m.OnHoverChange(true);
            table.Equal("other interactions send nothing", DataMessageProbe.Take(), "");
            m.alsoChildren = true;
            m.OnPressChange(false);
            table.Equal("with children: the target and each object under it", DataMessageProbe.Take(),
                        "target pick from sender, child pick from sender");

            UIEventMessenger empty = child.AddComponentOfType<UIEventMessenger>();
            empty.fireOn = UIEventMessenger.FireOn.Tapped;
            empty.OnTap();
            table.Equal("an empty message name sends nothing", DataMessageProbe.Take(), "");
            table.Bool("and leaves the target empty", empty.target == null, true);
            empty.messageName = "Secret";
            empty.OnTap();
            table.Equal("a name from data that is not registered is refused", DataMessageProbe.Take(), "");
            table.Bool("an engine message cannot be registered", UIKitTools.AllowDataMessage("OnDestroy"), false);
            UIScene.Clear();
        }

        public static void LegacyNavigation(CheckTable table)
        {
            GameObject a = UIScene.Object("nav", null);
            GameObject up = UIScene.Object("up", null);
            GameObject oldUp = UIScene.Object("old up", null);
            GameObject oldDown = UIScene.Object("old down", null);
            a.SetActive(false);
            UILegacyNavigationItem item = a.AddComponentOfType<UILegacyNavigationItem>();
            item.upNeighbor = up;
            item.legacyUp = oldUp.transform;
            item.legacyDown = oldDown.transform;
            a.SetActive(true);
            table.Equal("a base reference wins and the older one stays",
                        item.upNeighbor.name + " " + (item.legacyUp != null), "up True");
            table.Equal("an empty base reference takes the older one, which is cleared",
                        item.downNeighbor.name + " " + (item.legacyDown == null), "old down True");
            table.Bool("and the node registered", UIKeyFocusNode.registry.Includes(item), true);
            UIScene.Clear();
        }

        public static void Hooks(CheckTable table)
        {
            ResetCamera();
            fired.Clear();
            GameObject a = UIScene.Object("hooks a", null);
            GameObject b = UIScene.Object("hooks b", null);
            UIEventHooks ha = a.AddComponentOfType<UIEventHooks>();
            UIEventHooks hb = b.AddComponentOfType<UIEventHooks>();
            UICallbackBinding.Append(ha.onTapped, () => {
                fired.Add("a tapped, firing a=" + (UIEventHooks.firing == ha));
                hb.OnHoverChange(true);
            });
            UICallbackBinding.Append(hb.onHoverEnter, () => fired.Add("b hover"));
            UICallbackBinding.Append(hb.onDragMoved, () => fired.Add("b drag"));
            ha.OnTap();
            table.Equal("a callback making another hooks object handle a message fires nothing there", Take(),
                        "a tapped, firing a=True");
            hb.OnHoverChange(true);
            hb.OnHoverChange(false);
            hb.OnDragMove(new Vector2(1F, 0F));
            table.Equal("outside it b fires its own lists", Take(), "b hover, b drag");

            // The relay passes the switched-on notifications with their arguments.
            GameObject relayed = InputChecks.Receiver("R");
            UIEventRelay relay = a.AddComponentOfType<UIEventRelay>();
            relay.target = relayed;
            relay.relayPress = true;
            relay.relayScroll = true;
            relay.OnPressChange(true);
            relay.OnTap();
            relay.OnScrollWheel(0.5F);
            table.Equal("relay: press and scroll on, tap off", NoteRecorder.Take(), "R.press True, R.scroll 0.5");
            UIScene.Clear();
        }

        private static readonly HashSet<KeyCode> s_Down = new HashSet<KeyCode>();
        private static readonly HashSet<KeyCode> s_Up = new HashSet<KeyCode>();
        private static readonly HashSet<KeyCode> s_Held = new HashSet<KeyCode>();

        private static void UseKeys()
        {
            s_Down.Clear();
            s_Up.Clear();
            s_Held.Clear();
            UICamera.keyDownQuery = k => s_Down.Contains(k);
            UICamera.keyUpQuery = k => s_Up.Contains(k);
            UICamera.keyHeldQuery = k => s_Held.Contains(k);
        }

        public static void RestoreKeys()
        {
            UICamera.keyDownQuery = Input.GetKeyDown;
            UICamera.keyUpQuery = Input.GetKeyUp;
            UICamera.keyHeldQuery = Input.GetKey;
        }

        public static void Shortcuts(CheckTable table)
        {
            ResetCamera();
            UseKeys();
            NoteRecorder.log.Clear();
            GameObject go = InputChecks.Receiver("K");
            UIKeyShortcut key = go.AddComponentOfType<UIKeyShortcut>();
            key.keyCode = KeyCode.Return;
            key.action = UIKeyShortcut.Action.Both;
            key.modifierKey = UIKeyShortcut.Modifier.ShiftHeld;
            key.Start();

            object[,] cases = {
                // shift held, text field focused, what the object hears, the selection asked for
                { false, false, "", "" },
                { true, true, "", "" },
                { true, false, "K.press True, K.press False, K.click", "K" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                UICamera.pendingSelection = null;
                s_Held.Clear();
                if ((bool)cases[i, 0])
                    s_Held.Add(KeyCode.LeftShift);
                UICamera.textInputFocused = (bool)cases[i, 1];
                s_Down.Add(KeyCode.Return);
                key.Update();
                s_Down.Clear();
                s_Up.Add(KeyCode.Return);
                key.Update();
                s_Up.Clear();
                string name = "Both, shift " + cases[i, 0] + ", text field focused " + cases[i, 1];
                table.Equal(name + ": notifications", NoteRecorder.Take(), cases[i, 2]);
                table.Equal(name + ": selection", UICamera.pendingSelection ? UICamera.pendingSelection.name : "",
                            cases[i, 3]);
            }
            table.Bool("the controller pointer is left without a target", UICamera.controllerPointer.target == null,
                       true);

            // A press that began before the shortcut watched the key releases but does not tap.
            key.action = UIKeyShortcut.Action.PressAndTap;
            key.modifierKey = UIKeyShortcut.Modifier.NoModifier;
            UICamera.textInputFocused = false;
            s_Up.Add(KeyCode.Return);
            key.Update();
            table.Equal("a release without its press: no tap", NoteRecorder.Take(), "K.press False");

            // Submitting a text field with the shortcut's own key does not move the selection on that
            // key's release; the next release does.
            UIPanel panel = UIScene.Panel("shortcut field", 0);
            UITextLabel label = UIScene.Widget<UITextLabel>(panel, "field", 0);
            label.kitFont = TextLayoutChecks.BitmapFont("shortcut font");
            UITextInput input = label.gameObject.AddComponentOfType<UITextInput>();
            input.label = label;
            UIKeyShortcut focus = label.gameObject.AddComponentOfType<UIKeyShortcut>();
            focus.keyCode = KeyCode.Return;
            focus.action = UIKeyShortcut.Action.Focus;
            focus.Start();
            UICamera.eventKey = KeyCode.Return;
            UICallbackBinding.ExecuteAll(input.submitCallbacks);
            UICamera.eventKey = KeyCode.None;
            string[] selected = new string[2];
            for (int i = 0; i < 2; i++)
            {
                UICamera.pendingSelection = null;
                focus.Update();
                selected[i] = UICamera.pendingSelection ? UICamera.pendingSelection.name : "none";
            }
            table.Equal("submitted with the shortcut's key: first release, second release", string.Join(" ", selected),
                        "none field");
            s_Up.Clear();
            RestoreKeys();
            UIScene.Clear();
            ResetCamera();
        }

        private static UIKeyFocusNode Node(string name, float x, float y)
        {
            GameObject go = UIScene.Object(name, null);
            go.transform.position = new Vector3(x, y, 0F);
            return go.AddComponentOfType<UIKeyFocusNode>();
        }

        private static string Moved(UIKeyFocusNode from, KeyCode key)
        {
            UICamera.pendingSelection = null;
            from.OnKeyInput(key);
            return UICamera.pendingSelection ? UICamera.pendingSelection.name : "none";
        }

        public static void Navigation(CheckTable table)
        {
            ResetCamera();
            UseKeys();
            UIKeyFocusNode.registry.ResetCount();
            UIKeyFocusNode a = Node("a", 0F, 0F);

            // One candidate at a time: the cosine limit of 0.707.
            object[,] alone = {
                { 1F, 1F, "cand" }, { 1F, 1.02F, "none" }, { 1F, 0.98F, "cand" }, { -1F, 0F, "none" }, { 5F, 0F, "cand" },
            };
            for (int i = 0; i < alone.GetLength(0); i++)
            {
                UIKeyFocusNode c = Node("cand", (float)alone[i, 0], (float)alone[i, 1]);
                table.Equal("right arrow, one candidate at (" + alone[i, 0] + ", " + alone[i, 1] + ")",
                            Moved(a, KeyCode.RightArrow), alone[i, 2]);
                Object.DestroyImmediate(c.gameObject);
                UIKeyFocusNode.registry.RemoveFirst(c);
            }

            // Sideways distance weighs double.
            UIKeyFocusNode far = Node("far", 3F, 0F);
            UIKeyFocusNode off = Node("off", 2F, 1.2F);
            table.Equal("(3, 0) beats (2, 1.2): sideways counts double", Moved(a, KeyCode.RightArrow), "far");
            UIKeyFocusNode up = Node("up", 0F, 4F);
            table.Equal("up arrow", Moved(a, KeyCode.UpArrow), "up");
            table.Equal("Tab: the right neighbour first", Moved(a, KeyCode.Tab), "far");
            s_Held.Add(KeyCode.RightShift);
            table.Equal("Shift+Tab: left, then up", Moved(a, KeyCode.Tab), "up");
            s_Held.Clear();

            // A button that is not interactive is never chosen.
            far.gameObject.AddComponentOfType<UIPushButton>();
            table.Equal("a node whose button is not interactive is skipped", Moved(a, KeyCode.RightArrow), "off");

            // Explicit neighbours and forbidden searches.
            UIKeyFocusNode lone = Node("lone", 100F, 100F);
            lone.autoSearch = UIKeyFocusNode.AutoSearch.NoSearch;
            KeyCode[] keys = { KeyCode.UpArrow, KeyCode.DownArrow, KeyCode.LeftArrow, KeyCode.RightArrow, KeyCode.Tab };
            string moves = "";
            for (int i = 0; i < keys.Length; i++)
                moves += Moved(lone, keys[i]) + " ";
            table.Equal("NoSearch without neighbours: no key moves", moves, "none none none none none ");
            lone.rightNeighbor = up.gameObject;
            s_Held.Add(KeyCode.LeftShift);
            table.Equal("Shift+Tab with only a right neighbour moves right", Moved(lone, KeyCode.Tab), "up");
            s_Held.Clear();
            lone.autoSearch = UIKeyFocusNode.AutoSearch.VerticalOnly;
            up.gameObject.SetActive(false);
            table.Equal("an inactive explicit neighbour on a forbidden axis: nothing",
                        Moved(lone, KeyCode.RightArrow), "none");
            a.rightNeighbor = up.gameObject;
            table.Equal("an inactive explicit neighbour falls back to the search", Moved(a, KeyCode.RightArrow), "off");
            up.gameObject.SetActive(true);
            a.tapTarget = off.gameObject;
            UICamera.pendingSelection = null;
            a.OnTap();
            table.Equal("a tap selects the tap target", UICamera.pendingSelection ? UICamera.pendingSelection.name : "", "off");
            RestoreKeys();
            UIScene.Clear();
            UIKeyFocusNode.registry.ResetCount();
            ResetCamera();
        }

        private static UIAtlasSprite AtlasSprite(UIPanel panel, UISpriteAtlas atlas, string name)
        {
            UIAtlasSprite sprite = UIScene.Widget<UIAtlasSprite>(panel, name, 0);
            sprite.atlas = atlas;
            sprite.spriteName = "idle";
            return sprite;
        }

        public static void SpriteButtons(CheckTable table)
        {
            ResetCamera();
            UIPanel panel = UIScene.Panel("sprite buttons", 0);
            UISpriteAtlas atlas = ImageChecks.MakeAtlas("button atlas", 64, ImageChecks.Record("idle", 8, 8),
                                                        ImageChecks.Record("hover", 8, 8), ImageChecks.Record("held", 8, 8),
                                                        ImageChecks.Record("greyed", 8, 8));
            UIAtlasSprite face = AtlasSprite(panel, atlas, "push face");
            face.gameObject.AddComponentOfType<BoxCollider>();
            UIPushButton push = face.gameObject.AddComponentOfType<UIPushButton>();
            push.Awake();
            push.heldSpriteName = "held";
            string[] shown = new string[4];
            UIStateTint.InteractionState[] states = {
                UIStateTint.InteractionState.Highlighted, UIStateTint.InteractionState.Held,
                UIStateTint.InteractionState.Inactive, UIStateTint.InteractionState.Idle };
            for (int i = 0; i < states.Length; i++)
            {
                push.state = states[i];
                shown[i] = face.spriteName;
            }
            table.Equal("push button, hover and inactive names empty: highlighted, held, inactive, idle",
                        string.Join(" ", shown), "idle held held idle");
            push.idleSprite = "greyed";
            table.Equal("a new idle sprite while idle is shown at once", face.spriteName, "greyed");

            UIAtlasSprite swapFace = AtlasSprite(panel, atlas, "swap face");
            GameObject swapObject = UIScene.Object("swap", panel.gameObject);
            swapFace.transform.parent = swapObject.transform;
            swapObject.AddComponentOfType<BoxCollider>();
            UISpriteSwapButton swap = swapObject.AddComponentOfType<UISpriteSwapButton>();
            swap.hoverSpriteName = "hover";
            swap.heldSpriteName = "missing";
            swap.Awake();
            table.Equal("empty names take the loaded sprite", swap.idleSpriteName + " " + swap.inactiveSpriteName,
                        "idle idle");
            swap.OnHoverChange(true);
            table.Equal("hovered", swapFace.spriteName, "hover");
            swap.OnPressChange(true);
            table.Equal("a sprite name the atlas lacks is ignored", swapFace.spriteName, "hover");
            swap.isInteractive = false;
            table.Equal("not interactive: the inactive sprite", swapFace.spriteName, "idle");

            // A localised sprite name also becomes the swap button's idle sprite.
            UILocalizedText loc = swapFace.gameObject.AddComponentOfType<UILocalizedText>();
            loc.Apply("greyed");
            table.Equal("localised: sprite and the button's idle name", swapFace.spriteName + " " + swap.idleSpriteName,
                        "greyed greyed");
            UIScene.Clear();
        }
    }
}
