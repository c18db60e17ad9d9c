using System.Reflection;
using VeltoEngine;

namespace ScriptApiBench
{
    // One GUI page of 100 labels drawn two ways for the same event: through the automatic layout
    // (ten rows in a column) and at fixed rectangles.
    public static class GUILayoutLoops
    {
        const BindingFlags kInternal = BindingFlags.Static | BindingFlags.NonPublic;
        static readonly MethodInfo s_Begin = typeof(GUILayoutUtility).GetMethod("BeginForOwner", kInternal);
        static readonly MethodInfo s_Perform = typeof(GUILayoutUtility).GetMethod("PerformLayout", kInternal);
        static readonly object[] s_Owner = { 1 };
        static Event s_Event;

        static void UseEvent(int type)
        {
            if (s_Event == null)
                s_Event = new Event();
            Event.current = s_Event;
            s_Event.type = (EventType)type;
        }

        public static int LayoutPage(GUIStyle style, int type)
        {
            UseEvent(type);
            s_Begin.Invoke(null, s_Owner);
            GUILayout.BeginColumn();
            for (int row = 0; row < 10; ++row)
            {
                GUILayout.BeginRow();
                for (int column = 0; column < 10; ++column)
                    GUILayout.Label(GUIContent.none, style, GUILayout.FixedWidthOption(28F), GUILayout.FixedHeightOption(18F));
                GUILayout.EndRow();
            }
            GUILayout.EndColumn();
            if (type == (int)EventType.Layout)
                s_Perform.Invoke(null, null);
            return 100;
        }

        public static int FixedPage(GUIStyle style, int type)
        {
            UseEvent(type);
            for (int i = 0; i < 100; ++i)
                GUI.Label(new Rect((float)(i % 10) * 30F, (float)(i / 10) * 20F, 28F, 18F), GUIContent.none, style);
            return 100;
        }
    }
}
