using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Asset tiers and language, counter labels and the progress overlay.
    public static class ScreenChecks
    {
        public static void Tiers(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            GameObject host = new GameObject("tiers");
            made.Add(host);
            HudController hud = host.AddComponentOfType<HudController>();
            HudController.Instance = hud;
            hud.uiRoot = host.AddComponentOfType<UIScaleRoot>();
            AssetTierSwitcher switcher = host.AddComponentOfType<AssetTierSwitcher>();
            table.Int("the high tier starts above 768", switcher.highTierHeight, 768);
            switcher.layoutHeights = new int[] { 320, 640, 768 };

            // screen height -> layout height, tier
            object[,] cases = { { 700F, 640, 1 }, { 100F, 320, 1 }, { 768F, 768, 1 }, { 769F, 768, 2 }, { 640F, 640, 1 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                switcher.ApplyScreenHeight((float)cases[i, 0]);
                table.Int("height " + cases[i, 0] + " lays out at", hud.uiRoot.designHeight, (int)cases[i, 1]);
                table.Int("height " + cases[i, 0] + " is tier", switcher.Tier, (int)cases[i, 2]);
            }

            GameObject fonts = new GameObject("fonts");
            made.Add(fonts);
            FontSwap swap = new FontSwap();
            swap.reference = fonts.AddComponentOfType<UIKitFont>();
            swap.standard = new GameObject("standard").AddComponentOfType<UIKitFont>();
            swap.high = new GameObject("high").AddComponentOfType<UIKitFont>();
            made.Add(swap.standard.gameObject);
            made.Add(swap.high.gameObject);
            switcher.fontSwaps = new FontSwap[] { swap };
            switcher.SetTier(1);
            table.Bool("a tier already applied swaps nothing", swap.reference.replacement == null, true);
            switcher.layoutHeights = new int[0];
            hud.uiRoot.designHeight = 500;
            switcher.ApplyScreenHeight(1000F);
            table.Bool("an empty height list changes only the tier",
                       hud.uiRoot.designHeight == 500 && switcher.Tier == 2, true);
            table.Bool("tier 2 points the reference at the high font", swap.reference.replacement == swap.high, true);
            switcher.SetTier(1);
            table.Bool("tier 1 at the standard font", swap.reference.replacement == swap.standard, true);

            LanguageSelector languages = host.AddComponentOfType<LanguageSelector>();
            table.Int("the language starts as English", (int)languages.language, 10);
            languages.supportedLanguages = new SystemLanguage[] { SystemLanguage.German, SystemLanguage.French };
            // language -> language kept, culture
            object[,] langs =
            {
                { SystemLanguage.German, 15, "de-DE" }, { SystemLanguage.French, 14, "fr-FR" },
                { SystemLanguage.Italian, 10, "en-US" }, { SystemLanguage.Japanese, 10, "en-US" },
            };
            for (int i = 0; i < langs.GetLength(0); i++)
            {
                languages.SetLanguage((SystemLanguage)langs[i, 0]);
                table.Int(langs[i, 0] + " is shown as", (int)languages.language, (int)langs[i, 1]);
                table.Equal(langs[i, 0] + " prints numbers as", LanguageSelector.numberCulture.Name, langs[i, 2]);
                table.Equal(langs[i, 0] + " reaches the text table", LocalizationTable.CurrentLanguage,
                            ((SystemLanguage)langs[i, 1]).ToString());
            }
            table.Equal("the cultures of the other languages",
                        LanguageSelector.CultureName(SystemLanguage.Spanish) + " " +
                            LanguageSelector.CultureName(SystemLanguage.Italian),
                        "es-ES it-IT");

            foreach (GameObject o in made)
                Object.DestroyImmediate(o);
            HudController.Instance = null;
        }

        public static void Counters(CheckTable table)
        {
            StatsScene stats = new StatsScene();
            CounterLabel counter = stats.Add<CounterLabel>("counter");
            counter.stat = new StatRef();
            counter.stat.kind = 1;
            UITextLabel label = stats.Add<UITextLabel>("label");
            counter.labels = new UITextLabel[] { label, null };
            LanguageSelector.numberCulture = new System.Globalization.CultureInfo("de-DE");

            // value, as clock, number format, multiplier, prefix, suffix -> text
            object[,] cases =
            {
                { 3725, true, true, 1F, null, null, "2:05" },
                { 3599 + 3600, true, true, 1F, null, null, "59:59" },
                { 12345, false, true, 1F, "x", " m", "x12.345 m" },
                { 12345, false, false, 1F, null, null, "12345" },
                { 999, false, false, 0.5F, null, null, "499" },
                { -7, false, false, 0.5F, null, null, "-3" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                stats.tracker.run.distance = (int)cases[i, 0];
                counter.asClock = (bool)cases[i, 1];
                counter.useNumberFormat = (bool)cases[i, 2];
                counter.multiplier = (float)cases[i, 3];
                counter.prefixKey = (string)cases[i, 4];
                counter.suffixKey = (string)cases[i, 5];
                table.Equal("value " + cases[i, 0] + (counter.asClock ? " as a clock" : "") + " x" + counter.multiplier,
                            counter.FormatValue(), (string)cases[i, 6]);
            }
            LanguageSelector.numberCulture = new System.Globalization.CultureInfo("en-US");

            counter.asClock = false;
            counter.useNumberFormat = false;
            counter.multiplier = 1F;
            counter.prefixKey = counter.suffixKey = null;
            stats.tracker.run.distance = 4;
            counter.stat.TakeSnapshot();
            label.text = "old";
            counter.SendMessage("Update");
            table.Equal("an unchanged statistic leaves the labels", label.text, "old");
            stats.tracker.run.distance = 5;
            counter.SendMessage("Update");
            table.Equal("a change writes them", label.text, "5");

            GameObject dimmer = stats.Add<UIWidget>("dimmer").gameObject;
            ProgressOverlay overlay = stats.Add<ProgressOverlay>("overlay");
            overlay.dimmer = dimmer;
            table.Bool("the overlay is saved visible", overlay.shown, true);
            overlay.SendMessage("Start");
            table.Bool("and starts hidden", !overlay.shown && dimmer.GetComponent<UIWidget>().opacity == 0F, true);
            stats.Clear();
        }
    }
}
