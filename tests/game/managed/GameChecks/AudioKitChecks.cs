using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public static class AudioKitChecks
    {
        private static void Near(CheckTable table, string name, double actual, double expected, double tolerance)
        {
            table.Bool(name + " (" + actual + ")", Math.Abs(actual - expected) <= tolerance, true);
        }

        private static AudioClip Clip(string name)
        {
            AudioClip clip = AudioClip.Create(name, 441, 1, 44100, false, false);
            return clip;
        }

        private static SoundItem Item(params float[] weights)
        {
            SoundItem item = new SoundItem();
            item.id = "item";
            item.variants = new SoundVariant[weights.Length];
            for (int i = 0; i < weights.Length; i++)
            {
                item.variants[i] = new SoundVariant();
                item.variants[i].clip = Clip("v" + i);
                item.variants[i].weight = weights[i];
            }
            item.Initialise(null);
            return item;
        }

        public static void Library(CheckTable table)
        {
            SoundItem item = Item(1F, 1F, 2F);
            Near(table, "cumulative 0", item.variants[0].cumulativeWeight, 0.25, 1e-6);
            Near(table, "cumulative 1", item.variants[1].cumulativeWeight, 0.5, 1e-6);
            Near(table, "cumulative 2", item.variants[2].cumulativeWeight, 1.0, 1e-6);
            table.Bool("back-references set", item.variants[2].item == item && item.variants[2].index == 2, true);

            // After variant 1 the draw covers [0, 0.75): below 0.25 is variant 0, the rest variant 2.
            float[] draws = { 0F, 0.2499F, 0.25F, 0.5F, 0.7499F };
            int[] picks = { 0, 0, 2, 2, 2 };
            for (int i = 0; i < draws.Length; i++)
                table.Int("no repeat after 1, r " + draws[i], AudioKitController.PickWeighted(item, false, 1, draws[i]),
                          picks[i]);
            bool repeated = false;
            for (int i = 0; i < 200; i++)
                repeated |= AudioKitController.PickWeighted(item, false, 1) == 1;
            table.Bool("RandomNoRepeat never picks the last", repeated, false);
            table.Int("with repeats r 0.3 is variant 1", AudioKitController.PickWeighted(item, true, 1, 0.3F), 1);

            // A clipless variant keeps out of the weights.
            SoundItem gap = Item(1F, 3F);
            gap.variants[0].clip = null;
            gap.Initialise(null);
            Near(table, "an invalid variant is not weighed", gap.variants[1].cumulativeWeight, 1.0, 1e-6);

            SoundItem one = Item(1F);
            table.Int("one variant: NoChoice plays it",
                      AudioKitController.ChooseVariants(one, VariantPickMode.NoChoice, null).Length, 1);
            table.Bool("two variants: NoChoice plays nothing",
                       AudioKitController.ChooseVariants(Item(1F, 1F), VariantPickMode.NoChoice, null) == null, true);
            SoundItem seq = Item(1F, 1F, 1F);
            string order = "";
            for (int i = 0; i < 4; i++)
                order += AudioKitController.ChooseOneVariant(seq, VariantPickMode.Sequence, null).index;
            table.Equal("Sequence from -1 starts at 0", order, "0120");
            SoundItem pair = Item(1F, 1F);
            SoundVariant[] two = AudioKitController.ChooseVariants(pair, VariantPickMode.TwoDifferent, null);
            table.Bool("TwoDifferent plays both", two.Length == 2 && two[0] != two[1], true);
            table.Int("All plays every variant", AudioKitController.ChooseVariants(seq, VariantPickMode.All, null).Length, 3);
            table.Int("an unknown mode plays variant 0",
                      AudioKitController.ChooseOneVariant(seq, (VariantPickMode)12, null).index, 0);
            table.Bool("no variants: none", AudioKitController.ChooseVariants(new SoundItem(), null) == null, true);

            SoundItem loop = new SoundItem();
            loop.loopMode = SoundLoopMode.LoopClipAndSequence;
            loop.lastChosen = 2;
            loop.ResetChoice();
            table.Bool("ResetChoice", loop.loopMode == SoundLoopMode.LoopSequence && loop.lastChosen == -1, true);

            SoundVariant bad = new SoundVariant();
            bad.kind = (VariantKind)5;
            table.Bool("an unknown kind is invalid", bad.IsValid(), false);
            SoundVariant reference = new SoundVariant();
            reference.kind = VariantKind.ItemReference;
            reference.referencedId = "other";
            table.Bool("a reference with an ID is valid", reference.IsValid(), true);
        }

        public static void Categories(CheckTable table)
        {
            GameObject host = new GameObject("kit");
            AudioKitController kit = host.AddComponentOfType<AudioKitController>();
            SoundCategory parent = AudioKitController.CreateCategory("music");
            SoundCategory child = AudioKitController.CreateCategory("menu");
            parent.volume = 0.5F;
            child.volume = 0.5F;
            child.parentName = "music";
            Near(table, "0.5 under 0.5 gives 0.25", child.TotalVolume(), 0.25, 1e-7);
            Near(table, "as heard: 0.25^1.6", Math.Pow(child.TotalVolume(), 1.6), 0.1088, 1e-4);
            table.Bool("descendant", SoundCategory.IsSameOrDescendant(child, parent), true);
            table.Bool("not the other way", SoundCategory.IsSameOrDescendant(parent, child), false);

            // Items added after start-up are found without an explicit rebuild.
            AudioKitController.CreateClipItem(child, Clip("tap"), "tap");
            table.Bool("new item found", AudioKitController.FindItem("tap") != null, true);
            table.Bool("its category set", AudioKitController.FindItem("tap").category == child, true);
            AudioKitController.CreateClipItem(parent, Clip("tap2"), "tap");
            table.Bool("a duplicate ID keeps the first category's", AudioKitController.FindItem("tap").category == parent, true);
            table.Bool("DeleteItem", AudioKitController.DeleteItem("tap"), true);
            table.Bool("an unknown ID cannot be deleted", AudioKitController.DeleteItem("none"), false);
            AudioKitController.CreateCategory("music");
            table.Bool("FindCategory: the first of two", AudioKitController.FindCategory("music") == parent, true);
            Near(table, "CategoryVolumeOf unknown: 0", AudioKitController.CategoryVolumeOf("nothing"), 0.0, 0.0);
            AudioKitController.ChangeCategoryVolume("music", 0.8F);
            Near(table, "ChangeCategoryVolume", AudioKitController.CategoryVolumeOf("music"), 0.8, 1e-7);

            SoundCategory orphan = new SoundCategory();
            orphan.parentName = "music";
            table.Bool("without an owner the parent stays unresolved", orphan.Parent == null, true);
            Object.DestroyImmediate(host);
            table.Bool("gone with its object", (object)kit == null || AudioKitController.InstanceIfExists == null, true);
        }

        public static void KitClock(CheckTable table)
        {
            AudioKitController.lastWallTime = -1.0;
            AudioKitController.AdvanceKitClock(100.0, 0.25F);
            Near(table, "first call starts at 0", AudioKitController.kitTime, 0.0, 0.0);
            AudioKitController.AdvanceKitClock(100.1, 0.25F);
            Near(table, "a frame counts", AudioKitController.kitTime, 0.1, 1e-9);
            AudioKitController.AdvanceKitClock(101.0, 0.25F);
            Near(table, "a suspension is dropped", AudioKitController.kitTime, 0.1, 1e-9);
            AudioKitController.AdvanceKitClock(40.0, 0.25F);
            Near(table, "a step back is dropped", AudioKitController.kitTime, 0.1, 1e-9);
            Near(table, "and its delta is 0", AudioKitController.kitDeltaTime, 0.0, 0.0);
            AudioKitController.AdvanceKitClock(40.05, 0.25F);
            Near(table, "and the clock goes on from there", AudioKitController.kitTime, 0.15, 1e-9);
            AudioKitController.lastWallTime = -1.0;
        }

        private static GameObject Template(int capacity)
        {
            GameObject template = new GameObject("sound template");
            PooledObject pooled = template.AddComponentOfType<PooledObject>();
            pooled.poolCapacity = capacity;
            template.AddComponentOfType<AudioObject>();
            return template;
        }

        public static void Pool(CheckTable table)
        {
            GameObject template = Template(10);
            GameObject[] made = new GameObject[11];
            for (int i = 0; i < made.Length; i++)
                made[i] = PoolManager.Instantiate(template, Vector3.zero, Quaternion.identity);
            table.Bool("the tenth is pooled", made[9].GetComponent<PooledObject>() != null, true);
            // Its copy of the pool's component is destroyed at the frame's end; it belongs to no pool.
            PooledObject copied = made[10].GetComponent<PooledObject>();
            table.Bool("the eleventh is an unpooled copy", copied == null || copied.pool == null, true);
            PrefabPool pool = PoolManager.GetPool(template.GetComponent<PooledObject>());
            table.Int("the pool holds ten", pool.Count, 10);

            PooledObject first = made[0].GetComponent<PooledObject>();
            PooledReference<AudioObject> held = new PooledReference<AudioObject>(made[0].GetComponent<AudioObject>());
            table.Bool("a reference reads the live object", held.Get() != null, true);
            int registered = BehaviourRegistry.Count<AudioObject>();
            PoolManager.Destroy(made[0]);
            table.Bool("released: in the pool, inactive", first.inPool && !made[0].activeSelf, true);
            table.Int("the release re-sends the destroy message", BehaviourRegistry.Count<AudioObject>(), registered - 1);
            table.Bool("a reference to a released object is none", held.Get() == null, true);
            GameObject again = PoolManager.Instantiate(template, Vector3.one, Quaternion.identity);
            table.Bool("the free instance is handed out again", again == made[0] && again.activeSelf, true);
            table.Int("re-issued: useCount 2", first.useCount, 2);
            table.Int("and registered again", BehaviourRegistry.Count<AudioObject>(), registered);
            table.Bool("an older reference stays none", held.Get() == null, true);
            table.Int("ReturnAll releases the ten", first.ReturnAllOfItsKind(), 10);

            PooledReference<AudioObject> plain = new PooledReference<AudioObject>();
            plain.Set(made[10].GetComponent<AudioObject>(), true);
            table.Bool("an allowed unpooled reference reads its object", plain.Get() != null, true);

            GameObject preload = Template(10);
            preload.GetComponent<PooledObject>().preloadCount = 5;
            PoolManager.Preload(preload, null);
            PoolManager.Preload(preload, null);
            table.Int("preloading 5 twice makes 5", PoolManager.GetPool(preload.GetComponent<PooledObject>()).Count, 5);
            table.Bool("preloading leaves the flag clear", PoolManager.preloading, false);

            foreach (PooledObject instance in pool.GetInstances(true))
                Object.DestroyImmediate(instance.gameObject);
            table.Int("really destroyed instances leave the pool", pool.Count, 0);
            foreach (PooledObject instance in PoolManager.GetPool(preload.GetComponent<PooledObject>()).GetInstances(true))
                Object.DestroyImmediate(instance.gameObject);
            Object.DestroyImmediate(made[10]);
            Object.DestroyImmediate(template);
            Object.DestroyImmediate(preload);
        }
    }
}
