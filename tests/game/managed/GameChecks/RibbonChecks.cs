using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Ribbons, trails and lightning strokes built by hand-stepped frames in front of a camera at z = -10.
    public static class RibbonChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        private static Camera MakeCamera()
        {
            GameObject holder = Make("ribbon camera");
            holder.transform.position = new Vector3(0F, 0F, -10F);
            return holder.AddComponentOfType<Camera>();
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
        }

        private static MeshRibbon MakeRibbon()
        {
            GameObject holder = Make("ribbon");
            holder.AddComponentOfType<MeshFilter>();
            return holder.AddComponentOfType<MeshRibbon>();
        }

        private static string Join(int[] values)
        {
            return string.Join(",", System.Array.ConvertAll(values, v => v.ToString()));
        }

        public static void Ribbon(CheckTable table)
        {
            Camera camera = MakeCamera();
            MeshRibbon ribbon = MakeRibbon();
            ribbon.SetPointCount(-5);
            table.Bool("a negative count gives no points, arrays or triangles",
                       ribbon.points.Count == 0 && ribbon.vertices.Length == 0 && ribbon.triangles.Length == 0, true);
            table.Bool("the mesh is the filter's", ribbon.GetComponent<MeshFilter>().sharedMesh == ribbon.mesh, true);
            ribbon.SetPointCount(40000);
            table.Int("the count stops at 32767", ribbon.points.Count, 32767);
            table.Int("two vertices a point", ribbon.vertices.Length, 65534);

            ribbon.SetPointCount(1);
            ribbon.Rebuild(camera);
            table.Bool("one point: two vertices at zero and no triangles",
                       ribbon.mesh.vertexCount == 2 && ribbon.vertices[1] == Vector3.zero &&
                       ribbon.mesh.triangles.Length == 0, true);

            ribbon.SetPointCount(2);
            ribbon.SetPoint(0, new Vector3(0F, 0F, 0F));
            ribbon.SetPoint(1, new Vector3(4F, 0F, 0F));
            ribbon.SetWidth(1, 2F);
            ribbon.SetColor(1, Color.red);
            ribbon.Rebuild(camera);
            Vector3[] vertices = ribbon.mesh.vertices;
            table.Int("two points: four vertices", vertices.Length, 4);
            table.Equal("and the triangles (0, 1, 2), (2, 1, 3)", Join(ribbon.mesh.triangles), "0,1,2,2,1,3");
            // Across a segment along x seen from -z the band runs along y.
            table.Same("vertex 0 on the negative side", vertices[0], new Vector3(0F, -0.5F, 0F));
            table.Same("vertex 1 on the positive side", vertices[1], new Vector3(0F, 0.5F, 0F));
            table.Same("the end point takes its own width", vertices[3], new Vector3(4F, 1F, 0F));
            table.Same("normals face the camera", ribbon.mesh.normals[2], new Vector3(0F, 0F, -1F));
            table.Same("the end point's colour", ribbon.mesh.colors[3], Color.red);
            table.Same("u steps once a point", ribbon.mesh.uv[3], new Vector2(1F, 1F));
            Vector3[] own = ribbon.vertices;
            ribbon.SetPoint(1, new Vector3(5F, 0F, 0F));
            ribbon.Rebuild(camera);
            table.Bool("a rebuild writes into the same arrays", ReferenceEquals(own, ribbon.vertices) &&
                                                              ribbon.mesh.vertices[3].x == 5F, true);

            table.Bool("out-of-range indices are ignored", ribbon.GetPoint(2) == Vector3.zero &&
                                                           ribbon.GetPoint(-1) == Vector3.zero, true);
            ribbon.SetPoint(7, Vector3.one);
            ribbon.SetWidth(-1, 9F);

            ribbon.SetPointCount(3);
            ribbon.SetWidths(2F, 0F);
            table.Bool("SetWidths(2, 0) on three points gives 2, 1, 0", ribbon.points[0].width == 2F &&
                                                                      ribbon.points[1].width == 1F &&
                                                                      ribbon.points[2].width == 0F, true);
            ribbon.SetColors(Color.white, Color.black);
            table.Same("and the colours fade linearly", ribbon.points[1].colour, new Color(0.5F, 0.5F, 0.5F, 1F));
            ribbon.SetPointCount(2);
            table.Bool("shrinking keeps the first points", ribbon.GetPoint(1) == new Vector3(5F, 0F, 0F) &&
                                                          ribbon.points[1].width == 1F, true);

            // A segment pointing at the camera has no side: both vertices coincide.
            ribbon.SetPoint(0, Vector3.zero);
            ribbon.SetPoint(1, new Vector3(0F, 0F, -5F));
            ribbon.Rebuild(camera);
            table.Bool("a point on the line to the camera has no width",
                       ribbon.mesh.vertices[0] == ribbon.mesh.vertices[1], true);
            Finish();
        }

        private static MeshTrail MakeTrail(Transform anchor)
        {
            GameObject holder = Make("trail owner");
            MeshTrail trail = holder.AddComponentOfType<MeshTrail>();
            trail.anchor = anchor;
            return trail;
        }

        private static void DropTrail(MeshTrail trail)
        {
            if (trail.trailObject != null)
                Object.DestroyImmediate(trail.trailObject);
            trail.trailObject = null;
        }

        public static void Trail(CheckTable table)
        {
            Camera camera = MakeCamera();
            Transform anchor = Make("anchor").transform;
            MeshTrail trail = MakeTrail(anchor);
            trail.CreateTrailObject();
            table.Bool("the trail object sits under the anchor", trail.trailObject.transform.parent == anchor &&
                                                                 trail.trailObject.GetComponent<MeshRenderer>() != null,
                       true);
            trail.transform.position = new Vector3(0.05F, 0F, 0F);
            trail.Advance(camera, 1F, 0.1F);
            table.Int("no point until it moved more than minPointDistance", trail.points.Count, 0);

            trail.emitTime = 2F;
            float now = 1F;
            int frames = 0;
            while (trail.emitting && frames < 10)
            {
                now += 0.5F;
                frames++;
                trail.transform.position = new Vector3(frames, 0F, 0F);
                trail.Advance(camera, now, 0.5F);
            }
            table.Int("emitTime 2 stops emission on the fourth half-second frame", frames, 4);
            table.Bool("and the last point gets the break", trail.points[trail.points.Count - 1].lineBreak, true);

            // Three points in a straight line: the last one is moved, not added.
            MeshTrail straight = MakeTrail(anchor);
            for (int i = 1; i <= 5; i++)
            {
                straight.transform.position = new Vector3(i, 0F, 0F);
                straight.Advance(camera, 1F + 0.01F * i, 0.01F);
            }
            table.Int("a straight path keeps three points", straight.points.Count, 3);
            table.Same("the last follows the object", straight.points[2].position.x, 5F);
            // The turn shows between the stored points only once the last one has moved off the line.
            straight.transform.position = new Vector3(5F, 2F, 0F);
            straight.Advance(camera, 1.1F, 0.01F);
            table.Int("the first frame of a turn moves the last point", straight.points.Count, 3);
            straight.transform.position = new Vector3(6F, 3F, 0F);
            straight.Advance(camera, 1.2F, 0.01F);
            table.Int("then a new point starts", straight.points.Count, 4);
            DropTrail(straight);

            // One colour key colours every point; a stop and restart leaves the segment across it undrawn.
            MeshTrail gap = MakeTrail(anchor);
            gap.colourOverLife = new Color[] {Color.green};
            gap.lifetime = 100F;
            gap.maxRebuildInterval = 0F;
            float t = 1F;
            for (int i = 1; i <= 6; i++)
            {
                if (i == 3)
                {
                    gap.emitting = false;
                    gap.Advance(camera, t, 0.01F);
                    gap.emitting = true;
                }
                t += 0.1F;
                gap.transform.position = new Vector3(i, i * i, 0F);
                gap.Advance(camera, t, 0.01F);
            }
            Mesh mesh = gap.trailObject.GetComponent<MeshFilter>().mesh;
            int[] triangles = mesh.triangles;
            int breakAt = gap.points.FindIndex(p => p.lineBreak);
            bool zeros = breakAt >= 0;
            for (int k = 0; k < 6 && zeros; k++)
                zeros = triangles[6 * breakAt + k] == 0;
            table.Bool("the segment after the break is six zero indices", zeros, true);
            table.Equal("the segment before it is drawn", Join(new[] {triangles[0], triangles[1], triangles[2]}), "0,1,2");
            bool green = true;
            foreach (Color c in mesh.colors)
                green &= c == Color.green;
            table.Bool("one colour key colours every point", green, true);
            DropTrail(gap);

            // A rebuild with as many points as the last reuses its arrays: a break set since then still
            // leaves its segment undrawn.
            MeshTrail again = MakeTrail(anchor);
            again.lifetime = 100F;
            again.maxRebuildInterval = 0F;
            again.emitting = false;
            again.wasEmitting = false;
            for (int i = 0; i < 4; i++)
            {
                MeshTrailPoint point = new MeshTrailPoint();
                point.time = 1F;
                point.position = new Vector3(i, i * i, 0F);
                again.points.Add(point);
            }
            again.Advance(camera, 1.1F, 0.01F);
            Mesh whole = again.trailObject.GetComponent<MeshFilter>().mesh;
            table.Equal("four points draw three segments", Join(new[] {whole.triangles[6], whole.triangles[12]}), "2,4");
            again.points[1].lineBreak = true;
            again.Advance(camera, 1.2F, 0.01F);
            int[] rebuilt = again.trailObject.GetComponent<MeshFilter>().mesh.triangles;
            bool cleared = true;
            for (int k = 6; k < 12; k++)
                cleared &= rebuilt[k] == 0;
            table.Bool("the rebuilt segment after the break is six zero indices", cleared, true);
            table.Equal("and the one after it is drawn", Join(new[] {rebuilt[12], rebuilt[13], rebuilt[14]}), "4,5,6");
            DropTrail(again);
            DropTrail(trail);
            Finish();
        }

        public static void Lightning(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            GameObject holder = Make("bolt");
            holder.AddComponentOfType<MeshFilter>();
            MeshRibbon ribbon = holder.AddComponentOfType<MeshRibbon>();
            Transform emitter = Make("emitter").transform;
            emitter.position = new Vector3(100F, 800F, 30F);
            LightningBolt bolt = holder.AddComponentOfType<LightningBolt>();
            table.Int("enabling strikes once: the run counts it", scene.tracker.run.counter36, 1);
            bolt.emitter = emitter;
            bolt.Strike();
            table.Int("each strike adds one to the run", scene.tracker.run.counter36, 2);
            table.Int("and one to the profile", scene.profile.Stat51, 2);
            table.Int("a stroke has pointCount + 2 points", ribbon.points.Count, 22);
            table.Same("ending at the drop below the emitter", ribbon.GetPoint(21), new Vector3(100F, 200F, 30F));
            table.Same("at the emitter's depth", ribbon.GetPoint(5).z, 30F);

            List<Vector2> stroke = bolt.GenerateStroke(new Vector2(0F, 0F), new Vector2(0F, -600F));
            bool ordered = true;
            for (int i = 1; i < stroke.Count - 1; i++)
                ordered &= stroke[i].y <= stroke[i - 1].y;
            table.Bool("the stroke runs from one end to the other", ordered && stroke[0] == Vector2.zero &&
                                                                   stroke[21] == new Vector2(0F, -600F), true);
            // Without smoothing every point keeps its predecessor's offset, which starts at 0.
            bolt.smoothing = 0F;
            bool straight = true;
            foreach (Vector2 p in bolt.GenerateStroke(new Vector2(0F, 0F), new Vector2(0F, -600F)))
                straight &= p.x == 0F;
            table.Bool("no smoothing gives a straight stroke", straight, true);
            bolt.pointCount = 0;
            table.Int("no random points: the two ends", bolt.GenerateStroke(Vector2.zero, Vector2.one).Count, 2);
            bolt.pointCount = 20;
            bolt.Strike();

            bolt.SetFade(0F);
            bool clear = true;
            foreach (RibbonPoint p in ribbon.points)
                clear &= p.colour.a == 0F;
            table.Bool("SetFade(0) makes the stroke invisible", clear, true);
            table.Same("but keeps the widths", ribbon.points[0].width, 20F);
            bolt.fadeWidths = true;
            bolt.SetFade(0.5F);
            table.Bool("with fadeWidths the widths scale too", ribbon.points[0].width == 10F &&
                                                              ribbon.points[21].width == 2.5F, true);
            table.Same("and the end colour halves", ribbon.points[21].colour, new Color(0.5F, 0.5F, 0.5F, 0.5F));
            scene.Clear();
            Finish();
        }
    }
}
