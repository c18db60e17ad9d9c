using System;
using Object = VeltoEngine.Object;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    public class TwinManager : UIKitSingleton<TwinManager>
    {
    }

    public class LoneManager : UIKitSingleton<LoneManager>
    {
    }

    [Flags]
    public enum ProbeFlags
    {
        None = 0,
        A = 1,
        B = 2,
        C = 4,
    }

    // The scene singleton and the script helpers; the host counts what the singleton logs.
    public static class SingletonChecks
    {
        private static float s_Value = 3F;
        private static float s_Bound = 2F;

        public static void Singleton(CheckTable table)
        {
            TwinManager first = new GameObject("twin 1").AddComponentOfType<TwinManager>();
            TwinManager second = new GameObject("twin 2").AddComponentOfType<TwinManager>();
            Object[] inScene = Object.FindObjectsOfType(typeof(TwinManager));
            table.Int("two twins in the scene", inScene.Length, 2);
            table.Bool("two instances: the first found is returned", (object)TwinManager.Instance == (object)inScene[0], true);
            table.Bool("and again", (object)TwinManager.Instance == (object)inScene[0], true);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);

            LoneManager lone = LoneManager.Instance;
            table.Bool("a missing instance is created", lone != null, true);
            table.Equal("on an object of its own", lone.gameObject.name, UIKitConstants.SingletonObjectPrefix + typeof(LoneManager));
            table.Bool("the created instance is kept", (object)LoneManager.Instance == (object)lone, true);
            Object.DestroyImmediate(lone.gameObject);
            table.Bool("after teardown: null", (object)LoneManager.Instance == null, true);
            table.Bool("and null again", (object)LoneManager.Instance == null, true);
        }

        public static void Extensions(CheckTable table)
        {
            table.Bool("HasFlags(x, 0)", ((Enum)(ProbeFlags.A | ProbeFlags.C)).HasFlags(ProbeFlags.None), true);
            table.Bool("HasFlags(A|C, C)", ((Enum)(ProbeFlags.A | ProbeFlags.C)).HasFlags(ProbeFlags.C), true);
            table.Bool("HasFlags(A|C, B)", ((Enum)(ProbeFlags.A | ProbeFlags.C)).HasFlags(ProbeFlags.B), false);
            table.Bool("HasFlags of an unreadable flag", ((Enum)ProbeFlags.A).HasFlags("text"), false);
            table.Bool("IsValue", ((Enum)ProbeFlags.B).IsValue(ProbeFlags.B), true);
            table.Equal("WithFlags", ((Enum)ProbeFlags.A).WithFlags(ProbeFlags.C), ProbeFlags.A | ProbeFlags.C);
            table.Equal("WithoutFlags", ((Enum)(ProbeFlags.A | ProbeFlags.C)).WithoutFlags(ProbeFlags.A), ProbeFlags.C);
            string raised = "nothing";
            try
            {
                ((Enum)ProbeFlags.A).WithFlags("text");
            }
            catch (ArgumentException error)
            {
                raised = error.InnerException != null ? "ArgumentException naming " + (error.Message.Contains("String") ? "String" : "?") : "no inner";
            }
            table.Equal("WithFlags of an unreadable flag", raised, "ArgumentException naming String");

            float remapped = s_Value.Remap(s_Bound, s_Bound, 0F, 1F);
            table.Bool("Remap with equal from-bounds is not finite", float.IsInfinity(remapped) || float.IsNaN(remapped), true);
            table.Same("Remap", s_Value.Remap(2F, 4F, 10F, 20F), 15F);
            table.Same("ToXZ", new Vector3(1F, 2F, 3F).ToXZ(), new Vector2(1F, 3F));
            table.Int("ToXZ of an array", new[] {Vector3.one, Vector3.zero}.ToXZ().Length, 2);
            table.Equal("CleanText", " one\r\n\ttwo\n".CleanText(), "one two");
            table.Same("WithAlpha", Color.red.WithAlpha(0.5F), new Color(1F, 0F, 0F, 0.5F));
            table.Equal("ToTypedList", string.Join(",", new object[] {"a", "b"}.ToTypedList<string>()), "a,b");
        }
    }
}
