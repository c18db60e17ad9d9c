using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The game camera's view arithmetic, the background strip's layout and scrolling, and the blur's rates.
    public static class CameraChecks
    {

        private static Camera MakeCamera(string name, float aspect, Vector3 position)
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = position;
            Camera camera = holder.AddComponentOfType<Camera>();
            camera.aspect = aspect;
            return camera;
        }

        // The conversion written out in doubles, independently of the game's code.
        private static double DesignFov(double design, double aspect)
        {
            double h = Math.Atan(Math.Tan(design * Math.PI / 180.0 / 2.0) * 16.0 / 9.0);
            return 2.0 * Math.Atan(Math.Tan(h) / aspect) * 180.0 / Math.PI;
        }

        private static Bounds Box(float minX, float maxX)
        {
            Bounds b = new Bounds(Vector3.zero, Vector3.zero);
            b.SetMinMax(new Vector3(minX, -5F, 0F), new Vector3(maxX, 5F, 0F));
            return b;
        }

        public static void Views(CheckTable table)
        {
            Camera wide = MakeCamera("camera 16:9", 16F / 9F, Vector3.zero);
            GameCamera game = wide.gameObject.AddComponentOfType<GameCamera>();
            table.Near("20 degrees on 16:9 stay 20", game.DesignToCameraFov(20F), 20F, 1e-4F);
            wide.aspect = 4F / 3F;
            table.Near("20 degrees on 4:3", game.DesignToCameraFov(20F), (float)DesignFov(20.0, 4.0 / 3.0), 1e-3F);
            table.Near("which is about 26.46", game.DesignToCameraFov(20F), 26.46F, 0.01F);
            table.Near("the inverse gives the design value back",
                       GameCamera.CameraToDesignFov(game.DesignToCameraFov(27F), 4F / 3F), 27F, 1e-3F);
            wide.aspect = 0.5622189F;
            game.ComputeFovs();
            table.Near("a portrait screen converts every setting: start",
                       game.startFov, (float)DesignFov(20.0, 0.5622189), 1e-3F);
            table.Near("zone", game.zoneFov, (float)DesignFov(29.0, 0.5622189), 1e-3F);
            table.Near("range max", game.fovRange.max, (float)DesignFov(27.0, 0.5622189), 1e-3F);

            GameCamera.Instance = game;
            game.nearView = Box(-10F, 10F);
            game.farView = Box(-30F, 30F);
            var bounds = new[]
            {
                new { x = -10F, far = false, open = true, inside = false },
                new { x = -9.99F, far = false, open = true, inside = true },
                new { x = 1000F, far = false, open = true, inside = true },
                new { x = 10F, far = false, open = false, inside = false },
                new { x = -10F, far = false, open = false, inside = false },
                new { x = 9.99F, far = false, open = false, inside = true },
                new { x = 20F, far = true, open = false, inside = true },
                new { x = -30F, far = true, open = true, inside = false },
            };
            foreach (var c in bounds)
                table.Bool("IsXInsideBounds " + c.x + (c.far ? " far" : " near") + (c.open ? " open right" : ""),
                           GameCamera.IsXInsideBounds(c.x, c.far, c.open), c.inside);
            table.Bool("IsInsideView takes the margin inclusively", GameCamera.IsInsideView(11F, 6F, false, 1F), true);
            table.Bool("and no further", GameCamera.IsInsideView(11.01F, 0F, false, 1F), false);
            table.Same("distance left of the view", GameCamera.DistanceOutsideViewX(-12F, false), 2F);
            table.Same("distance right of the far view", GameCamera.DistanceOutsideViewX(33F, true), 3F);
            table.Same("inside is 0", GameCamera.DistanceOutsideViewX(0F, false), 0F);

            Camera measure = MakeCamera("measure", 1F, Vector3.zero);
            game.measureCamera = measure;

            // The views are measured around the camera wherever it has moved: a far view past the start
            // keeps its max beyond its min. The host has no screen: a target gives the measure camera pixels.
            RenderTexture target = new RenderTexture(64, 64, 0);
            measure.targetTexture = target;
            Bounds atStart = game.ViewBoundsAt(40F, 20F);
            wide.transform.position = new Vector3(150F, 6F, -30F);
            Bounds moved = game.ViewBoundsAt(40F, 20F);
            // 40 units out at 20 degrees on a square view: 40 tan 10 on each side.
            table.Near("a view's half width", atStart.extents.x, 7.0530F, 1e-3F);
            table.Near("and half height", atStart.extents.y, 7.0530F, 1e-3F);
            table.Near("a moved camera's view is centred on it", moved.center.x, 150F, 1e-3F);
            table.Near("at its height", moved.center.y, 6F, 1e-3F);
            table.Near("with the same extents", moved.extents.x, atStart.extents.x, 1e-3F);
            table.Bool("its max lies past its min", moved.max.x > moved.min.x && moved.min.x > 100F, true);
            wide.transform.position = Vector3.zero;
            measure.targetTexture = null;
            Object.DestroyImmediate(target);

            // A transition into the mode the camera is already in captures nothing.
            game.savedFov = 123F;
            game.savedCameraPosition = new Vector3(1F, 2F, 3F);
            game.transitionProgress = 0.5F;
            game.BeginTransition(false, 1F, 0F);
            table.Same("no transition: the saved field of view stays", game.savedFov, 123F);
            table.Same("the saved position stays", game.savedCameraPosition, new Vector3(1F, 2F, 3F));
            table.Same("the progress stays", game.transitionProgress, 0.5F);
            wide.transform.position = new Vector3(4F, 5F, -30F);
            game.mainCamera = wide;
            wide.fieldOfView = 33F;
            game.BeginTransition(true, 1F, 0F);
            table.Bool("a real switch follows", game.following, true);
            table.Same("and captures the field of view", game.savedFov, 33F);
            table.Same("and the position", game.savedCameraPosition, new Vector3(4F, 5F, -30F));
            table.Same("from progress 0", game.transitionProgress, 0F);
            game.fovTarget = 1F;
            game.startFov = 21F;
            game.BeginTransition(false, 0F, 0F);
            table.Same("fov 0 when leaving means the start field of view", game.fovTarget, 21F);

            // Zone framing: ramp in over the 10 units from start - 50, full inside, ramp out after the end.
            var zones = new[]
            {
                new { px = 49F, weight = 0F },
                new { px = 55F, weight = 0.5F },
                new { px = 60F, weight = 1F },
                new { px = 150F, weight = 1F },
                new { px = 155F, weight = 0.5F },
                new { px = 160F, weight = 0F },
            };
            foreach (var z in zones)
                table.Near("zone 100..150 at x " + z.px, game.ZoneWeight(100F, 150F, z.px), z.weight, 1e-5F);

            // Following: the vertical offset drops ten times faster than it rises.
            GameObject runner = new GameObject("runner");
            game.controller = runner.AddComponentOfType<Player>();
            game.target = runner.transform;
            game.transitionProgress = 1F;
            game.following = true;
            game.offset = new Vector3(1F, 0F, 0F);
            game.controller.viewLift = 20F;
            game.Follow(1F / 60F);
            float rise = game.offset.y;
            table.Near("the offset rises by 0.5/60 of the way to 10 in 1/60 s", rise, 10F * 0.5F / 60F, 1e-4F);
            game.controller.viewLift = 0F;
            game.Follow(1F / 60F);
            table.Near("and falls by 5/60 of the way to 0", game.offset.y, rise * (1F - 5F / 60F), 1e-5F);

            // Inside a marked stretch while playing: framed at the zone factor, and slowed in a slow stretch.
            GameStateController states = new GameObject("states").AddComponentOfType<GameStateController>();
            states.state = GameState.Playing;
            GameStateController.Instance = states;
            KeypointTrack savedTrack = GameWorld.track;
            GameWorld.track = new KeypointTrack(Vector2.zero);
            Keypoint stretch = new Keypoint();
            stretch.size = new Vector2(100F, 0F);
            stretch.end = new Vector2(200F, 0F);
            stretch.secondFlag = true;
            stretch.thirdFlag = true;
            GameWorld.track.keypoints[0] = stretch;
            GameWorld.track.lastIndex = 0;
            runner.transform.position = new Vector3(150F, 0F, 0F);
            game.offset = new Vector3(1F, 0F, 0F);
            game.timeScaleRequest = 1F;
            game.Follow(1F / 60F);
            table.Same("inside the stretch the zone factor is 1", game.zoneFactor, 1F);
            table.Near("the x factor moves toward 0.2", game.offset.x, 1F - 0.8F * 0.5F / 60F, 1e-5F);
            table.Bool("and the slow stretch asks for a lower time scale", game.timeScaleRequest < 1F, true);
            GameWorld.track.keypoints[0].secondFlag = false;
            game.Follow(0.1F);
            table.Same("an unmarked segment frames nothing", game.zoneFactor, 0F);
            GameWorld.track = savedTrack;
            GameStateController.Instance = null;
            Object.DestroyImmediate(states.gameObject);

            // Paused (the scripting host's clock stands at time scale 0) the camera's slot keeps its value.
            TimeScaleSlot slot = new TimeScaleSlot();
            slot.scale = 0.7F;
            game.timeSlot = slot;
            game.Follow(0.1F);
            table.Same("while paused the time-scale slot keeps its last value", slot.scale, 0.7F);
            game.timeSlot = null;

            // A shake starts from an identity rotation.
            wide.transform.rotation = Quaternion.Euler(10F, 20F, 30F);
            game.cameraObject = wide.gameObject;
            game.Shake(0.6F, 0.4F);
            table.Same("a shake resets the rotation first", wide.transform.rotation, Quaternion.identity);

            // The aspect fitter converts once per aspect change, the first frame included.
            Camera fitted = MakeCamera("fitted", 16F / 9F, Vector3.zero);
            CameraAspectFitter fitter = fitted.gameObject.AddComponentOfType<CameraAspectFitter>();
            wide.aspect = 16F / 9F;
            fitter.SendMessage("Update");
            table.Near("first frame: the start field of view for 16:9", fitted.fieldOfView, 20F, 1e-3F);
            fitted.fieldOfView = 50F;
            fitter.SendMessage("Update");
            table.Same("an unchanged aspect leaves the camera alone", fitted.fieldOfView, 50F);
            wide.aspect = 4F / 3F;
            fitted.aspect = 4F / 3F;
            fitter.SendMessage("Update");
            table.Near("a new aspect refits it", fitted.fieldOfView, (float)DesignFov(20.0, 4.0 / 3.0), 1e-3F);
            table.Near("and recomputes the game camera's zone field of view", game.zoneFov,
                       (float)DesignFov(29.0, 4.0 / 3.0), 1e-3F);
            Object.DestroyImmediate(fitted.gameObject);

            GameCamera.Instance = null;
            Object.DestroyImmediate(runner);
            Object.DestroyImmediate(measure.gameObject);
            Object.DestroyImmediate(wide.gameObject);
        }

        public static void Strip(CheckTable table)
        {
            GameObject piece = new GameObject("piece");
            GameObject holder = new GameObject("strip");
            BackgroundStrip strip = holder.AddComponentOfType<BackgroundStrip>();
            strip.grid = new ObjectGrid();
            strip.grid.prefab = piece;
            strip.cachedTransform = holder.transform;
            Bounds b = new Bounds(new Vector3(0F, 0F, 20F), new Vector3(10F, 4F, 2F));
            var widths = new[] { new { view = 35F, columns = 5, half = 20F }, new { view = 30F, columns = 4, half = 15F },
                                 new { view = 5F, columns = 2, half = 5F } };
            foreach (var w in widths)
            {
                strip.Layout(b, new Bounds(Vector3.zero, new Vector3(w.view, 10F, 0F)));
                table.Int("a view " + w.view + " wide over a 10 wide piece: columns", strip.grid.columnCount, w.columns);
                table.Same("half span", strip.halfSpan, w.half);
            }
            strip.Layout(b, new Bounds(Vector3.zero, new Vector3(35F, 10F, 0F)));
            table.Same("cells are 10000 tall", strip.grid.cellSize, new Vector3(10F, 10000F, 2F));
            table.Same("the view is 20000 high either side", strip.viewBounds.extents.y, 20000F);
            table.Same("at the piece's depth", strip.viewBounds.center.z, 20F);
            strip.grid.Build(piece.transform.position + Vector3.right * strip.halfSpan, holder.transform, true);
            string xs = "";
            for (int i = 0; i < strip.grid.CellCount(); i++)
                xs += strip.grid.GetCell(i).transform.position.x + " ";
            table.Equal("the prefab stays first, copies follow at +10", xs, "0 10 20 30 40 ");
            table.Bool("the first copy is the prefab", strip.grid.GetCell(0).instance == piece, true);

            // Row 0..50 wide (cells -5..45); view 35 wide.
            float rowMax = strip.grid.bounds.max.x;
            strip.Step(new Vector3(rowMax - 17.5F, 0F, 0F));
            table.Same("right edges equal: scrolled right", strip.grid.bounds.max.x, rowMax + 10F);
            strip.Step(new Vector3(strip.grid.bounds.center.x, 1000F, 0F));
            table.Same("a view inside both ends, far up: nothing moves", strip.grid.bounds.max.x, rowMax + 10F);
            strip.Step(new Vector3(strip.grid.bounds.min.x + 17.5F, 0F, 0F));
            table.Same("left edges equal: scrolled left", strip.grid.bounds.max.x, rowMax);
            strip.viewBounds.extents = new Vector3(25F, 20000F, 1F);
            strip.Step(new Vector3(strip.grid.bounds.center.x, 0F, 0F));
            table.Same("a view touching both ends scrolls right only", strip.grid.bounds.max.x, rowMax + 10F);
            holder.transform.position = new Vector3(0F, 3F, 20F);
            strip.Step(new Vector3(500F, 0F, 0F));
            table.Same("a far jump re-lays the row: first copy at the camera's x",
                       strip.grid.GetCell(0).transform.position, new Vector3(500F, 3F, 20F));

            Object.DestroyImmediate(holder);
        }

        public static void StripWithoutPiece(CheckTable table)
        {
            GameObject piece = new GameObject("bare piece");
            BackgroundStrip strip = new GameObject("strip").AddComponentOfType<BackgroundStrip>();
            strip.grid = new ObjectGrid();
            strip.grid.prefab = piece;
            strip.SendMessage("Start");
            table.Bool("a piece without a renderer switches the strip off", strip.enabled, false);
            table.Int("and builds no row", strip.grid.rows == null ? 0 : strip.grid.rows.Length, 0);
            Object.DestroyImmediate(strip.gameObject);
            Object.DestroyImmediate(piece);
        }

        public static void BlurRates(CheckTable table)
        {
            GameObject holder = new GameObject("blur");
            BackgroundBlur blur = holder.AddComponentOfType<BackgroundBlur>();
            table.Same("no request: strength 0", blur.Strength, 0F);
            blur.requests.Add(new BlurRequest(holder, -1F));
            blur.requests.Add(new BlurRequest(holder, 0.4F));
            blur.requests.Add(new BlurRequest(holder, 0.7F));
            table.Same("the strongest request wins", blur.Strength, 0.7F);

            var rates = new[]
            {
                new { weight = 0.5F, scale = 1F, rate = 60 },
                new { weight = 0.5F, scale = 0F, rate = 60 },
                new { weight = 1F, scale = 0F, rate = 0 },
                new { weight = 0F, scale = 0F, rate = 30 },
            };
            // The scripting host runs no clock: the time scale reads 0 (the Player run shows the steady rate).
            float savedScale = Time.timeScale;
            foreach (var r in rates)
            {
                blur.requests.Clear();
                blur.requests.Add(new BlurRequest(holder, r.weight));
                Time.timeScale = r.scale;
                blur.StepRate(0.02F);
                table.Int("weight " + r.weight + " at time scale " + r.scale, blur.refreshRate, r.rate);
            }
            Time.timeScale = savedScale;

            blur.scaleByScreen = false;
            blur.qualitySteps0 = new[]
            {
                new BlurQualityStep { threshold = 2F, downsample = 1, iterations = 1, spreadOffset = 1F },
                new BlurQualityStep { threshold = 6F, downsample = 2, iterations = 2, spreadOffset = 4F },
            };
            blur.requests.Clear();
            blur.requests.Add(new BlurRequest(holder, 0.8F));
            blur.UpdateParameters();
            table.Same("size 10 by strength 0.8", blur.effectiveSize, 8F);
            table.Int("the highest step at or below 8: downsample", blur.downsample, 2);
            table.Same("spread 8 - 4", blur.spread, 4F);
            blur.requests[0].weight = 0.1F;
            blur.UpdateParameters();
            table.Int("a size below every threshold keeps the previous downsample", blur.downsample, 2);
            table.Same("and spread", blur.spread, 4F);
            blur.qualityLevel = 3;
            table.Bool("level 3 picks table 3", blur.QualitySteps == blur.qualitySteps3, true);
            blur.qualityLevel = 7;
            table.Bool("any other level table 0", blur.QualitySteps == blur.qualitySteps0, true);
            Object.DestroyImmediate(holder);

            // A scene camera given by the scene, not found as the main camera: its own mask comes back.
            Camera seen = new GameObject("scene camera").AddComponentOfType<Camera>();
            seen.cullingMask = 0x30;
            GameObject linkedHolder = new GameObject("linked blur");
            BackgroundBlur linked = linkedHolder.AddComponentOfType<BackgroundBlur>();
            linked.sceneCamera = seen;
            linked.requests.Add(new BlurRequest(linkedHolder, 1F));
            Time.timeScale = 0F;
            linked.StepRate(0.02F);
            table.Int("a frozen blur hides what its linked camera draws", seen.cullingMask, 0);
            linked.requests.Clear();
            linked.requests.Add(new BlurRequest(linkedHolder, 0F));
            linked.StepRate(0.02F);
            table.Int("a refreshing one gives the linked camera its own mask back", seen.cullingMask, 0x30);
            Time.timeScale = savedScale;
            Object.DestroyImmediate(linkedHolder);
            Object.DestroyImmediate(seen.gameObject);

        }
    }
}
