using System;
using System.Collections.Generic;
using System.IO;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameChecks
{
    public static class ShopChecks
    {
        private static ShopItem Item(string key, int kind, int price)
        {
            ShopItem item = new ShopItem();
            item.key = key;
            item.kind = kind;
            item.price = price;
            item.nameKey = "name";
            item.singularNameKey = "one";
            item.pluralNameKey = "many";
            return item;
        }

        public static void Shop(CheckTable table)
        {
            ShopItem.AddName("OwnedStat41", "Stat35");
            ShopItem.AddName("Stat41Max", "Stat42");
            StatsScene scene = new StatsScene();
            ShopCheckout checkout = scene.Add<ShopCheckout>("checkout");
            DialogManager dialog = scene.Add<DialogManager>("dialog");
            dialog.titleLabel = scene.Add<UITextLabel>("title");
            dialog.bodyLabel = scene.Add<UITextLabel>("body");
            ShopList list = scene.Add<ShopList>("list");
            GameDirector director = scene.Add<GameDirector>("director");
            List<string> played = new List<string>();
            director.soundOn = true;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                played.Add(id + " " + volume + " " + (parent == null) + " " + delay);
                return null;
            };
            checkout.purchaseSound = "till";
            checkout.noFundsTitleKey = "poor";
            checkout.boughtTitleKey = "bought";
            checkout.upgradedTitleKey = "upgraded";
            checkout.maxedTextKey = "MAXED";
            StatProfile other = new StatProfile("iPad4,1", "other");
            other.ownStat41 = 9;
            other.ownCurrency = 6;
            scene.profile.OtherDevices = new List<StatProfile> {other};

            ShopItem upgrade = Item("Stat41", 2, 1);
            upgrade.SetLevel(3);
            table.Int("SetLevel then GetLevel reads the own value", upgrade.GetLevel(), 3);
            upgrade.SetMaxLevel(5);
            table.Int("MaxLevel reads combined", upgrade.MaxLevel(), 5);
            table.Bool("a name outside the record is unavailable", Item("Currency.Length", 0, 0).IsAvailable(), false);
            table.Bool("a record name is available", upgrade.IsAvailable(), true);

            scene.profile.ownCurrency = 4;
            checkout.Purchase(Item("Stat41", 1, 10));
            table.Int("the combined balance equal to the price buys", scene.profile.Currency, 0);
            table.Int("the own currency pays it all", scene.profile.ownCurrency, -6);
            table.Int("an unlock sets the owned statistic", scene.profile.ownStat35, 1);
            table.Equal("confirmed", dialog.titleLabel.text, "bought");
            table.Int("the shop refreshes", list.refreshRequests, 1);
            table.Equal("the purchase sound, full volume, unattached, at once", string.Join(",", played.ToArray()),
                        "till 1 True 0");

            checkout.Purchase(Item("Stat41", 1, 1));
            table.Equal("a short balance is refused", dialog.titleLabel.text, "poor");
            table.Bool("with the balance in the text", dialog.bodyLabel.text.EndsWith(" 0", StringComparison.Ordinal), true);
            table.Int("and nothing taken", scene.profile.ownCurrency, -6);
            table.Int("and no purchase sound", played.Count, 1);
            System.Globalization.CultureInfo culture = LanguageSelector.numberCulture;
            LanguageSelector.numberCulture = new System.Globalization.CultureInfo("de-DE");
            scene.profile.ownCurrency = 1200;
            checkout.Purchase(Item("Stat41", 1, 5000));
            LanguageSelector.numberCulture = culture;
            table.Bool("the balance in the game's number culture",
                       dialog.bodyLabel.text.EndsWith(" 1.206", StringComparison.Ordinal), true);
            scene.profile.ownCurrency = -6;
            checkout.Purchase(Item("NoSuchStatistic", 0, 0));
            table.Int("an unavailable item does nothing", list.refreshRequests, 1);

            scene.profile.ownCurrency = 106;
            checkout.Purchase(upgrade);
            table.Bool("one below the maximum: no maxed suffix", dialog.bodyLabel.text.Contains("MAXED"), false);
            table.Int("the level rises", upgrade.GetLevel(), 4);
            checkout.Purchase(upgrade);
            table.Bool("reaching the maximum: the maxed suffix", dialog.bodyLabel.text.EndsWith(" MAXED", StringComparison.Ordinal),
                       true);

            scene.profile.ownStat35 = 0;
            scene.profile.ownStat41 = 0;
            other.ownStat35 = 0;
            ShopItem stack = Item("Stat41", 0, 1);
            stack.stackStep = 1;
            stack.SetLevel(1);
            checkout.Purchase(stack);
            table.Bool("a first stackable with level 1 uses the singular name",
                       dialog.bodyLabel.text.EndsWith(" one", StringComparison.Ordinal), true);
            table.Int("and adds the step to the owned count", scene.profile.ownStat35, 1);

            // The shipped catalogue's names: the magnet's levels stop at its power-up's highest, whatever a
            // write or another device says; spare shields are counted in their own statistic.
            scene.profile.OtherDevices = null;
            ShopItem magnet = Item(ShopItem.MagnetLevel, 2, 15);
            magnet.SetMaxLevel(9);
            table.Int("the magnet's top level", magnet.MaxLevel(), PowerUp.DefaultMaxLevel);
            ShopItem spares = Item(ShopItem.SpareShields, 0, 80);
            spares.stackStep = 2;
            scene.profile.ownCurrency = 80;
            checkout.Purchase(spares);
            table.Int("a pack adds its units to the spare shields", scene.profile.Stat11, 2);
            table.Bool("and says how many", dialog.bodyLabel.text.EndsWith(" 2 many", StringComparison.Ordinal), true);
            scene.Clear();

            // A run's shields: one from the shield bought once, one more from a spare (used up as the run
            // starts), and no second spare while one is left from the last run.
            // shield owned, spares, shields left from before -> shields, spares after
            var runs = new[]
            {
                new { shield = 0, spares = 0, before = 0, shields = 0, after = 0 },
                new { shield = 1, spares = 0, before = 0, shields = 1, after = 0 },
                new { shield = 0, spares = 2, before = 0, shields = 1, after = 1 },
                new { shield = 1, spares = 2, before = 0, shields = 2, after = 1 },
                new { shield = 1, spares = 2, before = 2, shields = 2, after = 2 },
                new { shield = 0, spares = 1, before = 1, shields = 1, after = 1 },
            };
            foreach (var r in runs)
            {
                RideScene ride = new RideScene();
                ride.profile.ownStat10 = r.shield;
                ride.profile.ownStat11 = r.spares;
                RideController.Shields = r.before;
                ShieldPowerUp.ArmRun();
                string label = "shield " + r.shield + " spares " + r.spares + " left " + r.before;
                table.Int(label + ": shields", RideController.Shields, r.shields);
                table.Int(label + ": spares after", ride.profile.ownStat11, r.after);
                ride.Clear();
            }
        }

        public static void Devices(CheckTable table)
        {
            DeviceProfile source = new DeviceProfile();
            table.Equal("defaults", source.spareValue + " " + source.effectValue + " " + source.targetFrameRate + " " +
                                    source.antiAliasing, "200 2 60 0");
            source.antiAliasing = 4;
            source.targetFrameRate = 30;
            source.extrasOn = false;
            source.effectFlagA = true;
            source.generations = new[] {1, 2};
            source.reference = new GameObject("unused");
            DeviceProfile copy = source.Copy();
            table.Equal("the copy keeps every setting", copy.antiAliasing + " " + copy.targetFrameRate + " " +
                                    copy.extrasOn + " " + copy.effectFlagA + " " + copy.effectsOn,
                        "4 30 False True True");
            table.Bool("but not the unused reference", copy.reference == null, true);
            copy.effectsOn = false;
            copy.generations[0] = 7;
            table.Bool("changing the copy leaves the source", source.effectsOn && source.generations[0] == 1, true);
            Object.DestroyImmediate(source.reference);
        }

        public static void Share(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            ShareService share = scene.Add<ShareService>("share");
            scene.tracker.run = new RunStats();
            table.Bool("the first sentence by default",
                       share.BuildShareText().StartsWith(share.textKeyA, StringComparison.Ordinal), true);
            share.useTextB = true;
            string text = share.BuildShareText();
            table.Bool("with useTextB the second sentence", text.StartsWith(share.textKeyB, StringComparison.Ordinal),
                       true);
            table.Equal("then the score", text.Substring(share.textKeyB.Length, 1),
                        scene.tracker.run.ComputeScore().ToString().Substring(0, 1));
            string missing = Path.Combine(Path.GetTempPath(), "velto-no-such-file-" + Guid.NewGuid().ToString("N"));
            table.Bool("a missing file counts as locked", share.IsFileLocked(missing), true);
            string present = missing + ".txt";
            File.WriteAllText(present, "x");
            table.Bool("a free file is not locked", share.IsFileLocked(present), false);
            File.Delete(present);
            scene.Clear();
        }
    }
}
