using System.Text;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public static class QuadChecks
    {
        private const string SheetShader = "Shader \"Test/Sheet\" {\n" +
                                           "Properties { _MainTex (\"Sheet\", 2D) = \"white\" {} }\n" +
                                           "SubShader { Pass { ZWrite Off Cull Off SetTexture [_MainTex] } }\n" +
                                           "}";

        // The batch's settings are set before it wakes, as the scene would.
        private static QuadBatch MakeBatch(int block, QuadWinding winding, QuadPlane plane)
        {
            GameObject holder = new GameObject("quad batch");
            holder.SetActive(false);
            QuadBatch batch = holder.AddComponentOfType<QuadBatch>();
            batch.allocBlockSize = block;
            batch.winding = winding;
            batch.plane = plane;
            batch.material = new Material(SheetShader);
            batch.material.mainTexture = new Texture2D(256, 128);
            holder.SetActive(true);
            return batch;
        }

        private static QuadBatch MakeBatch(int block)
        {
            return MakeBatch(block, QuadWinding.CounterClockwise, QuadPlane.XY);
        }

        private static GameObject Client(Vector3 position)
        {
            GameObject client = new GameObject("quad client");
            client.transform.position = position;
            return client;
        }

        private static BatchedQuad Add(QuadBatch batch, GameObject client, float width, float height)
        {
            return batch.AddQuad(client, width, height, Vector2.zero, Vector2.one, Vector3.zero, false, 0F);
        }

        private static void Destroy(QuadBatch batch)
        {
            foreach (BatchedQuad quad in batch.quads)
            {
                if (quad.client != null)
                    Object.DestroyImmediate(quad.client);
            }
            Object.DestroyImmediate(batch.gameObject);
        }

        private static bool Corners(QuadBatch batch, BatchedQuad quad, Vector3 a, Vector3 b, Vector3 c, Vector3 d)
        {
            return batch.vertices[quad.vertexIndex1] == a && batch.vertices[quad.vertexIndex2] == b &&
                   batch.vertices[quad.vertexIndex3] == c && batch.vertices[quad.vertexIndex4] == d;
        }

        // The pool's indices in drawing order, e.g. "0213".
        private static string Order(QuadBatch batch)
        {
            StringBuilder text = new StringBuilder();
            foreach (BatchedQuad quad in batch.drawOrder)
                text.Append(quad.index);
            return text.ToString();
        }

        // Every triangle block holds the slots of the quad at its position, in the batch's winding.
        private static bool BlocksFollowQuads(QuadBatch batch)
        {
            for (int k = 0; k < batch.drawOrder.Count; k++)
            {
                BatchedQuad q = batch.drawOrder[k];
                int[] expected = batch.winding == QuadWinding.CounterClockwise
                                     ? new[] {q.vertexIndex1, q.vertexIndex2, q.vertexIndex4, q.vertexIndex4,
                                              q.vertexIndex2, q.vertexIndex3}
                                     : new[] {q.vertexIndex1, q.vertexIndex4, q.vertexIndex2, q.vertexIndex4,
                                              q.vertexIndex3, q.vertexIndex2};
                for (int e = 0; e < 6; e++)
                {
                    if (batch.triangles[6 * k + e] != expected[e])
                        return false;
                }
            }
            return true;
        }

        public static void Pool(CheckTable table)
        {
            QuadBatch batch = MakeBatch(4);
            GameObject client = Client(Vector3.zero);
            table.Int("a first growth by 4 leaves 4 quads", batch.quads.Length, 4);
            table.Int("all free", batch.freeQuads.Count, 4);
            table.Bool("the first commit rebuilds the mesh", batch.meshRebuildNeeded, true);
            table.Bool("the batch sits at the origin", batch.transform.position == Vector3.zero, true);

            BatchedQuad[] taken = new BatchedQuad[5];
            for (int i = 0; i < 5; i++)
                taken[i] = Add(batch, client, 1F, 1F);
            table.Int("the first add is quad 0", taken[0].index, 0);
            table.Int("the fifth add is quad 4", taken[4].index, 4);
            table.Int("the fifth grows the pool to 8", batch.quads.Length, 8);
            table.Int("32 vertices", batch.vertices.Length, 32);
            table.Int("32 UVs, colours and normals", batch.uvs.Length + batch.colors.Length + batch.normals.Length, 96);
            table.Int("48 triangle entries", batch.triangles.Length, 48);
            table.Int("one draw position per quad", batch.drawOrder.Count, 8);
            table.Bool("old quads write into the grown arrays",
                       taken[0].vertices == batch.vertices && taken[0].uvs == batch.uvs, true);
            table.Bool("new quads are white", batch.colors[31] == Color.white, true);
            table.Bool("GetQuad past the pool is none", batch.GetQuad(8) == null && batch.GetQuad(7) != null, true);
            Destroy(batch);

            batch = MakeBatch(4);
            client = Client(Vector3.zero);
            BatchedQuad first = Add(batch, client, 1F, 1F);
            batch.RemoveQuad(first);
            table.Int("a returned quad waits behind the unused ones", Add(batch, client, 1F, 1F).index, 1);
            batch.RemoveQuad(first);
            table.Int("returning a free quad again does not list it twice",
                      batch.freeQuads.FindAll(q => q == first).Count, 1);
            BatchedQuad[] rest = {Add(batch, client, 1F, 1F), Add(batch, client, 1F, 1F), Add(batch, client, 1F, 1F),
                                  Add(batch, client, 1F, 1F)};
            table.Equal("no quad is handed out twice",
                        rest[0].index + "," + rest[1].index + "," + rest[2].index + "," + rest[3].index, "2,3,0,4");
            Destroy(batch);

            // Any plane value past YZ lays XY; any non-zero winding is clockwise.
            batch = MakeBatch(1, (QuadWinding)2, (QuadPlane)3);
            BatchedQuad flat = Add(batch, Client(new Vector3(5F, 0F, 0F)), 2F, 1F);
            table.Bool("plane 3 lays XY corners", flat.corner1 == new Vector3(-1F, 0.5F, 0F), true);
            table.Bool("winding 2 is clockwise", BlocksFollowQuads(batch) && batch.triangles[1] == flat.vertexIndex4,
                       true);
            table.Same("a clockwise quad faces -Z", batch.GetNormal(flat), new Vector3(0F, 0F, -1F));
            Destroy(batch);

            batch = MakeBatch(2);
            client = Client(Vector3.zero);
            BatchedQuad facing = Add(batch, client, 2F, 1F);
            BatchedQuad thin = Add(batch, client, 0F, 1F);
            table.Near("a counter-clockwise quad faces +Z", batch.GetNormal(facing), new Vector3(0F, 0F, 1F), 1E-06F);
            table.Near("its normal slots", batch.normals[facing.normalIndex3], new Vector3(0F, 0F, 1F), 1E-06F);
            table.Same("a quad of zero width has no normal", batch.GetNormal(thin), Vector3.zero);
            table.Same("PixelCoordToUV(0, 0)", batch.PixelCoordToUV(0, 0), new Vector2(0F, 1F));
            table.Same("PixelSpaceToUV(64, 32)", batch.PixelSpaceToUV(64, 32), new Vector2(0.25F, 0.25F));
            BatchedQuad pixels = batch.AddQuad(client, 1F, 1F, 64, 96, 64, 32, false);
            table.Same("the pixel form's lower-left UV", pixels.lowerLeftUV, new Vector2(0.25F, 0.25F));
            table.Same("and its UV size", pixels.uvDimensions, new Vector2(0.25F, 0.25F));
            Destroy(batch);
        }

        public static void Membership(CheckTable table)
        {
            QuadBatch batch = MakeBatch(4);
            GameObject client = Client(new Vector3(5F, 0F, 0F));
            BatchedQuad quad = Add(batch, client, 2F, 1F);
            BatchedQuad board = batch.AddQuad(client, 1F, 1F, Vector2.zero, Vector2.one, Vector3.zero, true, 0F);
            table.Bool("a plain quad is active", batch.activeQuads.Contains(quad), true);
            table.Bool("a billboard is listed apart", batch.activeBillboards.Contains(board) &&
                                                      !batch.activeQuads.Contains(board), true);

            quad.hidden = true;
            table.Bool("hidden: out of the active list", batch.activeQuads.Contains(quad), false);
            table.Bool("hidden: collapsed", Corners(batch, quad, Vector3.zero, Vector3.zero, Vector3.zero, Vector3.zero),
                       true);
            quad.hidden = false;
            table.Bool("shown: back at its corners",
                       Corners(batch, quad, new Vector3(4F, 0.5F, 0F), new Vector3(4F, -0.5F, 0F),
                               new Vector3(6F, -0.5F, 0F), new Vector3(6F, 0.5F, 0F)), true);
            batch.ShowQuad(quad);
            table.Int("showing a shown quad lists nothing twice", batch.activeQuads.FindAll(q => q == quad).Count, 1);

            board.hidden = true;
            batch.ShowQuad(board);
            table.Bool("a billboard comes back to its own list", batch.activeBillboards.Contains(board), true);

            GameObject gone = Client(Vector3.zero);
            BatchedQuad orphan = Add(batch, gone, 1F, 1F);
            orphan.hidden = true;
            Object.DestroyImmediate(gone);
            batch.ShowQuad(orphan);
            table.Bool("a quad whose client was destroyed stays hidden",
                       orphan.hidden && !batch.activeQuads.Contains(orphan), true);

            quad.SetColor(new Color(1F, 0F, 0F, 1F));
            quad.SetDrawLayer(5);
            batch.RemoveQuad(quad);
            table.Bool("a returned quad is collapsed, white and out of the lists",
                       Corners(batch, quad, Vector3.zero, Vector3.zero, Vector3.zero, Vector3.zero) &&
                       batch.colors[quad.colorIndex2] == Color.white && quad.client == null &&
                       !batch.activeQuads.Contains(quad), true);
            batch.RemoveQuad(board);
            table.Bool("a returned billboard leaves its list and its flag",
                       !batch.activeBillboards.Contains(board) && !board.billboarded, true);
            Add(batch, client, 1F, 1F);
            BatchedQuad again = Add(batch, client, 1F, 1F);
            table.Bool("a quad taken again keeps its old layer", again == quad && again.drawLayer == 5, true);

            BatchedQuad hiddenOne = Add(batch, client, 1F, 1F);
            hiddenOne.hidden = true;
            batch.RemoveQuad(hiddenOne);
            BatchedQuad reused = Add(batch, client, 1F, 1F);
            reused.hidden = false;
            table.Bool("a quad returned while hidden comes back shown and listed once",
                       reused == hiddenOne && !reused.hidden && batch.activeQuads.FindAll(q => q == reused).Count == 1,
                       true);
            Destroy(batch);
        }

        public static void Placing(CheckTable table)
        {
            QuadBatch batch = MakeBatch(4);
            GameObject client = Client(new Vector3(5F, 0F, 0F));
            BatchedQuad quad = Add(batch, client, 2F, 1F);
            table.Bool("SetSizeXY(2, 1) at (5, 0, 0)",
                       Corners(batch, quad, new Vector3(4F, 0.5F, 0F), new Vector3(4F, -0.5F, 0F),
                               new Vector3(6F, -0.5F, 0F), new Vector3(6F, 0.5F, 0F)), true);
            client.transform.localScale = new Vector3(2F, 2F, 2F);
            batch.TransformQuad(quad);
            table.Same("the client's scale applies", batch.vertices[quad.vertexIndex1], new Vector3(3F, 1F, 0F));

            quad.offset = new Vector3(0F, 0F, 0F);
            quad.SetSizeYZ(2F, 1F);
            table.Bool("SetSizeYZ(2, 1) corners", quad.corner1 == new Vector3(0F, 0.5F, -1F) &&
                                                   quad.corner2 == new Vector3(0F, -0.5F, -1F) &&
                                                   quad.corner3 == new Vector3(0F, -0.5F, 1F) &&
                                                   quad.corner4 == new Vector3(0F, 0.5F, 1F), true);
            quad.SetSizeXZ(2F, 1F);
            table.Same("SetSizeXZ runs the height along Z", quad.corner1, new Vector3(-1F, 0F, 0.5F));

            BatchedQuad inset = batch.AddQuad(client, 1F, 1F, Vector2.zero, Vector2.one, Vector3.zero, false, 0.1F);
            table.Same("inset corner 1", batch.uvs[inset.uvIndex1], new Vector2(0.1F, 0.9F));
            table.Same("inset corner 2", batch.uvs[inset.uvIndex2], new Vector2(0.1F, 0.1F));
            table.Same("inset corner 3", batch.uvs[inset.uvIndex3], new Vector2(0.9F, 0.1F));
            table.Same("inset corner 4", batch.uvs[inset.uvIndex4], new Vector2(0.9F, 0.9F));
            batch.uvsChanged = false;
            inset.uvInset = 0F;
            inset.lowerLeftUV = new Vector2(0.5F, 0.25F);
            table.Same("setting lowerLeftUV rewrites the UVs at once", batch.uvs[inset.uvIndex4], new Vector2(1.5F, 1.25F));
            table.Bool("and marks them", batch.uvsChanged, true);

            batch.verticesChanged = false;
            inset.hidden = false;
            table.Bool("setting hidden to its value does nothing", batch.verticesChanged, false);
            Destroy(batch);

            // Bending: a corner below the line through the origin goes into depth.
            batch = MakeBatch(1);
            quad = Add(batch, Client(Vector3.zero), 2F, 4F);
            Vector3 origin = Vector3.zero;
            Vector3 up = Vector3.zero;
            Vector3 direction = Vector3.zero;
            float depth = 1F, shift = 0F, radius = 1F, lift = 0F;
            batch.TransformBent(quad, ref origin, ref up, ref direction, ref depth, ref shift, ref radius, ref lift);
            table.Bool("zero up and direction are replaced in the caller's variables",
                       up == new Vector3(0F, 1F, 0F) && direction == new Vector3(1F, 0F, 0F), true);
            table.Near("a corner 2 below the line goes 2 deep", batch.vertices[quad.vertexIndex2],
                       new Vector3(-1F, 0F, 2F), 1E-06F);
            table.Near("a corner deeper than the radius hangs at the circle's bottom", batch.vertices[quad.vertexIndex1],
                       new Vector3(-1F, -1F, -2F), 1E-06F);
            quad.SetSizeXY(2F, 2F);
            batch.TransformBent(quad, ref origin, ref up, ref direction, ref depth, ref shift, ref radius, ref lift);
            table.Near("depth -1 on radius 1 drops by 1", batch.vertices[quad.vertexIndex1],
                       new Vector3(-1F, -1F, -1F), 1E-06F);
            quad.SetSizeXY(2F, 1F);
            batch.TransformBent(quad, ref origin, ref up, ref direction, ref depth, ref shift, ref radius, ref lift);
            table.Near("depth -0.5 drops by about 0.134", batch.vertices[quad.vertexIndex4],
                       new Vector3(1F, -0.1339746F, -0.5F), 1E-06F);
            shift = 0.5F;
            lift = 0.25F;
            batch.TransformBent(quad, ref origin, ref up, ref direction, ref depth, ref shift, ref radius, ref lift);
            table.Near("depth raises by heightScale and shifts along the direction", batch.vertices[quad.vertexIndex2],
                       new Vector3(-0.75F, 0.125F, 0.5F), 1E-06F);
            Destroy(batch);
        }

        public static void DrawOrder(CheckTable table)
        {
            string[] moves = {"MoveToFront(B)", "MoveToBack(C)", "MoveInFrontOf(A, C)", "MoveBehind(D, B)",
                              "MoveInFrontOf(C, A)", "MoveToFront(D)", "MoveBehind(A, D)"};
            string[] orders = {"0231", "2013", "1203", "0312", "0123", "0123", "0123"};
            bool[] rebuilds = {true, true, true, true, false, true, false};
            for (int m = 0; m < moves.Length; m++)
            {
                QuadBatch batch = MakeBatch(4);
                BatchedQuad[] q = batch.quads;
                batch.meshRebuildNeeded = false;
                switch (m)
                {
                    case 0: batch.MoveToFront(q[1]); break;
                    case 1: batch.MoveToBack(q[2]); break;
                    case 2: batch.MoveInFrontOf(q[0], q[2]); break;
                    case 3: batch.MoveBehind(q[3], q[1]); break;
                    case 4: batch.MoveInFrontOf(q[2], q[0]); break;
                    case 5: batch.MoveToFront(q[3]); break;
                    case 6: batch.MoveBehind(q[0], q[3]); break;
                }
                table.Equal(moves[m] + " order", Order(batch), orders[m]);
                table.Bool(moves[m] + " blocks move with their quads", BlocksFollowQuads(batch), true);
                table.Bool(moves[m] + " rebuild", batch.meshRebuildNeeded, rebuilds[m]);
                Destroy(batch);
            }

            QuadBatch moved = MakeBatch(4);
            GameObject client = Client(Vector3.zero);
            BatchedQuad front = Add(moved, client, 1F, 1F);
            moved.MoveToFront(front);
            moved.MoveBehind(front, moved.quads[1]);
            table.Equal("a moved quad moves again", Order(moved), "0123");
            moved.MoveToFront(front);
            table.Near("its normal is still found", moved.GetNormal(front), new Vector3(0F, 0F, 1F), 1E-06F);
            QuadBatch other = MakeBatch(1);
            moved.meshRebuildNeeded = false;
            moved.MoveToBack(other.quads[0]);
            moved.MoveInFrontOf(front, other.quads[0]);
            table.Bool("a quad of another batch moves nothing", Order(moved) == "1230" && !moved.meshRebuildNeeded, true);
            Destroy(other);
            Destroy(moved);

            foreach (QuadWinding winding in new[] {QuadWinding.CounterClockwise, QuadWinding.Clockwise})
            {
                QuadBatch sorted = MakeBatch(3, winding, QuadPlane.XY);
                sorted.quads[0].drawLayer = 3;
                sorted.quads[1].drawLayer = 1;
                sorted.quads[2].drawLayer = 2;
                sorted.meshRebuildNeeded = false;
                sorted.SortDrawingOrder();
                table.Equal("layers 3, 1, 2 sort to B, C, A (" + winding + ")", Order(sorted), "120");
                table.Bool("sorted blocks follow (" + winding + ")",
                           BlocksFollowQuads(sorted) && sorted.meshRebuildNeeded, true);
                sorted.quads[1].SetDrawLayer(9);
                table.Equal("SetDrawLayer re-sorts the batch (" + winding + ")", Order(sorted), "201");
                Destroy(sorted);
            }
        }

        private static QuadFrameAnimation Strip(int count, float rate, int loops, bool pingPong)
        {
            QuadFrameAnimation animation = new QuadFrameAnimation();
            Vector2[] frames = new Vector2[count];
            for (int i = 0; i < count; i++)
                frames[i] = new Vector2(0.125F * i, 0F);
            animation.SetFrames(frames);
            animation.frameRate = rate;
            animation.loopCycles = loops;
            animation.pingPong = pingPong;
            return animation;
        }

        private static int Frame(BatchedQuad quad)
        {
            return (int)(quad.lowerLeftUV.x * 8F);
        }

        // The frames shown by steps of one interval each, the one shown by the start first; "end"
        // where a step reports the end.
        private static string Play(BatchedQuad quad, QuadFrameAnimation animation, int steps, bool reverse)
        {
            StringBuilder shown = new StringBuilder();
            if (reverse)
                quad.PlayAnimationInReverse(animation);
            else
                quad.PlayAnimation(animation);
            shown.Append(Frame(quad));
            for (int i = 0; i < steps; i++)
            {
                bool going = quad.StepAnimation(quad.frameInterval);
                shown.Append(going ? " " + Frame(quad) : " end");
                if (!going)
                    break;
            }
            return shown.ToString();
        }

        public static void Animation(CheckTable table)
        {
            QuadBatch batch = MakeBatch(2);
            GameObject client = Client(Vector3.zero);
            BatchedQuad quad = Add(batch, client, 1F, 1F);
            BatchedQuad other = Add(batch, client, 1F, 1F);
            int completed = 0;
            quad.SetAnimationCompleteCallback(() => completed++);

            string[] names = {"4 frames, no loop", "4 frames, 1 loop", "ping-pong 3 frames for ever",
                              "ping-pong 3 frames, 1 loop", "reverse 4 frames, no loop", "reverse 3 frames, 1 loop"};
            QuadFrameAnimation[] strips = {Strip(4, 10F, 0, false), Strip(4, 10F, 1, false), Strip(3, 10F, -1, true),
                                           Strip(3, 10F, 1, true), Strip(4, 10F, 0, false), Strip(3, 10F, 1, false)};
            bool[] reversed = {false, false, false, false, true, true};
            string[] expected = {"1 2 3 end", "1 2 3 0 1 2 3 end", "1 2 1 0 1 2 1 0 1 2 1", "1 2 1 0 1 2 1 0 end",
                                 "2 1 0 end", "1 0 0 end"};
            for (int i = 0; i < names.Length; i++)
                table.Equal(names[i], Play(quad, strips[i], 10, reversed[i]), expected[i]);
            table.Int("each end calls back once", completed, 5);

            QuadFrameAnimation eight = Strip(8, 10F, 0, false);
            quad.PlayAnimation(eight);
            table.Bool("playing puts the quad in the playing list once", batch.playingQuads.FindAll(q => q == quad).Count == 1,
                       true);
            table.Bool("a step of 0.05 s shows no new frame", quad.StepAnimation(0.05F) && Frame(quad) == 1, true);
            table.Bool("a second one advances a frame", quad.StepAnimation(0.05F) && Frame(quad) == 2, true);
            table.Bool("0.35 s advances 3 frames", quad.StepAnimation(0.35F) && Frame(quad) == 5, true);
            table.Same("and drops the rest", quad.timeSinceLastFrame, 0F);
            quad.ResumeAnimation();
            table.Int("resuming a playing quad lists it twice", batch.playingQuads.FindAll(q => q == quad).Count, 2);
            quad.PauseAnimation();
            quad.PauseAnimation();
            table.Int("pausing takes it out", batch.playingQuads.Count, 0);

            // Two quads ending in the same commit are both stepped, and both leave the list.
            completed = 0;
            int otherCompleted = 0;
            other.SetAnimationCompleteCallback(() => otherCompleted++);
            quad.PlayAnimation(Strip(2, 10F, 0, false));
            other.PlayAnimation(Strip(2, 10F, 0, false));
            quad.timeSinceLastFrame = quad.frameInterval;
            other.timeSinceLastFrame = other.frameInterval;
            table.Int("both playing", batch.playingQuads.Count, 2);
            batch.LateUpdate();
            table.Bool("both stepped and ended in one commit", completed == 1 && otherCompleted == 1, true);
            table.Int("both left the list", batch.playingQuads.Count, 0);
            quad.ResumeAnimation();
            table.Int("a finished animation resumes", batch.playingQuads.Count, 1);

            QuadFrameAnimation named = Strip(4, 10F, 0, false);
            named.name = "run";
            quad.AddAnimation(named);
            quad.PlayAnimation("walk");
            table.Bool("an unknown name plays nothing", quad.currentAnimation != named, true);
            quad.PlayAnimation("run");
            table.Bool("a known name plays", quad.currentAnimation == named && Frame(quad) == 1, true);
            batch.RemoveQuad(quad);
            table.Bool("a returned quad stops and forgets its animations",
                       batch.playingQuads.Count == 0 && quad.currentAnimation == null && quad.animations.Count == 0 &&
                       quad.animationCompleted == null, true);

            QuadFrameAnimation grid = new QuadFrameAnimation();
            Vector2[] cells = grid.BuildFrameGrid(new Vector2(0F, 0.75F), new Vector2(0.25F, 0.25F), 4, 2, 6, 12F);
            Vector2[] expectedCells = {new Vector2(0F, 0.75F), new Vector2(0.25F, 0.75F), new Vector2(0.5F, 0.75F),
                                       new Vector2(0.75F, 0.75F), new Vector2(0F, 0.5F), new Vector2(0.25F, 0.5F)};
            table.Int("the grid has 6 cells", cells.Length, 6);
            for (int i = 0; i < expectedCells.Length; i++)
                table.Same("grid cell " + i, cells[i], expectedCells[i]);
            table.Same("the grid sets the frame rate", grid.frameRate, 12F);
            table.Same("cells past the grid stay zero",
                       grid.BuildFrameGrid(new Vector2(0F, 0.75F), new Vector2(0.25F, 0.25F), 2, 1, 3, 12F)[2],
                       Vector2.zero);
            grid.AppendFrames(new[] {new Vector2(1F, 1F)});
            table.Bool("appended frames follow the old ones",
                       grid.frames.Length == 4 && grid.frames[3] == new Vector2(1F, 1F) && grid.frames[1] == cells[1],
                       true);
            Destroy(batch);
        }

        // The mesh is filled with stand-in arrays so that any later assignment shows.
        private static void MarkMesh(Mesh mesh, int quads)
        {
            Vector3[] points = new Vector3[4 * quads];
            Vector2[] uv = new Vector2[4 * quads];
            Color[] colours = new Color[4 * quads];
            for (int i = 0; i < points.Length; i++)
            {
                points[i] = new Vector3(-7F, -7F, -7F);
                uv[i] = new Vector2(-7F, -7F);
                colours[i] = new Color(0F, 0F, 0F, 0F);
            }
            mesh.vertices = points;
            mesh.normals = points;
            mesh.uv = uv;
            mesh.colors = colours;
            mesh.triangles = new int[6 * quads];
        }

        private static bool MeshMarked(Mesh mesh)
        {
            return mesh.vertices[0] == new Vector3(-7F, -7F, -7F) && mesh.normals[0] == new Vector3(-7F, -7F, -7F) &&
                   mesh.uv[0] == new Vector2(-7F, -7F) && mesh.colors[0].a == 0F && mesh.triangles[1] == 0;
        }

        public static void Commit(CheckTable table)
        {
            QuadBatch batch = MakeBatch(4);
            GameObject client = Client(new Vector3(1F, 2F, 0F));
            Add(batch, client, 1F, 1F);
            batch.LateUpdate();
            table.Int("the first commit builds the whole mesh", batch.mesh.vertexCount, 16);
            table.Int("with every triangle", batch.mesh.triangles.Length, 24);
            table.Bool("and clears every flag", batch.meshRebuildNeeded || batch.verticesChanged || batch.uvsChanged ||
                                                batch.colorsChanged || batch.boundsChanged, false);

            MarkMesh(batch.mesh, 4);
            batch.LateUpdate();
            table.Bool("a frame with no change assigns nothing", MeshMarked(batch.mesh), true);

            batch.GetQuad(0).SetColor(new Color(0F, 1F, 0F, 1F));
            batch.LateUpdate();
            table.Bool("a colour change assigns only the colours",
                       batch.mesh.colors[0] == new Color(0F, 1F, 0F, 1F) && batch.mesh.vertices[0] ==
                           new Vector3(-7F, -7F, -7F) && batch.mesh.uv[0] == new Vector2(-7F, -7F), true);

            MarkMesh(batch.mesh, 4);
            for (int i = 0; i < 4; i++)
                Add(batch, client, 1F, 1F);
            batch.LateUpdate();
            Mesh mesh = batch.mesh;
            bool all = mesh.vertexCount == 32 && mesh.triangles.Length == 48;
            for (int i = 0; all && i < 32; i++)
                all = mesh.vertices[i] == batch.vertices[i] && mesh.uv[i] == batch.uvs[i] &&
                      mesh.colors[i] == batch.colors[i] && mesh.normals[i] == batch.normals[i];
            for (int i = 0; all && i < 48; i++)
                all = mesh.triangles[i] == batch.triangles[i];
            table.Bool("a frame after growth reassigns every array", all, true);
            MarkMesh(batch.mesh, 8);
            batch.LateUpdate();
            table.Bool("once", MeshMarked(batch.mesh), true);

            batch.autoUpdateBounds = true;
            batch.TransformQuad(batch.GetQuad(0));
            batch.LateUpdate();
            table.Bool("moved vertices refresh the bounds when asked", batch.mesh.bounds.Contains(
                new Vector3(1F, 2F, 0F)), true);
            Destroy(batch);
        }
    }
}
