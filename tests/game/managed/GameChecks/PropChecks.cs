using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Breakable props and flash effects; the tweens are stepped by hand.
    public static class PropChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            s_Made.Clear();
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
        }

        private static void Step(float delta)
        {
            TweenEngine.scaledDelta = delta;
            TweenEngine.realDelta = delta;
            TweenEngine.StepSlots();
        }

        public static void Props(CheckTable table)
        {
            try
            {
                GameObject holder = Make("tracker");
                RunTracker tracker = holder.AddComponentOfType<RunTracker>();
                tracker.profile = new StatProfile();

                GameObject propObject = Make("prop");
                BoxCollider2D box = propObject.AddComponentOfType<BoxCollider2D>();
                GameObject look = Make("look");
                GameObject root = Make("debris");
                GameObject piece = Make("piece");
                piece.transform.parent = root.transform;
                piece.AddComponentOfType<Rigidbody2D>();
                BreakableProp prop = propObject.AddComponentOfType<BreakableProp>();
                prop.touchStat = new StatRef {scope = 0, kind = 3};
                prop.hideObjects = new[] {look};
                prop.debrisGroups = new[]
                {
                    new DebrisGroup {root = root.transform, template = piece, duplicate = true, copyCount = 3,
                                     force = new MinMaxVector3(new Vector3(1F, 1F, 0F), new Vector3(2F, 2F, 0F))},
                };
                prop.Prepare();
                GameObject[] pieces = prop.debrisGroups[0].pieces;
                table.Equal("a duplicated group: the template and two named copies",
                            pieces.Length + " " + (pieces[0] == piece) + " " + pieces[1].name + " " + pieces[2].name,
                            "3 True piece 1 piece 2");
                table.Bool("the copies sit at the root's origin, the root hidden",
                           pieces[2].transform.parent == root.transform && pieces[2].transform.localPosition == Vector3.zero &&
                               !root.activeSelf, true);

                int before = prop.touchStat.Current;
                prop.Touch();
                table.Bool("a touch without a sound still turns the collider off and counts",
                           !box.enabled && prop.touchStat.Current == before + 1, true);
                prop.Break();
                table.Bool("a break shows the debris and hides the look", root.activeSelf && !look.activeSelf, true);
                pieces[1].transform.localPosition = new Vector3(3F, 1F, 0F);
                pieces[1].transform.localRotation = Quaternion.Euler(0F, 0F, 40F);
                prop.Restore();
                bool home = true;
                foreach (GameObject p in pieces)
                    home &= p.transform.localPosition == Vector3.zero && p.transform.localRotation == Quaternion.identity;
                table.Bool("restore puts every piece home, hides the root and shows the look",
                           home && !root.activeSelf && look.activeSelf && box.enabled, true);
            }
            finally
            {
                Finish();
            }
        }

        private static FlashEffect Flash(string name)
        {
            GameObject holder = Make(name);
            holder.AddComponentOfType<SpriteQuad>();
            FlashEffect flash = holder.AddComponentOfType<FlashEffect>();
            flash.animateScale = true;
            flash.animateColour = true;
            return flash;
        }

        public static void Flashes(CheckTable table)
        {
            try
            {
                FlashEffect idle = Flash("idle");
                idle.Stop();
                table.Bool("stop before any play only hides", !idle.gameObject.activeSelf && idle.cachedGameObject == null,
                           true);

                FlashEffect flash = Flash("burst");
                flash.PlayWith(1F, 3F, 1F, 0F, 0.5F);
                table.Same("starts at scale 1", flash.transform.localScale, Vector3.one);
                // Steps of an eighth of a second: the first starts the tween.
                List<string> run = new List<string>();
                for (int i = 0; i < 6 && flash.drain == null; i++)
                {
                    Step(0.125F);
                    run.Add(flash.transform.localScale.x.ToString("0.##") + "/" + flash.spriteQuad.colour.a.ToString("0.##"));
                }
                table.Equal("scale 1 to 3 and alpha 1 to 0 over half a second", string.Join(" ", run.ToArray()),
                            "1/1 1.5/0.75 2/0.5 2.5/0.25 3/0");
                table.Bool("then it drains, still shown", flash.drain != null && flash.gameObject.activeSelf, true);
                int frames = 0;
                while (flash.drain != null && flash.drain.MoveNext() && frames < 10)
                    frames++;
                table.Bool("and hides once the quad is clear", !flash.gameObject.activeSelf &&
                                                               flash.transform.localScale == Vector3.zero &&
                                                               flash.spriteQuad.colour.a == 0F, true);

                flash.Play();
                flash.gameObject.SetActive(false);
                flash.Stop();
                table.Bool("stop while hidden resets at once", flash.transform.localScale == Vector3.zero &&
                                                               flash.spriteQuad.colour.a == 0F, true);

                FlashEffect looping = Flash("loop");
                looping.loop = true;
                looping.pingPong = true;
                looping.scaleRange = new MinMaxVector3(Vector3.zero, Vector3.one);
                looping.Play();
                List<string> values = new List<string>();
                for (int i = 0; i < 9; i++)
                {
                    Step(0.5F);
                    values.Add(looping.transform.localScale.x.ToString("0.##"));
                }
                // Each pass starts where the last ended, so the turning values show twice.
                table.Equal("loop and ping-pong run forth and back", string.Join(" ", values.ToArray()),
                            "0 0.5 1 1 0.5 0 0 0.5 1");
                table.Bool("with no end", looping.drain == null && looping.gameObject.activeSelf, true);
            }
            finally
            {
                Finish();
            }
        }
    
        public static void Collectables(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(1);
            try
            {
                GameObject holder = Make("tracker");
                RunTracker tracker = holder.AddComponentOfType<RunTracker>();
                tracker.profile = new StatProfile();
                tracker.run = new RunStats();
                EffectHub hub = scene.Add<EffectHub>("hub");
                PowerUp boost = scene.Add<PowerUp>("boost");
                boost.id = "boost";
                MagnetPowerUp magnet = scene.Add<MagnetPowerUp>("magnet");
                hub.entries = new PowerUp[] {magnet, boost};
                EffectHub.Instance = hub;

                GameObject coinObject = Make("coin item");
                GameObject visual = Make("visual");
                CollectableItem coin = coinObject.AddComponentOfType<CollectableItem>();
                coin.visuals = new[] {visual};
                coin.kind = 1;
                coin.registerWithMagnet = true;
                coin.effectName = "boost";
                coin.statistic = new StatRef {scope = 0, kind = 6};
                coin.Prepare();
                table.Bool("registered with the magnet", magnet.targets.Count == 1 && magnet.targets[0].gameObject == coinObject, true);
                table.Bool("no allowed state: never collectable", coin.InAllowedState(), false);
                coin.allowedStates = new[] {3, 5};
                table.Bool("collectable in an allowed state", coin.InAllowedState(), true);
                coin.Collect();
                table.Equal("kind 1: the first run counter, the statistic and the named effect",
                            tracker.run.countA + " " + tracker.run.countB + " " + coin.statistic.Current + " " +
                                boost.activations, "1 0 1 1");
                table.Bool("collected: the visuals are hidden", coin.collected && !visual.activeSelf, true);
                coin.ResetState();
                coin.ResetVisuals();
                table.Bool("reset for reuse", !coin.collected && visual.activeSelf, true);
                coin.kind = 2;
                coin.Collect();
                table.Int("kind 2: the second run counter", tracker.run.countB, 1);
                table.Int("kinds 1 and 2 both add to the lifetime pickup count", tracker.profile.Stat13, 2);

                // A pickup with a key reports it to the level controller, which scores it.
                LevelController level = holder.AddComponentOfType<LevelController>();
                level.soundOn = false;
                level.pickups = new[] {new PickupDefinition {key = "coin", kind = 1, value = 10}};
                coin.ResetState();
                coin.pickupKey = "coin";
                coin.kind = 0;
                coin.Collect();
                table.Equal("the key scores in the level controller; kind 0 counts nothing more",
                            level.score + " " + tracker.run.countA + " " + tracker.run.countB + " " +
                                tracker.profile.Stat13, "10 1 1 2");
                coin.pickupKey = null;

                coin.StartAttract();
                table.Bool("attraction starts from rest", coin.attracting && coin.attractFactor == 0F &&
                                                          coin.attractSpeed >= 9F && coin.attractSpeed <= 13F, true);

                // Kind 4 bursts into ten fragments of the spawner's clean-up rule.
                GameObject fragment = new GameObject("fragment");
                scene.made.Add(fragment);
                fragment.AddComponentOfType<BoxCollider2D>();
                fragment.AddComponentOfType<CollectableItem>();
                scene.spawner.rules[0].choices[0].prefab = fragment;
                scene.spawner.runCleanupRule = new SpawnRuleRef();
                coin.kind = 4;
                coin.Collect();
                List<string> angles = new List<string>();
                List<CollectableItem> pieces = new List<CollectableItem>();
                foreach (GameObject made in scene.pools.FindPool(fragment).instances)
                {
                    if (!made.activeSelf)
                        continue;
                    CollectableItem piece = made.GetComponent<CollectableItem>();
                    pieces.Add(piece);
                    Vector3 d = piece.burstDirection;
                    angles.Add(((float)(System.Math.Atan2(-d.x, d.y) * 180.0 / System.Math.PI)).ToString("0"));
                }
                table.Equal("ten fragments at -180 to 144 degrees", string.Join(" ", angles.ToArray()),
                            "180 -144 -108 -72 -36 0 36 72 108 144");
                Collider2D first = pieces[0].GetComponent<Collider2D>();
                bool closed = !first.enabled && pieces[0].attracting;
                pieces[0].BurstStep(0.9F);
                bool stillClosed = !first.enabled;
                pieces[0].BurstStep(0.8F);
                table.Bool("a fragment is collectable only once the tween is at 0.8", closed && stillClosed && first.enabled,
                           true);

                // Placed in a physics step and touched in it, an item is collected before its Start.
                GameObject early = new GameObject("early item");
                scene.made.Add(early);
                CollectableItem unstarted = early.AddComponentOfType<CollectableItem>();
                unstarted.allowedStates = new[] {3, 5};
                unstarted.kind = 4;
                unstarted.Collect();
                int bursting = 0;
                foreach (GameObject made in scene.pools.FindPool(fragment).instances)
                    bursting += made.activeSelf ? 1 : 0;
                table.Bool("an item collected before its Start is set up first and bursts",
                           unstarted.collected && unstarted.cachedTransform == early.transform && bursting == 20, true);
            }
            finally
            {
                scene.Clear();
                Finish();
            }
        }
}
}
