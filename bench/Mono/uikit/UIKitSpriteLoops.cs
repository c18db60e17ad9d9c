using System;
using VeltoEngine;

namespace UIKitBench
{
    // 100 nine-slice atlas sprites and 100 full-arc meters at 0.6 fill their geometry each frame,
    // against a plain loop that writes the same number of quads (12 per pair: nine slices and three arc quarters) into the same lists.
    public static class UIKitSpriteLoops
    {
        static UISpriteBase[] s_Sprites;
        static readonly GrowList<Vector3> s_Positions = new GrowList<Vector3>();
        static readonly GrowList<Vector2> s_Uvs = new GrowList<Vector2>();
        static readonly GrowList<Color32> s_Colors = new GrowList<Color32>();
        static int s_QuadsPerPass;
        static long s_Allocated;

        public static int Prepare(int pairs)
        {
            GameObject holder = new GameObject("atlas");
            UISpriteAtlas atlas = holder.AddComponentOfType<UISpriteAtlas>();
            Material look = new Material("Shader \"Bench/UIKit Image\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                                         "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
            look.mainTexture = new Texture2D(64, 64);
            atlas.material = look;
            UISpriteData frame = new UISpriteData();
            frame.name = "frame";
            frame.SetRect(0, 0, 16, 16);
            frame.SetInsets(4, 4, 4, 4);
            UISpriteData ring = new UISpriteData();
            ring.name = "ring";
            ring.SetRect(16, 0, 16, 16);
            atlas.sprites.Add(frame);
            atlas.sprites.Add(ring);
            s_Sprites = new UISpriteBase[pairs * 2];
            for (int i = 0; i < pairs; i++)
            {
                UIAtlasSprite sliced = new GameObject("sliced").AddComponentOfType<UIAtlasSprite>();
                sliced.atlas = atlas;
                sliced.spriteName = "frame";
                sliced.drawMode = UISpriteDrawMode.NineSlice;
                sliced.SetSize(120, 80);
                UIAtlasSprite meter = new GameObject("meter").AddComponentOfType<UIAtlasSprite>();
                meter.atlas = atlas;
                meter.spriteName = "ring";
                meter.drawMode = UISpriteDrawMode.Meter;
                meter.meterShape = UIMeterShape.FullArc;
                meter.meterAmount = 0.6F;
                meter.SetSize(80, 80);
                s_Sprites[2 * i] = sliced;
                s_Sprites[2 * i + 1] = meter;
            }
            Fill(1);
            s_QuadsPerPass = s_Positions.count / 4;
            return s_QuadsPerPass;
        }

        public static int Fill(int frames)
        {
            long before = GC.GetTotalMemory(false);
            for (int f = 0; f < frames; f++)
            {
                s_Positions.count = 0;
                s_Uvs.count = 0;
                s_Colors.count = 0;
                for (int i = 0; i < s_Sprites.Length; i++)
                    s_Sprites[i].FillGeometry(s_Positions, s_Uvs, s_Colors);
            }
            s_Allocated = GC.GetTotalMemory(false) - before;
            return s_Positions.count / 4;
        }

        // Bytes the last fill pass took from the managed heap.
        public static int AllocatedBytes()
        {
            return (int)s_Allocated;
        }

        public static int WritePlain(int frames)
        {
            Color32 c = new Color32(255, 255, 255, 255);
            for (int f = 0; f < frames; f++)
            {
                s_Positions.count = 0;
                s_Uvs.count = 0;
                s_Colors.count = 0;
                for (int q = 0; q < s_QuadsPerPass; q++)
                {
                    float x = (float)q;
                    float x1 = x + 1F;
                    s_Positions.Add(new Vector3(x, 0F, 0F));
                    s_Positions.Add(new Vector3(x, 1F, 0F));
                    s_Positions.Add(new Vector3(x1, 1F, 0F));
                    s_Positions.Add(new Vector3(x1, 0F, 0F));
                    s_Uvs.Add(new Vector2(0F, 0F));
                    s_Uvs.Add(new Vector2(0F, 1F));
                    s_Uvs.Add(new Vector2(1F, 1F));
                    s_Uvs.Add(new Vector2(1F, 0F));
                    s_Colors.Add(c);
                    s_Colors.Add(c);
                    s_Colors.Add(c);
                    s_Colors.Add(c);
                }
            }
            return s_Positions.count / 4;
        }
    }
}
