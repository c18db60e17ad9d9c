using System.Collections.Generic;
using VeltoEngine;

namespace ScriptApiBench
{
    // Style look-ups by name in a skin with custom styles and reads of an event's fields, against a
    // plain Dictionary look-up of the same names.
    public static class GUILoops
    {
        static GUISkin s_Skin;
        static Dictionary<string, GUIStyle> s_Plain;
        static Event s_Event;
        static readonly string[] s_Names = {"custom0", "custom1", "custom2", "custom3"};

        static void Build()
        {
            if (s_Skin != null)
                return;
            s_Skin = ScriptableObject.CreateInstance<GUISkin>();
            GUIStyle[] styles = new GUIStyle[s_Names.Length];
            s_Plain = new Dictionary<string, GUIStyle>();
            for (int i = 0; i < styles.Length; ++i)
            {
                styles[i] = new GUIStyle();
                styles[i].name = s_Names[i];
                s_Plain[s_Names[i]] = styles[i];
            }
            s_Skin.customStyles = styles;
            s_Event = Event.KeyEventFromString("#a");
        }

        public static int SkinStyleNamed(int count)
        {
            Build();
            int found = 0;
            for (int i = 0; i < count; ++i)
                if (s_Skin.StyleNamed(s_Names[i & 3]) != null)
                    ++found;
            return found;
        }

        public static int DictionaryLookup(int count)
        {
            Build();
            int found = 0;
            GUIStyle style;
            for (int i = 0; i < count; ++i)
                if (s_Plain.TryGetValue(s_Names[i & 3], out style))
                    ++found;
            return found;
        }

        public static int EventReads(int count)
        {
            Build();
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += (int)s_Event.rawType + (int)s_Event.keyCode + (int)s_Event.modifiers;
            return sum;
        }
    }
}

namespace ScriptApiBench
{
    // Labels drawn with a style that has a nine-sliced background, from script.
    public static class GUILabelLoops
    {
        public static GUIStyle MakeStyle()
        {
            Texture2D texture = new Texture2D(8, 8);
            texture.Apply();
            GUIStyle style = new GUIStyle();
            style.normal.background = texture;
            style.border = new RectOffset(2, 2, 2, 2);
            return style;
        }

        public static int Labels(GUIStyle style, int count)
        {
            for (int i = 0; i < count; ++i)
                GUI.Label(new Rect((float)(i % 20) * 30F, (float)(i / 20) * 20F, 28F, 18F), GUIContent.none, style);
            return count;
        }
    }
}
