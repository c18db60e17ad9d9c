using System.Collections.Generic;
using System.Globalization;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameChecks
{
    // A popup panel with a box, title, arrow, second line and icon on a 750 x 1334 UI screen.
    internal sealed class PopupFixture
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public readonly PopupPanel panel;
        public readonly HudController hud;

        private T Part<T>(string name, Transform parent) where T : Component
        {
            GameObject o = new GameObject(name);
            o.transform.parent = parent;
            return o.AddComponentOfType<T>();
        }

        public PopupFixture()
        {
            GameObject hudObject = new GameObject("hud");
            made.Add(hudObject);
            hud = hudObject.AddComponentOfType<HudController>();
            hud.scaledSize = new Vector2(750F, 1334F);
            HudController.Instance = hud;
            GameObject root = new GameObject("popup");
            made.Add(root);
            panel = root.AddComponentOfType<PopupPanel>();
            panel.root = root;
            panel.background = Part<UIWidget>("box", root.transform);
            panel.background.gameObject.AddComponentOfType<BoxCollider>();
            panel.titleLabel = Part<UITextLabel>("title", root.transform);
            panel.titleLabel.SetSize(100, 31);
            panel.arrow = Part<UIWidget>("arrow", root.transform);
            panel.arrow.SetSize(10, 20);
            panel.bodyLabel = Part<UITextLabel>("body", root.transform);
            panel.bodyLabel.SetSize(100, 16);
            panel.iconFrame = new GameObject("icon frame").transform;
            panel.iconFrame.parent = root.transform;
            panel.icon = Part<UIWidget>("icon", panel.iconFrame);
            panel.icon.SetSize(60, 51);
            panel.CacheParts();
        }

        public PopupContent Content(int anchorMode, int screenAnchor, int arrowSide)
        {
            PopupContent content = new PopupContent();
            content.titleKey = "title";
            content.anchorMode = anchorMode;
            content.screenAnchor = screenAnchor;
            content.arrowSide = arrowSide;
            return content;
        }

        // Shown and scaled in, as after the show tween.
        public void ShowUp(PopupContent content)
        {
            panel.gameObject.SetActive(true);
            panel.content = content;
            panel.Show();
            panel.OnTweenDone(false);
            panel.StepFrame(1F / 60F);
        }

        public string Box()
        {
            return panel.background.width.ToString(CultureInfo.InvariantCulture) + "x" +
                   panel.background.height.ToString(CultureInfo.InvariantCulture);
        }

        public void Clear()
        {
            foreach (GameObject o in made)
                Object.DestroyImmediate(o);
            HudController.Instance = null;
        }
    }

    public static class PopupChecks
    {
        public static void Hiding(CheckTable table)
        {
            PopupFixture f = new PopupFixture();
            PopupPanel panel = f.panel;
            TutorialItem owner = new TutorialItem();
            panel.content = f.Content(0, 8, 3);
            panel.Show();
            table.Bool("a show scales in from zero", panel.shown && panel.tweening && panel.root.transform.localScale == Vector3.zero,
                       true);
            panel.Hide(true);
            table.Bool("Hide(true) during the scale-in does nothing", panel.shown && panel.content != null, true);
            panel.OnTweenDone(false);
            Time.timeScale = 0F;
            panel.Hide(true);
            Time.timeScale = 1F;
            table.Bool("Hide at time scale 0 does nothing", panel.shown && !panel.tweening, true);

            panel.afterHideAction = 2;
            panel.afterHideOwner = owner;
            panel.afterHideStep = 4;
            panel.Hide(true);
            table.Int("an animated hide continues the owner's step as it starts", owner.lastContinueIndex, 4);
            table.Bool("and frees the panel when its tween ends", panel.root.activeSelf, true);
            panel.OnTweenDone(true);
            table.Bool("freed: root inactive, reset, not shown",
                       !panel.root.activeSelf && panel.content == null && !panel.shown && panel.afterHideAction == 0, true);

            owner.lastContinueIndex = -1;
            f.ShowUp(f.Content(0, 8, 3));
            panel.afterHideAction = 2;
            panel.afterHideOwner = owner;
            panel.SetAlpha(0.5F);
            panel.Hide(false);
            table.Bool("Hide(false) frees the panel at once",
                       !panel.root.activeSelf && panel.content == null && !panel.tweening && !panel.shown, true);
            table.Bool("with full alpha again", panel.GetAlpha() == 1F && panel.GetAlphaMultiplier() == 1F, true);
            table.Int("and runs no after-hide action", owner.lastContinueIndex, -1);

            // 0.05 s by the 0.02 s fixed step, one a 60-frames-a-second frame: the third such frame (the
            // first is the one it shows up in) hides. Frames of another length hide it within one frame of
            // as much real time. 2.5 s is the tutorial's.
            PopupContent timed = f.Content(0, 8, 3);
            timed.autoHide = true;
            foreach (float time in new[] {0.05F, 2.5F})
            {
                timed.autoHideTime = time;
                int at60 = FramesToHide(f, timed, 1F / 60F);
                table.Int(time + " s at 60 frames a second: frames after the first", at60, time < 1F ? 2 : 125);
                foreach (float dt in new[] {1F / 240F, 1F / 144F, 0.1F, 0.5F})
                {
                    int frames = FramesToHide(f, timed, dt);
                    table.Bool(time + " s at frames of " + dt + " s hides within a frame of that at 60",
                               Mathf.Abs(frames * dt - at60 / 60F) <= dt + 0.0001F, true);
                }
            }

            GameObject bare = new GameObject("bare popup");
            f.made.Add(bare);
            PopupPanel incomplete = bare.AddComponentOfType<PopupPanel>();
            incomplete.root = bare;
            incomplete.content = f.Content(0, 8, 3);
            incomplete.Show();
            incomplete.StepFrame();
            table.Bool("a panel without its box is not shown (and says so)", incomplete.shown, false);
            f.Clear();
        }

        // Frames of `dt` seconds after the one it shows up in until the automatic hide starts.
        private static int FramesToHide(PopupFixture f, PopupContent content, float dt)
        {
            f.ShowUp(content);
            int frames = 0;
            while (frames < 2000 && !f.panel.tweening)
            {
                f.panel.StepFrame(dt);
                frames++;
            }
            f.panel.Hide(false);
            return frames;
        }

        public static void Layout(CheckTable table)
        {
            PopupFixture f = new PopupFixture();
            PopupPanel panel = f.panel;
            // width, icon, second line -> box
            object[][] cases =
            {
                new object[] {200, false, "", "200x72"},
                new object[] {201, false, "", "202x72"},
                new object[] {200, false, "second", "200x98"},
                new object[] {200, true, "", "280x92"},
                new object[] {2000, false, "", "690x72"},
            };
            foreach (object[] c in cases)
            {
                PopupContent content = f.Content(0, 8, 3);
                content.width = (int)c[0];
                content.hasIcon = (bool)c[1];
                content.bodyKey = (string)c[2];
                f.ShowUp(content);
                table.Equal("box for width " + c[0] + (content.hasIcon ? " with an icon" : "") +
                            (content.bodyKey != "" ? " and a second line" : ""), f.Box(), (string)c[3]);
                panel.Hide(false);
            }
            PopupContent wide = f.Content(0, 8, 3);
            wide.width = 2000;
            f.ShowUp(wide);
            table.Int("a width beyond the usable screen stays reduced in the content", wide.width, 690);
            panel.Hide(false);

            Vector2 h = new Vector2(375F, 667F);
            table.Bool("screen anchor 8 is the centre", PopupPanel.ScreenAnchorPoint(8, h) == Vector3.zero, true);
            table.Bool("9 is the bottom left", PopupPanel.ScreenAnchorPoint(9, h) == new Vector3(-375F, -667F, 0F), true);
            table.Bool("2 is the top left", PopupPanel.ScreenAnchorPoint(2, h) == new Vector3(-375F, 667F, 0F), true);
            f.Clear();
        }

        public static void Placing(CheckTable table)
        {
            PopupFixture f = new PopupFixture();
            PopupPanel panel = f.panel;
            // The arrow on the box's left side, so the box lies right of the anchor.
            PopupContent centre = f.Content(0, 8, 0);
            centre.distance = 10F;
            f.ShowUp(centre);
            table.Equal("at the centre the arrow points back at the anchor",
                        Mathf.RoundToInt(panel.arrowTransform.localEulerAngles.z).ToString(CultureInfo.InvariantCulture),
                        "180");
            table.Bool("full size", panel.arrowTransform.localScale == Vector3.one, true);
            table.Bool("the box starts one arrow length right of the anchor",
                       panel.cachedTransform.localPosition == new Vector3(10F, 0F, 0F) &&
                       panel.backgroundTransform.localPosition == new Vector3(10F, 0F, 0F), true);
            panel.Hide(false);

            PopupContent edge = f.Content(0, 5, 0);
            edge.distance = 10F;
            f.ShowUp(edge);
            Vector3 box = panel.cachedTransform.localPosition + panel.backgroundTransform.localPosition;
            float right = box.x + (float)panel.background.width;
            table.Bool("at the right edge the box stays inside the margin", right <= 345F && right >= 340F, true);
            table.Equal("and the arrow flips to the box's far side",
                        Mathf.RoundToInt(panel.arrowTransform.localEulerAngles.z).ToString(CultureInfo.InvariantCulture),
                        "0");
            panel.Hide(false);

            // Out of view by half a ground spacing, then by a whole one.
            GameObject cameraObject = new GameObject("camera");
            f.made.Add(cameraObject);
            GameCamera view = cameraObject.AddComponentOfType<GameCamera>();
            view.nearView = new Bounds(Vector3.zero, new Vector3(10F, 10F, 10F));
            GameCamera.Instance = view;
            GameObject worldObject = new GameObject("world");
            f.made.Add(worldObject);
            GameWorld world = worldObject.AddComponentOfType<GameWorld>();
            world.lookAheadCache = 8F;
            GameWorld.Instance = world;
            GameObject target = new GameObject("target");
            f.made.Add(target);
            target.transform.position = new Vector3(9F, 0F, 0F);
            PopupContent follow = f.Content(1, 0, 3);
            follow.target = target.transform;
            f.ShowUp(follow);
            table.Bool("half a spacing out of view: half faded", panel.GetAlphaMultiplier() == 0.5F && panel.root.activeSelf,
                       true);
            target.transform.position = new Vector3(13F, 0F, 0F);
            panel.StepFrame();
            table.Bool("a whole spacing: gone", panel.GetAlphaMultiplier() <= 0F && !panel.root.activeSelf, true);
            panel.Hide(false);

            // Before the ground generation has fixed its look-ahead, the fade reads the present view's
            // spacing and leaves the look-ahead to the generation.
            GameObject groundObject = new GameObject("ground");
            f.made.Add(groundObject);
            // Asleep: only its chunk count is read.
            groundObject.SetActive(false);
            GroundChunkBuilder ground = groundObject.AddComponentOfType<GroundChunkBuilder>();
            ground.chunkCount = 3;
            GroundChunkBuilder.Instance = ground;
            view.farViewWidth = 16F;
            world.lookAheadCache = 0F;
            target.transform.position = new Vector3(9F, 0F, 0F);
            f.ShowUp(follow);
            table.Bool("half of the present spacing out of view: half faded", panel.GetAlphaMultiplier() == 0.5F, true);
            view.farViewWidth = 30F;
            table.Same("the generation fixes its own look-ahead", world.LookAheadStep(), 15F);
            GroundChunkBuilder.Instance = null;
            GameCamera.Instance = null;
            GameWorld.Instance = null;
            f.Clear();
        }
    }
}
