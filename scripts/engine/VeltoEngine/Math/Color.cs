namespace VeltoEngine
{
    // Four singles, the engine's native float colour. Nothing clamps stored channels; equality and
    // hashing are those of the colour as a Vector4.
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = 1F;
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return r;
                    case 1: return g;
                    case 2: return b;
                    case 3: return a;
                    default: throw MathBits.BadComponentIndex();
                }
            }
            set
            {
                switch (index)
                {
                    case 0: r = value; break;
                    case 1: g = value; break;
                    case 2: b = value; break;
                    case 3: a = value; break;
                    default: throw MathBits.BadComponentIndex();
                }
            }
        }

        public static Color Lerp(Color a, Color b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                             a.a + (b.a - a.a) * t);
        }

        // Alpha unchanged.
        public Color ScaleRgb(float multiplier)
        {
            return new Color(r * multiplier, g * multiplier, b * multiplier, a);
        }

        public Color ScaleAlpha(float multiplier)
        {
            return new Color(r, g, b, a * multiplier);
        }

        public Color ScaleRgb(Color multiplier)
        {
            return new Color(r * multiplier.r, g * multiplier.g, b * multiplier.b, a);
        }

        public float grayscale { get { return 0.299F * r + 0.587F * g + 0.114F * b; } }

        public Color linear
        {
            get
            {
                float linearR = Mathf.GammaToLinearSpace(r);
                float linearG = Mathf.GammaToLinearSpace(g);
                float linearB = Mathf.GammaToLinearSpace(b);
                return new Color(linearR, linearG, linearB, a);
            }
        }

        public Color gamma
        {
            get
            {
                float gammaR = Mathf.LinearToGammaSpace(r);
                float gammaG = Mathf.LinearToGammaSpace(g);
                float gammaB = Mathf.LinearToGammaSpace(b);
                return new Color(gammaR, gammaG, gammaB, a);
            }
        }

        public static Color red { get { return new Color(1F, 0F, 0F, 1F); } }
        public static Color green { get { return new Color(0F, 1F, 0F, 1F); } }
        public static Color blue { get { return new Color(0F, 0F, 1F, 1F); } }
        public static Color white { get { return new Color(1F, 1F, 1F, 1F); } }
        public static Color black { get { return new Color(0F, 0F, 0F, 1F); } }
        // 235/255 and 4/255, written as the singles themselves.
        public static Color yellow { get { return new Color(1F, 0.921568632F, 0.0156862754F, 1F); } }
        public static Color cyan { get { return new Color(0F, 1F, 1F, 1F); } }
        public static Color magenta { get { return new Color(1F, 0F, 1F, 1F); } }
        public static Color gray { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
        public static Color grey { get { return new Color(0.5F, 0.5F, 0.5F, 1F); } }
        public static Color transparent { get { return new Color(0F, 0F, 0F, 0F); } }

        public static Color operator +(Color a, Color b)
        {
            return new Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
        }

        public static Color operator -(Color a, Color b)
        {
            return new Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
        }

        public static Color operator *(Color a, Color b)
        {
            return new Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
        }

        public static Color operator *(Color a, float d)
        {
            return new Color(a.r * d, a.g * d, a.b * d, a.a * d);
        }

        public static Color operator *(float d, Color a)
        {
            return new Color(a.r * d, a.g * d, a.b * d, a.a * d);
        }

        public static Color operator /(Color a, float d)
        {
            return new Color(a.r / d, a.g / d, a.b / d, a.a / d);
        }

        public static bool operator ==(Color lhs, Color rhs)
        {
            return (Vector4)lhs == (Vector4)rhs;
        }

        public static bool operator !=(Color lhs, Color rhs)
        {
            return (Vector4)lhs != (Vector4)rhs;
        }

        public static implicit operator Vector4(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public static implicit operator Color(Vector4 v)
        {
            return new Color(v.x, v.y, v.z, v.w);
        }

        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return MathBits.SameSingle(r, c.r) && MathBits.SameSingle(g, c.g) && MathBits.SameSingle(b, c.b) &&
                   MathBits.SameSingle(a, c.a);
        }

        public override int GetHashCode()
        {
            return ((Vector4)this).GetHashCode();
        }

        public override string ToString()
        {
            return string.Format("rgba({0:F3}, {1:F3}, {2:F3}, {3:F3})", new object[] {r, g, b, a});
        }

        public string ToString(string format)
        {
            return string.Format(kFormattedText, new object[] {r.ToString(format), g.ToString(format),
                                                               b.ToString(format), a.ToString(format)});
        }

        // Shared with Color32.
        internal const string kFormattedText = "rgba({0}, {1}, {2}, {3})";
    }

    // Four bytes, the engine's packed colour. It keeps the runtime's value-type equality and hash.
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Between the two bytes for t in [0, 1]; a NaN t gives 0.
        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            float vr = a.r + (b.r - a.r) * t;
            float vg = a.g + (b.g - a.g) * t;
            float vb = a.b + (b.b - a.b) * t;
            float va = a.a + (b.a - a.a) * t;
            return new Color32(TruncateToByte(vr), TruncateToByte(vg), TruncateToByte(vb), TruncateToByte(va));
        }

        // Clamped, scaled and truncated: 1 gives 255, 0.999 gives 254, NaN gives 0.
        public static implicit operator Color32(Color c)
        {
            float vr = Mathf.Clamp01(c.r) * 255F;
            float vg = Mathf.Clamp01(c.g) * 255F;
            float vb = Mathf.Clamp01(c.b) * 255F;
            float va = Mathf.Clamp01(c.a) * 255F;
            return new Color32(TruncateToByte(vr), TruncateToByte(vg), TruncateToByte(vb), TruncateToByte(va));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255F, c.g / 255F, c.b / 255F, c.a / 255F);
        }

        // Truncation toward zero to an unsigned integer, then its low 8 bits; NaN and negatives give 0.
        private static byte TruncateToByte(float v)
        {
            if (!(v > 0F))
                return 0;
            if (v >= 4294967296F)
                return 255;
            return (byte)((uint)v & 255u);
        }

        public override string ToString()
        {
            return string.Format(Color.kFormattedText, new object[] {r, g, b, a});
        }

        public string ToString(string format)
        {
            return string.Format(Color.kFormattedText, new object[] {r.ToString(format), g.ToString(format),
                                                                     b.ToString(format), a.ToString(format)});
        }
    }
}
