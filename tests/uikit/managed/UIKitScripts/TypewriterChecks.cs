using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The typewriter over frames of 1/60 s: the host advances the clock before each step.
    public static class TypewriterChecks
    {
        private class Case
        {
            public TypewriterEffect effect;
            public UITextLabel label;
            public int finishedCount;
            public bool sawActive;
        }

        private static readonly Dictionary<string, Case> cases = new Dictionary<string, Case>();

        private static Case Make(UIPanel panel, UIKitFont font, string name, string text, int rate)
        {
            Case c = new Case();
            c.label = UIScene.Widget<UITextLabel>(panel, name, 0);
            c.label.kitFont = font;
            c.label.SetSize(2000, 100);
            c.label.text = text;
            c.effect = c.label.gameObject.AddComponentOfType<TypewriterEffect>();
            c.effect.revealRate = rate;
            c.effect.OnEnable();
            UICallbackBinding.Append(c.effect.finished, () =>
            {
                c.finishedCount++;
                c.sawActive = TypewriterEffect.activeTypewriter == c.effect;
            });
            cases[name] = c;
            return c;
        }

        private static string State(string name)
        {
            Case c = cases[name];
            return c.label.text + " | " + c.finishedCount + " " + c.effect.isActive;
        }

        public static void Step(CheckTable table, int step)
        {
            if (step == 0)
            {
                cases.Clear();
                UIPanel panel = UIScene.Panel("typing", 0);
                UIKitFont font = TextLayoutChecks.BitmapFont("typing font");
                Make(panel, font, "slow", "abc", 0);
                Make(panel, font, "ellipsis", "Hi... ok", 1000).effect.sentencePause = 1F;
                Make(panel, font, "number", "v1.5 x", 1000).effect.sentencePause = 1F;
                Make(panel, font, "fade", "ab", 1000).effect.fadeSeconds = 0.5F;
                Make(panel, font, "coded", "[FF0000]Hi[-]", 1000);
                Make(panel, font, "codes only", "[FF0000][-]", 1000);
                Make(panel, font, "again", "xyz", 1);
                Case idle = Make(panel, font, "idle", "idle", 1000);
                idle.effect.Finish();
                idle.effect.Finish();
                table.Int("Finish while not running fires nothing (one call before)", idle.finishedCount, 1);
            }
            foreach (Case c in cases.Values)
            {
                if (c.effect.isActive)
                    c.effect.Update();
            }
            switch (step)
            {
                case 0:
                    table.Equal("rate 0 is raised to 1", State("slow") + " " + cases["slow"].effect.revealRate, "a | 0 True 1");
                    table.Equal("markup only finishes at once", State("codes only"), "[FF0000][-] | 1 False");
                    table.Bool("the finishing typewriter is named while it fires", cases["codes only"].sawActive, true);
                    table.Bool("the first piece starts transparent", cases["fade"].label.text.StartsWith("[08]a"), true);
                    break;
                case 1:
                    table.Equal("an ellipsis pauses after its last dot only", State("ellipsis"), "Hi... | 0 True");
                    table.Equal("a dot inside a number never pauses", State("number"), "v1.5 x | 1 False");
                    table.Equal("a text ending in a code finishes", State("coded"), "[FF0000]Hi[-] | 1 False");
                    Case again = cases["again"];
                    again.effect.ResetToBeginning();
                    table.Equal("reset while running: finished once, the whole text, then typing again",
                                again.finishedCount + " " + again.label.text + " " + again.effect.isActive, "1 xyz True");
                    again.effect.Update();
                    table.Equal("and the first character again", again.label.text, "x");
                    break;
                case 2:
                    table.Equal("coded: finished fired once only", State("coded"), "[FF0000]Hi[-] | 1 False");
                    break;
                case 28:
                    table.Bool("after 29 frames the first piece still fades", cases["fade"].label.text.StartsWith("["), true);
                    table.Equal("rate 1: still one character", State("slow"), "a | 0 True");
                    break;
                case 29:
                    table.Bool("after 30 frames the first piece is opaque and unwrapped",
                               cases["fade"].label.text.StartsWith("a["), true);
                    table.Equal("the ellipsis pause lasts a second", State("ellipsis"), "Hi... | 0 True");
                    break;
                case 30:
                    table.Equal("both pieces opaque", State("fade"), "ab | 0 True");
                    break;
                case 31:
                    table.Equal("fade: finished", State("fade"), "ab | 1 False");
                    break;
                case 65:
                    table.Equal("ellipsis: the rest after the pause", State("ellipsis"), "Hi... ok | 1 False");
                    table.Equal("rate 1: a character a second", State("slow"), "ab | 0 True");
                    UIScene.Clear();
                    cases.Clear();
                    break;
            }
        }
    }
}
