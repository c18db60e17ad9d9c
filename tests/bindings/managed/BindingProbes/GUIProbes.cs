using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The immediate-mode GUI, its styles, events, skins and contents from script code; each probe
// answers what it saw joined with "|". Internal members are reached by reflection, as any script
// can.
public static class GUIProbes
{
    const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    static object Call(Type type, object target, string name, params object[] arguments)
    {
        foreach (MethodInfo method in type.GetMethods(kAll))
            if (method.Name == name && method.GetParameters().Length == arguments.Length)
                return method.Invoke(target, arguments);
        throw new MissingMethodException(type.Name, name);
    }

    static object Get(Type type, object target, string name)
    {
        return type.GetProperty(name, kAll).GetValue(target, null);
    }

    static string Catch(Action action)
    {
        try
        {
            action();
            return "none";
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ":" + e.InnerException.Message;
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }

    static string R(Rect r)
    {
        return r.x + "," + r.y + "," + r.width + "," + r.height;
    }

    static string C(Color c)
    {
        return c.r + "," + c.g + "," + c.b + "," + c.a;
    }

    static object Field(object target, string name)
    {
        return target.GetType().GetField(name, kAll).GetValue(target);
    }

    static IntPtr Ptr(object target)
    {
        return (IntPtr)Field(target, "m_Ptr");
    }

    // GUI state calls: page scroll bars, the flash speed, tooltips, permanent ids, built-in skins.
    public static string GUIStateFacts()
    {
        bool pages = (bool)Get(typeof(GUI), null, "usePageScrollbars");
        float flash = (float)Call(typeof(GUISettings), null, "Internal_GetCursorFlashSpeed");
        Call(typeof(GUI), null, "Internal_SetTooltip", "a");
        string both = Call(typeof(GUI), null, "Internal_GetTooltip") + "," + Call(typeof(GUI), null, "Internal_GetMouseTooltip");
        Call(typeof(GUI), null, "Internal_SetTooltip", "");
        bool cleared = Call(typeof(GUI), null, "Internal_GetTooltip") == null && Call(typeof(GUI), null, "Internal_GetMouseTooltip") == null;
        int first = GUIUtility.GetPermanentControlID();
        int second = GUIUtility.GetPermanentControlID();
        bool builtin1 = Call(typeof(GUIUtility), null, "Internal_GetBuiltinSkin", 1) == null;
        GUI.changed = true;
        bool changed = GUI.changed;
        GUI.changed = false;
        GUI.color = new Color(0.25F, 0.5F, 0.75F, 1F);
        string color = C(GUI.color);
        GUI.color = Color.white;
        return pages + "|" + flash + "|" + both + "|" + cleared + "|" + (second - first) + "|" + builtin1 + "|" + changed +
               "|" + color;
    }

    // A null content warns and draws nothing; a clip on an empty stack gives a zero rect.
    public static string NullContentAndEmptyClip()
    {
        Call(typeof(GUI), null, "DoLabel", new Rect(0F, 0F, 10F, 10F), null, Ptr(new GUIStyle()));
        return R(GUIClip.Unclip(new Rect(1F, 2F, 3F, 4F))) + "|" + R(GUIClip.Clip(new Rect(1F, 2F, 3F, 4F)));
    }

    // A new style's defaults, RectOffset sums and rects, and GetRef after Cleanup.
    public static string StyleRecords()
    {
        GUIStyle style = new GUIStyle();
        string defaults = style.wordWrap + "," + style.richText + "," + style.stretchWidth + "," + style.stretchHeight +
                          "," + style.fixedWidth + ",'" + style.name + "'";
        RectOffset offset = new RectOffset(2, 3, 4, 5);
        Rect added = offset.Add(new Rect(10F, 10F, 100F, 50F));
        Rect removed = offset.Remove(new Rect(10F, 10F, 100F, 50F));
        RectOffset small = new RectOffset(1, 2, 3, 4);
        Rect grown = small.Add(new Rect(10F, 10F, 100F, 50F));
        string back = R(small.Remove(grown));
        GUIStyleState state = new GUIStyleState();
        string fresh = (state.background == null) + "," + C(state.textColor);
        style.wordWrap = true;
        bool wrap = style.wordWrap;
        GUIStyle dead = new GUIStyle();
        Call(typeof(GUIStyle), dead, "Cleanup");
        string afterCleanup = Catch(() => { bool unused = dead.wordWrap; });
        RectOffset deadOffset = new RectOffset();
        Call(typeof(RectOffset), deadOffset, "Cleanup");
        string offsetAfterCleanup = Catch(() => { int unused = deadOffset.left; });
        return defaults + "|" + offset.horizontal + "," + offset.vertical + "|" + R(added) + "|" + R(removed) + "|" +
               small.horizontal + "," + small.vertical + "|" + R(grown) + "|" + back + "|" + fresh + "|" + wrap + "|" +
               afterCleanup + "|" + offsetAfterCleanup;
    }

    // Views share the style's record; assignments copy; padded sizes; image-only height rule.
    public static string StyleViews()
    {
        GUIStyle style = new GUIStyle();
        bool same = ReferenceEquals(style.normal, style.normal);
        style.normal.textColor = new Color(0.5F, 0F, 0F, 1F);
        GUIStyle copy = new GUIStyle(style);
        string copied = C(copy.normal.textColor);
        copy.normal.textColor = Color.white;
        string source = C(style.normal.textColor);
        GUIStyle other = new GUIStyle();
        other.normal.textColor = Color.red;
        style.hover = other.normal;
        other.normal.textColor = Color.green;
        string hover = C(style.hover.textColor);
        style.padding = new RectOffset(1, 2, 3, 4);
        Vector2 padded = style.CalcPaddedSize(new Vector2(10.2F, 5F));
        style.fixedWidth = 50F;
        Vector2 fixedSize = style.CalcPaddedSize(new Vector2(10.2F, 5F));
        style.wordWrap = true;
        style.imagePosition = ImagePosition.ImageOnly;
        bool imageOnly = style.heightDependsOnWidth;
        style.imagePosition = ImagePosition.ImageLeft;
        bool wraps = style.heightDependsOnWidth;
        return same + "|" + copied + "|" + source + "|" + hover + "|" + padded.x + "," + padded.y + "|" + fixedSize.x +
               "," + fixedSize.y + "|" + imageOnly + "," + wraps;
    }

    // Out-of-range state and offset indexes, a foreign record address, a foreign style pointer;
    // Cleanup of a view into a style frees nothing.
    public static string StyleAddressChecks()
    {
        GUIStyle style = new GUIStyle();
        string state8 = Catch(() => Call(typeof(GUIStyle), style, "GetStyleStatePtr", 8));
        string stateNeg = Catch(() => Call(typeof(GUIStyle), style, "AssignStyleState", -1, Ptr(new GUIStyleState())));
        string offset4 = Catch(() => Call(typeof(GUIStyle), style, "GetRectOffsetPtr", 4));
        string offsetNeg = Catch(() => Call(typeof(GUIStyle), style, "AssignRectOffset", -1, Ptr(new RectOffset())));
        Event e = new Event();
        string foreignState = Catch(() => Call(typeof(GUIStyle), style, "AssignStyleState", 0, Ptr(e)));
        string foreignOffset = Catch(() => Call(typeof(GUIStyle), style, "AssignRectOffset", 0, (IntPtr)12345));
        string foreignStyle = Catch(() => Call(typeof(GUI), null, "DoLabel", new Rect(0F, 0F, 1F, 1F), GUIContent.none, Ptr(e)));
        string foreignMeasure = Catch(() => Call(typeof(GUIStyle), null, "Internal_GetLineHeight", Ptr(e)));
        RectOffset view = style.padding;
        view.left = 7;
        Call(typeof(RectOffset), view, "Cleanup");
        string viewGone = Catch(() => { int unused = view.left; });
        int stillThere = new GUIStyle(style).padding.left;
        GUIStyleState owned = new GUIStyleState();
        owned.textColor = Color.blue;
        style.active = owned;
        string assigned = C(style.active.textColor);
        return state8 + "|" + stateNeg + "|" + offset4 + "|" + offsetNeg + "|" + foreignState + "|" + foreignOffset + "|" +
               foreignStyle + "|" + foreignMeasure + "|" + viewGone + "|" + stillThere + "|" + assigned;
    }

    // A new event, Use, key codes in 16 bits, copies with their own command name, an empty queue.
    public static string EventRecords()
    {
        Event e = new Event();
        string fresh = (int)e.rawType + ",'" + e.commandName + "'," + e.mousePosition.x + "," + e.delta.y;
        e.Use();
        int used = (int)e.rawType;
        int usedDisabled;
        int zeroDisabled;
        GUI.enabled = false;
        usedDisabled = (int)e.type;
        e.type = EventType.MouseDown;
        zeroDisabled = (int)e.type;
        int zeroRaw = (int)e.rawType;
        GUI.enabled = true;
        e.keyCode = (KeyCode)65537;
        int key = (int)e.keyCode;
        e.commandName = "first";
        Event copy = new Event(e);
        e.commandName = "second";
        string names = copy.commandName + "," + e.commandName;
        e.commandName = null;
        string cleared = "'" + e.commandName + "'";
        Event target = new Event();
        target.button = 3;
        bool popped = Event.PopEvent(target);
        string copyNull = Catch(() => new Event((Event)null));
        return fresh + "|" + used + "," + usedDisabled + "|" + zeroRaw + "," + zeroDisabled + "|" + key + "|" + names + "|" +
               cleared + "|" + Event.GetEventCount() + "," + popped + "," + target.button + "|" + copyNull;
    }

    // Foreign addresses for InitPtr and Internal_SetNativeEvent are refused; a released record stops
    // being the GUI's current event.
    public static string EventAddressChecks()
    {
        Event borrowed = (Event)Activator.CreateInstance(typeof(Event), kAll, null, new object[] {(IntPtr)4096}, null);
        string initPtr = Catch(() => { int unused = borrowed.button; });
        Call(typeof(Event), null, "Internal_SetNativeEvent", (IntPtr)4096);
        Event own = new Event();
        own.button = 5;
        Call(typeof(Event), null, "Internal_SetNativeEvent", Ptr(own));
        Call(typeof(Event), own, "Cleanup");
        return initPtr + "|" + Catch(() => { int unused = own.button; });
    }

    // Key strings into key events.
    public static string KeyStrings()
    {
        List<string> parts = new List<string>();
        foreach (string key in new string[] {"", null, "#a", "a", "A", "&^%#return", "return", "up", "tab", "space", "[+]"})
        {
            Event e = Event.KeyEventFromString(key);
            parts.Add((int)e.type + "," + (int)e.keyCode + "," + (int)e.modifiers + "," + (int)e.character);
        }
        return string.Join("|", parts.ToArray());
    }

    public static string KeyStringError()
    {
        Event e = Event.KeyEventFromString("$abc");
        return (int)e.keyCode + "," + (int)e.modifiers;
    }

    // Hash, equality, modifier bits and the fixed pointer ray.
    public static string EventValues()
    {
        Event plain = new Event();
        plain.type = EventType.Repaint;
        plain.modifiers = EventModifiers.Modifier2;
        int hash = plain.GetHashCode();
        bool equal = Event.KeyEventFromString("#a").Equals(Event.KeyEventFromString("#a"));
        Event mouse = new Event();
        mouse.type = EventType.MouseDown;
        mouse.modifiers = EventModifiers.Modifier1;
        bool keyVsMouse = Event.KeyEventFromString("#a").Equals(mouse);
        Event bits = new Event();
        bits.hasModifier16 = true;
        int sixteen = (int)bits.modifiers;
        bits.hasModifier16 = false;
        Ray before = bits.pointerRay;
        bits.pointerRay = new Ray(Vector3.zero, Vector3.forward);
        Ray after = bits.pointerRay;
        return hash + "|" + equal + "," + keyVsMouse + "|" + sixteen + "," + (int)bits.modifiers + "|" +
               (before.origin == after.origin && before.direction == after.direction) + "," + after.origin.y;
    }

    // Scratch contents, text hashes.
    public static string Contents()
    {
        GUIContent a = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "a");
        GUIContent b = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "b");
        bool same = ReferenceEquals(a, b);
        string text = b.text;
        Call(typeof(GUIContent), null, "ClearScratch");
        bool cleared = b.text == null;
        int empty = (int)Call(typeof(GUIContent), new GUIContent(""), "GetTextHash");
        int nullText = (int)Call(typeof(GUIContent), new GUIContent((string)null), "GetTextHash");
        return same + "," + text + "|" + cleared + "|" + empty + "," + nullText;
    }

    // Built-in and custom style lookups, the fallback style and the flash speed setting.
    public static string SkinLookups()
    {
        GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
        skin.name = "probe skin";
        bool upper = ReferenceEquals(skin.StyleNamed("BUTTON"), skin.buttonStyle);
        GUIStyle custom = new GUIStyle();
        custom.name = "label";
        skin.customStyles = new GUIStyle[] {custom};
        bool customWins = ReferenceEquals(skin.StyleNamed("label"), custom) && !ReferenceEquals(skin.labelStyle, custom);
        GUIStyle missing = skin.StyleNamed("nope");
        string fallback = C(missing.normal.textColor) + "," + missing.stretchHeight;
        skin.textSettings.cursorFlashSpeed = 0F;
        float zero = skin.textSettings.cursorFlashSpeed;
        skin.textSettings.cursorFlashSpeed = -0.5F;
        float platform = skin.textSettings.cursorFlashSpeed;
        return upper + "|" + customWins + "|" + fallback + "|" + zero + "," + platform;
    }

    // GUI matrix pivots, the abort exception and the scratch clearing of EndGUI.
    public static string UtilityRules()
    {
        Matrix4x4 saved = GUI.matrix;
        GUI.matrix = Matrix4x4.identity;
        GUIUtility.RotateGUIAround(90F, new Vector2(100F, 100F));
        Vector4 rotated = GUI.matrix * new Vector4(200F, 100F, 0F, 1F);
        GUI.matrix = Matrix4x4.identity;
        GUIUtility.ScaleGUIAround(new Vector2(2F, 2F), new Vector2(50F, 50F));
        Vector4 scaled = GUI.matrix * new Vector4(60F, 60F, 0F, 1F);
        GUI.matrix = saved;
        bool aborted = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException",
                                  new ArgumentException("outer", new GUIAbortException()));
        bool plain = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new ArgumentException("plain"));
        GUIContent scratch = (GUIContent)Call(typeof(GUIContent), null, "Scratch", "kept");
        Call(typeof(GUIUtility), null, "EndGUI", 0);
        return Mathf.Round(rotated.x) + "," + Mathf.Round(rotated.y) + "|" + scaled.x + "," + scaled.y + "|" + aborted +
               "," + plain + "|" + (scratch.text == null);
    }

    public static string SkinOutsideGUI()
    {
        return Catch(() => { GUISkin unused = GUI.guiSkin; }) + "|" + Catch(() => GUI.guiSkin = null);
    }

    // Gradient facts: white by default, key limits, byte rounding and clamped times.
    public static string GradientFacts()
    {
        Gradient g = new Gradient();
        string white = C(g.Evaluate(0.3F)) + "," + g.colorKeys.Length + "," + g.colorKeys[1].time;
        g.colorKeys = new GradientColorKey[9];
        g.SetKeys(g.colorKeys, null);
        g.colorKeys = new GradientColorKey[] {new GradientColorKey(new Color(0.5F, 0F, 0F, 1F), 0F)};
        bool red = g.colorKeys[0].color.r == 128F / 255F;
        bool low = g.Evaluate(-3F) == g.Evaluate(0F);
        return white + "|" + red + "," + low;
    }

    // Show's defaults, a destroyed keyboard's text and the platforms with a keyboard.
    public static string KeyboardRules()
    {
        TouchScreenKeyboard keyboard = TouchScreenKeyboard.Show("hi");
        string typed = keyboard.text;
        Call(typeof(TouchScreenKeyboard), keyboard, "Destroy");
        string destroyed = "'" + keyboard.text + "'," + keyboard.active + "," + keyboard.done;
        List<string> platforms = new List<string>();
        foreach (int id in new int[] {8, 7, 9, 18, 24})
            platforms.Add(Call(typeof(TouchScreenKeyboard), null, "SupportedOn", id).ToString());
        return typed + "|" + destroyed + "|" + string.Join(",", platforms.ToArray()) + "|" + TouchScreenKeyboard.supportedOnPlatform;
    }

    // A GUI call that threw leaves its scroll areas behind; the next BeginGUI starts without them.
    public static string BeginGUIClearsScrollAreas()
    {
        Stack<object> areas = (Stack<object>)Get(typeof(GUI), null, "scrollAreaStack");
        areas.Push(new object());
        bool reported = (bool)Call(typeof(GUIUtility), null, "EndGUIFromException", new InvalidOperationException("thrown"));
        int left = areas.Count;
        Call(typeof(GUIUtility), null, "BeginGUI", 0, 1, 0);
        return reported + "," + left + "," + areas.Count;
    }
}
