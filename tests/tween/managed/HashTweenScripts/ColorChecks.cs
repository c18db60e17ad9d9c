using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class ColorChecks
    {
        const string TwoColourShader = "Shader \"Test/TweenTint\" {\n" +
                                       "Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n" +
                                       "_TintColor (\"Tint\", Color) = (1, 1, 1, 1) }\n" +
                                       "SubShader { Pass { Color [_Color] } }\n" +
                                       "}";

        static Material Opaque(Color color)
        {
            Material material = HashRig.Keep(new Material(TwoColourShader));
            material.color = color;
            material.SetColor("_TintColor", color);
            return material;
        }

        internal static GameObject WithRenderer(string name, int materials)
        {
            GameObject shown = HashRig.Make(name);
            Renderer renderer = (Renderer)shown.AddComponentOfType(typeof(MeshRenderer));
            Material[] list = new Material[materials];
            for (int i = 0; i < materials; i++)
                list[i] = Opaque(new Color(0.1F * i, 0.2F, 0.3F, 1F));
            renderer.materials = list;
            return shown;
        }

        static void RunAll(GameObject target)
        {
            foreach (Hash tween in HashRig.Tweens(target))
            {
                HashRig.Start(tween);
                HashRig.RunFrames(tween, 200);
            }
        }

        public static void Run(CheckTable table)
        {
            Color red = new Color(1F, 0F, 0F, 1F);

            GameObject parent = HashRig.Make("parent");
            GameObject first = HashRig.Make("first");
            GameObject second = HashRig.Make("second");
            first.transform.parent = parent.transform;
            second.transform.parent = parent.transform;
            foreach (GameObject made in new[] {parent, first, second})
                made.AddComponentOfType(typeof(TweenProbe));
            Hash.AnimateColorTo(parent, Hash.MakeOptions("color", red, "time", 0.1F, "onstart", "Started",
                                                         "oncomplete", "Completed"));
            table.Int("three tweens", Hash.CountTweens(), 3);
            table.Bool("child marked", HashRig.Newest(first).options.Contains(HashTweenTexts.ChildMarker), true);
            table.Bool("parent unmarked", HashRig.Newest(parent).options.Contains(HashTweenTexts.ChildMarker), false);
            RunAll(first);
            RunAll(second);
            RunAll(parent);
            table.Equal("only the parent calls back", string.Join(",", TweenProbe.Log.ToArray()),
                        "start parent,complete parent tables 0");

            GameObject alone = HashRig.Make("alone");
            HashRig.Make("child").transform.parent = alone.transform;
            Hash.AnimateColorTo(alone, Hash.MakeOptions("color", red, "includechildren", false));
            table.Int("include children false: one tween", Hash.CountTweens(), 1);
            Hash.liveTweenTables.Clear();

            GameObject both = WithRenderer("both", 1);
            GUITexture texture = (GUITexture)both.AddComponent("GUITexture");
            texture.color = new Color(0F, 0F, 0F, 1F);
            Hash.AnimateColorTo(both, red, 0.1F);
            RunAll(both);
            table.Same("GUI texture takes the colour", texture.color, red);
            table.Same("renderer untouched", both.renderer.material.color, new Color(0F, 0.2F, 0.3F, 1F));

            GameObject three = WithRenderer("three", 3);
            Hash.AnimateColorTo(three, Hash.MakeOptions("g", 1F, "amount", 0.5F, "colorproperty", "_tintcolor", "time", 0.1F));
            Hash rows = HashRig.Newest(three);
            HashRig.Start(rows);
            table.Int("a row per material", rows.colorSlots.GetLength(0), 3);
            HashRig.RunFrames(rows, 200);
            Material[] materials = three.renderer.materials;
            for (int i = 0; i < 3; i++)
            {
                table.Same("material " + i + " tint", materials[i].GetColor("_TintColor"), new Color(0.1F * i, 1F, 0.3F, 0.5F));
                table.Same("material " + i + " main colour kept", materials[i].color, new Color(0.1F * i, 0.2F, 0.3F, 1F));
            }

            GameObject bare = HashRig.Make("bare");
            Hash.AnimateColorTo(bare, red, 0.1F);
            RunAll(bare);
            table.Int("no colour target: runs out", Hash.CountTweens(), 0);

            GameObject fading = WithRenderer("fading", 1);
            Hash.AnimateColorFrom(fading, Hash.MakeOptions("a", 0F, "time", 0.1F));
            table.Same("transparent at once", fading.renderer.material.color.a, 0F);
            Hash fadeIn = HashRig.Newest(fading);
            table.Same("fades back to the colour it had", (Color)fadeIn.options["color"], new Color(0F, 0.2F, 0.3F, 1F));
            RunAll(fading);
            table.Same("opaque again", fading.renderer.material.color.a, 1F);

            GameObject amounted = WithRenderer("amounted", 1);
            Hash.AnimateAlphaFrom(amounted, 0.25F, 1F);
            Hash alphaFrom = HashRig.Newest(amounted);
            table.Same("alpha from starts there", amounted.renderer.material.color.a, 0.25F);
            table.Bool("alpha option gone", alphaFrom.options.Contains("alpha"), false);
            Hash.AnimateColorFrom(amounted, Hash.MakeOptions("amount", 0.5F, "includechildren", false));
            table.Bool("amount option gone", HashRig.Newest(amounted).options.Contains("amount"), false);
        }
    }
}
