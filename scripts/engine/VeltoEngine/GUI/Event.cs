using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
        DragExited = 15,
        ContextClick = 16,
    }

    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Modifier1 = 1,
        Modifier2 = 2,
        Modifier4 = 4,
        Modifier8 = 8,
        Modifier16 = 16,
        Modifier32 = 32,
        NavigationOrFunctionKey = 64,
    }

    // One native input event record: a press, a key, a repaint or layout pass, a command.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        internal IntPtr m_Ptr;

        private static Event s_Current;
        private static Event s_MasterEvent;
        private static Dictionary<string, int> s_KeyNameTable;

        public Event()
        {
            Init();
        }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }

        internal Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        ~Event()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(Event other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitPtr(IntPtr ptr);

        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        public Vector2 mousePosition
        {
            get
            {
                Vector2 value;
                Internal_GetMousePosition(out value);
                return value;
            }
            set { Internal_SetMousePosition(value); }
        }

        public Vector2 delta
        {
            get
            {
                Vector2 value;
                Internal_GetMouseDelta(out value);
                return value;
            }
            set { Internal_SetMouseDelta(value); }
        }

        private void Internal_SetMousePosition(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMousePosition(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMousePosition(out Vector2 value);

        private void Internal_SetMouseDelta(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMouseDelta(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMouseDelta(out Vector2 value);

        // Always the same fixed ray: events here carry no pointer ray.
        public Ray pointerRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern EventModifiers modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        private bool HasBit(EventModifiers bit)
        {
            return (modifiers & bit) != 0;
        }

        private void SetBit(EventModifiers bit, bool value)
        {
            if (value)
                modifiers = modifiers | bit;
            else
                modifiers = modifiers & ~bit;
        }

        public bool hasModifier1
        {
            get { return HasBit(EventModifiers.Modifier1); }
            set { SetBit(EventModifiers.Modifier1, value); }
        }

        public bool hasModifier2
        {
            get { return HasBit(EventModifiers.Modifier2); }
            set { SetBit(EventModifiers.Modifier2, value); }
        }

        public bool hasModifier4
        {
            get { return HasBit(EventModifiers.Modifier4); }
            set { SetBit(EventModifiers.Modifier4, value); }
        }

        public bool hasModifier8
        {
            get { return HasBit(EventModifiers.Modifier8); }
            set { SetBit(EventModifiers.Modifier8, value); }
        }

        public bool hasModifier16
        {
            get { return HasBit(EventModifiers.Modifier16); }
            set { SetBit(EventModifiers.Modifier16, value); }
        }

        public bool hasModifier32
        {
            get { return HasBit(EventModifiers.Modifier32); }
            set { SetBit(EventModifiers.Modifier32, value); }
        }

        public bool isNavigationOrFunctionKey
        {
            get { return HasBit(EventModifiers.NavigationOrFunctionKey); }
        }

        public bool isKeyEvent
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouseEvent
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove ||
                       t == EventType.MouseDrag;
            }
        }

        public static Event currentEvent
        {
            get { return s_Current; }
            set
            {
                s_Current = value != null ? value : s_MasterEvent;
                Internal_SetNativeEvent(s_Current.m_Ptr);
            }
        }

        // The name the game scripts use.
        public static Event current
        {
            get { return currentEvent; }
            set { currentEvent = value; }
        }

        private static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetNativeEvent(IntPtr ptr);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PopEvent(Event outEvent);

        // The number of queued input events.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetEventCount();

        // One lower-case name per entry; pairs of names share an entry's key.
        private static readonly string[] s_KeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "[=]", "[equals]", "[enter]",
            "up", "down", "left", "right", "insert", "home", "end",
            "pgdown", "page up", "pgup", "page down", "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "[esc]", "return", "space",
        };

        private static void ApplyKeyEntry(Event e, int entry)
        {
            if (entry <= 9)
            {
                e.character = (char)('0' + entry);
                e.keyCode = (KeyCode)(256 + entry);
                return;
            }
            switch (entry)
            {
            case 10: e.character = '.'; e.keyCode = (KeyCode)266; return;
            case 11: e.character = '/'; e.keyCode = (KeyCode)267; return;
            case 12: e.character = '-'; e.keyCode = (KeyCode)269; return;
            case 13: e.character = '+'; e.keyCode = (KeyCode)270; return;
            case 14:
            case 15: e.character = '='; e.keyCode = (KeyCode)272; return;
            case 16: e.character = '\n'; e.keyCode = (KeyCode)271; return;
            case 28: e.keyCode = (KeyCode)8; e.modifiers = e.modifiers | EventModifiers.NavigationOrFunctionKey; return;
            case 29: e.keyCode = (KeyCode)127; e.modifiers = e.modifiers | EventModifiers.NavigationOrFunctionKey; return;
            case 30: e.keyCode = (KeyCode)9; return;
            case 46: e.keyCode = (KeyCode)27; return;
            case 47:
                e.character = '\n';
                e.keyCode = (KeyCode)13;
                e.modifiers = e.modifiers & ~EventModifiers.NavigationOrFunctionKey;
                return;
            case 48:
                e.character = ' ';
                e.keyCode = (KeyCode)32;
                e.modifiers = e.modifiers & ~EventModifiers.NavigationOrFunctionKey;
                return;
            }
            int code;
            if (entry >= 31 && entry <= 45)
                code = 282 + (entry - 31);
            else if (entry == 17) code = 273;
            else if (entry == 18) code = 274;
            else if (entry == 19) code = 276;
            else if (entry == 20) code = 275;
            else if (entry == 21) code = 277;
            else if (entry == 22) code = 278;
            else if (entry == 23) code = 279;
            else if (entry == 24 || entry == 27) code = 281;
            else code = 280;
            e.keyCode = (KeyCode)code;
            e.modifiers = e.modifiers | EventModifiers.NavigationOrFunctionKey;
        }

        // "#a" is shift+A: the prefixes & ^ % # set modifiers 4, 2, 8 and 1, the rest names the key.
        public static Event KeyEventFromString(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (string.IsNullOrEmpty(key))
                return e;
            int i = 0;
            bool scanning = true;
            while (scanning && i < key.Length)
            {
                switch (key[i])
                {
                case '&': e.modifiers = e.modifiers | EventModifiers.Modifier4; ++i; break;
                case '^': e.modifiers = e.modifiers | EventModifiers.Modifier2; ++i; break;
                case '%': e.modifiers = e.modifiers | EventModifiers.Modifier8; ++i; break;
                case '#': e.modifiers = e.modifiers | EventModifiers.Modifier1; ++i; break;
                default: scanning = false; break;
                }
            }
            string name = key.Substring(i).ToLowerInvariant();
            if (s_KeyNameTable == null)
            {
                s_KeyNameTable = new Dictionary<string, int>(49);
                for (int k = 0; k < s_KeyNames.Length; ++k)
                    s_KeyNameTable[s_KeyNames[k]] = k;
            }
            int entry;
            if (s_KeyNameTable.TryGetValue(name, out entry) && entry < 49)
            {
                ApplyKeyEntry(e, entry);
                return e;
            }
            if (name.Length == 1)
            {
                e.character = name[0];
                e.keyCode = (KeyCode)name[0];
                if (e.modifiers != 0)
                    e.character = '\0';
                return e;
            }
            foreach (string enumerator in Enum.GetNames(typeof(KeyCode)))
            {
                if (string.Equals(enumerator, name, StringComparison.OrdinalIgnoreCase))
                {
                    e.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), enumerator);
                    return e;
                }
            }
            Debug.LogError("Unable to find key name that matches '" + name + "'");
            return e;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKeyEvent)
                return keyCode == other.keyCode && modifiers == other.modifiers;
            if (isMouseEvent)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override int GetHashCode()
        {
            int h = 1;
            if (isKeyEvent)
                h = (int)keyCode & 0xFFFF;
            if (isMouseEvent)
                h = mousePosition.GetHashCode();
            return unchecked(h * 37) | (int)modifiers;
        }

        public override string ToString()
        {
            if (isKeyEvent)
            {
                if (character == '\0')
                    return EngineString.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", type, modifiers, keyCode);
                return EngineString.Format("Event:" + type + "   Character:" + (int)character + "   Modifiers:" + modifiers + "   KeyCode:" + keyCode);
            }
            if (isMouseEvent)
                return EngineString.Format("Event: {0}   Position: {1} Modifiers: {2}", type, mousePosition, modifiers);
            if (type == EventType.ExecuteCommand || type == EventType.ValidateCommand)
                return EngineString.Format("Event: {0}  \"{1}\"", type, commandName);
            return string.Empty + type;
        }
    }
}
