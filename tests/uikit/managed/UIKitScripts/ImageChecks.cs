using System;
using System.Collections.Generic;
using System.Text;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // An engine-sprite widget whose sprite was packed as 50 x 40 at (6, 10) of its 64 x 64.
    public class PackedSpriteWidget : UISpriteAssetWidget
    {
        protected override void GetSpriteRects(out Rect full, out Rect packed, out Vector2 offset)
        {
            full = new Rect(0F, 0F, 64F, 64F);
            packed = new Rect(6F, 10F, 50F, 40F);
            offset = new Vector2(6F, 10F);
        }
    }

    // The image widgets, the atlas and its records, and the animations that switch their images.
    public static class ImageChecks
    {
        private static Shader imageShader;

        // A material with a main texture of the given size.
        public static Material Textured(string name, int size)
        {
            Material m;
            if (!imageShader)
            {
                m = new Material("Shader \"Test/UIKit Image\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                                 "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
                imageShader = m.shader;
            }
            else
            {
                m = new Material(imageShader);
            }
            m.name = name;
            if (size > 0)
                m.mainTexture = Texture(size, size);
            return m;
        }

        // The widget's per-frame step, as its next engine frame would run it.
        public static void NextFrame(UIWidget w)
        {
            typeof(UIElementBase).GetMethod("OnFrame", System.Reflection.BindingFlags.Instance |
                                                           System.Reflection.BindingFlags.NonPublic)
                .Invoke(w, null);
        }

        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "SpriteGeometry": Geometry(table); break;
                case "SpriteMeter": Meter(table); break;
                case "Atlas": Atlas(table); break;
                case "AtlasCycles": AtlasCycles(table); break;
                case "AtlasSprite": AtlasSprite(table); break;
                case "SpriteAsset": SpriteAsset(table); break;
                case "TextureWidget": TextureWidget(table); break;
                case "Flipbook": Flipbook(table); break;
                case "FrameAnimator": FrameAnimator(table); break;
                case "TextSymbol": TextSymbol(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            UIScene.Clear();
            return table.Rows;
        }

        public sealed class Fill
        {
            public readonly GrowList<Vector3> positions = new GrowList<Vector3>();
            public readonly GrowList<Vector2> uvs = new GrowList<Vector2>();
            public readonly GrowList<Color32> colors = new GrowList<Color32>();

            public Fill(UIWidget w)
            {
                w.FillGeometry(positions, uvs, colors);
            }

            public int quads
            {
                get { return positions.count / 4; }
            }

            public string Uvs(int first, int n)
            {
                StringBuilder s = new StringBuilder();
                for (int i = first; i < first + n; i++)
                    s.Append(i > first ? " " : "").Append(uvs.items[i].x).Append(",").Append(uvs.items[i].y);
                return s.ToString();
            }

            public string Positions(int first, int n)
            {
                StringBuilder s = new StringBuilder();
                for (int i = first; i < first + n; i++)
                    s.Append(i > first ? " " : "").Append(positions.items[i].x).Append(",").Append(positions.items[i].y);
                return s.ToString();
            }
        }

        public static Texture2D Texture(int w, int h)
        {
            return new Texture2D(w, h);
        }

        public static UITextureWidget TextureWidget(UIPanel panel, Texture tex, int w, int h)
        {
            UITextureWidget widget = UIScene.Widget<UITextureWidget>(panel, "texture", 0);
            widget.pivot = UIWidgetPivot.BottomLeft;
            widget.transform.localPosition = Vector3.zero;
            widget.mainTexture = tex;
            widget.SetSize(w, h);
            return widget;
        }

        public static UISpriteAtlas MakeAtlas(string name, int size, params UISpriteData[] records)
        {
            GameObject go = UIScene.Object(name, null);
            UISpriteAtlas atlas = go.AddComponentOfType<UISpriteAtlas>();
            atlas.material = Textured(name, size);
            atlas.sprites = new List<UISpriteData>(records);
            return atlas;
        }

        public static UISpriteData Record(string name, int w, int h)
        {
            UISpriteData r = new UISpriteData();
            r.name = name;
            r.SetRect(0, 0, w, h);
            return r;
        }

        private static void Geometry(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("geometry", 0);
            Texture2D tex = Texture(64, 64);

            UITextureWidget plain = TextureWidget(panel, tex, 64, 64);
            plain.uvRect = new Rect(0.25F, 0.5F, 0.25F, 0.25F);
            plain.mirror = UISpriteMirror.MirrorXY;
            table.Equal("Plain, MirrorXY, outer (0.25, 0.5, 0.25, 0.25): uvs", new Fill(plain).Uvs(0, 4),
                        "0.5,0.75 0.5,0.5 0.25,0.5 0.25,0.75");

            // Quads of the nine-slice fill by its insets and centre.
            object[,] slices = {{Vector4.zero, UISlicePartMode.Stretch, 1}, {new Vector4(4F, 4F, 4F, 4F), UISlicePartMode.Stretch, 9},
                                {new Vector4(4F, 4F, 4F, 4F), UISlicePartMode.Hidden, 8}};
            for (int i = 0; i < slices.GetLength(0); i++)
            {
                UITextureWidget sliced = TextureWidget(panel, tex, 64, 64);
                sliced.drawMode = UISpriteDrawMode.NineSlice;
                sliced.insets = (Vector4)slices[i, 0];
                sliced.centrePartMode = (UISlicePartMode)slices[i, 1];
                table.Int("NineSlice, insets " + slices[i, 0] + ", centre " + slices[i, 1] + ": quads",
                          new Fill(sliced).quads, (int)slices[i, 2]);
            }
            UITextureWidget mirrored = TextureWidget(panel, tex, 64, 64);
            mirrored.drawMode = UISpriteDrawMode.NineSlice;
            mirrored.insets = new Vector4(4F, 0F, 12F, 0F);
            mirrored.mirror = UISpriteMirror.MirrorX;
            Fill m = new Fill(mirrored);
            table.Equal("NineSlice under MirrorX: the insets swap sides (first column)", m.Positions(0, 4),
                        "0,0 0,0 12,0 12,0");

            // 30-unit tiles over 100 units: the last column is 10 wide and shows a third of the tile.
            UITextureWidget tiled = TextureWidget(panel, Texture(30, 30), 100, 30);
            tiled.drawMode = UISpriteDrawMode.Repeat;
            Fill t = new Fill(tiled);
            table.Int("Repeat 100 over 30: quads", t.quads, 4);
            table.Equal("column left edges", t.positions.items[0].x + " " + t.positions.items[4].x + " " +
                                                 t.positions.items[8].x + " " + t.positions.items[12].x, "0 30 60 90");
            table.Same("last column's right edge", t.positions.items[14].x, 100F);
            table.Near("its right texture coordinate", t.uvs.items[14].x, 1F / 3F, 1e-6F);

            UITextureWidget tiny = TextureWidget(panel, Texture(1, 1), 100, 30);
            tiny.drawMode = UISpriteDrawMode.Repeat;
            table.Int("Repeat with tiles below 2 units draws nothing", new Fill(tiny).quads, 0);
            UITextureWidget bare = UIScene.Widget<UITextureWidget>(panel, "bare", 0);
            table.Int("no texture draws nothing", new Fill(bare).quads, 0);

            // Minimum size from the insets, raised to even.
            float[,] minimum = {{3F, 4F, 8F}, {1F, 1.5F, 2F}, {5F, 0F, 6F}};
            for (int i = 0; i < minimum.GetLength(0); i++)
            {
                UITextureWidget w = TextureWidget(panel, tex, 64, 64);
                w.drawMode = UISpriteDrawMode.NineSlice;
                w.insets = new Vector4(minimum[i, 0], 0F, minimum[i, 1], 0F);
                table.Int("NineSlice minimum width, insets " + minimum[i, 0] + " + " + minimum[i, 1], w.minimumWidth,
                          (int)minimum[i, 2]);
            }
            UITextureWidget plainMin = TextureWidget(panel, tex, 64, 64);
            plainMin.insets = new Vector4(30F, 0F, 30F, 0F);
            table.Int("Plain ignores the insets for its minimum", plainMin.minimumWidth, 2);

            // The custom nine-slice repeats its centre in tiles of the inner rectangle.
            UITextureWidget custom = TextureWidget(panel, Texture(20, 20), 100, 100);
            custom.drawMode = UISpriteDrawMode.NineSliceCustom;
            custom.insets = new Vector4(5F, 5F, 5F, 5F);
            custom.centrePartMode = UISlicePartMode.Repeat;
            table.Int("NineSliceCustom, 10-unit centre tiles over 90: 8 + 81 quads", new Fill(custom).quads, 89);
        }

        private static void Meter(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("meter", 0);
            Texture2D tex = Texture(64, 64);
            UITextureWidget w = TextureWidget(panel, tex, 100, 100);
            w.drawMode = UISpriteDrawMode.Meter;

            w.meterShape = UIMeterShape.Horizontal;
            w.meterAmount = 0.5F;
            Fill half = new Fill(w);
            table.Equal("Horizontal 0.5: the left half", half.Positions(0, 4), "0,0 0,100 50,100 50,0");
            table.Equal("and the left half of the texture", half.Uvs(0, 4), "0,0 0,1 0.5,1 0.5,0");
            w.meterReversed = true;
            table.Equal("reversed: the right half", new Fill(w).Positions(0, 4), "50,0 50,100 100,100 100,0");
            w.meterReversed = false;

            // Amounts below 0.001 draw nothing; 1 draws the whole quad for every shape.
            foreach (UIMeterShape shape in Enum.GetValues(typeof(UIMeterShape)))
            {
                w.meterShape = shape;
                w.meterAmount = 0.0005F;
                table.Int(shape + " at 0.0005: quads", new Fill(w).quads, 0);
                w.meterAmount = 1F;
                table.Equal(shape + " at 1", new Fill(w).Positions(0, 4), "0,0 0,100 100,100 100,0");
            }

            w.meterShape = UIMeterShape.FullArc;
            w.meterAmount = 0.25F;
            Fill quarter = new Fill(w);
            table.Int("FullArc 0.25: one quarter", quarter.quads, 1);
            table.Equal("the upper-left one", quarter.Positions(0, 4), "0,50 0,100 50,100 50,50");
            w.meterAmount = 0.125F;
            Fill eighth = new Fill(w);
            table.Equal("FullArc 0.125: that quarter cut along its diagonal", eighth.Positions(0, 4),
                        "0,100 0,100 50,100 50,50");
            w.meterAmount = 0.5F;
            table.Int("FullArc 0.5: two quarters", new Fill(w).quads, 2);
            w.meterShape = UIMeterShape.HalfArc;
            table.Int("HalfArc 0.5: the left half only", new Fill(w).quads, 1);
            w.meterAmount = 2F;
            table.Same("meterAmount is limited to 1", w.meterAmount, 1F);
        }

        private static void Atlas(CheckTable table)
        {
            UISpriteAtlas a = MakeAtlas("atlas a", 256, Record("button", 20, 10), Record("button_big", 40, 20));
            float[,] scales = {{10F, 4F}, {0.1F, 0.25F}, {2F, 2F}};
            for (int i = 0; i < scales.GetLength(0); i++)
            {
                a.pixelScale = scales[i, 0];
                table.Same("pixelScale " + scales[i, 0] + " stores", a.pixelScale, scales[i, 1]);
            }
            a.pixelScale = 1F;

            table.Equal("ListSpriteNames(\"Button\")", string.Join(",", a.ListSpriteNames("Button").ToArray()), "button");
            table.Equal("ListSpriteNames(\"big butt\")", string.Join(",", a.ListSpriteNames("big butt").ToArray()),
                        "button_big");
            table.Equal("ListSpriteNames(\"\")", string.Join(",", a.ListSpriteNames("").ToArray()), "button,button_big");
            table.Bool("FindSprite of a missing name", a.FindSprite("nope") == null, true);
            table.Bool("FindSprite of the empty name", a.FindSprite("") == null, true);

            UISpriteData first = Record("twice", 1, 1);
            UISpriteData later = Record("twice", 2, 2);
            UISpriteAtlas dup = MakeAtlas("duplicates", 64, first, later);
            table.Bool("two records of one name: the later", dup.FindSprite("twice") == later, true);
            table.Bool("and again", dup.FindSprite("twice") == later, true);

            // Redirects: none to itself, no two atlases pointing at each other, answers from the target.
            UISpriteAtlas b = MakeAtlas("atlas b", 64, Record("other", 8, 8));
            a.redirect = a;
            table.Bool("a self-redirect is stored as none", a.redirect == null, true);
            a.redirect = b;
            table.Bool("a redirected atlas keeps no material", a.material == b.material, true);
            table.Bool("and answers FindSprite from the target", a.FindSprite("other") != null && a.FindSprite("button") == null, true);
            table.Bool("texture from the target", a.texture == b.texture, true);
            b.redirect = a;
            table.Bool("B -> A while A -> B: A's redirect cleared", a.redirect == null, true);
            table.Bool("B -> A stored", b.redirect == a, true);

            // Legacy entries in texture units over a 256 x 256 texture.
            GameObject go = UIScene.Object("legacy", null);
            UISpriteAtlas legacy = go.AddComponentOfType<UISpriteAtlas>();
            legacy.material = Textured("legacy", 256);
            legacy.legacyCoordinateUnits = UICoordinateUnits.TextureUnits;
            UILegacySpriteEntry e = new UILegacySpriteEntry();
            e.name = "old";
            e.outer = new Rect(0F, 0F, 0.5F, 0.25F);
            e.inner = new Rect(0.125F, 0.0625F, 0.25F, 0.0625F);
            legacy.legacyEntries.Add(e);
            UISpriteData converted = legacy.FindSprite("old");
            table.Equal("legacy conversion: rect and insets (l, r, t, b)",
                        converted == null ? "none" : converted.x + " " + converted.y + " " + converted.width + "x" +
                            converted.height + " " + converted.insetLeft + " " + converted.insetRight + " " +
                            converted.insetTop + " " + converted.insetBottom,
                        "0 192 128x64 32 32 32 16");
            table.Int("the legacy list is emptied", legacy.legacyEntries.Count, 0);
        }

        // Chains longer than two may not close on themselves: the set is refused and logged.
        private static void AtlasCycles(CheckTable table)
        {
            UISpriteAtlas a = MakeAtlas("cycle a", 64, Record("a", 2, 2));
            UISpriteAtlas b = MakeAtlas("cycle b", 64, Record("b", 2, 2));
            UISpriteAtlas c = MakeAtlas("cycle c", 64, Record("c", 2, 2));
            UIPanel panel = UIScene.Panel("users", 0);
            UIAtlasSprite user = UIScene.Widget<UIAtlasSprite>(panel, "user", 0);
            user.atlas = a;
            a.redirect = b;
            b.redirect = c;
            c.redirect = a;
            table.Bool("C -> A refused: C keeps no redirect", c.redirect == null, true);
            table.Bool("A still leads to C", a.LeadsTo(c), true);
            table.Bool("FindSprite through the chain", a.FindSprite("c") != null, true);
            a.pixelScale = 2F;
            table.Same("pixelScale set through the chain lands at its end", c.pixelScale, 2F);
            a.NotifyUsers();
            table.Bool("NotifyUsers ends; the user keeps its atlas", user.atlas == a, true);

            // A loop stored by older data is answered by the atlas itself, reported once.
            typeof(UISpriteAtlas).GetField("redirectAtlas", System.Reflection.BindingFlags.Instance |
                                                                System.Reflection.BindingFlags.NonPublic)
                .SetValue(c, a);
            table.Bool("a stored loop: the atlas answers itself", a.FindSprite("a") != null, true);
            table.Bool("LeadsTo ends", a.LeadsTo(UIScene.Object("elsewhere", null).AddComponentOfType<UISpriteAtlas>()),
                       false);
            table.Bool("AreLinked ends", UISpriteAtlas.AreLinked(a, c), true);
            a.NotifyUsers();
            table.Bool("NotifyUsers ends", user.atlas == a, true);
        }

        private static void AtlasSprite(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("atlas sprites", 0);
            UISpriteData padded = Record("padded", 20, 10);
            padded.SetPadding(2, 0, 3, 0);
            UISpriteData odd = Record("odd", 21, 10);
            UISpriteData sliced = Record("sliced", 30, 30);
            sliced.SetInsets(4, 0, 5, 0);
            sliced.SetPadding(1, 0, 1, 0);
            UISpriteAtlas atlas = MakeAtlas("sprites", 256, padded, odd, sliced);

            // Padding of the record scaled with the widget: W = 25 is odd, so the right pad grows by one.
            UISpriteMirror[] mirrors = {UISpriteMirror.None, UISpriteMirror.MirrorX};
            string[] expected = {"4 -8", "8 -4"};
            for (int i = 0; i < mirrors.Length; i++)
            {
                UIAtlasSprite s = UIScene.Widget<UIAtlasSprite>(panel, "padded", 0);
                s.atlas = atlas;
                s.spriteName = "padded";
                s.SetSize(50, 10);
                s.mirror = mirrors[i];
                Vector4 e = s.drawExtents;
                table.Equal("20 x 10 record, pads 2 + 3, 50 wide, " + mirrors[i] + ": x0 and x1 move by",
                            (e.x + 25F) + " " + (e.z - 25F), expected[i]);
            }

            UIAtlasSprite snap = UIScene.Widget<UIAtlasSprite>(panel, "odd", 0);
            snap.atlas = atlas;
            snap.spriteName = "odd";
            snap.SnapToPixels();
            table.Equal("SnapToPixels of a 21 x 10 record", snap.width + "x" + snap.height, "22x10");

            UIAtlasSprite slice = UIScene.Widget<UIAtlasSprite>(panel, "sliced", 0);
            slice.atlas = atlas;
            slice.spriteName = "sliced";
            slice.drawMode = UISpriteDrawMode.NineSlice;
            table.Int("NineSlice, insets 4 + 5, pads 1 + 1: minimum width", slice.minimumWidth, 12);

            UIAtlasSprite unnamed = UIScene.Widget<UIAtlasSprite>(panel, "unnamed", 0);
            unnamed.atlas = atlas;
            table.Equal("an empty name takes the first record", unnamed.spriteName, "padded");
            unnamed.spriteName = "missing";
            table.Bool("a name the atlas lacks: no record", unnamed.GetRecord() == null, true);
            table.Int("and nothing drawn", new Fill(unnamed).quads, 0);
            table.Equal("the name is kept", unnamed.spriteName, "missing");

            UIAtlasSprite empty = UIScene.Widget<UIAtlasSprite>(panel, "empty", 0);
            empty.changedFlag = false;
            empty.spriteName = "";
            table.Bool("the empty name on an empty name raises no change", empty.changedFlag, false);
            empty.SnapToPixels();
            table.Equal("without an atlas SnapToPixels does nothing", empty.width + "x" + empty.height, "100x100");

            UIAtlasSprite drawn = UIScene.Widget<UIAtlasSprite>(panel, "drawn", 0);
            drawn.atlas = atlas;
            drawn.spriteName = "odd";
            Fill f = new Fill(drawn);
            table.Equal("a record at the top-left of a 256 atlas: uvs", f.Uvs(0, 2),
                        "0," + (1F - 10F / 256F) + " 0,1");

            // Vertex colour with premultiplied alpha.
            // The atlas's first material is of a premultiplied shader: it counts as one.
            Material pre = new Material("Shader \"Test/UIKit Premultiplied\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                                        "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
            pre.mainTexture = Texture(64, 64);
            table.Bool("the premultiplied test look has a texture", pre.mainTexture != null, true);
            UISpriteAtlas preAtlas = UIScene.Object("premultiplied", null).AddComponentOfType<UISpriteAtlas>();
            preAtlas.material = pre;
            preAtlas.sprites.Add(Record("p", 8, 8));
            UIAtlasSprite tinted = UIScene.Widget<UIAtlasSprite>(panel, "tinted", 0);
            tinted.atlas = preAtlas;
            tinted.color = new Color(1F, 0.5F, 0F, 1F);
            tinted.cumulativeAlpha = 0.5F;
            table.Bool("an atlas of a premultiplied shader", preAtlas.usesPremultipliedAlpha, true);
            table.Same("premultiplied vertex colour", tinted.VertexColor(), new Color32(127, 63, 0, 127));
        }

        private static void SpriteAsset(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("engine sprites", 0);
            Sprite sprite = Sprite.Create(Texture(64, 64), new Rect(0F, 0F, 64F, 64F), new Vector2(0.5F, 0.5F), 100F, 0,
                                          SpriteMeshType.FullRect);
            PackedSpriteWidget w = UIScene.Widget<PackedSpriteWidget>(panel, "asset", 0);
            w.spriteAsset = sprite;
            w.SetSize(128, 128);
            Vector4 e = w.drawExtents;
            table.Equal("packed 50 x 40 at (6, 10) of 64 x 64 on 128 x 128: x0, x1, y0, y1 move by",
                        (e.x + 64F) + " " + (e.z - 64F) + " " + (e.y + 64F) + " " + (e.w - 64F), "12 -16 20 -28");
            w.mirror = UISpriteMirror.MirrorXY;
            e = w.drawExtents;
            table.Equal("mirrored on both axes", (e.x + 64F) + " " + (e.z - 64F) + " " + (e.y + 64F) + " " + (e.w - 64F),
                        "16 -12 28 -20");
            Fill f = new Fill(w);
            table.Equal("texture coordinates of the packed rectangle", f.Uvs(0, 1) + " " + f.Uvs(2, 1),
                        (56F / 64F) + "," + (50F / 64F) + " " + (6F / 64F) + "," + (10F / 64F));

            UISpriteAssetWidget plain = UIScene.Widget<UISpriteAssetWidget>(panel, "unpacked", 0);
            plain.spriteAsset = sprite;
            plain.SetSize(128, 128);
            table.Same("an unpacked sprite fills the widget", plain.drawExtents, new Vector4(-64F, -64F, 64F, 64F));

            Sprite wide = Sprite.Create(Texture(200, 100), new Rect(0F, 0F, 200F, 100F), new Vector2(0.5F, 0.5F), 100F, 0,
                                        SpriteMeshType.FullRect);
            UISpriteAssetWidget fitted = UIScene.Widget<UISpriteAssetWidget>(panel, "fitted", 0);
            fitted.spriteAsset = wide;
            fitted.fixedAspect = true;
            NextFrame(fitted);
            table.Same("fixedAspect, image aspect 2 on 100 x 100: draw region", fitted.drawRegion,
                       new Vector4(0F, 0.25F, 1F, 0.75F));

            UISpriteAssetWidget later = UIScene.Widget<UISpriteAssetWidget>(panel, "pending", 0);
            later.pendingSprite = wide;
            table.Bool("a pending sprite waits for the next frame", later.spriteAsset == null, true);
            NextFrame(later);
            table.Bool("and is adopted then", later.spriteAsset == wide && later.pendingSprite == null, true);

            later.changedFlag = false;
            later.insets = new Vector4(1e-6F, 0F, 0F, 0F);
            table.Bool("insets within the threshold do not mark the widget", later.changedFlag, false);

            UISpriteAssetWidget bare = UIScene.Widget<UISpriteAssetWidget>(panel, "bare", 0);
            table.Int("no sprite and no material draws nothing", new Fill(bare).quads, 0);
            bare.material = Textured("whole", 32);
            Fill whole = new Fill(bare);
            table.Equal("a material's whole texture without a sprite", whole.Uvs(0, 4), "0,0 0,1 1,1 1,0");
        }

        private static void TextureWidget(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("textures", 0);
            UITextureWidget part = TextureWidget(panel, Texture(256, 128), 128, 128);
            part.uvRect = new Rect(0.5F, 0F, 0.5F, 1F);
            Fill f = new Fill(part);
            Rect o = part.outerUV;
            table.Same("uvRect (0.5, 0, 0.5, 1) on 256 x 128: outer in pixels",
                       new Rect(o.x * 256F, o.y * 128F, o.width * 256F, o.height * 128F), new Rect(128F, 0F, 128F, 128F));
            table.Equal("drawn with uvs", f.Uvs(0, 4), "0.5,0 0.5,1 1,1 1,0");

            UITextureWidget odd = TextureWidget(panel, Texture(63, 32), 10, 10);
            odd.SnapToPixels();
            table.Equal("a 63 x 32 texture snaps to", odd.width + "x" + odd.height, "64x32");
            table.Near("the quad ends 64/63 units short", odd.drawExtents.z, 64F - 64F / 63F, 1e-4F);
            odd.mirror = UISpriteMirror.MirrorX;
            table.Near("x-mirrored: it starts that far in", odd.drawExtents.x, 64F / 63F, 1e-4F);

            UITextureWidget fitted = TextureWidget(panel, Texture(200, 100), 100, 100);
            fitted.fixedAspect = true;
            NextFrame(fitted);
            table.Same("fixedAspect with 200 x 100 on 100 x 100", fitted.drawRegion, new Vector4(0F, 0.25F, 1F, 0.75F));

            Material look = UIScene.Look("texture look");
            UITextureWidget slow = TextureWidget(panel, Texture(8, 8), 8, 8);
            slow.material = look;
            slow.shader = look.shader;
            table.Bool("a shader through the slow path drops the material", slow.material == null, true);
        }

        private static void Flipbook(CheckTable table)
        {
            UISpriteAtlas atlas = MakeAtlas("frames", 64, Record("icon_2", 4, 4), Record("icon_10", 4, 4),
                                            Record("icon_01", 4, 4), Record("other", 4, 4));
            UIPanel panel = UIScene.Panel("flipbook", 0);
            UIAtlasSprite s = UIScene.Widget<UIAtlasSprite>(panel, "animated", 0);
            s.atlas = atlas;
            UISpriteFlipbook book = s.gameObject.AddComponentOfType<UISpriteFlipbook>();
            book.namePrefix = "icon_";
            table.Equal("frames in string order", string.Join(",", book.frameNames.ToArray()), "icon_01,icon_10,icon_2");
            book.namePrefix = "";
            table.Int("an empty prefix takes every record", book.frameCount, 4);

            UISpriteAtlas abc = MakeAtlas("abc", 64, Record("a", 4, 4), Record("b", 4, 4), Record("c", 4, 4));
            UIAtlasSprite t = UIScene.Widget<UIAtlasSprite>(panel, "once", 0);
            t.atlas = abc;
            UISpriteFlipbook once = t.gameObject.AddComponentOfType<UISpriteFlipbook>();
            once.loop = false;
            once.RebuildFrameList();
            once.ResetToBeginning();
            table.Equal("starts at", t.spriteName, "a");
        }

        private static void FrameAnimator(CheckTable table)
        {
            GameObject go = UIScene.Object("nothing to drive", null);
            UISpriteFrameAnimator idle = go.AddComponentOfType<UISpriteFrameAnimator>();
            idle.frames = new Sprite[] {Sprite.Create(Texture(4, 4), new Rect(0F, 0F, 4F, 4F), Vector2.zero)};
            idle.Play();
            table.Bool("with neither target the animator disables itself", idle.enabled, false);

            Sprite[] three = new Sprite[3];
            for (int i = 0; i < 3; i++)
            {
                three[i] = Sprite.Create(Texture(4, 4), new Rect(0F, 0F, 4F, 4F), Vector2.zero);
                three[i].name = "s" + i;
            }
            // Steps with the next frame already due; a table of rate, loop, start -> index, enabled.
            object[,] steps = {{20, true, 2, 0, true}, {-20, true, 0, 2, true}, {20, false, 2, 2, false},
                               {-20, false, 0, 0, false}, {0, true, 1, 1, true}};
            for (int i = 0; i < steps.GetLength(0); i++)
            {
                GameObject holder = UIScene.Object("animated " + i, null);
                SpriteRenderer shown = holder.AddComponentOfType<SpriteRenderer>();
                UISpriteFrameAnimator a = holder.AddComponentOfType<UISpriteFrameAnimator>();
                a.frames = three;
                a.framesPerSecond = (int)steps[i, 0];
                a.loop = (bool)steps[i, 1];
                a.frameIndex = (int)steps[i, 2];
                a.nextFrameTime = -1F;
                a.Update();
                table.Equal("rate " + steps[i, 0] + ", loop " + steps[i, 1] + ", from " + steps[i, 2] + ": index, enabled",
                            a.frameIndex + " " + a.enabled, steps[i, 3] + " " + steps[i, 4]);
                if (!a.enabled)
                {
                    a.Play();
                    table.Equal("  Play restarts at", a.frameIndex + " " + a.enabled + " " + shown.sprite.name,
                                (a.framesPerSecond < 0 ? 2 : 0) + " True s" + (a.framesPerSecond < 0 ? 2 : 0));
                }
            }

            GameObject both = UIScene.Object("both targets", null);
            SpriteRenderer renderer = both.AddComponentOfType<SpriteRenderer>();
            UISpriteAssetWidget widget = both.AddComponentOfType<UISpriteAssetWidget>();
            UISpriteFrameAnimator driven = both.AddComponentOfType<UISpriteFrameAnimator>();
            driven.frames = three;
            driven.ResetToFirstFrame();
            table.Bool("with both targets only the sprite renderer is driven",
                       renderer.sprite == three[0] && widget.pendingSprite == null, true);

            GameObject onWidget = UIScene.Object("widget target", null);
            UISpriteAssetWidget target = onWidget.AddComponentOfType<UISpriteAssetWidget>();
            UISpriteFrameAnimator pending = onWidget.AddComponentOfType<UISpriteFrameAnimator>();
            pending.frames = three;
            pending.frameIndex = 1;
            pending.ResetToFirstFrame();
            table.Bool("a widget target gets the frame as its pending sprite", target.pendingSprite == three[0], true);

            GameObject none = UIScene.Object("no frames", null);
            none.AddComponentOfType<SpriteRenderer>();
            UISpriteFrameAnimator empty = none.AddComponentOfType<UISpriteFrameAnimator>();
            empty.Update();
            table.Bool("without frames it disables itself", empty.enabled, false);
        }

        private static void TextSymbol(CheckTable table)
        {
            UISpriteData smile = Record("smile", 16, 12);
            smile.x = 32;
            smile.y = 0;
            smile.SetPadding(1, 0, 2, 3);
            UISpriteAtlas atlas = MakeAtlas("symbols", 64, smile);
            UITextSymbol symbol = new UITextSymbol();
            symbol.sequenceText = ":)";
            symbol.symbolSpriteName = "smile";
            table.Bool("Refresh finds the sprite", symbol.Refresh(atlas), true);
            table.Equal("offsets, size and advance",
                        symbol.DrawOffsetX + " " + symbol.DrawOffsetY + " " + symbol.SymbolWidth + "x" + symbol.SymbolHeight +
                            " " + symbol.AdvanceX,
                        "1 3 16x12 19");
            table.Same("texture coordinates", symbol.TexCoords, new Rect(0.5F, 1F - 12F / 64F, 0.25F, 12F / 64F));
            table.Int("SequenceLength", symbol.SequenceLength, 2);

            UISpriteAtlas bare = MakeAtlas("no texture", 64, Record("smile", 4, 4));
            bare.material.mainTexture = null;
            UITextSymbol lost = new UITextSymbol();
            lost.symbolSpriteName = "smile";
            table.Bool("an atlas without texture: false", lost.Refresh(bare), false);
            table.Bool("and not up to date", lost.IsUpToDate, false);
            table.Bool("no atlas: false", lost.Refresh(null), false);
            UITextSymbol unnamed = new UITextSymbol();
            table.Bool("no sprite name: false", unnamed.Refresh(atlas), false);
        }
    }
}
