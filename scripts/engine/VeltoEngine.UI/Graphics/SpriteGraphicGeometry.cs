using System.Collections.Generic;
using VeltoEngine.Sprites;

namespace VeltoEngine.UI
{
    // The vertex generators of the four draw modes. Quads go lower-left, upper-left, upper-right,
    // lower-right; the scratch arrays are shared, so generation is not re-entrant.
    public partial class SpriteGraphic
    {
        private const float kRightAngle = 1.5707964F;
        private const int kMaxTilesPerAxis = 100;

        private static readonly Vector2[] s_BorderPositions = new Vector2[4];
        private static readonly Vector2[] s_BorderUvs = new Vector2[4];
        private static readonly Vector2[] s_FillPositions = new Vector2[4];
        private static readonly Vector2[] s_FillUvs = new Vector2[4];

        private static float Clamp01(float x)
        {
            if (x < 0F)
                return 0F;
            if (x > 1F)
                return 1F;
            return x;
        }

        private static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        private static float Unlerp(float a, float b, float x)
        {
            if (a == b)
                return 0F;
            return Clamp01((x - a) / (b - a));
        }

        private static float Wrap(float x, float length)
        {
            return x - Mathf.Floor(x / length) * length;
        }

        // The next tile's start; a tile too thin to move it (or NaN) ends the row at once.
        private static float Advance(float start, float tile)
        {
            float next = start + tile;
            return next > start ? next : float.PositiveInfinity;
        }

        private UIVertex VertexTemplate()
        {
            UIVertex vertex = UIVertex.baseVertex;
            vertex.color = baseColor;
            return vertex;
        }

        public Vector4 ComputeDrawBox(bool keepAspect)
        {
            Sprite shown = replacementSprite;
            Vector4 margins = shown == null ? Vector4.zero : DataUtility.GetPadding(shown);
            Vector2 spriteSize = shown == null ? Vector2.zero : new Vector2(shown.rect.width, shown.rect.height);
            Rect r = GetSnappedRect();
            int w = Mathf.RoundToInt(spriteSize.x);
            int h = Mathf.RoundToInt(spriteSize.y);
            Vector4 n = new Vector4(margins.x / w, margins.y / h, (w - margins.z) / w, (h - margins.w) / h);
            if (keepAspect && spriteSize.lengthSquared > 0F)
            {
                float spriteRatio = spriteSize.x / spriteSize.y;
                float rectRatio = r.width / r.height;
                Vector2 pivot = ownRectTransform.pivot;
                if (spriteRatio > rectRatio)
                {
                    float newHeight = r.width * (1F / spriteRatio);
                    r.y = r.y + (r.height - newHeight) * pivot.y;
                    r.height = newHeight;
                }
                else
                {
                    float newWidth = r.height * spriteRatio;
                    r.x = r.x + (r.width - newWidth) * pivot.x;
                    r.width = newWidth;
                }
            }
            return new Vector4(r.x + r.width * n.x, r.y + r.height * n.y, r.x + r.width * n.z, r.y + r.height * n.w);
        }

        private void FillPlain(List<UIVertex> vertices, bool keepAspect)
        {
            Vector4 v = ComputeDrawBox(keepAspect);
            Vector4 uv = DataUtility.GetOuterUV(replacementSprite);
            UIVertex template = VertexTemplate();
            AddCorner(vertices, template, v.x, v.y, uv.x, uv.y);
            AddCorner(vertices, template, v.x, v.w, uv.x, uv.w);
            AddCorner(vertices, template, v.z, v.w, uv.z, uv.w);
            AddCorner(vertices, template, v.z, v.y, uv.z, uv.y);
        }

        public static void AppendQuad(List<UIVertex> vertices, UIVertex template, Vector2 posMin, Vector2 posMax,
                                      Vector2 uvMin, Vector2 uvMax)
        {
            AddCorner(vertices, template, posMin.x, posMin.y, uvMin.x, uvMin.y);
            AddCorner(vertices, template, posMin.x, posMax.y, uvMin.x, uvMax.y);
            AddCorner(vertices, template, posMax.x, posMax.y, uvMax.x, uvMax.y);
            AddCorner(vertices, template, posMax.x, posMin.y, uvMax.x, uvMin.y);
        }

        // Borders that do not fit the rectangle shrink in proportion until they fill it exactly.
        public static Vector4 FitBorders(Vector4 border, Rect rect)
        {
            for (int axis = 0; axis < 2; axis++)
            {
                float size = axis == 0 ? rect.width : rect.height;
                float combined = border[axis] + border[axis + 2];
                if (size < combined && combined != 0F)
                {
                    float ratio = size / combined;
                    border[axis] *= ratio;
                    border[axis + 2] *= ratio;
                }
            }
            return border;
        }

        private void FillBordered(List<UIVertex> vertices)
        {
            if (!hasNineSliceBorder)
            {
                FillPlain(vertices, false);
                return;
            }
            Sprite shown = replacementSprite;
            Vector4 outer = DataUtility.GetOuterUV(shown);
            Vector4 inner = DataUtility.GetInnerUV(shown);
            Vector4 margins = DataUtility.GetPadding(shown);
            Rect r = GetSnappedRect();
            Vector4 b = FitBorders(shown.border / pixelDensityRatio, r);
            s_BorderPositions[0] = new Vector2(margins.x, margins.y);
            s_BorderPositions[1] = new Vector2(b.x, b.y);
            s_BorderPositions[2] = new Vector2(r.width - b.z, r.height - b.w);
            s_BorderPositions[3] = new Vector2(r.width - margins.z, r.height - margins.w);
            for (int i = 0; i < 4; i++)
            {
                s_BorderPositions[i].x += r.x;
                s_BorderPositions[i].y += r.y;
            }
            s_BorderUvs[0] = new Vector2(outer.x, outer.y);
            s_BorderUvs[1] = new Vector2(inner.x, inner.y);
            s_BorderUvs[2] = new Vector2(inner.z, inner.w);
            s_BorderUvs[3] = new Vector2(outer.z, outer.w);
            UIVertex template = VertexTemplate();
            for (int x = 0; x < 3; x++)
            {
                for (int y = 0; y < 3; y++)
                {
                    if (!m_DrawCentre && x == 1 && y == 1)
                        continue;
                    AppendQuad(vertices, template,
                               new Vector2(s_BorderPositions[x].x, s_BorderPositions[y].y),
                               new Vector2(s_BorderPositions[x + 1].x, s_BorderPositions[y + 1].y),
                               new Vector2(s_BorderUvs[x].x, s_BorderUvs[y].y),
                               new Vector2(s_BorderUvs[x + 1].x, s_BorderUvs[y + 1].y));
                }
            }
        }

        private void FillRepeated(List<UIVertex> vertices)
        {
            Sprite shown = replacementSprite;
            Vector4 outer = DataUtility.GetOuterUV(shown);
            Vector4 inner = DataUtility.GetInnerUV(shown);
            Vector4 border = shown.border;
            Rect r = GetSnappedRect();
            float density = pixelDensityRatio;
            float tileW = (shown.rect.width - border.x - border.z) / density;
            float tileH = (shown.rect.height - border.y - border.w) / density;
            Vector4 b = FitBorders(border / density, r);
            Vector2 uvMin = new Vector2(inner.x, inner.y);
            Vector2 uvMax = new Vector2(inner.z, inner.w);
            Vector2 o = new Vector2(r.x, r.y);
            float xMin = b.x;
            float xMax = r.width - b.z;
            float yMin = b.y;
            float yMax = r.height - b.w;
            if (tileW * kMaxTilesPerAxis < xMax - xMin || tileH * kMaxTilesPerAxis < yMax - yMin)
            {
                tileW = (xMax - xMin) / kMaxTilesPerAxis;
                tileH = (yMax - yMin) / kMaxTilesPerAxis;
            }
            UIVertex template = VertexTemplate();
            Vector2 clipped = uvMax;
            if (m_DrawCentre)
            {
                for (float y1 = yMin; y1 < yMax; y1 = Advance(y1, tileH))
                {
                    float y2 = y1 + tileH;
                    if (y2 > yMax)
                    {
                        clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                        y2 = yMax;
                    }
                    clipped.x = uvMax.x;
                    for (float x1 = xMin; x1 < xMax; x1 = Advance(x1, tileW))
                    {
                        float x2 = x1 + tileW;
                        if (x2 > xMax)
                        {
                            clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                            x2 = xMax;
                        }
                        AppendQuad(vertices, template, new Vector2(x1, y1) + o, new Vector2(x2, y2) + o, uvMin, clipped);
                    }
                }
            }
            if (!hasNineSliceBorder)
                return;
            clipped = uvMax;
            for (float y1 = yMin; y1 < yMax; y1 = Advance(y1, tileH))
            {
                float y2 = y1 + tileH;
                if (y2 > yMax)
                {
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                AppendQuad(vertices, template, new Vector2(0F, y1) + o, new Vector2(xMin, y2) + o,
                           new Vector2(outer.x, uvMin.y), new Vector2(uvMin.x, clipped.y));
                AppendQuad(vertices, template, new Vector2(xMax, y1) + o, new Vector2(r.width, y2) + o,
                           new Vector2(uvMax.x, uvMin.y), new Vector2(outer.z, clipped.y));
            }
            clipped = uvMax;
            for (float x1 = xMin; x1 < xMax; x1 = Advance(x1, tileW))
            {
                float x2 = x1 + tileW;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                AppendQuad(vertices, template, new Vector2(x1, 0F) + o, new Vector2(x2, yMin) + o,
                           new Vector2(uvMin.x, outer.y), new Vector2(clipped.x, uvMin.y));
                AppendQuad(vertices, template, new Vector2(x1, yMax) + o, new Vector2(x2, r.height) + o,
                           new Vector2(uvMin.x, uvMax.y), new Vector2(clipped.x, outer.w));
            }
            AppendQuad(vertices, template, new Vector2(0F, 0F) + o, new Vector2(xMin, yMin) + o,
                       new Vector2(outer.x, outer.y), new Vector2(uvMin.x, uvMin.y));
            AppendQuad(vertices, template, new Vector2(xMax, 0F) + o, new Vector2(r.width, yMin) + o,
                       new Vector2(uvMax.x, outer.y), new Vector2(outer.z, uvMin.y));
            AppendQuad(vertices, template, new Vector2(0F, yMax) + o, new Vector2(xMin, r.height) + o,
                       new Vector2(outer.x, uvMax.y), new Vector2(uvMin.x, outer.w));
            AppendQuad(vertices, template, new Vector2(xMax, yMax) + o, new Vector2(r.width, r.height) + o,
                       new Vector2(uvMax.x, uvMax.y), new Vector2(outer.z, outer.w));
        }

        private void AppendFillCorners(List<UIVertex> vertices, UIVertex template)
        {
            for (int i = 0; i < 4; i++)
                AddCorner(vertices, template, s_FillPositions[i].x, s_FillPositions[i].y, s_FillUvs[i].x, s_FillUvs[i].y);
        }

        private static void SetFillCorners(Vector4 v, float uMin, float vMin, float uMax, float vMax,
                                           float fx0, float fx1, float fy0, float fy1)
        {
            float x0 = Lerp(v.x, v.z, fx0);
            float x1 = Lerp(v.x, v.z, fx1);
            float y0 = Lerp(v.y, v.w, fy0);
            float y1 = Lerp(v.y, v.w, fy1);
            s_FillPositions[0] = new Vector2(x0, y0);
            s_FillPositions[1] = new Vector2(x0, y1);
            s_FillPositions[2] = new Vector2(x1, y1);
            s_FillPositions[3] = new Vector2(x1, y0);
            float u0 = Lerp(uMin, uMax, fx0);
            float u1 = Lerp(uMin, uMax, fx1);
            float w0 = Lerp(vMin, vMax, fy0);
            float w1 = Lerp(vMin, vMax, fy1);
            s_FillUvs[0] = new Vector2(u0, w0);
            s_FillUvs[1] = new Vector2(u0, w1);
            s_FillUvs[2] = new Vector2(u1, w1);
            s_FillUvs[3] = new Vector2(u1, w0);
        }

        private void FillPartial(List<UIVertex> vertices, bool keepAspect)
        {
            if (m_FillFraction < 0.001F)
                return;
            Vector4 v = ComputeDrawBox(keepAspect);
            Vector4 outer = DataUtility.GetOuterUV(replacementSprite);
            float uMin = outer.x;
            float vMin = outer.y;
            float uMax = outer.z;
            float vMax = outer.w;
            // Values set before normalisation (older data) still land in range.
            int start = NormalisedFillStart(m_FillKind, m_FillStart);
            if (m_FillKind == FillKind.AcrossX)
            {
                float f = (outer.z - outer.x) * m_FillFraction;
                if (start == 1)
                {
                    v.x = v.z - (v.z - v.x) * m_FillFraction;
                    uMin = outer.z - f;
                }
                else
                {
                    v.z = v.x + (v.z - v.x) * m_FillFraction;
                    uMax = outer.x + f;
                }
            }
            else if (m_FillKind == FillKind.AcrossY)
            {
                float f = (outer.w - outer.y) * m_FillFraction;
                if (start == 1)
                {
                    v.y = v.w - (v.w - v.y) * m_FillFraction;
                    vMin = outer.w - f;
                }
                else
                {
                    v.w = v.y + (v.w - v.y) * m_FillFraction;
                    vMax = outer.y + f;
                }
            }
            s_FillPositions[0] = new Vector2(v.x, v.y);
            s_FillPositions[1] = new Vector2(v.x, v.w);
            s_FillPositions[2] = new Vector2(v.z, v.w);
            s_FillPositions[3] = new Vector2(v.z, v.y);
            s_FillUvs[0] = new Vector2(uMin, vMin);
            s_FillUvs[1] = new Vector2(uMin, vMax);
            s_FillUvs[2] = new Vector2(uMax, vMax);
            s_FillUvs[3] = new Vector2(uMax, vMin);
            UIVertex template = VertexTemplate();
            if (m_FillFraction < 1F && m_FillKind != FillKind.AcrossX && m_FillKind != FillKind.AcrossY)
            {
                if (m_FillKind == FillKind.QuarterSweep)
                {
                    if (SweepCut(s_FillPositions, s_FillUvs, m_FillFraction, m_SweepClockwise, start))
                        AppendFillCorners(vertices, template);
                    return;
                }
                if (m_FillKind == FillKind.HalfSweep)
                {
                    for (int side = 0; side < 2; side++)
                    {
                        int even = start > 1 ? 1 : 0;
                        float fx0, fx1, fy0, fy1;
                        if (start == 0 || start == 2)
                        {
                            fy0 = 0F;
                            fy1 = 1F;
                            fx0 = side == even ? 0F : 0.5F;
                            fx1 = side == even ? 0.5F : 1F;
                        }
                        else
                        {
                            fx0 = 0F;
                            fx1 = 1F;
                            fy0 = side == even ? 0.5F : 0F;
                            fy1 = side == even ? 1F : 0.5F;
                        }
                        SetFillCorners(v, uMin, vMin, uMax, vMax, fx0, fx1, fy0, fy1);
                        float amount = m_SweepClockwise ? m_FillFraction * 2F - side : m_FillFraction * 2F - (1 - side);
                        if (SweepCut(s_FillPositions, s_FillUvs, Clamp01(amount), m_SweepClockwise,
                                     (side + start + 3) % 4))
                            AppendFillCorners(vertices, template);
                    }
                    return;
                }
                if (m_FillKind == FillKind.FullSweep)
                {
                    for (int q = 0; q < 4; q++)
                    {
                        float fx0 = q < 2 ? 0F : 0.5F;
                        float fx1 = q < 2 ? 0.5F : 1F;
                        float fy0 = q == 0 || q == 3 ? 0F : 0.5F;
                        float fy1 = q == 0 || q == 3 ? 0.5F : 1F;
                        SetFillCorners(v, uMin, vMin, uMax, vMax, fx0, fx1, fy0, fy1);
                        int k = (q + start) % 4;
                        float amount = m_SweepClockwise ? m_FillFraction * 4F - k : m_FillFraction * 4F - (3 - k);
                        if (SweepCut(s_FillPositions, s_FillUvs, Clamp01(amount), m_SweepClockwise, (q + 2) % 4))
                            AppendFillCorners(vertices, template);
                    }
                    return;
                }
            }
            AppendFillCorners(vertices, template);
        }

        // Cuts one quad to the wedge swept around the given corner; false: nothing to draw.
        public static bool SweepCut(Vector2[] positions, Vector2[] uvs, float fraction, bool clockwise, int corner)
        {
            if (fraction < 0.001F)
                return false;
            bool invert = clockwise;
            if ((corner & 1) == 1)
                invert = !invert;
            if (!invert && fraction > 0.999F)
                return true;
            float angle = Clamp01(fraction);
            if (invert)
                angle = 1F - angle;
            angle = angle * kRightAngle;
            float c = Mathf.Cos(angle);
            float s = Mathf.Sin(angle);
            SweepCutCorners(positions, c, s, invert, corner);
            SweepCutCorners(uvs, c, s, invert, corner);
            return true;
        }

        public static void SweepCutCorners(Vector2[] p, float c, float s, bool invert, int corner)
        {
            int i0 = corner;
            int i1 = (corner + 1) % 4;
            int i2 = (corner + 2) % 4;
            int i3 = (corner + 3) % 4;
            if ((corner & 1) == 1)
            {
                if (s > c)
                {
                    c = c / s;
                    s = 1F;
                    if (invert)
                    {
                        p[i1].x = Lerp(p[i0].x, p[i2].x, c);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (c > s)
                {
                    s = s / c;
                    c = 1F;
                    if (!invert)
                    {
                        p[i2].y = Lerp(p[i0].y, p[i2].y, s);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                {
                    c = 1F;
                    s = 1F;
                }
                if (invert)
                    p[i1].y = Lerp(p[i0].y, p[i2].y, s);
                else
                    p[i3].x = Lerp(p[i0].x, p[i2].x, c);
            }
            else
            {
                if (c > s)
                {
                    s = s / c;
                    c = 1F;
                    if (!invert)
                    {
                        p[i1].y = Lerp(p[i0].y, p[i2].y, s);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (s > c)
                {
                    c = c / s;
                    s = 1F;
                    if (invert)
                    {
                        p[i2].x = Lerp(p[i0].x, p[i2].x, c);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                {
                    c = 1F;
                    s = 1F;
                }
                if (invert)
                    p[i3].y = Lerp(p[i0].y, p[i2].y, s);
                else
                    p[i1].x = Lerp(p[i0].x, p[i2].x, c);
            }
        }
    }
}
