using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Draw batches and panels on the GL device: meshes, index sharing, render queues and clipping.
    public static class BatchChecks
    {
        private static void FillQuads(UIDrawBatch batch, int vertices)
        {
            for (int i = 0; i < vertices; i++)
            {
                batch.positions.Add(new Vector3((float)i, 0F, 0F));
                batch.uvs.Add(Vector2.zero);
                batch.colors.Add(new Color32(255, 255, 255, 255));
            }
        }

        private static UIDrawBatch Batch(UIPanel panel, Material look)
        {
            UIDrawBatch batch = UIDrawBatch.Acquire(panel, look, null, null);
            batch.panel = panel;
            return batch;
        }

        public static void Meshes(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("meshes", 0);
            Material look = UIScene.Look("meshes");
            UIDrawBatch batch = Batch(panel, look);
            FillQuads(batch, 64996);
            batch.BuildMesh(1);
            table.Int("64996 vertices build", batch.builtMesh.vertexCount, 64996);
            table.Int("into 32498 triangles", batch.triangleCount, 32498);
            table.Int("mesh hide flags", (int)batch.builtMesh.hideFlags, 4);
            table.Int("material instance hide flags", (int)batch.materialInstance.hideFlags, 12);
            table.Int("the buffers are emptied", batch.positions.count + batch.uvs.count + batch.colors.count, 0);
            FillQuads(batch, 65000);
            batch.BuildMesh(1);
            table.Int("65000 vertices: no triangles", batch.triangleCount, 0);
            table.Int("and an empty mesh", batch.builtMesh.vertexCount, 0);
            FillQuads(batch, 6);
            batch.BuildMesh(1);
            table.Int("6 vertices: refused, the buffers still emptied", batch.positions.count, 0);

            UIDrawBatch quads = Batch(panel, look);
            FillQuads(quads, 8);
            quads.BuildMesh(2);
            table.Equal("two quads' indices", string.Join(",", System.Array.ConvertAll(quads.builtMesh.triangles, x => x.ToString())),
                        "0,1,2,2,3,0,4,5,6,6,7,4");
            Mesh first = quads.builtMesh;
            int[] indices = quads.currentIndices;
            FillQuads(quads, 8);
            quads.BuildMesh(2);
            table.Bool("the same quad count again keeps the mesh and its indices",
                       quads.builtMesh == first && (object)quads.currentIndices == (object)indices, true);
            table.Int("a repeated fill reuses the exact-size arrays", quads.positions.items.Length, 8);

            // 40, then 400, then 40 again: the first two use at least half of their grown arrays and are
            // handed over in place, unused slots included; the last uses less than half of 512 and
            // copies out.
            UIDrawBatch growing = Batch(panel, look);
            int[] sizes = {40, 400, 40};
            string seen = "";
            for (int i = 0; i < sizes.Length; i++)
            {
                FillQuads(growing, sizes[i]);
                growing.BuildMesh(1);
                seen += (i > 0 ? " " : "") + growing.builtMesh.vertexCount + "/" + growing.positions.items.Length;
            }
            table.Equal("mesh vertices / backing array after 40, 400, 40", seen, "64/64 512/512 40/40");
            UIDrawBatch twin = Batch(panel, look);
            FillQuads(twin, 8);
            twin.BuildMesh(2);
            table.Bool("two batches of one quad count share the index array", (object)twin.currentIndices == (object)indices,
                       true);
            UIScene.Clear();
        }

        public static void IndexCache(CheckTable table)
        {
            UIDrawBatch.quadIndexCache.Clear();
            int[] oldest = UIDrawBatch.GetQuadIndices(4, 6);
            for (int quads = 2; quads <= 11; quads++)
                UIDrawBatch.GetQuadIndices(quads * 4, quads * 6);
            table.Int("11 distinct counts are all kept", UIDrawBatch.quadIndexCache.Count, 11);
            table.Bool("the first is still shared", (object)UIDrawBatch.GetQuadIndices(4, 6) == (object)oldest, true);
            UIDrawBatch.GetQuadIndices(48, 72);
            table.Int("a 12th count keeps 11", UIDrawBatch.quadIndexCache.Count, 11);
            table.Bool("and evicts the oldest", (object)UIDrawBatch.GetQuadIndices(4, 6) != (object)oldest, true);
        }

        public static void ShaderNames(CheckTable table)
        {
            string[,] names = {
                {"UIKit/Colored 1", "UIKit/Colored"},
                {"UIKit/Colored 0", "UIKit/Colored 0"},
                {"Hidden/UIKit/Colored 3", "UIKit/Colored"},
                {"UIKit/Colored (SoftClip)", "UIKit/Colored"},
                {"Hidden/UIKit/Colored (TextureClip)", "UIKit/Colored"},
                {UIKitConstants.LegacyTextShaderName, UIKitConstants.TextShaderName},
            };
            for (int i = 0; i < names.GetLength(0); i++)
                table.Equal("NormalizeShaderName(" + names[i, 0] + ")", UIDrawBatch.NormalizeShaderName(names[i, 0]),
                            names[i, 1]);
        }

        // Each panel draws two materials, so two batches.
        private static UIPanel TwoBatchPanel(string name, int depth, UIPanelQueueMode mode, int queue, Material a,
                                             Material b)
        {
            UIPanel panel = UIScene.Panel(name, depth);
            panel.queueMode = mode;
            panel.baseRenderQueue = queue;
            UIScene.Quad(panel, name + " a", 0, a);
            UIScene.Quad(panel, name + " b", 1, b);
            return panel;
        }

        private static string Queues(UIPanel panel)
        {
            string text = "";
            for (int i = 0; i < panel.batches.Count; i++)
                text += (i > 0 ? "," : "") + panel.batches[i].renderQueue;
            return text;
        }

        public static void RenderQueues(CheckTable table)
        {
            Material a = UIScene.Look("queue a");
            Material b = UIScene.Look("queue b");
            UIPanel first = TwoBatchPanel("first", 0, UIPanelQueueMode.Chained, 0, a, b);
            UIPanel empty = UIScene.Panel("empty", 1);
            UIPanel starting = TwoBatchPanel("starting", 2, UIPanelQueueMode.StartingAt, 3500, a, b);
            UIPanel chained = TwoBatchPanel("chained", 3, UIPanelQueueMode.Chained, 0, a, b);
            UIPanel fixedQueue = TwoBatchPanel("fixed", 4, UIPanelQueueMode.Fixed, 4000, a, b);
            UIPanel after = TwoBatchPanel("after", 5, UIPanelQueueMode.Chained, 0, a, b);
            first.Refresh();
            table.Equal("the first panel's batches", Queues(first), "3000,3001");
            table.Int("an empty chained panel does not advance", empty.baseRenderQueue, 3002);
            table.Equal("StartingAt 3500", Queues(starting), "3500,3501");
            table.Equal("the next chained panel", Queues(chained), "3502,3503");
            table.Equal("Fixed 4000", Queues(fixedQueue), "4000,4000");
            table.Equal("the panel after a fixed one", Queues(after), "4001,4002");
            table.Int("material instances take the queue", first.batches[1].effectiveRenderQueue, 3001);
            UIScene.Clear();
        }

        public static void Clipping(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("clip", 0);
            int moved = 0;
            panel.clipMovedCallback = p => moved++;
            panel.clipping = UIClipKind.SoftEdge;
            panel.PlaceRect(10.4F, 20.6F, 101F, 3F);
            table.Same("PlaceRect(10.4, 20.6, 101, 3)", panel.clipRect, new Vector4(10F, 21F, 100F, 2F));
            table.Same("the first clip change opens no window", panel.cullHoldUntil, 0.001F);
            moved = 0;
            panel.clipOffset = new Vector2(0.001F, 0F);
            table.Equal("a clip offset change of 0.001 is ignored", panel.clipOffset.x + " " + moved, "0 0");
            panel.clipOffset = new Vector2(0.0011F, 0F);
            table.Int("0.0011 is applied with one callback", moved, 1);
            table.Same("later changes open a 0.15 s window", panel.cullHoldUntil, UIUnscaledClock.now + 0.15F);

            UIPanel open = UIScene.Panel("open", 1);
            UIScene.Quad(open, "quad", 0, UIScene.Look("open"));
            open.Refresh();
            table.Equal("on the screen of", Screen.width + "x" + Screen.height, "750x1334");
            table.Same("an unclipped panel hands its batches half the screen", open.batches[0].panel.batchClipRect,
                       new Vector4(0F, 0F, 375F, 667F));
            UIScene.Clear();
        }

        // The empty batch of a rebuild goes back to the pool.
        public static void EmptyBatch(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("empty batch", 0);
            QuadWidget w = UIScene.Quad(panel, "untransformed", 0, UIScene.Look("empty batch"));
            w.meshData.positions.Add(Vector3.zero);
            int pooledBefore = UIDrawBatch.pooledBatches.count;
            panel.RebuildBatches();
            table.Int("no batch kept", panel.batches.Count, 0);
            table.Int("none left active without a panel", UIDrawBatch.activeBatches.count, 0);
            table.Int("the empty one is pooled", UIDrawBatch.pooledBatches.count - pooledBefore, 1);
            UIScene.Clear();
        }

        // Batches split by depth range and look; removing an edge widget rebuilds, a middle one refills.
        public static void Members(CheckTable table)
        {
            Material a = UIScene.Look("members a");
            Material b = UIScene.Look("members b");
            UIPanel panel = UIScene.Panel("members", 0);
            QuadWidget low = UIScene.Quad(panel, "low", 0, a);
            QuadWidget middle = UIScene.Quad(panel, "middle", 1, a);
            UIScene.Quad(panel, "high", 2, a);
            UIScene.Quad(panel, "other", 10, b);
            panel.Refresh();
            table.Equal("two looks, two batches", panel.batches.Count + " " + panel.batches[0].widgetCount + " " +
                        panel.batches[1].widgetCount, "2 3 1");
            table.Equal("the first batch's depth range", panel.batches[0].minDepth + ".." + panel.batches[0].maxDepth, "0..2");
            QuadWidget between = UIScene.Quad(panel, "between", 5, a);
            table.Bool("a widget in the gap with the first batch's look joins it", between.drawBatch == panel.batches[0] &&
                       !panel.rebuildPending, true);
            UIScene.Quad(panel, "stranger", 6, b);
            table.Bool("one whose look differs from the batch whose range covers it asks for a rebuild",
                       panel.rebuildPending, true);
            panel.Refresh();
            table.Equal("after which the looks make two batches again", panel.batches.Count + " " +
                        panel.batches[1].widgetCount, "2 2");
            UIDrawBatch first = panel.batches[0];
            middle.RemoveFromPanel();
            table.Bool("removing a middle widget refills only", !panel.rebuildPending && first.needsRefill, true);
            low.RemoveFromPanel();
            table.Bool("removing the lowest rebuilds", panel.rebuildPending, true);
            panel.Refresh();
            table.Int("leaving the high and between widgets in the first batch", panel.batches[0].widgetCount, 2);
            UIScene.Clear();
        }

        // Clipped panels hide what lies outside; ConstrainOnly only constrains; a moved clip of a panel
        // that does not keep culling shows everything for a moment.
        public static void Visibility(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("visibility", 0);
            panel.clipping = UIClipKind.SoftEdge;
            panel.clipRect = new Vector4(0F, 0F, 100F, 100F);
            QuadWidget inside = UIScene.Quad(panel, "inside", 0, UIScene.Look("visibility"));
            QuadWidget outside = UIScene.Quad(panel, "outside", 0, inside.look);
            outside.transform.localPosition = new Vector3(300F, 0F, 0F);
            panel.Refresh();
            table.Equal("clipped: visible inside, hidden outside", inside.isVisible + " " + outside.isVisible, "True False");
            table.Int("only the inside quad is drawn", panel.batches[0].widgetCount, 1);
            table.Bool("a point outside is not visible", panel.IsPointVisible(new Vector3(60F, 0F, 0F)), false);
            table.Same("the shift that brings content back inside the soft edge",
                       panel.ComputeConstrainShift(new Vector2(40F, 0F), new Vector2(60F, 10F)), new Vector3(-14F, 0F, 0F));

            panel.keepCullingWhenMoved = false;
            panel.clipOffset = new Vector2(1F, 0F);
            panel.clipOffset = new Vector2(2F, 0F);
            panel.Refresh();
            table.Bool("within the forced-visible window the outside quad is drawn too", outside.isVisible, true);

            panel.clipping = UIClipKind.ConstrainOnly;
            table.Bool("ConstrainOnly: every point is visible", panel.IsPointVisible(new Vector3(600F, 0F, 0F)), true);
            table.Same("but content is still constrained",
                       panel.ComputeConstrainShift(new Vector2(40F, 0F), new Vector2(60F, 10F)), new Vector3(-8F, 0F, 0F));
            panel.opacity = 0F;
            table.Bool("a transparent panel shows no point", panel.IsPointVisible(Vector3.zero), false);
            UIScene.Clear();
        }
    }
}
