using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One glyph record of a font.
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
    }

    // A font asset. A dynamic font renders characters into its texture on request; when the
    // texture has to be rebuilt every glyph rectangle obtained before is stale, and the handlers
    // are told.
    public sealed class Font : Object
    {
        public delegate void TextureRebuildHandler();

        private TextureRebuildHandler m_TextureRebuildHandler;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        public extern bool dynamic { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public event TextureRebuildHandler textureRebuildEvent
        {
            add
            {
                lock (this)
                    m_TextureRebuildHandler = (TextureRebuildHandler)Delegate.Combine(m_TextureRebuildHandler, value);
            }
            remove
            {
                lock (this)
                    m_TextureRebuildHandler = (TextureRebuildHandler)Delegate.Remove(m_TextureRebuildHandler, value);
            }
        }

        // Replaces every handler added through the event.
        public TextureRebuildHandler textureRebuildHandler
        {
            get { return m_TextureRebuildHandler; }
            set { m_TextureRebuildHandler = value; }
        }

        // Native code calls this by name on the main thread after a rebuild of the texture.
        private void InvokeFontTextureRebuildCallback_Internal()
        {
            TextureRebuildHandler handler = m_TextureRebuildHandler;
            if (handler != null)
                handler();
        }

        public static int MaxVertexCountForString(string str)
        {
            return str.Length * 4 + 4;
        }
    }

    public enum HorizontalWrapMode
    {
        Wrap = 0,
        Overflow = 1,
    }

    public enum VerticalWrapMode
    {
        Truncate = 0,
        Overflow = 1,
    }

    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public FontStyle fontStyle;
        public TextAnchor textAnchor;
        public bool resizeTextForBestFit;
        public int resizeTextMinSize;
        public int resizeTextMaxSize;
        public bool updateBounds;
        public VerticalWrapMode verticalOverflow;
        public HorizontalWrapMode horizontalOverflow;
        public Vector2 generationExtents;
        public Vector2 pivot;
        public bool generateOutOfBounds;

        static bool CompareColors(Color left, Color right)
        {
            Color32 a = left;
            Color32 b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        static float AbsOf(float value)
        {
            return value < 0F ? -value : value;
        }

        // |a - b| < max(0.000001 * max(|a|, |b|), 8 * smallest normal).
        static bool Approximately(float a, float b)
        {
            float absA = AbsOf(a);
            float absB = AbsOf(b);
            float larger = absA > absB ? absA : absB;
            float tolerance = 1E-06F * larger;
            float floor = 9.403955E-38F;
            float limit = tolerance > floor ? tolerance : floor;
            float difference = AbsOf(b - a);
            return difference < limit;
        }

        static bool CompareVector2(Vector2 left, Vector2 right)
        {
            return Approximately(left.x, right.x) && Approximately(left.y, right.y);
        }

        // generateOutOfBounds is not compared.
        public bool Equals(TextGenerationSettings other)
        {
            return CompareColors(color, other.color) && fontSize == other.fontSize &&
                   Approximately(lineSpacing, other.lineSpacing) && richText == other.richText &&
                   fontStyle == other.fontStyle && textAnchor == other.textAnchor &&
                   resizeTextForBestFit == other.resizeTextForBestFit &&
                   resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
                   updateBounds == other.updateBounds && verticalOverflow == other.verticalOverflow &&
                   horizontalOverflow == other.horizontalOverflow && CompareVector2(generationExtents, other.generationExtents) &&
                   CompareVector2(pivot, other.pivot) && font == other.font;
        }
    }

    // Lays a string out with a font into vertices, characters and lines; the last request and its
    // result are kept so that an equal request does not lay out again.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TextGenerator : IDisposable
    {
        internal IntPtr m_Ptr;
        private string m_LastString;
        private TextGenerationSettings m_LastSettings;
        private bool m_HasGenerated;
        private bool m_LastValid;
        private readonly List<UIVertex> m_Verts;
        private readonly List<UICharInfo> m_Characters;
        private readonly List<UILineInfo> m_Lines;
        private bool m_CachedVerts;
        private bool m_CachedCharacters;
        private bool m_CachedLines;

        public TextGenerator() : this(50)
        {
        }

        public TextGenerator(int initialCapacity)
        {
            m_Verts = new List<UIVertex>((initialCapacity + 1) * 4);
            m_Characters = new List<UICharInfo>(initialCapacity + 1);
            m_Lines = new List<UILineInfo>(20);
            Init();
        }

        ~TextGenerator()
        {
            ((IDisposable)this).Dispose();
        }

        void IDisposable.Dispose()
        {
            Dispose_cpp();
        }

        public void Dispose()
        {
            Dispose_cpp();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Dispose_cpp();

        public void Invalidate()
        {
            m_HasGenerated = false;
        }

        TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != FontStyle.Normal)
            {
                Debug.LogWarning("Font size and style overrides are only supported for dynamic fonts.");
                settings.fontSize = 0;
                settings.fontStyle = FontStyle.Normal;
            }
            if (settings.resizeTextForBestFit)
            {
                Debug.LogWarning("BestFit is only supported for dynamic fonts.");
                settings.resizeTextForBestFit = false;
            }
            return settings;
        }

        public bool Populate(string str, TextGenerationSettings settings)
        {
            if (m_HasGenerated && string.Equals(str, m_LastString, StringComparison.Ordinal) && settings.Equals(m_LastSettings))
                return m_LastValid;
            m_LastString = str;
            m_HasGenerated = true;
            m_CachedVerts = false;
            m_CachedCharacters = false;
            m_CachedLines = false;
            m_LastSettings = settings;
            TextGenerationSettings valid = ValidatedSettings(settings);
            m_LastValid = INTERNAL_CALL_Populate_Internal_cpp(this, str, valid.font, ref valid.color, valid.fontSize,
                                                              valid.lineSpacing, valid.fontStyle, valid.richText,
                                                              valid.resizeTextForBestFit, valid.resizeTextMinSize,
                                                              valid.resizeTextMaxSize, valid.verticalOverflow,
                                                              valid.horizontalOverflow, valid.updateBounds,
                                                              valid.textAnchor, valid.generationExtents.x,
                                                              valid.generationExtents.y, valid.pivot.x, valid.pivot.y,
                                                              valid.generateOutOfBounds);
            return m_LastValid;
        }

        public float PreferredWidthFor(string str, TextGenerationSettings settings)
        {
            settings.horizontalOverflow = HorizontalWrapMode.Overflow;
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.width;
        }

        public float PreferredHeightFor(string str, TextGenerationSettings settings)
        {
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.updateBounds = true;
            Populate(str, settings);
            return rectExtents.height;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font,
                                                                       ref Color color, int fontSize, float lineSpacing,
                                                                       FontStyle style, bool richText,
                                                                       bool resizeTextForBestFit, int resizeTextMinSize,
                                                                       int resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
                                                                       HorizontalWrapMode horizontalOverflow,
                                                                       bool updateBounds, TextAnchor anchor, float extentsX,
                                                                       float extentsY, float pivotX, float pivotY,
                                                                       bool generateOutOfBounds);

        public IList<UIVertex> vertices
        {
            get
            {
                if (!m_CachedVerts)
                {
                    GetVertices(m_Verts);
                    m_CachedVerts = true;
                }
                return m_Verts;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CachedCharacters)
                {
                    GetCharacters(m_Characters);
                    m_CachedCharacters = true;
                }
                return m_Characters;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_CachedLines)
                {
                    GetLines(m_Lines);
                    m_CachedLines = true;
                }
                return m_Lines;
            }
        }

        public void GetVertices(List<UIVertex> vertices)
        {
            GetVerticesInternal(vertices);
        }

        public void GetCharacters(List<UICharInfo> characters)
        {
            GetCharactersInternal(characters);
        }

        public void GetLines(List<UILineInfo> lines)
        {
            GetLinesInternal(lines);
        }

        public int visibleCharacterCount
        {
            get
            {
                int quads = (vertexCount - 4) / 4;
                int visible = quads > 0 ? quads : 0;
                return m_LastString.Length < visible ? m_LastString.Length : visible;
            }
        }

        public extern Rect rectExtents { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int characterCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int lineCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int fontSizeUsedForBestFit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetVerticesInternal(object vertices);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UIVertex[] GetVerticesArray();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetCharactersInternal(object characters);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UICharInfo[] GetCharactersArray();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetLinesInternal(object lines);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern UILineInfo[] GetLinesArray();
    }

    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
    }
}
