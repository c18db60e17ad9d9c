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
                    run.Add(flash.transform.localScale.x.ToString("0.##") + "/" + flash.spriteQuad.color.a.ToString("0.##"));
                }
                table.Equal("scale 1 to 3 and alpha 1 to 0 over half a second", string.Join(" ", run.ToArray()),
                            "1/1 1.5/0.75 2/0.5 2.5/0.25 3/0");
                table.Bool("then it drains, still shown", flash.drain != null && flash.gameObject.activeSelf, true);
                int frames = 0;
                while (flash.drain != null && flash.drain.MoveNext() && frames < 10)
                    frames++;
                table.Bool("and hides once the quad is clear", !flash.gameObject.activeSelf &&
                                                               flash.transform.localScale == Vector3.zero &&
                                                               flash.spriteQuad.alpha == 0F, true);

                flash.Play();
                flash.gameObject.SetActive(false);
                flash.Stop();
                table.Bool("stop while hidden resets at once", flash.transform.localScale == Vector3.zero &&
                                                               flash.spriteQuad.alpha == 0F, true);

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
    }
}
