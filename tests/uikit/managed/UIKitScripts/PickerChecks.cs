using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Hears the picker's older notification, and a private method a data name must never reach.
    public class PickerEar : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();

        public void OnSelectionChange(string value)
        {
            heard.Add(value);
        }

        private void Reset()
        {
            heard.Add("reset");
        }
    }

    // The option picker's value and notifications, its popup, and choices saved in the preferences.
    public static class PickerChecks
    {
        private static UIOptionPicker Picker(UIPanel panel, string name, params string[] options)
        {
            QuadWidget q = UIScene.Quad(panel, name, 0, UIScene.Look(name));
            q.SetSize(80, 20);
            UIOptionPicker p = q.gameObject.AddComponentOfType<UIOptionPicker>();
            for (int i = 0; i < options.Length; i++)
                p.AddOption(options[i]);
            return p;
        }

        private static UISpriteData Bordered(string name, int border)
        {
            UISpriteData r = ImageChecks.Record(name, 32, 32);
            r.insetLeft = border;
            r.insetRight = border;
            r.insetTop = border;
            r.insetBottom = border;
            return r;
        }

        private static string LabelNames(UIOptionPicker p)
        {
            List<string> names = new List<string>();
            for (int i = 0; i < p.optionLabels.Count; i++)
                names.Add(p.optionLabels[i].name + "=" + p.optionLabels[i].text);
            return string.Join(" ", names.ToArray());
        }

        public static void Values(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIPanel panel = UIScene.Panel("pickers", 0);
            UIOptionPicker p = Picker(panel, "picker", "red", "green", "blue");
            List<string> heard = new List<string>();
            UICallbackBinding.Append(p.selectionChangedCallbacks, () => heard.Add(UIOptionPicker.activeSender.value));

            p.value = "";
            table.Equal("an empty value is stored and notifies nothing", "[" + p.value + "] " + heard.Count, "[] 0");
            p.Start();
            table.Equal("start with options and no value: the first, notified once", p.value + " " + string.Join(",", heard.ToArray()),
                        "red red");
            p.value = "red";
            table.Int("the same text again notifies again", heard.Count, 2);
            p.value = "purple";
            table.Equal("a text outside the options is kept; no datum", p.value + " " + (p.selectedData == null), "purple True");
            p.optionData[1] = 7;
            p.value = "green";
            table.Equal("the datum of the chosen option", p.selectedData, 7);

            // A callback that sets the value again stores it without a nested notification.
            UIOptionPicker q = Picker(panel, "nested", "x", "y");
            int calls = 0;
            UICallbackBinding.Append(q.selectionChangedCallbacks, () => { calls++; q.value = "y"; });
            q.value = "x";
            table.Equal("re-set inside the notification", q.value + " " + calls, "y 1");
            table.Bool("activeSender is cleared afterwards", UIOptionPicker.activeSender == null, true);

            // A failing older handler is logged; the picker still notifies later changes.
            UIOptionPicker f = Picker(panel, "failing", "x", "y");
            int later = 0;
            UICallbackBinding.Append(f.selectionChangedCallbacks, () => later++);
            f.legacySelectionHandler = v => { throw new System.InvalidOperationException("handler broke on " + v); };
            f.value = "x";
            f.legacySelectionHandler = null;
            f.value = "y";
            table.Equal("after a failing handler: sender cleared, callbacks ran both times",
                        (UIOptionPicker.activeSender == null) + " " + later, "True 2");

            // The older receiver hears the default message only while no callback is bound; a message name
            // from data that is not registered is refused.
            UIOptionPicker older = Picker(panel, "older", "x", "y");
            PickerEar ear = UIScene.Object("ear", null).AddComponentOfType<PickerEar>();
            older.legacyReceiver = ear.gameObject;
            older.value = "x";
            older.legacyMessage = "Reset";
            older.value = "y";
            older.legacyMessage = UIKitConstants.PickerLegacyMessage;
            UICallbackBinding.Append(older.selectionChangedCallbacks, () => { });
            older.OnEnable();
            older.value = "x";
            table.Equal("older receiver: default message, refused name, then migrated away",
                        string.Join(",", ear.heard.ToArray()) + " " + (older.legacyReceiver == null), "x True");

            // The older label target is bound to its show-current-choice, localised when asked.
            UIOptionPicker withLabel = Picker(panel, "labelled", "one", "two");
            UITextLabel shown = UIScene.Widget<UITextLabel>(panel, "shown", 0);
            withLabel.legacyTargetLabel = shown;
            withLabel.Start();
            withLabel.value = "two";
            table.Equal("the older label shows the choice", shown.text + " " + (withLabel.legacyTargetLabel == null), "two True");

            // Fonts: one setter, the kinds kept apart.
            UIKitFont bitmap = TextLayoutChecks.BitmapFont("picker font");
            p.anyFont = bitmap;
            table.Equal("a bitmap font through anyFont", (p.glyphFont == bitmap) + " " + p.hasFont, "True True");
            p.anyFont = panel;
            table.Bool("anything else changes nothing", p.glyphFont == bitmap, true);

            // Opening triggers, by trigger and pointer (-2 is the right button).
            object[,] triggers = {
                { UIOptionPicker.OpenTrigger.Tap, -1, true }, { UIOptionPicker.OpenTrigger.SecondaryTap, -1, false },
                { UIOptionPicker.OpenTrigger.SecondaryTap, 0, false }, { UIOptionPicker.OpenTrigger.SecondaryTap, -2, true },
                { UIOptionPicker.OpenTrigger.DoubleTap, -1, false }, { UIOptionPicker.OpenTrigger.ByCode, -2, false },
            };
            UISpriteAtlas atlas = ImageChecks.MakeAtlas("skin", 64, Bordered("bg", 4), Bordered("marker", 2));
            UIOptionPicker t = Picker(panel, "tapped", "a", "b");
            t.skinAtlas = atlas;
            t.panelSpriteName = "bg";
            t.markerSpriteName = "marker";
            t.glyphFont = bitmap;
            t.animatePopup = false;
            for (int i = 0; i < triggers.GetLength(0); i++)
            {
                t.openTrigger = (UIOptionPicker.OpenTrigger)triggers[i, 0];
                UICamera.pointerId = (int)triggers[i, 1];
                t.OnTap();
                table.Bool(triggers[i, 0] + " tapped by pointer " + triggers[i, 1] + " opens", t.popupShown, (bool)triggers[i, 2]);
                t.ClosePopup();
            }
            t.openTrigger = UIOptionPicker.OpenTrigger.DoubleTap;
            t.OnDoubleTap();
            table.Bool("DoubleTap opens on a double tap", t.popupShown, true);
            t.ClosePopup();
            BehaviourChecks.ResetCamera();
            UIScene.Clear();
        }

        public static void Popup(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIPanel panel = UIScene.Panel("popups", 0);
            UIKitFont bitmap = TextLayoutChecks.BitmapFont("popup font");
            UISpriteAtlas atlas = ImageChecks.MakeAtlas("popup skin", 64, Bordered("bg", 4), Bordered("marker", 2));

            // Missing pieces close instead of opening.
            string[] missing = { "options", "font", "atlas" };
            for (int i = 0; i < missing.Length; i++)
            {
                UIOptionPicker m = Picker(panel, "missing " + missing[i], i == 0 ? new string[0] : new[] { "a" });
                m.skinAtlas = i == 2 ? null : atlas;
                m.glyphFont = i == 1 ? null : bitmap;
                m.panelSpriteName = "bg";
                m.markerSpriteName = "marker";
                m.OpenPopup();
                table.Bool("no " + missing[i] + ": stays closed", m.popupShown, false);
            }

            UIOptionPicker p = Picker(panel, "colours", "red", "green", "blue");
            p.skinAtlas = atlas;
            p.panelSpriteName = "bg";
            p.markerSpriteName = "marker";
            p.glyphFont = bitmap;
            p.animatePopup = false;
            UIKeyFocusNode node = p.gameObject.AddComponentOfType<UIKeyFocusNode>();
            List<string> heard = new List<string>();
            UICallbackBinding.Append(p.selectionChangedCallbacks, () => heard.Add(UIOptionPicker.activeSender.value));
            p.value = "purple";
            heard.Clear();
            p.OpenPopup();
            table.Equal("labels named by index, with their texts", LabelNames(p), "0=red 1=green 2=blue");
            table.Equal("a value outside the options is cleared; the first label is marked",
                        "[" + p.value + "] " + (p.markedLabel ? p.markedLabel.name : "none"), "[] 0");
            table.Bool("the picker owns key input while open", p.ownsKeyInput && !node.enabled, true);
            table.Same("the marker sits on the marked label, less its border",
                       p.popupMarker.transform.localPosition, p.markedLabel.transform.localPosition + new Vector3(-2F, 2F, 1F));
            table.Equal("the popup is a sibling of the picker", p.popupRoot.transform.parent == p.transform.parent, true);

            // Keys: up on the first does nothing, down moves and chooses.
            p.OnKeyInput(KeyCode.UpArrow);
            table.Equal("up on the first label", "[" + p.value + "] " + heard.Count, "[] 0");
            p.OnKeyInput(KeyCode.DownArrow);
            p.OnKeyInput(KeyCode.DownArrow);
            p.OnKeyInput(KeyCode.DownArrow);
            table.Equal("down three times stops on the last", p.value + " " + string.Join(",", heard.ToArray()), "blue green,blue");

            // A press chooses at once and plays the tap sounds only; the tap that follows closes.
            GameObject ears = UIScene.Object("ears", null);
            AudioListener listener = ears.AddComponentOfType<AudioListener>();
            UIKitTools.cachedListener = listener;
            AudioClip clip = AudioClip.Create("pick", 441, 1, 44100, false, false);
            UISoundTrigger tapSound = p.gameObject.AddComponentOfType<UISoundTrigger>();
            tapSound.clip = clip;
            tapSound.pitch = 1.5F;
            UISoundTrigger hoverSound = p.gameObject.AddComponentOfType<UISoundTrigger>();
            hoverSound.clip = clip;
            hoverSound.soundTrigger = UISoundTrigger.SoundTrigger.PointerEnter;
            hoverSound.pitch = 0.5F;
            UITextLabel green = p.optionLabels[1];
            UIDelegateListener relay = green.GetComponent<UIDelegateListener>();
            relay.onPress(green.gameObject, true);
            AudioSource played = ears.GetComponent<AudioSource>();
            table.Equal("a press chooses at once", p.value + " " + p.markedLabel.name, "green 1");
            table.Equal("the tap sound played (pitch)", played ? played.pitch.ToString() : "nothing", "1.5");
            relay.onTap(green.gameObject);
            table.Equal("the tap closes the popup and hands key input back", p.popupShown + " " + node.enabled, "False True");
            UIKitTools.cachedListener = null;

            // A value among the options marks its own label.
            p.OpenPopup();
            table.Equal("reopened on the chosen label", p.markedLabel.name, "1");
            p.OnKeyInput(KeyCode.Escape);
            table.Bool("Escape closes", p.popupShown, false);

            // An atlas without the marker sprite: nothing half built stays behind.
            UIOptionPicker broken = Picker(panel, "no marker", "a", "b");
            broken.skinAtlas = atlas;
            broken.panelSpriteName = "bg";
            broken.markerSpriteName = "missing";
            broken.glyphFont = bitmap;
            broken.animatePopup = false;
            UIKeyFocusNode brokenNode = broken.gameObject.AddComponentOfType<UIKeyFocusNode>();
            Transform parent = broken.transform.parent;
            int before = parent.childCount;
            broken.OpenPopup();
            table.Equal("no marker sprite: closed, key input returned, no popup left",
                        broken.popupShown + " " + brokenNode.enabled + " " + (parent.childCount == before), "False True True");
            BehaviourChecks.ResetCamera();
            UIScene.Clear();
        }

        public static void Persisters(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("saved", 0);

            // A picker: a stored empty string changes nothing; a stored text is restored; changes are saved.
            UIOptionPicker p = Picker(panel, "saved picker", "low", "high");
            p.value = "low";
            UIChoicePersister keep = p.gameObject.AddComponentOfType<UIChoicePersister>();
            keep.prefsKey = "checks.picker";
            keep.Awake();
            PlayerPrefs.SetString("checks.picker", "");
            keep.OnEnable();
            table.Equal("a stored empty string leaves the picker", p.value, "low");
            keep.OnDisable();
            PlayerPrefs.SetString("checks.picker", "high");
            keep.OnEnable();
            table.Equal("a stored text is restored", p.value, "high");
            p.value = "low";
            table.Equal("a change is saved", PlayerPrefs.GetString("checks.picker"), "low");
            keep.OnDisable();
            p.value = "high";
            table.Equal("after disabling nothing is saved", PlayerPrefs.GetString("checks.picker"), "low");
            // A saved text that is no option is not shown: the picker keeps its value (one warning).
            PlayerPrefs.SetString("checks.picker", "medium");
            keep.OnEnable();
            table.Equal("a saved text that is no option leaves the picker", p.value, "high");
            keep.OnDisable();

            // A single switch: without a stored number it keeps its initial state.
            GameObject sw = UIScene.Object("saved switch", panel.gameObject);
            UIOnOffSwitch onOff = sw.AddComponentOfType<UIOnOffSwitch>();
            onOff.startsOn = true;
            UIChoicePersister keepSwitch = sw.AddComponentOfType<UIChoicePersister>();
            keepSwitch.prefsKey = "checks.switch.never";
            PlayerPrefs.DeleteKey("checks.switch.never");
            keepSwitch.Awake();
            keepSwitch.OnEnable();
            table.Bool("no stored number: the initial state", onOff.value, true);
            keepSwitch.OnDisable();
            // A string where the number belongs: the initial state (one warning).
            PlayerPrefs.SetString("checks.switch.never", "0");
            keepSwitch.OnEnable();
            table.Bool("a stored string: the initial state", onOff.value, true);
            keepSwitch.OnDisable();
            PlayerPrefs.SetInt("checks.switch.never", 0);
            keepSwitch.OnEnable();
            table.Bool("a stored number is restored", onOff.value, false);
            keepSwitch.OnDisable();
            PlayerPrefs.DeleteKey("checks.switch.never");

            // A group: the stored name picks the switch; an unknown name turns them all off.
            GameObject group = UIScene.Object("saved group", panel.gameObject);
            UIOnOffSwitch[] members = new UIOnOffSwitch[3];
            for (int i = 0; i < 3; i++)
            {
                members[i] = UIScene.Object("option " + i, group).AddComponentOfType<UIOnOffSwitch>();
                members[i].allowAllOff = true;
            }
            members[2].gameObject.SetActive(false);
            UIChoicePersister keepGroup = group.AddComponentOfType<UIChoicePersister>();
            keepGroup.prefsKey = "checks.group";
            keepGroup.Awake();
            object[,] stored = { { "option 2", "False False True" }, { "nobody", "False False False" } };
            for (int c = 0; c < stored.GetLength(0); c++)
            {
                PlayerPrefs.SetString("checks.group", (string)stored[c, 0]);
                keepGroup.OnEnable();
                table.Equal("stored '" + stored[c, 0] + "'", members[0].value + " " + members[1].value + " " + members[2].value,
                            stored[c, 1]);
            }
            members[1].value = true;
            keepGroup.OnDisable();
            table.Equal("disabling stores the name of the one that is on", PlayerPrefs.GetString("checks.group"), "option 1");

            // Two persisters without keys on equally named objects share one key.
            UIChoicePersister a = UIScene.Object("twin", null).AddComponentOfType<UIChoicePersister>();
            UIChoicePersister b = UIScene.Object("twin", panel.gameObject).AddComponentOfType<UIChoicePersister>();
            table.Equal("equal names share one key", a.storageKey == b.storageKey ? a.storageKey : "differ",
                        UIKitConstants.ChoiceKeyPrefix + "twin");
            PlayerPrefs.DeleteKey("checks.picker");
            PlayerPrefs.DeleteKey("checks.group");
            UIScene.Clear();
        }
    }
}
