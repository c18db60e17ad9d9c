using System.Collections.Generic;
using System.Globalization;
using System.Text;
using VeltoEngine;
using VeltoEngine.UI;

namespace UIGraphicsDemo
{
    // Logs the vertex list its graphic uploads, once.
    public class VertexPrinter : MonoBehaviour, IVertexEditor
    {
        private bool m_Printed;

        public void EditVertices(List<UIVertex> vertices)
        {
            if (m_Printed)
                return;
            m_Printed = true;
            StringBuilder text = new StringBuilder("ui-gfx: " + name + " " + vertices.Count + ":");
            for (int i = 0; i < vertices.Count; i++)
                text.Append(' ').Append(vertices[i].position.x.ToString("0.##", CultureInfo.InvariantCulture))
                    .Append(',').Append(vertices[i].position.y.ToString("0.##", CultureInfo.InvariantCulture));
            Debug.Log(text.ToString());
        }
    }

    // Builds an overlay canvas for a 64 x 64 screen: a plain, a nine-slice, a tiled and a quarter-filled sprite, a
    // masked scroll area whose content sticks out of its mask and a hidden rectangular mask.
    public class GraphicsBuilder : MonoBehaviour
    {
        private static Sprite SolidSprite(int size, Color color, Color borderColor, int border)
        {
            Texture2D texture = new Texture2D(size, size);
            texture.filterMode = FilterMode.Point;
            Color[] pixels = new Color[size * size];
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++)
                {
                    bool edge = x < border || y < border || x >= size - border || y >= size - border;
                    pixels[y * size + x] = edge ? borderColor : color;
                }
            texture.SetPixels(pixels);
            texture.Apply();
            return Sprite.Create(texture, new Rect(0F, 0F, size, size), new Vector2(0.5F, 0.5F), 100F, 0,
                                 SpriteMeshType.FullRect, new Vector4(border, border, border, border));
        }

        // Placed from the parent's lower-left corner.
        private static RectTransform Place(string name, Transform parent, float x, float y, float w, float h)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            RectTransform rt = go.GetComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.pivot = new Vector2(0F, 0F);
            rt.sizeDelta = new Vector2(w, h);
            rt.anchoredPosition = new Vector2(x, y);
            return rt;
        }

        private static T Add<T>(RectTransform place) where T : Graphic
        {
            T graphic = place.gameObject.AddComponentOfType<T>();
            place.gameObject.AddComponentOfType<VertexPrinter>();
            return graphic;
        }

        private void Start()
        {
            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            Canvas canvas = canvasObject.AddComponentOfType<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            Transform root = canvasObject.transform;

            SpriteGraphic plain = Add<SpriteGraphic>(Place("Plain", root, 2F, 46F, 14F, 14F));
            plain.sourceSprite = SolidSprite(8, Color.red, Color.red, 0);

            SpriteGraphic sliced = Add<SpriteGraphic>(Place("NineSlice", root, 18F, 46F, 28F, 16F));
            sliced.sourceSprite = SolidSprite(12, Color.white, Color.blue, 4);
            sliced.drawMode = SpriteGraphic.DrawMode.Bordered;

            SpriteGraphic tiled = Add<SpriteGraphic>(Place("Tiled", root, 48F, 46F, 14F, 14F));
            tiled.sourceSprite = SolidSprite(4, Color.green, Color.black, 1);
            tiled.drawMode = SpriteGraphic.DrawMode.Repeated;

            SpriteGraphic quarter = Add<SpriteGraphic>(Place("Quarter", root, 2F, 2F, 16F, 16F));
            quarter.sourceSprite = SolidSprite(8, Color.yellow, Color.yellow, 0);
            quarter.drawMode = SpriteGraphic.DrawMode.Partial;
            quarter.fillKind = SpriteGraphic.FillKind.QuarterSweep;
            quarter.fillFraction = 0.25F;

            // The scroll area: a 20 x 20 mask at (24, 20) whose content is 40 wide, scrolled 6 left.
            TextureGraphic area = Add<TextureGraphic>(Place("ScrollArea", root, 24F, 20F, 20F, 20F));
            area.baseColor = new Color(0.25F, 0.25F, 0.25F, 1F);
            area.gameObject.AddComponentOfType<ClipMask>();
            TextureGraphic content = Add<TextureGraphic>(Place("Content", area.transform, -6F, 4F, 40F, 12F));
            content.baseColor = Color.cyan;
            SpriteGraphic masked = Add<SpriteGraphic>(Place("MaskedSprite", content.transform, 2F, 2F, 8F, 8F));
            masked.sourceSprite = SolidSprite(8, Color.red, Color.red, 0);

            // The rect mask: its own pixels hidden, a magenta child twice its size cut to its rectangle.
            TextureGraphic rectMask = Add<TextureGraphic>(Place("RectMask", root, 50F, 4F, 10F, 10F));
            rectMask.gameObject.AddComponentOfType<ClipMask>().drawMaskGraphic = false;
            TextureGraphic inside = Add<TextureGraphic>(Place("InsideRect", rectMask.transform, -5F, -5F, 20F, 20F));
            inside.baseColor = Color.magenta;

            Debug.Log("ui-gfx: built, depth of MaskedSprite " + masked.stencilDepth);
        }
    }
}
