using System;
using System.Collections.Generic;
using VeltoEngine;

// One texture holding many named images. An atlas may redirect to another that then answers for it,
// so every widget drawing from it can be switched at once.
public class UISpriteAtlas : MonoBehaviour
{
    // Longer chains than this are treated as broken (a cycle stored by older data).
    private const int MaxRedirectSteps = 64;

    [SerializeField] private Material atlasMaterial;
    [SerializeField] private List<UISpriteData> spriteList = new List<UISpriteData>();
    [SerializeField] private UISpriteAtlas redirectAtlas;
    [SerializeField] private List<UILegacySpriteEntry> legacySprites = new List<UILegacySpriteEntry>();
    [NonSerialized] private Dictionary<string, int> nameIndex = new Dictionary<string, int>();
    [SerializeField] private float atlasPixelScale = 1F;
    [SerializeField] private UICoordinateUnits legacyUnits = UICoordinateUnits.Pixels;
    [NonSerialized] private int premultipliedCache = -1;
    [NonSerialized] private bool cycleReported;

    // The atlas at the end of the redirect chain; this atlas itself when the chain loops.
    private UISpriteAtlas target
    {
        get
        {
            UISpriteAtlas a = this;
            for (int i = 0; i < MaxRedirectSteps; i++)
            {
                UISpriteAtlas next = a.redirectAtlas;
                if (!next)
                    return a;
                a = next;
            }
            if (!cycleReported)
            {
                cycleReported = true;
                Debug.LogError(UIKitConstants.AtlasRedirectLoopError + name, this);
            }
            return this;
        }
    }

    public Material material
    {
        get { return target.atlasMaterial; }
        set
        {
            UISpriteAtlas t = target;
            if (!t.atlasMaterial)
            {
                // Decided at the next query, so a first material of a premultiplied shader counts as one.
                t.premultipliedCache = -1;
                t.atlasMaterial = value;
                return;
            }
            t.NotifyUsers();
            t.premultipliedCache = -1;
            t.atlasMaterial = value;
            t.NotifyUsers();
        }
    }

    public List<UISpriteData> sprites
    {
        get
        {
            UISpriteAtlas t = target;
            if (t.spriteList.Count == 0)
                t.ConvertOwnLegacySprites();
            return t.spriteList;
        }
        set { target.spriteList = value ?? new List<UISpriteData>(); }
    }

    public List<UILegacySpriteEntry> legacyEntries
    {
        get { return legacySprites; }
    }

    public UICoordinateUnits legacyCoordinateUnits
    {
        get { return legacyUnits; }
        set { legacyUnits = value; }
    }

    public Texture texture
    {
        get
        {
            Material m = target.atlasMaterial;
            return m ? m.mainTexture : null;
        }
    }

    public float pixelScale
    {
        get { return target.atlasPixelScale; }
        set
        {
            UISpriteAtlas t = target;
            float v = Mathf.Clamp(value, 0.25F, 4F);
            if (t.atlasPixelScale == v)
                return;
            t.atlasPixelScale = v;
            t.NotifyUsers();
        }
    }

    public bool usesPremultipliedAlpha
    {
        get
        {
            UISpriteAtlas t = target;
            if (t.premultipliedCache == -1)
            {
                bool marked = UIKitShaderMarks.NameHas(t.atlasMaterial, UIKitConstants.PremultipliedShaderMarker);
                t.premultipliedCache = marked ? 1 : 0;
            }
            return t.premultipliedCache == 1;
        }
    }

    public UISpriteAtlas redirect
    {
        get { return redirectAtlas; }
        set
        {
            UISpriteAtlas v = value == this ? null : value;
            if (redirectAtlas == v)
                return;
            if (v && v.redirectAtlas == this)
                v.redirect = null;
            if (v && v.LeadsTo(this))
            {
                Debug.LogError(UIKitConstants.AtlasRedirectCycleError + name + " (" + v.name + ")", this);
                return;
            }
            if (redirectAtlas)
                NotifyUsers();
            redirectAtlas = v;
            if (v)
                atlasMaterial = null;
            NotifyUsers();
        }
    }

    public UISpriteData FindSprite(string spriteName)
    {
        return target.FindOwnSprite(spriteName);
    }

    private UISpriteData FindOwnSprite(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return null;
        if (spriteList.Count == 0)
            ConvertOwnLegacySprites();
        if (spriteList.Count == 0)
            return null;
        if (nameIndex == null)
            nameIndex = new Dictionary<string, int>();
        if (nameIndex.Count != spriteList.Count)
            RebuildNameIndex();
        int at;
        if (nameIndex.TryGetValue(spriteName, out at))
        {
            if (at >= 0 && at < spriteList.Count)
                return spriteList[at];
            RebuildNameIndex();
            return nameIndex.TryGetValue(spriteName, out at) ? spriteList[at] : null;
        }
        for (int i = 0; i < spriteList.Count; i++)
        {
            UISpriteData s = spriteList[i];
            if (s != null && !string.IsNullOrEmpty(s.name) && string.Equals(s.name, spriteName, StringComparison.Ordinal))
            {
                RebuildNameIndex();
                return s;
            }
        }
        return null;
    }

    public void RebuildNameIndex()
    {
        if (nameIndex == null)
            nameIndex = new Dictionary<string, int>();
        nameIndex.Clear();
        for (int i = 0; i < spriteList.Count; i++)
        {
            UISpriteData s = spriteList[i];
            if (s != null && s.name != null)
                nameIndex[s.name] = i;
        }
    }

    public void SortByName()
    {
        spriteList.Sort((a, b) => string.Compare(a.name, b.name, StringComparison.CurrentCulture));
    }

    public List<string> ListSpriteNames()
    {
        List<UISpriteData> list = sprites;
        List<string> names = new List<string>();
        for (int i = 0; i < list.Count; i++)
        {
            UISpriteData s = list[i];
            if (s != null && !string.IsNullOrEmpty(s.name))
                names.Add(s.name);
        }
        return names;
    }

    public List<string> ListSpriteNames(string filter)
    {
        if (string.IsNullOrEmpty(filter))
            return ListSpriteNames();
        List<UISpriteData> list = sprites;
        List<string> names = new List<string>();
        for (int i = 0; i < list.Count; i++)
        {
            UISpriteData s = list[i];
            if (s != null && s.name != null && string.Equals(s.name, filter, StringComparison.OrdinalIgnoreCase))
            {
                names.Add(s.name);
                return names;
            }
        }
        string[] pieces = filter.Split(new char[] {' '}, StringSplitOptions.RemoveEmptyEntries);
        for (int p = 0; p < pieces.Length; p++)
            pieces[p] = pieces[p].ToLower();
        for (int i = 0; i < list.Count; i++)
        {
            UISpriteData s = list[i];
            if (s == null || string.IsNullOrEmpty(s.name))
                continue;
            string lower = s.name.ToLower();
            bool all = true;
            for (int p = 0; p < pieces.Length && all; p++)
                all = lower.Contains(pieces[p]);
            if (all)
                names.Add(s.name);
        }
        return names;
    }

    public bool LeadsTo(UISpriteAtlas other)
    {
        if (!other)
            return false;
        UISpriteAtlas a = this;
        for (int i = 0; i <= MaxRedirectSteps && a; i++)
        {
            if (a == other)
                return true;
            a = a.redirectAtlas;
        }
        return false;
    }

    public static bool AreLinked(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (!a || !b)
            return false;
        return a == b || a.LeadsTo(b) || b.LeadsTo(a);
    }

    // Everything drawn from this atlas or the atlases it leads to is rebuilt, the far end first.
    public void NotifyUsers()
    {
        List<UISpriteAtlas> chain = new List<UISpriteAtlas>();
        UISpriteAtlas a = this;
        while (a && chain.Count < MaxRedirectSteps && !chain.Contains(a))
        {
            chain.Add(a);
            a = a.redirectAtlas;
        }
        UIAtlasSprite[] users = UIKitTools.FindAllOfType<UIAtlasSprite>();
        VeltoEngine.Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(UIKitFont));
        UITextLabel[] labels = UIKitTools.FindAllOfType<UITextLabel>();
        for (int c = chain.Count - 1; c >= 0; c--)
        {
            for (int i = 0; i < users.Length; i++)
            {
                UIAtlasSprite sprite = users[i];
                UISpriteAtlas used = sprite.atlas;
                if (AreLinked(used, chain[c]))
                {
                    sprite.atlas = null;
                    sprite.atlas = used;
                }
            }
            for (int i = 0; i < fonts.Length; i++)
            {
                UIKitFont font = fonts[i] as UIKitFont;
                UISpriteAtlas used = font ? font.atlas : null;
                if (AreLinked(used, chain[c]))
                {
                    font.atlas = null;
                    font.atlas = used;
                }
            }
            for (int i = 0; i < labels.Length; i++)
            {
                UITextLabel label = labels[i];
                UIKitFont font = label ? label.kitFont : null;
                if (font && AreLinked(font.atlas, chain[c]))
                {
                    label.kitFont = null;
                    label.kitFont = font;
                }
            }
        }
    }

    public bool ConvertLegacySprites()
    {
        return target.ConvertOwnLegacySprites();
    }

    private bool ConvertOwnLegacySprites()
    {
        if (spriteList.Count != 0 || legacySprites == null || legacySprites.Count == 0 || !atlasMaterial)
            return false;
        Texture tex = atlasMaterial.mainTexture;
        int tw = tex ? tex.width : 512;
        int th = tex ? tex.height : 512;
        for (int i = 0; i < legacySprites.Count; i++)
        {
            UILegacySpriteEntry e = legacySprites[i];
            Rect outer = e.outer;
            Rect inner = e.inner;
            if (legacyUnits == UICoordinateUnits.TextureUnits)
            {
                outer = UIGeometryMath.UvToPixelRect(outer, tw, th, true);
                inner = UIGeometryMath.UvToPixelRect(inner, tw, th, true);
            }
            UISpriteData s = new UISpriteData();
            s.name = e.name;
            s.x = Mathf.RoundToInt(outer.x);
            s.y = Mathf.RoundToInt(outer.y);
            s.width = Mathf.RoundToInt(outer.width);
            s.height = Mathf.RoundToInt(outer.height);
            s.padLeft = Mathf.RoundToInt(e.padLeft * outer.width);
            s.padRight = Mathf.RoundToInt(e.padRight * outer.width);
            s.padTop = Mathf.RoundToInt(e.padTop * outer.height);
            s.padBottom = Mathf.RoundToInt(e.padBottom * outer.height);
            s.insetLeft = Mathf.RoundToInt(inner.x - outer.x);
            s.insetRight = Mathf.RoundToInt(outer.xMax - inner.xMax);
            s.insetTop = Mathf.RoundToInt(inner.y - outer.y);
            s.insetBottom = Mathf.RoundToInt(outer.yMax - inner.yMax);
            spriteList.Add(s);
        }
        legacySprites.Clear();
        return true;
    }
}
