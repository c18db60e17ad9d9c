using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The ground's chunk builder, the generation step, the snapper and the conforming mesh, on a
    // graphics device (the chunks are real meshes).
    public static class GroundBuildChecks
    {
        private static readonly List<GameObject> made = new List<GameObject>();

        private static T Make<T>(string name) where T : MonoBehaviour
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        // Settings are set before the builder wakes, as the scene would.
        private static GroundChunkBuilder MakeBuilder(int chunkCount)
        {
            GameObject holder = new GameObject("ground");
            made.Add(holder);
            holder.SetActive(false);
            GroundChunkBuilder builder = holder.AddComponentOfType<GroundChunkBuilder>();
            builder.chunkCount = chunkCount;
            holder.SetActive(true);
            GroundChunkBuilder.Instance = builder;
            return builder;
        }

        private static void DropAll()
        {
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
            made.Clear();
            GameWorld.track = null;
            GameWorld.Instance = null;
            GroundChunkBuilder.Instance = null;
            GameCamera.Instance = null;
            GameStateController.Instance = null;
            TutorialController.Instance = null;
            ItemSpawner.Instance = null;
            PursuitDirector.Instance = null;
        }

        // A world with one style and no pattern insertion, so that it wakes without complaint.
        private static GameWorld MakeWorld()
        {
            GameObject holder = new GameObject("world");
            made.Add(holder);
            holder.SetActive(false);
            GameWorld world = holder.AddComponentOfType<GameWorld>();
            TerrainStyle style = new TerrainStyle();
            style.pieces = new TerrainPiece[] {Piece(10F)};
            world.styles = new TerrainStyle[] {style};
            world.patternInsertion = false;
            holder.SetActive(true);
            GameWorld.Instance = world;
            return world;
        }

        private static List<Vector3> Points(params float[] xyz)
        {
            List<Vector3> points = new List<Vector3>();
            for (int i = 0; i + 2 < xyz.Length; i += 3)
                points.Add(new Vector3(xyz[i], xyz[i + 1], xyz[i + 2]));
            return points;
        }

        private static Keypoint Kp(float width, float rise, int curve = 0, bool pit = false)
        {
            Keypoint k = new Keypoint();
            k.size = new Vector2(width, rise);
            k.curve = curve;
            k.isPit = pit;
            k.stepScale = 1F;
            return k;
        }

        private static TerrainPiece Piece(float w)
        {
            TerrainPiece piece = new TerrainPiece();
            piece.size = new MinRangeVector2(false, new Vector2(w, 0F), Vector2.zero);
            piece.scale = new MinRangeFloat(false, 1F, 0F);
            return piece;
        }

        // Whether any triangle of the list joins a vertex of [aFrom, aTo) to one of [bFrom, bTo).
        private static bool Joins(int[] triangles, int aFrom, int aTo, int bFrom, int bTo)
        {
            for (int t = 0; t + 2 < triangles.Length; t += 3)
            {
                bool a = false, b = false;
                for (int c = 0; c < 3; c++)
                {
                    int v = triangles[t + c];
                    a |= v >= aFrom && v < aTo;
                    b |= v >= bFrom && v < bTo;
                }
                if (a && b)
                    return true;
            }
            return false;
        }

        public static void Chunks(CheckTable table)
        {
            GroundChunkBuilder builder = MakeBuilder(5);
            table.Int("the ring has five chunks", builder.topMeshes.Length, 5);
            table.Int("each point has eight top vertices", builder.rowCount, 8);
            table.Bool("the chunks are the builder's children", builder.topMeshes[4].transform.parent == builder.transform &&
                                                                 builder.sideMeshes[4].transform.parent == builder.transform, true);
            table.Int("top objects on layer 11", builder.topMeshes[0].gameObject.layer, 11);
            table.Int("side objects on layer 22", builder.sideMeshes[0].gameObject.layer, 22);

            // The second point starts a pit 8 wide.
            List<Vector3> points = Points(0F, 0F, 0F, 2F, 0F, 8F, 10F, 0F, 0F, 12F, 0F, 0F);
            builder.BuildFromPoints(ref points, null, null, null);
            table.Int("the first build fills chunk 0", builder.chunkIndex, 0);
            Mesh top = builder.CurrentTopMesh;
            int[] triangles = top.triangles;
            table.Int("top vertices: four columns and two walls of seven pairs", top.vertexCount, 32 + 2 * 14);
            table.Int("two spans of seven rows and two walls of six quads", triangles.Length, 2 * 7 * 6 + 2 * 6 * 6);
            table.Bool("nothing spans the pit", Joins(triangles, 8, 16, 16, 24), false);
            table.Bool("the span before it is closed", Joins(triangles, 0, 8, 8, 16), true);
            Vector3[] vertices = top.vertices;
            table.Same("the column at the pit's edge keeps the strip's depth", vertices[8 + 6].z, -12F);
            // The walls stand in their columns' planes (x 2 and 10), from the surface down to the depth.
            float[] wallX = {2F, 10F};
            for (int w = 0; w < 2; w++)
            {
                float minY = float.MaxValue, maxY = float.MinValue, minZ = float.MaxValue, maxZ = float.MinValue;
                bool inPlane = true;
                for (int v = 32 + 14 * w; v < 32 + 14 * (w + 1); v++)
                {
                    inPlane &= vertices[v].x == wallX[w];
                    minY = Mathf.Min(minY, vertices[v].y);
                    maxY = Mathf.Max(maxY, vertices[v].y);
                    minZ = Mathf.Min(minZ, vertices[v].z);
                    maxZ = Mathf.Max(maxZ, vertices[v].z);
                }
                string wall = "the wall at x " + wallX[w];
                table.Bool(wall + " stands in its column's plane", inPlane, true);
                table.Same(wall + " reaches the surface", maxY, 0F);
                table.Same(wall + " reaches the ground's depth", minY, -50F);
                table.Same(wall + " runs the strip's depth", maxZ - minZ, 12F);
                table.Bool(wall + " is joined only to itself", Joins(triangles, 32 + 14 * w, 32 + 14 * (w + 1), 0, 32), false);
            }
            table.Same("the wall shows the earth from under the grass at the surface", top.uv[32].y, GroundChunkBuilder.WallEarthTop);
            table.Same("down to the sheet's foot at the depth", top.uv[33].y, 0F);
            table.Int("front-face triangles", builder.CurrentSideMesh.triangles.Length, 18);
            Vector2[] edge = builder.edgeColliders[0].points;
            Vector2[] expected = {new Vector2(0F, 0F), new Vector2(2F, 0F), new Vector2(2F, -50F), new Vector2(10F, -50F),
                                  new Vector2(10F, 0F), new Vector2(12F, 0F)};
            table.Int("the collider gets the pit's wall and floor", edge.Length, expected.Length);
            for (int i = 0; i < expected.Length && i < edge.Length; i++)
                table.Same("collider point " + i, edge[i], expected[i]);
            table.Int("the caller's list keeps them", points.Count, 6);
            table.Same("the last built point", builder.lastPoint, new Vector3(12F, 0F, 0F));
            table.Near("the texture continues from the last u", builder.uOffset, 0.24F, 0.00001F);

            // A batch ending on a pit start reaches to the pit's floor end.
            List<Vector3> pitEnd = Points(12F, 0F, 0F, 14F, 1F, 6F);
            builder.BuildFromPoints(ref pitEnd, null, null, null);
            table.Same("a last pit start makes its floor the last point", builder.lastPoint, new Vector3(20F, -49F, 0F));

            builder.flatTopUVs = true;
            List<Vector3> flat = Points(0F, 0F, 0F, 3F, 1F, 0F, 5F, 2F, 0F);
            builder.BuildFromPoints(ref flat, null, null, null);
            bool allFlat = true;
            foreach (Vector2 uv in builder.CurrentTopMesh.uv)
                allFlat &= uv == new Vector2(0.7F, 0.7F);
            table.Bool("flat top UVs are all (0.7, 0.7)", allFlat, true);
            bool white = true;
            foreach (Color32 colour in builder.CurrentSideMesh.colors32)
                white &= colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
            table.Bool("the front face is opaque white", white, true);

            builder.flatTopUVs = false;
            GroundChunkBuilder ring = MakeBuilder(5);
            int[] visited = new int[6];
            for (int i = 0; i < 6; i++)
            {
                List<Vector3> batch = Points(10F * i, 0F, 0F, 10F * i + 5F, 0F, 0F);
                ring.BuildFromPoints(ref batch, null, null, null);
                visited[i] = ring.chunkIndex;
            }
            table.Int("the fifth build fills the last chunk", visited[4], 4);
            table.Int("the sixth reuses chunk 0", visited[5], 0);
            table.Same("chunk 0 now holds the sixth batch", ring.topMeshes[0].mesh.vertices[0].x, 50F);

            // Explicit targets: the chunk ring's colliders are left alone and the carried values restart.
            Mesh topTarget = new Mesh();
            Mesh sideTarget = new Mesh();
            Vector2[] before = builder.edgeColliders[2].points;
            builder.uOffset = 0.5F;
            List<Vector3> own = Points(0F, 0F, 0F, 10F, 0F, 0F);
            builder.BuildFromPoints(ref own, topTarget, sideTarget, null);
            table.Int("the target mesh gets the build", topTarget.vertexCount, 16);
            table.Same("the carried u restarts with a target", topTarget.uv[0].x, 0F);
            table.Same("the ring's collider is untouched", builder.edgeColliders[2].points[0], before[0]);
            Object.DestroyImmediate(topTarget);
            Object.DestroyImmediate(sideTarget);

            List<Vector3> single = Points(3F, 3F, 0F);
            builder.BuildFromPoints(ref single, null, null, null);
            table.Int("one point makes no triangles", builder.CurrentTopMesh.triangles.Length, 0);
            table.Bool("and no collider", builder.edgeColliders[builder.chunkIndex].enabled, false);
            DropAll();
        }

        // The device profile sets the sampling step and the flat UVs before the ring is built.
        public static void ChunkProfile(CheckTable table)
        {
            DeviceSetup setup = Make<DeviceSetup>("device");
            setup.activeProfile = new DeviceProfile();
            setup.activeProfile.effectValue = 3;
            setup.activeProfile.effectFlagA = true;
            DeviceSetup.Instance = setup;
            GroundChunkBuilder builder = MakeBuilder(5);
            table.Int("the step from the profile", builder.stepSetting, 3);
            table.Bool("flat UVs from the profile", builder.flatTopUVs, true);
            DeviceSetup.Instance = null;
            DropAll();
        }

        public static void PitDip(CheckTable table)
        {
            GroundChunkBuilder builder = MakeBuilder(5);
            KeypointTrack track = new KeypointTrack(Vector2.zero);
            track.CutBack(0);
            Keypoint flat = Kp(10F, 0F);
            Keypoint pit = Kp(8F, 0F, 0, true);
            Keypoint after = Kp(100F, 0F);
            track.Append(ref flat);
            track.Append(ref pit);
            track.Append(ref after);
            GameWorld.track = track;
            float[,] cases = {{10F, 50F}, {14F, 50F}, {18F, 50F}, {-15F, 14.64466F}, {43F, 14.64466F}, {-40F, 0F},
                              {68F, 0F}, {100F, 0F}};
            for (int c = 0; c < cases.GetLength(0); c++)
                table.Near("dip at x " + cases[c, 0], builder.PitDip(50F, 50F, cases[c, 0]), cases[c, 1], 0.0001F);
            table.Same("a radius of 0 keeps the depth inside", builder.PitDip(0F, 50F, 12F), 50F);
            table.Same("and nothing outside", builder.PitDip(0F, 50F, 9F), 0F);

            // The front face sinks by the dip at a pit's start.
            List<Vector3> points = Points(0F, 0F, 0F, 10F, 0F, 8F, 18F, 0F, 0F);
            builder.BuildFromPoints(ref points, null, null, null);
            table.Near("the front face's top at the pit sinks by the depth", builder.CurrentSideMesh.vertices[2].y, -50F, 0.0001F);
            DropAll();
        }

        // A ring of one chunk would leave an unbounded look-ahead: the builder keeps two.
        public static void ChunkCount(CheckTable table)
        {
            GroundChunkBuilder builder = MakeBuilder(1);
            table.Int("a ring of one becomes two", builder.chunkCount, 2);
            GameCamera camera = Make<GameCamera>("camera");
            camera.farViewWidth = 40F;
            GameCamera.Instance = camera;
            GameWorld world = MakeWorld();
            table.Same("the look-ahead is finite", world.LookAheadStep(), 40F);
            builder.chunkCount = 1;
            world.lookAheadCache = 0F;
            table.Same("even when the count is lowered later", world.LookAheadStep(), 40F);
            builder.chunkCount = 0;
            List<Vector3> points = Points(0F, 0F, 0F, 2F, 0F, 0F);
            builder.BuildFromPoints(ref points, null, null, null);
            table.Int("a count of 0 after waking still builds, into chunk 0", builder.chunkIndex, 0);
            DropAll();
        }

        // A frame of 1/60 s.
        private static void Step(GameWorld world)
        {
            world.GenerateFrame(1F / 60F);
        }

        // Two styles of fixed pieces, a builder, a camera, the playing state and a player, as a level has.
        private static GameWorld MakeLevel(out GroundChunkBuilder builder, out GameCamera camera, out Transform player)
        {
            builder = MakeBuilder(5);
            camera = Make<GameCamera>("camera");
            camera.farViewWidth = 40F;
            GameCamera.Instance = camera;
            GameStateController states = Make<GameStateController>("states");
            states.state = GameState.Playing;
            GameStateController.Instance = states;
            player = Make<Player>("player").transform;
            ItemSpawner spawner = Make<ItemSpawner>("spawner");
            spawner.maxSpawnAhead = 10F;
            ItemSpawner.Instance = spawner;
            GameObject holder = new GameObject("world");
            made.Add(holder);
            holder.SetActive(false);
            GameWorld world = holder.AddComponentOfType<GameWorld>();
            TerrainStyle style = new TerrainStyle();
            style.pieces = new TerrainPiece[] {Piece(10F), Piece(6F)};
            style.piecesInOrder = true;
            world.styles = new TerrainStyle[] {style};
            TerrainPattern pattern = new TerrainPattern();
            pattern.keypoints = new Keypoint[] {Kp(4F, 0F), Kp(5F, 0F, 0, true), Kp(4F, 0F)};
            world.patterns = new TerrainPattern[] {pattern};
            world.patternSpacing = new MinRangeFloat(false, 30F, 0F);
            holder.SetActive(true);
            GameWorld.Instance = world;
            GameWorld.track = new KeypointTrack(Vector2.zero);
            world.recentPatterns = new int[] {-1, -1};
            Keypoint[] start = {Kp(20F, 0F)};
            world.AppendKeypoints(ref start, true);
            return world;
        }

        private static void ViewTo(GameCamera camera, float x)
        {
            camera.transform.position = new Vector3(x, 0F, -10F);
            camera.farView = new Bounds(new Vector3(x, 0F, 0F), new Vector3(40F, 30F, 0F));
        }

        public static void Generation(CheckTable table)
        {
            GroundChunkBuilder builder;
            GameCamera camera;
            Transform player;
            GameWorld world = MakeLevel(out builder, out camera, out player);
            table.Int("the start keypoints are built at once", builder.chunkIndex, 0);
            table.Same("up to their end", builder.lastPoint, new Vector3(20F, 0F, 0F));
            table.Int("the built index is the last start keypoint", world.builtIndex, 1);
            float[] outside = {-5F, 500F};
            foreach (float px in outside)
            {
                player.position = new Vector3(px, 0F, 0F);
                world.TrimBehindPlayer();
                table.Int("a player off the track at x " + px + " trims nothing", GameWorld.track.Count, 2);
            }
            player.position = Vector3.zero;

            ViewTo(camera, -5F);
            Step(world);
            table.Int("nothing is built while the view ends before the built ground", builder.chunkIndex, 0);
            table.Int("and nothing generated", GameWorld.track.Count, 2);

            ViewTo(camera, 0F);
            Step(world);
            // The view reaches x 20: keypoints are made up to the spawner's reach 20 + 40 / 4 + 10, and
            // their points up to the look-ahead limit 30 are built; the rest waits.
            table.Int("the camera at the built end builds the next chunk", builder.chunkIndex, 1);
            table.Same("up to the look-ahead limit", builder.lastPoint.x, 30F);
            bool waiting = world.pendingPoints.Count > 0;
            foreach (Vector3 p in world.pendingPoints)
                waiting &= p.x > 30F;
            table.Bool("later points wait", waiting, true);

            // The view past the built end by more than a look-ahead, as a long frame carries it: a frame
            // of a third of a second builds on until the built end is past the view, as short frames would.
            ViewTo(camera, 25F);
            world.GenerateFrame(1F / 3F);
            table.Same("a third of a second's frame builds two look-aheads", builder.lastPoint.x, 50F);

            // A long run: the window slides behind the player and the ground keeps growing.
            float x = 0F;
            bool bounded = true;
            for (int frame = 0; frame < 400; frame++)
            {
                x += 2F;
                player.position = new Vector3(x, 0F, 0F);
                ViewTo(camera, x);
                Step(world);
                bounded &= GameWorld.track.Count < KeypointTrack.Capacity;
            }
            table.Bool("the track never fills", bounded, true);
            table.Bool("the ground reaches past the view", builder.lastPoint.x >= x + 20F, true);
            table.Int("the keypoint under the player is first", GameWorld.FindKeypointIndex(x), 0);

            // A tutorial appends its own keypoints: none are generated meanwhile.
            TutorialController tutorial = Make<TutorialController>("tutorial");
            tutorial.blockRunOver = true;
            TutorialController.Instance = tutorial;
            int count = GameWorld.track.Count;
            for (int frame = 0; frame < 50; frame++)
            {
                x += 2F;
                player.position = new Vector3(x, 0F, 0F);
                ViewTo(camera, x);
                Step(world);
            }
            table.Bool("no keypoint generated while a tutorial runs", GameWorld.track.Count <= count, true);
            table.Bool("the walk stays on the track", world.builtIndex <= GameWorld.track.lastIndex, true);
            tutorial.blockRunOver = false;

            GameStateController.Instance.state = GameState.Menu;
            int chunk = builder.chunkIndex;
            ViewTo(camera, x + 500F);
            Step(world);
            table.Int("outside play nothing is built", builder.chunkIndex, chunk);
            DropAll();
        }

        // A rider sent back to ground the ring has built over (the track still holds it) gets it rebuilt
        // as one chunk up to the built end, the other chunks emptied; the ground ahead then continues
        // from that end. A target on the first keypoint and one further on.
        public static void BuiltBack(CheckTable table)
        {
            foreach (float target in new[] {1F, 25F})
            {
                GroundChunkBuilder builder;
                GameCamera camera;
                Transform player;
                GameWorld world = MakeLevel(out builder, out camera, out player);
                // The rider stays at x 1, so the track keeps its ground; the view runs on.
                player.position = new Vector3(1F, 0F, 0F);
                for (int frame = 0; frame < 60; frame++)
                {
                    ViewTo(camera, 2F * frame);
                    Step(world);
                }
                string at = "x " + target + ": ";
                table.Bool(at + "the ring has built over it", builder.BuiltFromX() > target, true);
                Vector3 last = builder.lastPoint;
                int pending = world.pendingPoints.Count;
                world.BuildGroundBackTo(target);
                table.Bool(at + "the ground there is built again", builder.BuiltFromX() <= target, true);
                table.Same(at + "up to the built end", builder.lastPoint, last);
                table.Int(at + "the points to come still wait", world.pendingPoints.Count, pending);
                int enabled = 0;
                foreach (EdgeCollider2D edge in builder.edgeColliders)
                    enabled += edge.enabled ? 1 : 0;
                table.Int(at + "in one chunk", enabled, 1);
                Vector2[] rebuilt = builder.edgeColliders[builder.chunkIndex].points;
                table.Bool(at + "its collider starts at or behind the target", rebuilt[0].x <= target, true);
                table.Same(at + "and ends at the built end", rebuilt[rebuilt.Length - 1], new Vector2(last.x, last.y));
                bool rising = true;
                for (int i = 1; i < rebuilt.Length; i++)
                    rising &= rebuilt[i].x >= rebuilt[i - 1].x;
                table.Bool(at + "its points run forward", rising, true);
                int chunk = builder.chunkIndex;
                world.BuildGroundBackTo(target);
                table.Int(at + "built ground is not built again", builder.chunkIndex, chunk);
                ViewTo(camera, last.x);
                Step(world);
                table.Bool(at + "the next chunk is built", builder.chunkIndex != chunk, true);
                table.Same(at + "from the built end", builder.edgeColliders[builder.chunkIndex].points[0],
                           new Vector2(last.x, last.y));
                DropAll();
            }
        }

        // A style left without pieces ends the ground where it is, reported once, not every frame.
        public static void NoPieces(CheckTable table)
        {
            GroundChunkBuilder builder;
            GameCamera camera;
            Transform player;
            GameWorld world = MakeLevel(out builder, out camera, out player);
            world.styles[0].pieces = new TerrainPiece[0];
            for (int frame = 0; frame < 30; frame++)
            {
                ViewTo(camera, 2F * frame);
                Step(world);
            }
            table.Int("nothing is generated", GameWorld.track.Count, 2);
            table.Bool("the walk stays on the track", world.builtIndex <= GameWorld.track.lastIndex, true);
            DropAll();
        }

        public static void Patterns(CheckTable table)
        {
            GroundChunkBuilder builder;
            GameCamera camera;
            Transform player;
            GameWorld world = MakeLevel(out builder, out camera, out player);
            world.cameraTransform = camera.transform;
            PursuitDirector pursuit = Make<PursuitDirector>("pursuit");
            PursuitDirector.Instance = pursuit;
            pursuit.pitX = 100F;
            camera.transform.position = new Vector3(50F, 0F, 0F);
            TerrainPattern pit = world.patterns[0];
            world.InsertRandomPattern();
            table.Int("a pit pattern waits until the camera passes the pit x", GameWorld.track.Count, 5);
            table.Bool("pattern 0 is the fallback", world.IsRecentPattern(0), true);
            table.Same("the pattern's own array gets its end points", pit.keypoints[2].end, new Vector2(33F, 0F));
            table.Same("the marker is re-armed from the track's end", world.nextPatternX, 63F);
            table.Bool("the inserted keypoints are not built yet", builder.lastPoint.x < 21F, true);

            world.InitMarkers(10F);
            table.Same("the pattern marker from x", world.nextPatternX, 40F);
            pursuit.firstPursuitDistance = 7F;
            world.InitMarkers(10F);
            table.Same("the pursuit marker from x", pursuit.nextPursuitX, 17F);

            TerrainPattern plain = new TerrainPattern();
            plain.keypoints = new Keypoint[] {Kp(2F, 0F)};
            world.patterns = new TerrainPattern[] {plain, pit};
            world.recentPatterns = new int[] {-1};
            world.InsertRandomPitPattern();
            table.Bool("a pit pattern is forced whatever the pit x", world.IsRecentPattern(1), true);
            table.Same("and appended", GameWorld.track.End.x, 46F);

            TerrainStyle second = new TerrainStyle();
            second.pieces = world.styles[0].pieces;
            second.duration = new MinRangeFloat(false, 5F, 0F);
            world.styles = new TerrainStyle[] {world.styles[0], second};
            world.patternInsertion = false;
            world.nextStyleX = 49F;
            world.CheckMarkers();
            table.Int("a passed style marker switches to the other enabled style", world.styleIndex, 1);
            table.Same("armed for its duration from the track's end", world.nextStyleX, 51F);
            world.patternInsertion = true;

            world.nextPatternX = 49F;
            world.patterns = new TerrainPattern[] {null};
            world.CheckMarkers();
            table.Same("a missing pattern inserts nothing", GameWorld.track.End.x, 46F);
            table.Same("but re-arms the marker", world.nextPatternX, 76F);
            DropAll();
        }

        public static void Snapping(CheckTable table)
        {
            GroundChunkBuilder builder = MakeBuilder(5);
            MakeWorld();
            KeypointTrack track = new KeypointTrack(new Vector2(0F, 2F));
            track.CutBack(0);
            // Curve 0 over width 10 rising 20 / pi is 45 degrees steep at its middle.
            Keypoint rise = Kp(10F, 6.3661977F);
            Keypoint pit = Kp(6F, 0F, 0, true);
            track.Append(ref rise);
            track.Append(ref pit);
            GameWorld.track = track;

            GroundSnapper snapper = Make<GroundSnapper>("snapper");
            snapper.mode = SnapMode.Keypoints;
            snapper.alignToSlope = true;
            snapper.keepZ = true;
            snapper.transform.position = new Vector3(5F, 30F, 4F);
            GroundSnapper child = Make<GroundSnapper>("child");
            child.mode = SnapMode.Keypoints;
            child.transform.position = new Vector3(2.5F, 0F, 0F);
            snapper.children = new GroundSnapper[] {child};
            PopupFixture popup = new PopupFixture();
            popup.panel.content = popup.Content(0, 0, 0);
            snapper.popup = popup.panel;
            snapper.Snap();
            table.Near("aligned to a 45 degree rise", snapper.transform.forward, new Vector3(0.70711F, 0.70711F, 0F), 0.001F);
            table.Near("on the ground", snapper.transform.position.y, 2F + 6.3661977F / 2F, 0.0001F);
            table.Same("keepZ keeps z", snapper.transform.position.z, 4F);
            table.Bool("snapped", snapper.snapped, true);
            table.Bool("its child snaps after it", child.snapped, true);
            table.Bool("its popup is shown", snapper.popup.shown, true);
            popup.Clear();
            table.Same("the child without keepZ is at z 0", child.transform.position.z, 0F);

            GroundSnapper overPit = Make<GroundSnapper>("over pit");
            overPit.mode = SnapMode.Keypoints;
            overPit.hideOverPit = true;
            overPit.heightOffset = 1F;
            overPit.transform.position = new Vector3(13F, 0F, 0F);
            overPit.Snap();
            table.Same("a snapper over a pit is placed", overPit.transform.position.y, 2F + 6.3661977F + 1F);
            table.Bool("and then hidden", overPit.gameObject.activeSelf, false);

            GroundSnapper ahead = Make<GroundSnapper>("ahead");
            ahead.mode = SnapMode.Raycast;
            ahead.snapOnce = true;
            ahead.transform.position = new Vector3(30F, 5F, 0F);
            builder.lastPoint = new Vector3(20F, 0F, 0F);
            ahead.Snap();
            table.Bool("a raycast snapper ahead of the built ground waits", ahead.snapped, false);
            table.Same("unmoved", ahead.transform.position, new Vector3(30F, 5F, 0F));
            table.Bool("and stays active", ahead.gameObject.activeSelf, true);
            GroundSnapper beyond = Make<GroundSnapper>("beyond");
            beyond.mode = SnapMode.Keypoints;
            beyond.transform.position = new Vector3(30F, 5F, 0F);
            beyond.Snap();
            table.Bool("a keypoint snapper beyond the track waits too", beyond.gameObject.activeSelf && !beyond.snapped, true);
            DropAll();
        }

        private static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.name = "plank";
            mesh.vertices = new Vector3[] {new Vector3(-1F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(-1F, 1F, 0F),
                                           new Vector3(1F, 1F, 0F)};
            mesh.triangles = new int[] {0, 2, 1, 1, 2, 3};
            return mesh;
        }

        private static GroundConformingMesh MakeConforming(Mesh source, float x)
        {
            GroundConformingMesh conforming = Make<GroundConformingMesh>("plank");
            conforming.gameObject.AddComponentOfType<MeshFilter>().sharedMesh = source;
            conforming.sourceMesh = source;
            conforming.transform.position = new Vector3(x, 0F, 0F);
            return conforming;
        }

        public static void Conforming(CheckTable table)
        {
            Mesh source = Quad();
            KeypointTrack track = new KeypointTrack(new Vector2(0F, 3F));
            track.CutBack(0);
            Keypoint flat = Kp(10F, 0F);
            Keypoint rise = Kp(10F, 4F);
            track.Append(ref flat);
            track.Append(ref rise);
            GameWorld.track = track;

            GroundConformingMesh outside = MakeConforming(source, 40F);
            outside.Deform();
            table.Same("beyond the keypoints the object stays", outside.transform.position.y, 0F);
            table.Same("and its mesh is unchanged", outside.GetComponent<MeshFilter>().mesh.vertices[2], new Vector3(-1F, 1F, 0F));

            GroundConformingMesh level = MakeConforming(source, 5F);
            level.alignToSlope = true;
            level.Deform();
            Vector3[] flatVertices = level.mesh.vertices;
            table.Same("the object sits on the ground", level.transform.position.y, 3F);
            table.Same("on flat ground a vertex keeps its height", flatVertices[2], new Vector3(-1F, 1F, 0F));
            table.Same("the source mesh is never changed", source.vertices[2], new Vector3(-1F, 1F, 0F));
            table.Bool("the instance mesh is renamed", level.mesh.name != source.name, true);

            // Over the rise: vertex 1 at world x 16 lifts by its own ground height; vertex 3 is grouped
            // with a pivot at the object's x and lifts by the height there.
            GroundConformingMesh bent = MakeConforming(source, 15F);
            VertexGroup group = new VertexGroup();
            group.indices.Add(3);
            group.pivot = Vector3.zero;
            bent.vertexGroups = new VertexGroup[] {group};
            bent.useGroups = true;
            bent.deformCollider = true;
            bent.Deform();
            float h = bent.transform.position.y;
            table.Near("the object at the rise's middle", h, 5F, 0.0001F);
            float at16 = GameWorld.GetGroundHeight(16F);
            table.Near("a free vertex by its own ground height", bent.mesh.vertices[1].y, at16 - h, 0.0001F);
            table.Near("a grouped vertex by its pivot's", bent.mesh.vertices[3].y, 1F, 0.0001F);
            table.Bool("no collider clears deformCollider", bent.deformCollider, false);

            GroundConformingMesh fence = MakeConforming(source, 15F);
            EdgeCollider2D edge = fence.gameObject.AddComponentOfType<EdgeCollider2D>();
            edge.points = new Vector2[] {new Vector2(-1F, 1F), new Vector2(1F, 1F)};
            fence.deformCollider = true;
            fence.offset = new Vector3(0F, 0.5F, 0F);
            fence.Deform();
            table.Near("the collider follows the ground under each point", edge.points[1].y, 1F + at16 - h + 0.5F, 0.0001F);
            table.Near("the mesh gets the offset too", fence.mesh.vertices[0].y, GameWorld.GetGroundHeight(14F) - h + 0.5F,
                       0.0001F);

            // Vertex 1 of an object near the end of the flat lies over the rise: only a per-vertex look-up sees it.
            GroundConformingMesh edgeOfFlat = MakeConforming(source, 9.5F);
            edgeOfFlat.Deform();
            table.Same("with the object's keypoint the vertex stays level", edgeOfFlat.mesh.vertices[1].y, 0F);
            edgeOfFlat.perVertexKeypoint = true;
            edgeOfFlat.Deform();
            table.Near("with its own keypoint it follows the rise", edgeOfFlat.mesh.vertices[1].y,
                       GameWorld.GetGroundHeight(10.5F) - 3F, 0.0001F);

            Mesh deep = new Mesh();
            deep.vertices = new Vector3[] {new Vector3(0F, 0F, -6F)};
            GroundConformingMesh profiled = MakeConforming(deep, 5F);
            profiled.followGroundProfile = true;
            profiled.Deform();
            // The strip's quarter-circle drop at z -6 of 12, plus 6 x 0.3 of row slope.
            table.Near("the strip profile lowers a vertex by its depth", profiled.mesh.vertices[0].y, -3.40770F, 0.0001F);
            Object.DestroyImmediate(deep);
            Object.DestroyImmediate(source);
            DropAll();
        }
    }
}
