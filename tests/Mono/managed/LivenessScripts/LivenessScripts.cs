using System;
using VeltoEngine;

namespace LivenessScripts
{
    // An engine reference kept in place inside an array of structs.
    public struct Slot
    {
        public int number;
        public VeltoEngine.Object held;
    }

    public class Node
    {
        public Node next;
        public object payload;
    }

    // Stands for a native record: its first field holds the record's address.
    public class NativeHolder
    {
        public IntPtr m_Ptr;
        public Node extra;
    }

    // The in-process walk tests' static roots.
    public static class Statics
    {
        public static Slot[] slots;
        public static NativeHolder native;
        const string kConstant = "literal fields have no storage";

        public static void SetSlots(VeltoEngine.Object first, VeltoEngine.Object second)
        {
            slots = new Slot[3];
            slots[0].held = first;
            slots[1].number = kConstant.Length;
            slots[2].held = second;
        }

        public static void SetNative(long record)
        {
            native = new NativeHolder();
            native.m_Ptr = new IntPtr(record);
        }

        public static void Clear()
        {
            slots = null;
            native = null;
        }

        // root -> a -> b -> root, with the engine object on a.
        public static Node MakeRing(VeltoEngine.Object engineObject)
        {
            Node root = new Node();
            Node a = new Node();
            Node b = new Node();
            root.next = a;
            a.next = b;
            b.next = root;
            a.payload = engineObject;
            return root;
        }

        // A chain of count nodes, the engine object at its far end.
        public static Node MakeChain(int count, VeltoEngine.Object engineObject)
        {
            Node head = new Node();
            head.payload = engineObject;
            for (int i = 1; i < count; i++)
            {
                Node node = new Node();
                node.next = head;
                head = node;
            }
            return head;
        }
    }

    // A style that only a static field keeps, with backgrounds and a font that nothing else in
    // script refers to: they sit in the style's native record alone.
    public static class StyleKeeper
    {
        static GUIStyle s_Style;

        public static void Keep(Texture2D normal, Texture2D onFocused, Font font)
        {
            s_Style = new GUIStyle();
            s_Style.normal.background = normal;
            s_Style.onFocused.background = onFocused;
            s_Style.font = font;
        }

        public static void Drop()
        {
            s_Style = null;
        }
    }

    // A stand-alone state that owns its record, and a view whose style nothing but the view
    // keeps: neither background nor the font is referred to anywhere else in script.
    public static class StateKeeper
    {
        static GUIStyleState s_Own;
        static GUIStyleState s_View;

        public static void Keep(Texture2D own, Texture2D viewed, Font font)
        {
            s_Own = new GUIStyleState();
            s_Own.background = own;
            GUIStyle style = new GUIStyle();
            style.font = font;
            s_View = style.hover;
            s_View.background = viewed;
        }

        public static void Drop()
        {
            s_Own = null;
            s_View = null;
        }
    }

    public class Keeper : ScriptableObject
    {
    }

    // The scene's behaviour: keeps one text asset in a field only the managed walk sees, and loads
    // another without keeping it.
    public class Holder : MonoBehaviour
    {
        [NonSerialized]
        TextAsset m_Held;

        public bool HoldsText()
        {
            return m_Held != null;
        }

        void Awake()
        {
            m_Held = Resources.Load<TextAsset>("texts/held");
            Resources.Load("Texts/Loose");
        }

        static Keeper s_Kept;

        // One scriptable object a static field keeps, one nothing keeps; their instance ids.
        public static string MakeScriptables()
        {
            s_Kept = ScriptableObject.CreateInstance<Keeper>();
            Keeper loose = ScriptableObject.CreateInstance<Keeper>();
            return s_Kept.GetInstanceID() + " " + loose.GetInstanceID();
        }

        public static string CountAll(string path)
        {
            return Resources.LoadAll<TextAsset>(path).Length.ToString();
        }

        public static string BuiltinWithoutName()
        {
            try
            {
                Resources.GetBuiltinResource(typeof(TextAsset), "");
                return "no exception";
            }
            catch (ArgumentException exception)
            {
                return exception.Message;
            }
        }

        public static AsyncOperation Unload()
        {
            return Resources.UnloadUnusedAssets();
        }

        public static string Describe(string path)
        {
            TextAsset text = Resources.Load<TextAsset>(path);
            return text != null ? text.name + ":" + text.GetInstanceID() : "null";
        }

        public static string CubeFromScript()
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            GameObject none = GameObject.CreatePrimitive((PrimitiveType)6);
            return (cube != null ? cube.name : "null") + "," + (none == null ? "null" : "made");
        }
    }
}
