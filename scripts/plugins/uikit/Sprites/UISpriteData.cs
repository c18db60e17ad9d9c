using System;
using VeltoEngine;

// One image of an atlas, in atlas pixels from the top-left corner, y down.
[Serializable]
public class UISpriteData
{
    public string name = UIKitConstants.SpriteRecordDefaultName;
    public int x;
    public int y;
    public int width;
    public int height;
    public int insetLeft;
    public int insetRight;
    public int insetTop;
    public int insetBottom;
    public int padLeft;
    public int padRight;
    public int padTop;
    public int padBottom;

    public bool hasInsets
    {
        get { return (insetLeft | insetRight | insetTop | insetBottom) != 0; }
    }

    public bool hasPadding
    {
        get { return (padLeft | padRight | padTop | padBottom) != 0; }
    }

    public void SetRect(int x, int y, int width, int height)
    {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    public void SetPadding(int left, int bottom, int right, int top)
    {
        padLeft = left;
        padBottom = bottom;
        padRight = right;
        padTop = top;
    }

    public void SetInsets(int left, int bottom, int right, int top)
    {
        insetLeft = left;
        insetBottom = bottom;
        insetRight = right;
        insetTop = top;
    }

    public void CopyFrom(UISpriteData other)
    {
        name = other.name;
        x = other.x;
        y = other.y;
        width = other.width;
        height = other.height;
        CopyInsetsFrom(other);
        padLeft = other.padLeft;
        padRight = other.padRight;
        padTop = other.padTop;
        padBottom = other.padBottom;
    }

    public void CopyInsetsFrom(UISpriteData other)
    {
        insetLeft = other.insetLeft;
        insetRight = other.insetRight;
        insetTop = other.insetTop;
        insetBottom = other.insetBottom;
    }
}

// The older stored form of an atlas record, converted on the atlas's first use.
[Serializable]
public class UILegacySpriteEntry
{
    public string name = UIKitConstants.LegacySpriteDefaultName;
    public Rect outer = new Rect(0F, 0F, 1F, 1F);
    public Rect inner = new Rect(0F, 0F, 1F, 1F);
    public bool rotated;
    public float padLeft;
    public float padRight;
    public float padTop;
    public float padBottom;

    public bool hasPadding
    {
        get { return padLeft != 0F || padRight != 0F || padTop != 0F || padBottom != 0F; }
    }
}

public enum UICoordinateUnits
{
    Pixels = 0,
    TextureUnits = 1,
}
