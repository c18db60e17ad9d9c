namespace VeltoEngine
{
    // An origin corner and a signed size. Nothing keeps width or height non-negative: a negative
    // extent puts the maximum edge below the minimum one.
    public struct Rect
    {
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public Rect(Rect source)
        {
            m_XMin = source.m_XMin;
            m_YMin = source.m_YMin;
            m_Width = source.m_Width;
            m_Height = source.m_Height;
        }

        public static Rect FromMinMax(float xMin, float yMin, float xMax, float yMax)
        {
            return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
        }

        public void Set(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        public Vector2 position
        {
            get { return new Vector2(m_XMin, m_YMin); }
            set
            {
                m_XMin = value.x;
                m_YMin = value.y;
            }
        }

        public Vector2 size
        {
            get { return new Vector2(m_Width, m_Height); }
            set
            {
                m_Width = value.x;
                m_Height = value.y;
            }
        }

        public Vector2 center
        {
            get { return new Vector2(m_XMin + m_Width / 2F, m_YMin + m_Height / 2F); }
            set
            {
                m_XMin = value.x - m_Width / 2F;
                m_YMin = value.y - m_Height / 2F;
            }
        }

        // Setting min keeps the max corner; setting max keeps the min corner.
        public Vector2 min
        {
            get { return new Vector2(xMin, yMin); }
            set
            {
                xMin = value.x;
                yMin = value.y;
            }
        }

        public Vector2 max
        {
            get { return new Vector2(xMax, yMax); }
            set
            {
                m_Width = value.x - m_XMin;
                m_Height = value.y - m_YMin;
            }
        }

        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float m = m_XMin + m_Width;
                m_XMin = value;
                m_Width = m - value;
            }
        }

        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float m = m_YMin + m_Height;
                m_YMin = value;
                m_Height = m - value;
            }
        }

        public float xMax
        {
            get { return m_Width + m_XMin; }
            set { m_Width = value - m_XMin; }
        }

        public float yMax
        {
            get { return m_Height + m_YMin; }
            set { m_Height = value - m_YMin; }
        }

        public float left { get { return m_XMin; } }
        public float right { get { return m_XMin + m_Width; } }
        public float top { get { return m_YMin; } }
        public float bottom { get { return m_YMin + m_Height; } }

        // Min edges inclusive, max edges exclusive: an empty or inverted rectangle contains nothing.
        public bool Contains(Vector2 point)
        {
            return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin &&
                   point.y < m_YMin + m_Height;
        }

        public bool Contains(Vector3 point)
        {
            return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin &&
                   point.y < m_YMin + m_Height;
        }

        // With allowInverse, a negative extent has its inclusive edge at the stored x (or y).
        public bool Contains(Vector3 point, bool allowInverse)
        {
            if (!allowInverse)
                return Contains(point);
            float xMaxEdge = m_XMin + m_Width;
            float yMaxEdge = m_YMin + m_Height;
            bool xInside = (m_Width < 0F && point.x <= m_XMin && point.x > xMaxEdge) ||
                           (m_Width >= 0F && point.x >= m_XMin && point.x < xMaxEdge);
            if (!xInside)
                return false;
            return (m_Height < 0F && point.y <= m_YMin && point.y > yMaxEdge) ||
                   (m_Height >= 0F && point.y >= m_YMin && point.y < yMaxEdge);
        }

        // Each axis from low to high; an axis whose max is not strictly below its min is kept.
        public static Rect SortEdges(Rect rect)
        {
            if (rect.xMax < rect.xMin)
            {
                float t = rect.xMin;
                rect.xMin = rect.xMax;
                rect.xMax = t;
            }
            if (rect.yMax < rect.yMin)
            {
                float t = rect.yMin;
                rect.yMin = rect.yMax;
                rect.yMax = t;
            }
            return rect;
        }

        // Strict: rectangles that only touch do not overlap.
        public bool Overlaps(Rect other)
        {
            return other.xMax > xMin && other.xMin < xMax && other.yMax > yMin && other.yMin < yMax;
        }

        public bool Overlaps(Rect other, bool allowInverse)
        {
            Rect self = this;
            if (allowInverse)
            {
                self = SortEdges(self);
                other = SortEdges(other);
            }
            return self.Overlaps(other);
        }

        public static Vector2 LerpPoint(Rect rect, Vector2 fractions)
        {
            return new Vector2(Mathf.Lerp(rect.m_XMin, rect.m_XMin + rect.m_Width, fractions.x),
                               Mathf.Lerp(rect.m_YMin, rect.m_YMin + rect.m_Height, fractions.y));
        }

        public static Vector2 PointFractions(Rect rect, Vector2 point)
        {
            return new Vector2(Mathf.LerpFactor(rect.m_XMin, rect.m_XMin + rect.m_Width, point.x),
                               Mathf.LerpFactor(rect.m_YMin, rect.m_YMin + rect.m_Height, point.y));
        }

        // Exact per component: a NaN component never compares equal here, unlike Equals.
        public static bool operator ==(Rect a, Rect b)
        {
            return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width &&
                   a.m_Height == b.m_Height;
        }

        public static bool operator !=(Rect a, Rect b)
        {
            return a.m_XMin != b.m_XMin || a.m_YMin != b.m_YMin || a.m_Width != b.m_Width ||
                   a.m_Height != b.m_Height;
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return MathBits.SameSingle(m_XMin, r.m_XMin) && MathBits.SameSingle(m_YMin, r.m_YMin) &&
                   MathBits.SameSingle(m_Width, r.m_Width) && MathBits.SameSingle(m_Height, r.m_Height);
        }

        public override int GetHashCode()
        {
            return MathBits.Bits(m_XMin) ^ (MathBits.Bits(m_Width) << 2) ^ (MathBits.Bits(m_YMin) >> 2) ^
                   (MathBits.Bits(m_Height) >> 1);
        }

        public override string ToString()
        {
            return string.Format("(x {0:F2}, y {1:F2}, width {2:F2}, height {3:F2})",
                                 new object[] {m_XMin, m_YMin, m_Width, m_Height});
        }

        public string ToString(string format)
        {
            return string.Format("(x {0}, y {1}, width {2}, height {3})",
                                 new object[] {m_XMin.ToString(format), m_YMin.ToString(format),
                                               m_Width.ToString(format), m_Height.ToString(format)});
        }
    }
}
