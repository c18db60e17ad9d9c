using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public static class GroundChecks
    {
        private static Keypoint Kp(float width, float rise, int curve = 0, bool pit = false, int tag = 0)
        {
            Keypoint k = new Keypoint();
            k.size = new Vector2(width, rise);
            k.curve = curve;
            k.isPit = pit;
            k.pointTag = tag;
            k.stepScale = 1F;
            return k;
        }

        // A fixed-size piece: width w, rise 0, scale 1.
        private static TerrainPiece Piece(float w)
        {
            TerrainPiece piece = new TerrainPiece();
            piece.size = new MinRangeVector2(false, new Vector2(w, 0F), Vector2.zero);
            piece.scale = new MinRangeFloat(false, 1F, 0F);
            return piece;
        }

        private static GameWorld MakeWorld(bool inOrder, params float[] widths)
        {
            GameWorld world = new GameObject("World").AddComponentOfType<GameWorld>();
            TerrainStyle style = new TerrainStyle();
            style.piecesInOrder = inOrder;
            style.pieces = new TerrainPiece[widths.Length];
            for (int i = 0; i < widths.Length; i++)
                style.pieces[i] = Piece(widths[i]);
            world.styles = new TerrainStyle[] {style};
            GameWorld.Instance = world;
            return world;
        }

        private static void Drop(GameWorld world)
        {
            GameWorld.Instance = null;
            GameWorld.track = null;
            Object.DestroyImmediate(world.gameObject);
        }

        public static void Track(CheckTable table)
        {
            KeypointTrack track = new KeypointTrack(new Vector2(10F, 2F));
            table.Int("a new track is empty", track.Count, 0);
            table.Same("and ends at its origin", track.End, new Vector2(10F, 2F));
            track.CutBack(0);
            table.Int("cutting back to 0 keeps the origin keypoint", track.Count, 1);
            table.Same("of width 0", track.keypoints[0].size.x, 0F);
            Keypoint k = Kp(4F, 1F);
            int index = track.Append(ref k);
            table.Int("append index", index, 1);
            table.Same("the caller's end", k.end, new Vector2(14F, 3F));
            table.Int("the caller's id", k.id, 0);
            Keypoint k2 = Kp(2F, -1F);
            track.Append(ref k2);
            table.Int("ids count on", k2.id, 1);
            table.Same("the track ends at the last end", track.End, new Vector2(16F, 2F));

            track.RemoveFirst(0);
            table.Int("removing 0 changes nothing", track.Count, 3);
            track.RemoveFirst(1);
            table.Int("removing 1 shifts the front", track.Count, 2);
            table.Int("the keypoint appended first is now at 0", track.keypoints[0].id, 0);
            table.Same("the end stays", track.End, new Vector2(16F, 2F));
            KeypointTrack single = new KeypointTrack(Vector2.zero);
            single.CutBack(0);
            single.RemoveFirst(1);
            table.Int("removing from a single keypoint changes nothing", single.Count, 1);
            table.Int("asking for a stored keypoint generates nothing", track.GetOrCreate(1).id, 1);
            table.Int("and keeps the count", track.Count, 2);

            // Generation from the current style: in order, whole sequences; else one random piece per slot.
            int[,] cases = {{1, 3}, {3, 3}, {4, 6}};
            for (int c = 0; c < cases.GetLength(0); c++)
            {
                GameWorld world = MakeWorld(true, 1F, 2F, 3F);
                KeypointTrack t = new KeypointTrack(Vector2.zero);
                t.CutBack(0);
                t.GetOrCreate(cases[c, 0]);
                table.Int("in order, " + cases[c, 0] + " beyond the end appends", t.Count - 1, cases[c, 1]);
                table.Same("in order, the first generated width", t.keypoints[1].size.x, 1F);
                Drop(world);
            }
            GameWorld random = MakeWorld(false, 5F);
            KeypointTrack r = new KeypointTrack(Vector2.zero);
            r.CutBack(0);
            Keypoint got = r.GetOrCreate(4);
            table.Int("at random, one piece per missing slot", r.Count, 5);
            table.Same("the asked keypoint is returned", got.end, new Vector2(20F, 0F));
            Drop(random);
        }

        // A full track refuses to grow (logged once) instead of writing past its last slot.
        public static void TrackCapacity(CheckTable table)
        {
            GameWorld world = MakeWorld(true, 1F, 1F, 1F, 1F, 1F);
            KeypointTrack track = new KeypointTrack(Vector2.zero);
            track.CutBack(0);
            Keypoint got = track.GetOrCreate(47);
            table.Int("an in-order request below 50 stops at the last slot", track.Count, KeypointTrack.Capacity);
            table.Int("and still returns the asked keypoint", got.id, 46);
            Keypoint k = Kp(1F, 0F);
            table.Int("a further append is refused", track.Append(ref k), -1);
            table.Int("and leaves the caller's keypoint", k.id, 0);
            table.Int("pieces are refused too", track.AppendPiece(world.styles[0].pieces[0]), -1);
            table.Int("an index past the array reads the last slot", track.GetOrCreate(60).id, 48);
            table.Same("the end is the last stored end", track.End, track.keypoints[49].end);
            track.RemoveFirst(10);
            table.Int("after a trim the track grows again", track.Append(ref k), 40);
            Drop(world);
        }

        public static void Styles(CheckTable table)
        {
            GameWorld world = MakeWorld(false, 1F);
            TerrainStyle off = new TerrainStyle();
            off.enabled = false;
            world.styles[0].duration = new MinRangeFloat(false, 30F, 0F);
            world.styles = new TerrainStyle[] {world.styles[0], off};
            GameWorld.track = new KeypointTrack(new Vector2(12F, 0F));
            world.PickNextStyle();
            table.Int("with one enabled style it stays", world.styleIndex, 0);
            table.Same("and its marker is re-armed from the track's end", world.nextStyleX, 42F);
            world.SetStyle(2);
            table.Int("an index beyond the styles is ignored", world.styleIndex, 0);

            world.recentPatterns = new int[] {-1, -1, -1};
            world.RememberPattern(4);
            world.RememberPattern(7);
            world.RememberPattern(9);
            world.RememberPattern(2);
            table.Bool("the oldest pattern is forgotten", world.IsRecentPattern(4), false);
            table.Bool("the newest is last", world.recentPatterns[2] == 2 && world.recentPatterns[0] == 7, true);
            Drop(world);
        }

        public static void Queries(CheckTable table)
        {
            KeypointTrack track = new KeypointTrack(new Vector2(0F, 1F));
            track.CutBack(0);
            Keypoint a = Kp(10F, 2F);
            Keypoint b = Kp(5F, 0F, 0, true);
            Keypoint c = Kp(10F, -1F);
            track.Append(ref a);
            track.Append(ref b);
            track.Append(ref c);
            GameWorld.track = track;

            table.Int("an end x belongs to the keypoint ending there", GameWorld.FindKeypointIndex(10F), 1);
            table.Int("while GetKeypointAt gives the next one", GameWorld.GetKeypointAt(10F).id, 1);
            table.Int("a start x belongs to the previous keypoint", GameWorld.FindKeypointIndex(15F), 2);
            table.Int("beyond the last end there is none", GameWorld.FindKeypointIndex(25.5F), -1);
            table.Same("and GetKeypointAt is all zero", GameWorld.GetKeypointAt(25.5F).end, Vector2.zero);
            // Curve 0 eases in and out: half the rise at the middle, 1 - cos(pi/4) of it at a quarter.
            table.Same("height at the middle of the rise", GameWorld.GetGroundHeight(5F), 2F);
            table.Near("height at a quarter", GameWorld.GetGroundHeight(2.5F), 1.29289F, 0.0001F);
            table.Bool("near the pit within the margin", GameWorld.IsNearPit(9.5F, 1F), true);
            table.Bool("not near it past the margin", GameWorld.IsNearPit(8.5F, 1F), false);
            table.Bool("the track has a pit", GameWorld.HasPit(), true);

            GroundSample s = GameWorld.SampleGround(new Vector3(5F, 7F, 9F));
            table.Bool("a sample over the rise hits", s.hit, true);
            table.Near("its height above the ground", s.height, 5F, 0.0001F);
            table.Same("its point", s.point, new Vector2(5F, 2F));
            table.Near("its tangent", s.tangent, new Vector3(0.95404F, 0.29967F, 0F), 0.0001F);
            table.Near("its normal", s.normal, new Vector3(-0.29967F, 0.95404F, 0F), 0.0001F);
            table.Bool("before the first keypoint (width 0) nothing is hit", GameWorld.SampleGround(new Vector3(-1F, 5F, 0F)).hit, false);
            table.Same("and the height there is 0", GameWorld.GetGroundHeight(-1F), 0F);
            // Down to height 0 and on flat from there: ground at height 0 is still ground.
            Keypoint down = Kp(5F, -2F);
            Keypoint flat = Kp(5F, 0F);
            track.Append(ref down);
            track.Append(ref flat);
            GroundSample atZero = GameWorld.SampleGround(new Vector3(32F, 3F, 0F));
            table.Bool("ground at height 0 is hit", atZero.hit, true);
            table.Same("at its point", atZero.point, new Vector2(32F, 0F));
            table.Near("3 below the position", atZero.height, 3F, 0.0001F);
            GameWorld.track = null;
        }

        // The track is trimmed to the rider's keypoint, but while a tutorial runs it keeps the current
        // step's ground, where a failed step sends the rider back, from the keypoint ending at its start;
        // so it does while a respawn carries the rider back there, though the tutorial has ended.
        public static void TrimDuringATutorial(CheckTable table)
        {
            GameWorld world = MakeWorld(false, 1F);
            Player player = new GameObject("rider").AddComponentOfType<Player>();
            Player.Instance = player;
            TutorialController tutorial = new GameObject("tutorial").AddComponentOfType<TutorialController>();
            TutorialController.Instance = tutorial;
            TutorialStep step = new TutorialStep();
            step.startPoint = new Vector3(20F, 0F, 0F);
            tutorial.steps = new TutorialStep[] {step};
            foreach (int c in new[] {0, 1, 2})
            {
                tutorial.blockRunOver = c == 1;
                player.respawning = c == 2;
                player.respawnTarget = step.startPoint;
                Keypoint[] keys = {Kp(10F, 0F), Kp(10F, 0F), Kp(10F, 2F), Kp(10F, 0F), Kp(10F, -2F)};
                GameWorld.track = new KeypointTrack(Vector2.zero);
                GameWorld.track.CutBack(0);
                GameWorld.track.AppendAll(ref keys);
                world.builtIndex = 5;
                player.transform.position = new Vector3(45F, 0F, 0F);
                world.TrimBehindPlayer();
                bool kept = c != 0;
                string during = c == 1 ? "during the tutorial, " : c == 2 ? "respawning after it, " : "";
                table.Same(during + "the first keypoint kept ends at", GameWorld.track.keypoints[0].end.x, kept ? 20F : 50F);
                table.Int(during + "the built index follows the trim", world.builtIndex, kept ? 3 : 0);
                table.Int(during + "the ground past the step's start is on the track",
                          GameWorld.FindKeypointIndex(20.5F), kept ? 1 : -1);
                table.Int(during + "and the ground just behind it", GameWorld.FindKeypointIndex(19.5F), kept ? 0 : -1);
                table.Int(during + "the rider's keypoint is found", GameWorld.FindKeypointIndex(45F), kept ? 3 : 0);
            }
            player.respawning = false;
            Player.Instance = null;
            TutorialController.Instance = null;
            Object.DestroyImmediate(tutorial.gameObject);
            Object.DestroyImmediate(player.gameObject);
            Drop(world);
        }

        public static void Points(CheckTable table)
        {
            GameWorld world = MakeWorld(false, 1F);
            GroundChunkBuilder builder = world.gameObject.AddComponentOfType<GroundChunkBuilder>();
            GroundChunkBuilder.Instance = builder;
            Keypoint[] keys = {Kp(0F, 0F), Kp(4F, 2F), Kp(3F, 0F, 0, true, 7), Kp(3F, 0F, 0, false, 5)};
            KeypointTrack track = new KeypointTrack(new Vector2(0F, 1F));
            track.AppendAll(ref keys);
            table.Same("the array gets its end points", keys[3].end, new Vector2(10F, 3F));

            List<Vector3> points = world.BuildPoints(ref keys, 0, 3, false, true, false, 2F, false);
            // Two steps over the rise, one point at the pit, two steps of 2 over width 3.
            table.Int("n points per keypoint of n steps, one for the pit", points.Count, 5);
            table.Same("the rise's start", points[0], new Vector3(0F, 1F, 0F));
            table.Same("its inner point", points[1], new Vector3(2F, 2F, 0F));
            table.Same("the pit's start carries its width", points[2], new Vector3(4F, 3F, 3F));
            table.Same("the next keypoint starts after the pit", points[3], new Vector3(7F, 3F, 0F));
            table.Same("its inner point is dx = 1.5 on", points[4], new Vector3(8.5F, 3F, 0F));

            points = world.BuildPoints(ref keys, 0, 3, true, false, true, 4F, true);
            table.Int("a fixed step of 4 and the last end", points.Count, 4);
            table.Same("the pit's start carries its tag", points[1].z, 7F);
            table.Same("the last keypoint's points carry its tag", points[2].z, 5F);
            table.Same("appendLast adds the end", points[3], new Vector3(10F, 3F, 0F));

            keys[1].stepScale = 0.5F;
            table.Int("a step scale divides the step", world.BuildPoints(ref keys, 0, 1, false, false, false, 2F, false).Count, 4);
            builder.stepSetting = 0;
            table.Int("a step setting of 0 gives one step, not a hang", world.BuildPoints(ref keys, 0, 1, false, false, false, 2F, false).Count, 1);
            GroundChunkBuilder.Instance = null;
            Drop(world);
        }
    }
}
