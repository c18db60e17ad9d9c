using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Rope anchors and ride segments in a registry of their own.
    public static class PieceChecks
    {
        private static BridgeRope Anchor(List<GameObject> made, float x)
        {
            GameObject piece = new GameObject("piece " + x);
            GameObject anchor = new GameObject("anchor " + x);
            made.Add(piece);
            anchor.transform.parent = piece.transform;
            anchor.transform.position = new Vector3(x, 0F, 0F);
            anchor.AddComponentOfType<LineRenderer>();
            anchor.AddComponentOfType<EdgeCollider2D>();
            anchor.AddComponentOfType<RideSegment>();
            BridgeRope rope = anchor.AddComponentOfType<BridgeRope>();
            rope.Prepare();
            return rope;
        }

        private static int Frames(BridgeRope rope)
        {
            int frames = 0;
            while (rope.itemRoutine != null && rope.itemRoutine.MoveNext() && frames < 100)
                frames++;
            return frames;
        }

        public static void Ropes(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            GameObject holder = new GameObject("registry");
            made.Add(holder);
            PieceRegistry.Instance = holder.AddComponentOfType<PieceRegistry>();
            try
            {
                BridgeRope first = Anchor(made, 0F);
                table.Bool("the first rope draws nothing", !first.line.enabled && !first.edgeCollider.enabled &&
                                                           !first.spansBack, true);
                BridgeRope second = Anchor(made, 30F);
                table.Bool("anchors 30 apart: a rope", second.line.enabled && second.edgeCollider.enabled &&
                                                       second.spansBack && first.hasRopeAhead, true);
                table.Int("17 points", second.colliderPoints.Length, 17);
                table.Near("point 8 is 3 below the chord on the collider", second.colliderPoints[8].y, -3F, 1e-4F);
                table.Near("and 3.075 on the line", second.linePoints[8].y, -3.075F, 1e-4F);
                table.Near("the collider starts at the rope's start", second.colliderPoints[0].x + second.colliderPoints[0].y, 0F, 1e-5F);
                table.Near("its ride spans the rope", second.ride.width, 30.2F, 1e-4F);
                table.Bool("from the start to the end", second.ride.rightEdge == second.start &&
                                                        second.ride.leftEdge == second.end, true);
                // The first item is placed as the rope is built, then one per frame.
                table.Int("a 30.2 wide rope hangs 13 items, one per frame", 1 + Frames(second), 13);

                BridgeRope third = Anchor(made, 90F);
                table.Bool("60 apart: no rope", !third.line.enabled && !third.spansBack, true);
                Object.DestroyImmediate(second.transform.parent.gameObject);
                table.Int("removing the second renumbers the third", third.index, 1);

                // A started post back from the pool at another place spans back from there.
                GameObject piece = third.transform.parent.gameObject;
                third.started = true;
                piece.SetActive(false);
                piece.transform.position = new Vector3(-50F, 0F, 0F);
                piece.SetActive(true);
                table.Bool("a reused post builds its rope again", third.spansBack && third.line.enabled &&
                                                                  first.hasRopeAhead && third.index == 1, true);
                table.Near("from where it stands now", third.ride.width, 40.2F, 1e-4F);

                // Narrow ropes: none below 6 units, one item at exactly 6.
                float[] widths = {5.9F, 6F, 8F};
                int[] items = {0, 1, 2};
                for (int i = 0; i < widths.Length; i++)
                {
                    third.width = widths[i];
                    third.itemRoutine = third.PlaceItems();
                    table.Int("items of a rope " + widths[i] + " wide", Frames(third), items[i]);
                }
            }
            finally
            {
                PieceRegistry.Instance = null;
                foreach (GameObject m in made)
                    if (m != null)
                        Object.DestroyImmediate(m);
            }
        }

        private static RideSegment Segment(List<GameObject> made, float x)
        {
            GameObject holder = new GameObject("segment " + x);
            made.Add(holder);
            holder.transform.position = new Vector3(x, 1F, 0F);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] {new Vector3(-2F, 0F, 0F), new Vector3(2F, 1F, 0F), new Vector3(0F, 1F, 0F)};
            mesh.triangles = new[] {0, 1, 2};
            holder.AddComponentOfType<MeshFilter>().mesh = mesh;
            RideSegment segment = holder.AddComponentOfType<RideSegment>();
            segment.linkable = true;
            segment.Initialise();
            return segment;
        }

        public static void Rides(CheckTable table)
        {
            List<GameObject> made = new List<GameObject>();
            GameObject holder = new GameObject("registry");
            made.Add(holder);
            PieceRegistry.Instance = holder.AddComponentOfType<PieceRegistry>();
            RunTracker tracker = holder.AddComponentOfType<RunTracker>();
            tracker.profile = new StatProfile();
            LevelController level = holder.AddComponentOfType<LevelController>();
            level.soundOn = false;
            level.pickups = new[] {new PickupDefinition {key = "rail", kind = 2, value = 10}};
            try
            {
                // Each starts as it is placed, ahead of the ones before it.
                RideSegment a = Segment(made, 0F);
                a.Link();
                RideSegment b = Segment(made, 10F);
                b.Link();
                RideSegment c = Segment(made, 40F);
                c.Link();
                table.Bool("a segment within reach links to the first", b.linked && b.Root() == a && !a.linked, true);
                table.Bool("the root carries the chain's extent",
                           a.leftEdge.x == -2F && a.rightEdge.x == 12F && a.width == 8F, true);
                table.Bool("a segment out of reach keeps its own", !c.linked && c.Root() == c && c.leftEdge.x == 38F &&
                                                                   c.rightEdge.x == 42F && c.width == 4F, true);

                a.pickupKind = "rail";
                a.firstContactStat = new StatRef {scope = 0, kind = 4};
                a.rideTimeStat = new StatRef {scope = 0, kind = 3};
                int before = a.rideTimeStat.Current;
                for (int step = 0; step <= 10; step++)
                    a.Ride(step * 0.5F);
                table.Equal("a 5 s ride at interval 2: a contact, payments at 2 and 4",
                            a.firstContactStat.Current + " " + (a.rideTimeStat.Current - before) + " " + level.chainValue,
                            "1 4 20");
            }
            finally
            {
                PieceRegistry.Instance = null;
                foreach (GameObject m in made)
                    if (m != null)
                        Object.DestroyImmediate(m);
            }
        }
    }
}
