using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    // Graphics, their geometry, masking and effects: each group builds its objects and destroys them.
    public static class GraphicsChecks
    {
        public static void Run(CheckTable table, Action<CheckTable, List<GameObject>> group)
        {
            List<GameObject> made = new List<GameObject>();
            try
            {
                group(table, made);
            }
            finally
            {
                for (int i = made.Count - 1; i >= 0; i--)
                    if (made[i] != null)
                        Object.DestroyImmediate(made[i]);
                Canvas.UpdateCanvasesNow();
            }
        }

        // An object whose rect is the given one: size (w, h) with the pivot that puts its corner at (x, y).
        public static GameObject Place(List<GameObject> made, string name, Rect rect, Transform parent)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            made.Add(go);
            RectTransform rt = go.GetComponent<RectTransform>();
            if (parent != null)
                rt.SetParent(parent, false);
            rt.anchorMin = new Vector2(0.5F, 0.5F);
            rt.anchorMax = new Vector2(0.5F, 0.5F);
            rt.pivot = new Vector2(rect.width == 0F ? 0.5F : -rect.x / rect.width,
                                   rect.height == 0F ? 0.5F : -rect.y / rect.height);
            rt.sizeDelta = new Vector2(rect.width, rect.height);
            rt.anchoredPosition = Vector2.zero;
            return go;
        }

        public static VertexRecorder Record(GameObject go)
        {
            return go.AddComponentOfType<VertexRecorder>();
        }

        public static Sprite MakeSprite(int w, int h, float pixelsPerUnit, Vector4 border)
        {
            Texture2D texture = new Texture2D(w, h);
            return Sprite.Create(texture, new Rect(0F, 0F, w, h), new Vector2(0.5F, 0.5F), pixelsPerUnit, 0,
                                 SpriteMeshType.FullRect, border);
        }

        // A graphic on an object without a renderer adds one (the host counts the warning) and draws.
        public static void WithoutRenderer(CheckTable table, List<GameObject> made)
        {
            GameObject go = new GameObject("bare", typeof(RectTransform));
            made.Add(go);
            PlainGraphic graphic = go.AddComponentOfType<PlainGraphic>();
            table.Bool("the renderer is added", go.GetComponent<CanvasRenderer>() != null, true);
            table.Bool("and used", graphic.ownCanvasRenderer == go.GetComponent<CanvasRenderer>(), true);
            VertexRecorder rec = Record(go);
            Canvas.UpdateCanvasesNow();
            table.Equal("the graphic fills its quad", rec.Positions() != "" ? "filled" : "empty", "filled");
        }

        public static void Base(CheckTable table, List<GameObject> made)
        {
            GameObject go = Place(made, "quad", new Rect(-50F, -25F, 100F, 50F), null);
            PlainGraphic graphic = go.AddComponentOfType<PlainGraphic>();
            VertexRecorder rec = Record(go);
            table.Bool("an enabled graphic starts stale", graphic.geometryStale && graphic.materialStale, true);
            Canvas.UpdateCanvasesNow();
            table.Equal("default quad positions", rec.Positions(), "-50,-25 -50,25 50,25 50,-25");
            table.Equal("default quad uvs", rec.Uvs(), "0,0 0,1 1,1 1,0");
            table.Same("with the base colour", rec.last[2].color, new Color32(255, 255, 255, 255));
            table.Bool("flags clear after the graphic pass", graphic.geometryStale || graphic.materialStale, false);

            graphic.baseColor = graphic.baseColor;
            table.Bool("baseColor set to its value marks nothing", graphic.geometryStale, false);
            graphic.baseColor = new Color(float.NaN, 1F, 1F, 1F);
            table.Bool("a NaN component marks", graphic.geometryStale, true);
            Canvas.UpdateCanvasesNow();
            graphic.baseColor = new Color(float.NaN, 1F, 1F, 1F);
            table.Bool("and marks again with the same NaN", graphic.geometryStale, true);

            int fills = graphic.fills;
            graphic.baseColor = Color.red;
            graphic.MarkAllStale();
            graphic.MarkGeometryStale();
            Canvas.UpdateCanvasesNow();
            table.Int("many marks, one rebuild a frame", graphic.fills - fills, 1);
            table.Same("the new colour is in the vertices", rec.last[0].color, new Color32(255, 0, 0, 255));

            graphic.MarkAllStale();
            fills = graphic.fills;
            graphic.RunRebuild(RebuildStage.LayoutPass);
            graphic.RunRebuild(RebuildStage.FinalBeforeRender);
            table.Int("RunRebuild with another stage does nothing", graphic.fills - fills, 0);
            table.Bool("and keeps both flags", graphic.geometryStale && graphic.materialStale, true);
            Canvas.UpdateCanvasesNow();

            int heard = 0;
            graphic.AddGeometryStaleListener(() => heard++);
            graphic.enabled = false;
            graphic.MarkAllStale();
            table.Bool("a disabled graphic raises no flag", graphic.geometryStale || graphic.materialStale, false);
            table.Int("and calls no listener", heard, 0);
            graphic.enabled = true;
            table.Int("enabling marks everything again", heard, 1);
            Canvas.UpdateCanvasesNow();

            GameObject negative = Place(made, "negative", new Rect(0F, 0F, 10F, 10F), null);
            negative.GetComponent<RectTransform>().sizeDelta = new Vector2(-5F, 10F);
            negative.AddComponentOfType<PlainGraphic>();
            VertexRecorder negativeRec = Record(negative);
            Canvas.UpdateCanvasesNow();
            table.Int("a negative size gives no vertices, the editors still run",
                      negativeRec.last.Count + negativeRec.calls * 100, 100);

            List<UIVertex> pooled = Graphic.vertexListPool.Take();
            table.Bool("pooled vertex lists hold at least 300", pooled.Capacity >= 300, true);
            Graphic.vertexListPool.GiveBack(pooled);

            graphic.FadeColorTo(Color.black, 1F, true, false, false);
            table.Same("a fade of no channel starts nothing", go.GetComponent<CanvasRenderer>().GetColor(), Color.white);
            go.SetActive(false);
            graphic.FadeAlphaTo(0.5F, 1F, true);
            table.Same("an alpha fade of an inactive graphic ends at once, colour kept",
                       go.GetComponent<CanvasRenderer>().GetColor(), new Color(1F, 1F, 1F, 0.5F));
        }

        public static void Filters(CheckTable table, List<GameObject> made)
        {
            GameObject parent = Place(made, "parent", new Rect(-50F, -50F, 100F, 100F), null);
            GameObject child = Place(made, "child", new Rect(-10F, -10F, 20F, 20F), parent.transform);
            PlainGraphic graphic = child.AddComponentOfType<PlainGraphic>();
            table.Bool("no filters anywhere: passes", graphic.PassesRaycastFilters(Vector2.zero, null), true);
            FixedFilter own = child.AddComponentOfType<FixedFilter>();
            FixedFilter above = parent.AddComponentOfType<FixedFilter>();
            above.accepts = false;
            table.Bool("a parent's refusal wins over the own filter", graphic.PassesRaycastFilters(Vector2.zero, null), false);
            above.accepts = true;
            own.accepts = false;
            table.Bool("the own filter refuses", graphic.PassesRaycastFilters(Vector2.zero, null), false);
            own.accepts = true;
            above.enabled = false;
            above.accepts = false;
            table.Bool("a disabled filter still counts", graphic.PassesRaycastFilters(Vector2.zero, null), false);
        }

        public static void Registry(CheckTable table, List<GameObject> made)
        {
            GameObject first = new GameObject("first canvas", typeof(RectTransform));
            made.Add(first);
            Canvas one = first.AddComponentOfType<Canvas>();
            GameObject second = new GameObject("second canvas", typeof(RectTransform));
            made.Add(second);
            Canvas two = second.AddComponentOfType<Canvas>();
            table.Int("a canvas without graphics has an empty list", GraphicsByCanvas.GraphicsOf(two).Count, 0);
            table.Int("so has no canvas at all", GraphicsByCanvas.GraphicsOf(null).Count, 0);

            GameObject go = Place(made, "g", new Rect(0F, 0F, 10F, 10F), first.transform);
            PlainGraphic graphic = go.AddComponentOfType<PlainGraphic>();
            table.Bool("enabled under a canvas: listed", GraphicsByCanvas.GraphicsOf(one).Contains(graphic), true);
            table.Bool("that canvas is its host", graphic.hostCanvas == one, true);
            GraphicsByCanvas.AddGraphic(one, graphic);
            table.Int("added twice, listed once", GraphicsByCanvas.GraphicsOf(one).Count, 1);
            GraphicsByCanvas.RemoveGraphic(two, graphic);
            GraphicsByCanvas.AddGraphic(null, graphic);
            GraphicsByCanvas.RemoveGraphic(null, graphic);
            table.Int("removing elsewhere or with no canvas does nothing", GraphicsByCanvas.GraphicsOf(one).Count, 1);

            go.transform.SetParent(second.transform, false);
            table.Bool("re-parented: moved to the new canvas' list",
                       !GraphicsByCanvas.GraphicsOf(one).Contains(graphic) &&
                       GraphicsByCanvas.GraphicsOf(two).Contains(graphic), true);
            go.transform.SetParent(null, false);
            table.Bool("no canvas above: still listed under the old one",
                       GraphicsByCanvas.GraphicsOf(two).Contains(graphic), true);
            table.Bool("...the old host is kept", graphic.hostCanvas == two, true);
            graphic.enabled = false;
            table.Int("disabled: gone from its host's list", GraphicsByCanvas.GraphicsOf(two).Count, 0);
        }

        private struct GeometryCase
        {
            public string name;
            public Rect rect;
            public Vector2 spriteSize;
            public Vector4 border;
            public SpriteGraphic.DrawMode mode;
            public bool keepAspect;
            public bool drawCentre;
            public SpriteGraphic.FillKind fillKind;
            public int fillStart;
            public float fraction;
            public bool clockwise;
            public int count;
            public string positions;
            public string uvs;

            public GeometryCase(string name, Rect rect, Vector2 spriteSize, SpriteGraphic.DrawMode mode, int count,
                                string positions, string uvs)
            {
                this.name = name;
                this.rect = rect;
                this.spriteSize = spriteSize;
                this.mode = mode;
                this.count = count;
                this.positions = positions;
                this.uvs = uvs;
                border = Vector4.zero;
                keepAspect = false;
                drawCentre = true;
                fillKind = SpriteGraphic.FillKind.FullSweep;
                fillStart = 0;
                fraction = 1F;
                clockwise = true;
            }
        }

        public static void SpriteGeometry(CheckTable table, List<GameObject> made)
        {
            Rect wide = new Rect(-100F, -50F, 200F, 100F);
            Rect box = new Rect(0F, 0F, 100F, 100F);
            Vector2 square = new Vector2(100F, 100F);
            List<GeometryCase> cases = new List<GeometryCase>();
            GeometryCase c = new GeometryCase("Plain", wide, square, SpriteGraphic.DrawMode.Plain, 4,
                                              "-100,-50 -100,50 100,50 100,-50", "0,0 0,1 1,1 1,0");
            cases.Add(c);
            c = new GeometryCase("Plain keepAspect", wide, square, SpriteGraphic.DrawMode.Plain, 4,
                                 "-50,-50 -50,50 50,50 50,-50", null);
            c.keepAspect = true;
            cases.Add(c);
            c = new GeometryCase("Bordered without a border is Plain, keepAspect ignored", wide, square,
                                 SpriteGraphic.DrawMode.Bordered, 4, "-100,-50 -100,50 100,50 100,-50", null);
            c.keepAspect = true;
            cases.Add(c);
            c = new GeometryCase("Bordered 20/20 in 30 wide", new Rect(0F, 0F, 30F, 100F), square,
                                 SpriteGraphic.DrawMode.Bordered, 36, null, null);
            c.border = new Vector4(20F, 0F, 20F, 0F);
            cases.Add(c);
            c.name = "Bordered 20/20 in 30 wide, no centre";
            c.drawCentre = false;
            c.count = 32;
            cases.Add(c);
            c = new GeometryCase("Bordered columns meet at the fitted borders", new Rect(0F, 0F, 30F, 100F), square,
                                 SpriteGraphic.DrawMode.Bordered, 36, null, null);
            c.border = new Vector4(20F, 0F, 20F, 0F);
            c.positions = "0,0 0,0 15,0 15,0 0,0 0,100 15,100 15,0 0,100 0,100 15,100 15,100";
            cases.Add(c);
            // A 12-pixel sprite with 1-pixel borders: a 10-unit tile over a 25-unit area.
            c = new GeometryCase("Repeated 10 on 25: columns 10, 10, 5", new Rect(0F, 0F, 27F, 12F),
                                 new Vector2(12F, 12F), SpriteGraphic.DrawMode.Repeated, 0, null, null);
            c.border = new Vector4(1F, 1F, 1F, 1F);
            c.drawCentre = true;
            cases.Add(c);
            c = new GeometryCase("Repeated tile limit", new Rect(0F, 0F, 1000F, 1000F), new Vector2(1F, 1F),
                                 SpriteGraphic.DrawMode.Repeated, 100 * 100 * 4, null, null);
            cases.Add(c);
            // Borders that fill the sprite leave tiles of no size; on a rect one float step wider the
            // tiles are too thin to advance, and every row and column ends after one.
            c = new GeometryCase("Repeated tiles too thin to advance", new Rect(0F, 0F, 4.0000005F, 4.0000005F),
                                 new Vector2(4F, 4F), SpriteGraphic.DrawMode.Repeated, 36, null, null);
            c.border = new Vector4(2F, 2F, 2F, 2F);
            cases.Add(c);
            c = new GeometryCase("Partial 0.0005: nothing", box, square, SpriteGraphic.DrawMode.Partial, 0, "", null);
            c.fraction = 0.0005F;
            cases.Add(c);
            foreach (SpriteGraphic.FillKind kind in new[] {SpriteGraphic.FillKind.AcrossX, SpriteGraphic.FillKind.AcrossY,
                                                           SpriteGraphic.FillKind.QuarterSweep,
                                                           SpriteGraphic.FillKind.HalfSweep,
                                                           SpriteGraphic.FillKind.FullSweep})
            {
                c = new GeometryCase("Partial 1 " + kind + ": the whole quad", box, square,
                                     SpriteGraphic.DrawMode.Partial, 4, "0,0 0,100 100,100 100,0", null);
                c.fillKind = kind;
                cases.Add(c);
            }
            c = new GeometryCase("AcrossX from the right 0.25", box, square, SpriteGraphic.DrawMode.Partial, 4,
                                 "75,0 75,100 100,100 100,0", "0.75,0 0.75,1 1,1 1,0");
            c.fillKind = SpriteGraphic.FillKind.AcrossX;
            c.fillStart = 1;
            c.fraction = 0.25F;
            cases.Add(c);
            c = new GeometryCase("QuarterSweep 0.25 clockwise", box, square, SpriteGraphic.DrawMode.Partial, 4,
                                 "0,0 0,100 41.42,100 41.42,100", null);
            c.fillKind = SpriteGraphic.FillKind.QuarterSweep;
            c.fraction = 0.25F;
            cases.Add(c);
            c.name = "QuarterSweep 0.25 counter-clockwise";
            c.clockwise = false;
            c.positions = "0,0 100,41.42 100,41.42 100,0";
            cases.Add(c);
            c = new GeometryCase("FullSweep 0.25: the lower-left quarter", box, square, SpriteGraphic.DrawMode.Partial,
                                 4, "0,0 0,50 50,50 50,0", null);
            c.fillKind = SpriteGraphic.FillKind.FullSweep;
            c.fraction = 0.25F;
            cases.Add(c);
            c.name = "FullSweep 0.125: lower-left corner, centre, bottom midpoint";
            c.fraction = 0.125F;
            c.positions = "0,0 0,0 50,50 50,0";
            cases.Add(c);
            c = new GeometryCase("HalfSweep 0.5 clockwise: one half", box, square, SpriteGraphic.DrawMode.Partial, 4,
                                 "0,0 0,100 50,100 50,0", null);
            c.fillKind = SpriteGraphic.FillKind.HalfSweep;
            c.fraction = 0.5F;
            cases.Add(c);

            foreach (GeometryCase g in cases)
            {
                GameObject go = Place(made, g.name, g.rect, null);
                SpriteGraphic sprite = go.AddComponentOfType<SpriteGraphic>();
                VertexRecorder rec = Record(go);
                sprite.sourceSprite = MakeSprite((int)g.spriteSize.x, (int)g.spriteSize.y, 100F, g.border);
                sprite.drawMode = g.mode;
                sprite.keepAspect = g.keepAspect;
                sprite.drawCentre = g.drawCentre;
                sprite.fillKind = g.fillKind;
                sprite.fillStart = g.fillStart;
                sprite.fillFraction = g.fraction;
                sprite.sweepClockwise = g.clockwise;
                Canvas.UpdateCanvasesNow();
                if (g.count > 0 || g.positions == "")
                    table.Int(g.name + ": vertices", rec.last.Count, g.count);
                if (g.positions != null)
                {
                    string positions = rec.Positions();
                    if (g.positions.Length > 0 && positions.Length > g.positions.Length)
                        positions = positions.Substring(0, g.positions.Length);
                    table.Equal(g.name + ": positions", positions, g.positions);
                }
                if (g.uvs != null)
                    table.Equal(g.name + ": uvs", rec.Uvs(), g.uvs);
                if (g.name.StartsWith("Repeated 10 on 25"))
                {
                    // The centre row: its three tiles first.
                    table.Equal(g.name + ": centre tiles",
                                VertexRecorder.Text(rec.last.GetRange(0, 12), true),
                                "1,1 1,11 11,11 11,1 11,1 11,11 21,11 21,1 21,1 21,11 26,11 26,1");
                    Vector4 inner = VeltoEngine.Sprites.DataUtility.GetInnerUV(sprite.sourceSprite);
                    table.Same(g.name + ": the cut tile's right u is halfway across", rec.last[10].texCoord0.x,
                               inner.x + (inner.z - inner.x) * 0.5F);
                }
                if (g.name == "Repeated tile limit")
                    table.Same(g.name + ": tile height a hundredth", rec.last[1].position.y - rec.last[0].position.y, 10F);
            }
        }

        public static void SpriteSettings(CheckTable table, List<GameObject> made)
        {
            GameObject canvasObject = new GameObject("canvas", typeof(RectTransform));
            made.Add(canvasObject);
            Canvas canvas = canvasObject.AddComponentOfType<Canvas>();
            canvas.referencePixelsPerUnit = 100F;
            GameObject go = Place(made, "sprite", new Rect(-50F, -50F, 100F, 100F), canvasObject.transform);
            SpriteGraphic graphic = go.AddComponentOfType<SpriteGraphic>();
            table.Same("natural width without a sprite", graphic.naturalWidth, 0F);
            graphic.sourceSprite = MakeSprite(128, 64, 100F, Vector4.zero);
            table.Same("128 x 64 at 100 px/unit: natural width", graphic.naturalWidth, 128F);
            table.Same("...natural height", graphic.naturalHeight, 64F);
            graphic.sourceSprite = MakeSprite(128, 64, 200F, Vector4.zero);
            table.Same("at 200 px/unit: natural width", graphic.naturalWidth, 64F);
            table.Same("...natural height", graphic.naturalHeight, 32F);
            RectTransform rt = graphic.ownRectTransform;
            rt.anchorMin = new Vector2(0F, 0F);
            rt.anchorMax = new Vector2(1F, 1F);
            graphic.SnapToNativeSize();
            table.Same("native size collapses the anchors to the minimum", rt.anchorMax, new Vector2(0F, 0F));
            table.Same("...and sets the native size", rt.sizeDelta, new Vector2(64F, 32F));

            graphic.fillKind = SpriteGraphic.FillKind.FullSweep;
            graphic.fillStart = 2;
            graphic.fillKind = SpriteGraphic.FillKind.FullSweep;
            table.Int("same fillKind keeps fillStart", graphic.fillStart, 2);
            graphic.fillKind = SpriteGraphic.FillKind.AcrossX;
            table.Int("changing fillKind resets fillStart to 0", graphic.fillStart, 0);
            graphic.fillFraction = 1.5F;
            table.Same("fillFraction 1.5 stores 1", graphic.fillFraction, 1F);
            graphic.fillFraction = -0.2F;
            table.Same("fillFraction -0.2 stores 0", graphic.fillFraction, 0F);

            // Each load case: kind, stored fillStart, the value after loading.
            int[,] loads = {{(int)SpriteGraphic.FillKind.AcrossY, 2, 0}, {(int)SpriteGraphic.FillKind.QuarterSweep, 3, 3},
                            {(int)SpriteGraphic.FillKind.QuarterSweep, -1, 0}, {(int)SpriteGraphic.FillKind.FullSweep, 4, 0},
                            {(int)SpriteGraphic.FillKind.AcrossX, 1, 1}};
            for (int i = 0; i < loads.GetLength(0); i++)
            {
                GameObject loaded = Place(made, "loaded", new Rect(0F, 0F, 10F, 10F), null);
                SpriteGraphic fresh = loaded.AddComponentOfType<SpriteGraphic>();
                SetField(fresh, "m_FillKind", (SpriteGraphic.FillKind)loads[i, 0]);
                SetField(fresh, "m_FillStart", loads[i, 1]);
                fresh.OnAfterDeserialize();
                table.Int("load " + (SpriteGraphic.FillKind)loads[i, 0] + " with fillStart " + loads[i, 1],
                          fresh.fillStart, loads[i, 2]);
            }

            // Set at run time out of range: brought into the kind's range, the sweep still draws.
            int[,] starts = {{(int)SpriteGraphic.FillKind.QuarterSweep, -1, 3}, {(int)SpriteGraphic.FillKind.HalfSweep, -7, 1},
                             {(int)SpriteGraphic.FillKind.FullSweep, 9, 1}, {(int)SpriteGraphic.FillKind.AcrossX, -1, 1}};
            for (int i = 0; i < starts.GetLength(0); i++)
            {
                GameObject swept = Place(made, "swept", new Rect(0F, 0F, 100F, 100F), null);
                SpriteGraphic sweep = swept.AddComponentOfType<SpriteGraphic>();
                VertexRecorder rec = Record(swept);
                sweep.sourceSprite = MakeSprite(100, 100, 100F, Vector4.zero);
                sweep.drawMode = SpriteGraphic.DrawMode.Partial;
                sweep.fillKind = (SpriteGraphic.FillKind)starts[i, 0];
                sweep.fillFraction = 0.3F;
                sweep.fillStart = starts[i, 1];
                Canvas.UpdateCanvasesNow();
                string name = (SpriteGraphic.FillKind)starts[i, 0] + " fillStart " + starts[i, 1];
                table.Int(name + " is stored as", sweep.fillStart, starts[i, 2]);
                table.Bool(name + " still draws", rec.last.Count > 0, true);
            }
        }

        private static void SetField(object target, string field, object value)
        {
            Type type = target.GetType();
            while (type != null && type.GetField(field, System.Reflection.BindingFlags.NonPublic |
                                                         System.Reflection.BindingFlags.Instance) == null)
                type = type.BaseType;
            type.GetField(field, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(target, value);
        }

        // A 100 x 100 sprite whose left half is transparent and right half opaque.
        private static Sprite HalfOpaqueSprite()
        {
            Texture2D texture = new Texture2D(100, 100);
            Color[] pixels = new Color[100 * 100];
            for (int y = 0; y < 100; y++)
                for (int x = 0; x < 100; x++)
                    pixels[y * 100 + x] = x < 50 ? new Color(1F, 1F, 1F, 0F) : Color.white;
            texture.SetPixels(pixels);
            texture.Apply();
            return Sprite.Create(texture, new Rect(0F, 0F, 100F, 100F), new Vector2(0.5F, 0.5F), 100F, 0,
                                 SpriteMeshType.FullRect, Vector4.zero);
        }

        public static void AlphaHits(CheckTable table, List<GameObject> made)
        {
            Sprite sprite = HalfOpaqueSprite();
            Vector2 transparent = new Vector2(-30F, 0F);
            Vector2 opaque = new Vector2(30F, 0F);
            // Source set, or only the replacement: the shown sprite is sampled either way.
            foreach (bool replacementOnly in new[] {false, true})
            {
                foreach (SpriteGraphic.DrawMode mode in new[] {SpriteGraphic.DrawMode.Plain, SpriteGraphic.DrawMode.Bordered})
                {
                    GameObject go = Place(made, "hit", new Rect(-50F, -50F, 100F, 100F), null);
                    SpriteGraphic graphic = go.AddComponentOfType<SpriteGraphic>();
                    graphic.drawMode = mode;
                    if (replacementOnly)
                        graphic.replacementSprite = sprite;
                    else
                        graphic.sourceSprite = sprite;
                    string name = (replacementOnly ? "replacement only, " : "source, ") + mode;
                    table.Bool(name + ": minimum 1 hits everywhere",
                               graphic.AcceptsRaycastAt(transparent, null) && graphic.AcceptsRaycastAt(opaque, null), true);
                    graphic.hitAlphaMinimum = 0.5F;
                    table.Bool(name + ": minimum 0.5 rejects a transparent pixel", graphic.AcceptsRaycastAt(transparent, null), false);
                    table.Bool(name + ": ...and takes an opaque one", graphic.AcceptsRaycastAt(opaque, null), true);
                }
            }
        }

        // The sprite's pixels cannot be read: the test logs and lets the point hit.
        public static void UnreadableHits(CheckTable table, List<GameObject> made)
        {
            Texture2D texture = new Texture2D(16, 16);
            texture.Apply(false, true);
            Sprite sprite = Sprite.Create(texture, new Rect(0F, 0F, 16F, 16F), new Vector2(0.5F, 0.5F), 100F, 0,
                                          SpriteMeshType.FullRect, Vector4.zero);
            GameObject go = Place(made, "unreadable", new Rect(-8F, -8F, 16F, 16F), null);
            SpriteGraphic graphic = go.AddComponentOfType<SpriteGraphic>();
            graphic.sourceSprite = sprite;
            graphic.hitAlphaMinimum = 0.5F;
            table.Bool("an unreadable sprite: the point hits", graphic.AcceptsRaycastAt(Vector2.zero, null), true);
        }

        public static void TextureGraphics(CheckTable table, List<GameObject> made)
        {
            GameObject go = Place(made, "texture", new Rect(-50F, -25F, 100F, 50F), null);
            TextureGraphic graphic = go.AddComponentOfType<TextureGraphic>();
            VertexRecorder rec = Record(go);
            graphic.sourceTexture = new Texture2D(256, 128);
            Canvas.UpdateCanvasesNow();
            table.Equal("256 x 128 in 100 x 50", rec.Positions(), "-50,-25 -50,25 50,25 50,-25");
            table.Equal("...uvs", rec.Uvs(), "0,0 0,1 1,1 1,0");

            graphic.sourceTexture = new Texture2D(255, 128);
            Canvas.UpdateCanvasesNow();
            table.Same("255 wide covers 255/256 of the width", rec.last[2].position.x - rec.last[0].position.x,
                       100F * (255F / 256F));
            table.Same("...from the left edge", rec.last[0].position.x, -50F);

            graphic.sourceTexture = new Texture2D(64, 64);
            graphic.textureRegion = new Rect(0.25F, 0.5F, 0.5F, 0.5F);
            Canvas.UpdateCanvasesNow();
            table.Equal("region uvs", rec.Uvs(), "0.25,0.5 0.25,1 0.75,1 0.75,0.5");
            graphic.SnapToNativeSize();
            table.Same("region (0.25, 0.5, 0.5, 0.5) of 64 x 64: native size", graphic.ownRectTransform.sizeDelta,
                       new Vector2(32F, 32F));

            graphic.textureRegion = new Rect(0F, 0F, 0.001F, 0.001F);
            Canvas.UpdateCanvasesNow();
            bool finite = true;
            foreach (UIVertex v in rec.last)
                finite &= !float.IsNaN(v.position.x) && !float.IsInfinity(v.position.x) &&
                          !float.IsNaN(v.position.y) && !float.IsInfinity(v.position.y);
            table.Bool("a region of no pixels gives finite vertices", finite && rec.last.Count == 4, true);

            graphic.sourceTexture = null;
            table.Bool("without a texture it draws the white texture", graphic.drawTexture == Texture2D.whiteTexture, true);
        }

        // The stencil and colour-mask properties of the canvas shaders, with a fixed-function pass.
        private const string kStencilledShader =
            "Shader \"Test/Stencilled\" {\n" +
            "Properties {\n" +
            "    _MainTex (\"Texture\", 2D) = \"white\" {}\n" +
            "    _StencilComp (\"Stencil Comparison\", Float) = 8\n" +
            "    _Stencil (\"Stencil ID\", Float) = 0\n" +
            "    _ColorMask (\"Color Mask\", Float) = 15\n" +
            "}\n" +
            "SubShader { Pass { Stencil { Ref [_Stencil] Comp [_StencilComp] } ColorMask [_ColorMask] } }\n" +
            "}";

        private const string kPlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";

        public static void Masks(CheckTable table, List<GameObject> made)
        {
            Material material = new Material(kStencilledShader);
            table.Bool("the test material has a stencil reference",
                       material.HasProperty(StencilMaterialCache.kStencilProperty), true);

            GameObject plainObject = Place(made, "plain", new Rect(0F, 0F, 10F, 10F), null);
            PlainGraphic plain = plainObject.AddComponentOfType<PlainGraphic>();
            Canvas.UpdateCanvasesNow();
            plain.drawMaterial = material;
            table.Bool("a custom material marks the material stale", plain.materialStale, true);
            Canvas.UpdateCanvasesNow();
            plain.drawMaterial = material;
            table.Bool("the same custom material again marks nothing", plain.materialStale, false);
            plain.drawMaterial = null;
            table.Bool("null after a custom one marks the material stale", plain.materialStale, true);
            table.Bool("...and draws with the fallback again", plain.drawMaterial == plain.fallbackMaterial, true);
            Canvas.UpdateCanvasesNow();

            Material unstencilled = new Material(kPlainShader);
            table.Bool("a material without a stencil reference is used as it is",
                       StencilMaterialCache.Acquire(unstencilled, 1) == unstencilled, true);

            // Nine nested masks over a leaf.
            Transform parent = null;
            List<ClipMask> masks = new List<ClipMask>();
            for (int i = 0; i < 9; i++)
            {
                GameObject level = Place(made, "mask " + i, new Rect(-50F, -50F, 100F, 100F), parent);
                level.AddComponentOfType<TextureGraphic>().drawMaterial = material;
                masks.Add(level.AddComponentOfType<ClipMask>());
                parent = level.transform;
            }
            GameObject leafObject = Place(made, "leaf", new Rect(-5F, -5F, 10F, 10F), parent);
            TextureGraphic leaf = leafObject.AddComponentOfType<TextureGraphic>();
            leaf.drawMaterial = material;
            table.Int("nine nested masks: depth 8", leaf.stencilDepth, 8);
            Material leafMaterial = leaf.drawMaterial;
            table.Int("...stencil id 255", leafMaterial.GetInt(StencilMaterialCache.kStencilProperty), 255);
            table.Int("...compared for equality", leafMaterial.GetInt(StencilMaterialCache.kStencilCompProperty), 3);
            table.Bool("the mask graphic's renderer is a mask", masks[0].maskGraphic.ownCanvasRenderer.isMask, true);

            for (int i = 1; i < 9; i++)
                masks[i].enabled = false;
            table.Int("disabled masks count no level", leaf.stencilDepth, 1);
            table.Bool("...and clear their renderer's mask flag", masks[1].maskGraphic.ownCanvasRenderer.isMask, false);
            masks[0].enabled = false;
            table.Int("all disabled: depth 0", leaf.stencilDepth, 0);
            table.Bool("...still a mask ancestor", leaf.hasMaskAncestor, true);
            table.Bool("...id 0 draws with the ordinary material", leaf.drawMaterial == material, true);
            leaf.clippedByMasks = false;
            table.Bool("clippedByMasks false: no mask ancestor", leaf.hasMaskAncestor, false);

            int entries = StencilMaterialCache.entryCount;
            table.Bool("Acquire with id 0 gives null", StencilMaterialCache.Acquire(material, 0) == null, true);
            Material a = StencilMaterialCache.Acquire(material, 1);
            Material b = StencilMaterialCache.Acquire(material, 1);
            table.Bool("two users at depth 1 share one variant", a == b && a != material, true);
            table.Int("...one entry", StencilMaterialCache.entryCount - entries, 1);
            StencilMaterialCache.Release(a);
            table.Bool("removing one keeps it", b != null && StencilMaterialCache.entryCount - entries == 1, true);
            StencilMaterialCache.Release(b);
            table.Int("removing both drops the entry", StencilMaterialCache.entryCount - entries, 0);
            StencilMaterialCache.Release(material);
            StencilMaterialCache.Release(null);
            table.Int("releasing what is no variant does nothing", StencilMaterialCache.entryCount - entries, 0);

            // Two graphics at depth 1 through the full path.
            GameObject maskObject = Place(made, "one mask", new Rect(-50F, -50F, 100F, 100F), null);
            maskObject.AddComponentOfType<TextureGraphic>().drawMaterial = material;
            ClipMask mask = maskObject.AddComponentOfType<ClipMask>();
            TextureGraphic left = Place(made, "left", new Rect(-5F, -5F, 10F, 10F), maskObject.transform)
                .AddComponentOfType<TextureGraphic>();
            left.drawMaterial = material;
            TextureGraphic right = Place(made, "right", new Rect(-5F, -5F, 10F, 10F), maskObject.transform)
                .AddComponentOfType<TextureGraphic>();
            right.drawMaterial = material;
            Canvas.UpdateCanvasesNow();
            Material shared = left.stencilMaterial;
            table.Bool("two graphics at depth 1 share a variant", shared != null && shared == right.stencilMaterial, true);
            table.Int("...one entry for both", StencilMaterialCache.entryCount - entries, 1);
            left.enabled = false;
            table.Int("one disabled: the variant lives", StencilMaterialCache.entryCount - entries, 1);
            right.enabled = false;
            table.Int("both disabled: it is dropped", StencilMaterialCache.entryCount - entries, 0);

            mask.drawMaskGraphic = false;
            Material maskMaterial = mask.EditMaterial(material);
            table.Int("a hidden mask graphic writes no colour", maskMaterial.GetInt(StencilMaterialCache.kColorMaskProperty), 0);
            mask.drawMaskGraphic = true;
            maskMaterial = mask.EditMaterial(material);
            table.Int("a shown one writes all four channels", maskMaterial.GetInt(StencilMaterialCache.kColorMaskProperty), 15);
            table.Bool("a point inside the mask's rectangle is accepted", mask.AcceptsRaycastAt(new Vector2(10F, 10F), null), true);
            table.Bool("one outside is refused", mask.AcceptsRaycastAt(new Vector2(80F, 10F), null), false);
            table.Bool("...also for the graphics below it",
                       !left.PassesRaycastFilters(new Vector2(80F, 10F), null) &&
                       left.PassesRaycastFilters(new Vector2(1F, 1F), null), true);
            Material copy = mask.EditMaterial(unstencilled);
            table.Bool("a material without a colour mask: a copy all the same", copy != null && copy != unstencilled, true);
        }

        public static void Effects(CheckTable table, List<GameObject> made)
        {
            GameObject go = Place(made, "shadowed", new Rect(0F, 0F, 10F, 10F), null);
            PlainGraphic graphic = go.AddComponentOfType<PlainGraphic>();
            graphic.baseColor = new Color(1F, 1F, 1F, 128.5F / 255F);
            DropShadow shadow = go.AddComponentOfType<DropShadow>();
            shadow.shadowColor = new Color(0F, 0F, 0F, 128.5F / 255F);
            VertexRecorder rec = Record(go);
            Canvas.UpdateCanvasesNow();
            table.Int("a quad with a drop shadow: 8 vertices", rec.last.Count, 8);
            table.Equal("shadow first, moved by (1, -1), then the originals", rec.Positions(),
                        "1,-1 1,9 11,9 11,-1 0,0 0,10 10,10 10,0");
            table.Int("alpha 128 x shadow alpha 128", rec.last[0].color.a, 64);
            table.Int("the originals keep their colour", rec.last[4].color.a, 128);
            shadow.scaleByGraphicAlpha = false;
            Canvas.UpdateCanvasesNow();
            table.Int("not scaled by the graphic's alpha", rec.last[0].color.a, 128);
            shadow.shadowDistance = new Vector2(1000F, -1000F);
            table.Same("distance (1000, -1000) stores", shadow.shadowDistance, new Vector2(600F, -600F));
            shadow.enabled = false;
            Canvas.UpdateCanvasesNow();
            table.Int("a disabled effect leaves the list alone (and redraws)", rec.last.Count, 4);

            GameObject outlined = Place(made, "outlined", new Rect(0F, 0F, 10F, 10F), null);
            outlined.AddComponentOfType<PlainGraphic>();
            outlined.AddComponentOfType<FourWayShadow>();
            VertexRecorder outlineRec = Record(outlined);
            Canvas.UpdateCanvasesNow();
            table.Int("four-way shadow: 4 vertices become 20", outlineRec.last.Count, 20);
            table.Equal("first corner of each shadow, then the original",
                        VertexRecorder.Text(new List<UIVertex> {outlineRec.last[0], outlineRec.last[4], outlineRec.last[8],
                                                                 outlineRec.last[12], outlineRec.last[16]}, true),
                        "1,-1 1,1 -1,-1 -1,1 0,0");

            GameObject mapped = Place(made, "mapped", new Rect(-5F, -5F, 10F, 10F), null);
            mapped.AddComponentOfType<PlainGraphic>();
            mapped.AddComponentOfType<PositionToUvEffect>();
            VertexRecorder mapRec = Record(mapped);
            Canvas.UpdateCanvasesNow();
            table.Same("position copied to the second uv", mapRec.last[2].texCoord1, new Vector2(5F, 5F));
        }
    }
}
