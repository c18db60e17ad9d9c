using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;

namespace GUIFoundationScripts
{
    // The managed GUI foundation as script code sees it: one row per check, "ok" or "FAIL", the
    // case, what script code computed and what was expected.
    public static class GUIChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        sealed class Table
        {
            readonly string m_Group;
            public readonly List<string> Rows = new List<string>();

            public Table(string group)
            {
                m_Group = group;
            }

            public void Equal(string name, object actual, object expected)
            {
                string a = actual == null ? "null" : actual.ToString();
                string e = expected == null ? "null" : expected.ToString();
                Rows.Add(string.Format("{0,-4} {1}.{2}: {3} (expected {4})", a == e ? "ok" : "FAIL", m_Group, name, a, e));
            }
        }

        static object Call(Type type, object target, string name, params object[] arguments)
        {
            foreach (MethodInfo method in type.GetMethods(kAll))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    return method.Invoke(target, arguments);
            throw new MissingMethodException(type.Name, name);
        }

        static string Key(string key)
        {
            Event e = Event.KeyEventFromString(key);
            return (int)e.type + "," + (int)e.keyCode + "," + (int)e.modifiers + "," + (int)e.character;
        }

        public static string[] Run(string group)
        {
            Table t = new Table(group);
            switch (group)
            {
            case "Events": Events(t); break;
            case "Styles": Styles(t); break;
            case "Contents": Contents(t); break;
            case "Skins": Skins(t); break;
            case "Utility": Utility(t); break;
            default: t.Equal("group", group, "a known group"); break;
            }
            return t.Rows.ToArray();
        }

        static void Events(Table t)
        {
            t.Equal("empty", Key(""), "4,0,0,0");
            t.Equal("null", Key(null), "4,0,0,0");
            t.Equal("shift a", Key("#a"), "4,97,1,0");
            t.Equal("a", Key("a"), "4,97,0,97");
            t.Equal("A", Key("A"), "4,97,0,97");
            t.Equal("four prefixes", Key("&^%#up"), "4,273,79,0");
            t.Equal("return", Key("return"), "4,13,0,10");
            t.Equal("up sets 64", Key("up"), "4,273,64,0");
            t.Equal("tab leaves 64", Key("tab"), "4,9,0,0");
            t.Equal("f15", Key("f15"), "4,296,64,0");
            t.Equal("page down pair", Key("pgdown") == Key("page down"), true);
            t.Equal("named key code", Key("escape"), "4,27,0,0");
            Event plain = new Event();
            plain.type = EventType.Layout;
            plain.modifiers = EventModifiers.Modifier4;
            t.Equal("hash", plain.GetHashCode(), 37 | 4);
            t.Equal("same key string equal", Event.KeyEventFromString("^x").Equals(Event.KeyEventFromString("^x")), true);
            Event bits = new Event();
            bits.hasModifier16 = true;
            t.Equal("modifier 16", (int)bits.modifiers, 16);
            bits.hasModifier32 = true;
            bits.hasModifier16 = false;
            t.Equal("modifier 32 alone", (int)bits.modifiers, 32);
            bits.pointerRay = new Ray(Vector3.zero, Vector3.right);
            t.Equal("pointer ray", bits.pointerRay.origin.ToString() + bits.pointerRay.direction, Vector3.up.ToString() + Vector3.up);
            Event target = new Event();
            target.clickCount = 2;
            t.Equal("pop empty", Event.PopEvent(target) + "," + target.clickCount, "False,2");
        }

        static void Styles(Table t)
        {
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            t.Equal("horizontal vertical", offset.horizontal + "," + offset.vertical, "3,7");
            Rect added = offset.Add(new Rect(10F, 10F, 100F, 50F));
            t.Equal("add", added, new Rect(9F, 7F, 103F, 57F));
            t.Equal("remove", offset.Remove(added), new Rect(10F, 10F, 100F, 50F));
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(1, 2, 3, 4);
            t.Equal("padded", style.CalcPaddedSize(new Vector2(10.2F, 5F)), new Vector2(14F, 12F));
            style.fixedWidth = 50F;
            t.Equal("padded fixed width", style.CalcPaddedSize(new Vector2(10.2F, 5F)), new Vector2(50F, 12F));
            style.wordWrap = true;
            style.imagePosition = ImagePosition.ImageOnly;
            t.Equal("height with image only", style.heightDependsOnWidth, false);
            style.imagePosition = ImagePosition.TextOnly;
            t.Equal("height with wrap", style.heightDependsOnWidth, true);
            style.fixedHeight = 3F;
            t.Equal("height with fixed height", style.heightDependsOnWidth, false);
            t.Equal("normal is one view", ReferenceEquals(style.normal, style.normal), true);
            style.normal.textColor = Color.blue;
            t.Equal("copy carries the view's change", new GUIStyle(style).normal.textColor, Color.blue);
            GUIStyle other = new GUIStyle();
            other.normal.textColor = Color.green;
            style.hover = other.normal;
            other.normal.textColor = Color.red;
            t.Equal("assignment copies values", style.hover.textColor, Color.green);
            GUIStyle dead = new GUIStyle();
            Call(typeof(GUIStyle), dead, "Cleanup");
            string message;
            try
            {
                message = dead.name;
            }
            catch (NullReferenceException e)
            {
                message = e.Message;
            }
            t.Equal("after cleanup", message, "GetRef");
            t.Equal("empty style shared", ReferenceEquals(GUIStyle.emptyStyle, GUIStyle.emptyStyle), true);
        }

        static void Contents(Table t)
        {
            GUIContent a = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "a");
            GUIContent b = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "b");
            t.Equal("scratch is one object", ReferenceEquals(a, b) + "," + b.text, "True,b");
            Call(typeof(GUIContent), null, "ClearScratch");
            t.Equal("cleared text", b.text == null, true);
            t.Equal("hash of empty", Call(typeof(GUIContent), new GUIContent(""), "GetTextHash"), 0);
            t.Equal("hash of null", Call(typeof(GUIContent), new GUIContent((string)null), "GetTextHash"), 0);
            t.Equal("null text kept", new GUIContent((string)null).text == null, true);
            GUIContent[] many = (GUIContent[])Call(typeof(GUIContent), null, "ContentsFor", (object)new string[] {"x", null});
            t.Equal("contents for texts", many.Length + "," + many[0].text + "," + (many[1].text == null), "2,x,True");
        }

        static void Skins(Table t)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            t.Equal("upper-case lookup", ReferenceEquals(skin.StyleNamed("LABEL"), skin.labelStyle), true);
            GUIStyle custom = new GUIStyle();
            custom.name = "window";
            skin.customStyles = new GUIStyle[] {null, custom};
            t.Equal("custom wins the lookup", ReferenceEquals(skin.StyleNamed("window"), custom), true);
            t.Equal("property keeps the built-in", ReferenceEquals(skin.windowStyle, custom), false);
            t.Equal("missing is null for try", skin.TryStyleNamed("nope") == null, true);
            GUIStyle fallback = skin.StyleNamed("nope");
            t.Equal("fallback", fallback.normal.textColor + "," + fallback.stretchHeight, Color.red + ",True");
            int count = 0;
            foreach (GUIStyle unused in skin)
                ++count;
            t.Equal("enumerated styles", count, 20);
            skin.textSettings.cursorFlashSpeed = 0F;
            t.Equal("flash speed 0", skin.textSettings.cursorFlashSpeed, 0F);
            skin.textSettings.cursorFlashSpeed = -0.5F;
            t.Equal("flash speed platform", skin.textSettings.cursorFlashSpeed, 2F);
            t.Equal("settings defaults", skin.textSettings.selectWordOnDoubleClick + "," + skin.textSettings.textSelectionColor,
                    "True," + new Color(0.5F, 0.5F, 1F));
        }

        static void Utility(Table t)
        {
            bool abort = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new ArgumentException("x", new GUIAbortException()));
            bool direct = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new GUIAbortException());
            bool other = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new InvalidOperationException());
            bool none = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", (object)null);
            t.Equal("abort results", abort + "," + direct + "," + other + "," + none, "True,True,False,False");
            string thrown;
            try
            {
                GUIUtility.AbortGUI();
                thrown = "nothing";
            }
            catch (GUIAbortException)
            {
                thrown = "abort";
            }
            t.Equal("AbortGUI throws", thrown, "abort");
            t.Equal("to screen rect keeps size", GUIUtility.ToScreenRect(new Rect(1F, 2F, 30F, 40F)).size, new Vector2(30F, 40F));
        }
    }
}
