using VeltoEngine;

// A rectangle of the immediate-mode GUI that tweens animate: position and size, a margin offset,
// an opacity and a rotation about a point. Reading CurrentRect applies its opacity and rotation
// to the GUI state.
public class TweenGuiRect
{
    public string labelText;
    public GUIStyle guiStyle;
    public Texture image;
    public Rect area;
    public float opacity;
    public float angle;
    public Vector2 rotationCenter;
    public Vector2 marginOffset;
    public Rect referenceArea;
    public bool rotationActive;
    public bool rotationDone;
    public bool opacityActive;
    public int drawMode;
    public bool tintActive;
    public Color tint;
    public bool fitFontToHeight;
    public bool scaleByReference;
    public bool sizeFromHeight;
    public int registryId;
    public int registryCounter;

    // A rectangle changed the GUI colour's alpha; the next one drawn puts it back to 1 first.
    public static bool guiColorTouched;

    public TweenGuiRect()
    {
        Defaults();
        Reset();
        opacityActive = true;
        rotationActive = true;
        area = new Rect(0F, 0F, 1F, 1F);
    }

    public TweenGuiRect(Rect rect)
    {
        Defaults();
        area = rect;
        Reset();
    }

    public TweenGuiRect(float x, float y, float width, float height)
        : this(x, y, width, height, 1F, 0F)
    {
    }

    public TweenGuiRect(float x, float y, float width, float height, float opacity)
        : this(x, y, width, height, opacity, 0F)
    {
    }

    public TweenGuiRect(float x, float y, float width, float height, float opacity, float angle)
    {
        Defaults();
        area = new Rect(x, y, width, height);
        this.opacity = opacity;
        this.angle = angle;
        opacityActive = false;
        rotationActive = false;
        if (angle != 0F)
        {
            rotationActive = true;
            CenterPivot();
        }
    }

    private void Defaults()
    {
        referenceArea = new Rect(0F, 0F, float.PositiveInfinity, float.PositiveInfinity);
        tint = new Color(1F, 1F, 1F, 1F);
        registryId = -1;
    }

    public void Reset()
    {
        opacity = 1F;
        angle = 0F;
        opacityActive = false;
        rotationActive = false;
        marginOffset = new Vector2(0F, 0F);
        sizeFromHeight = false;
        tintActive = false;
    }

    // The rotation point becomes the rectangle's centre under the GUI matrix, unless one is set.
    public void CenterPivot()
    {
        Matrix4x4 m = GUI.matrix;
        if (rotationCenter == new Vector2(0F, 0F))
            rotationCenter = new Vector2((area.x + area.width * 0.5F) * m[0, 0] + m[0, 3],
                                         (area.y + area.height * 0.5F) * m[1, 1] + m[1, 3]);
    }

    public Rect CurrentRect
    {
        get
        {
            if (guiColorTouched)
            {
                guiColorTouched = false;
                Color c = GUI.color;
                GUI.color = new Color(c.r, c.g, c.b, 1F);
            }
            if (rotationActive)
            {
                if (rotationDone)
                {
                    rotationDone = false;
                    rotationActive = false;
                    rotationCenter = new Vector2(0F, 0F);
                }
                else
                {
                    GUIUtility.RotateGUIAround(angle, rotationCenter);
                }
            }
            if (opacityActive)
            {
                Color c = GUI.color;
                GUI.color = new Color(c.r, c.g, c.b, opacity);
                guiColorTouched = true;
            }
            if (fitFontToHeight && guiStyle != null)
                guiStyle.fontSize = (int)(scaleByReference ? area.height * referenceArea.height : area.height);
            return area;
        }
    }

    public float x
    {
        get { return area.x; }
        set { area.x = value; }
    }

    public float y
    {
        get { return area.y; }
        set { area.y = value; }
    }

    public float width
    {
        get { return area.width; }
        set { area.width = value; }
    }

    public float height
    {
        get { return area.height; }
        set { area.height = value; }
    }

    public void SetArea(Rect rect)
    {
        area = rect;
    }

    public TweenGuiRect SetGuiStyle(GUIStyle style)
    {
        guiStyle = style;
        return this;
    }

    public TweenGuiRect SetFitFontToHeight(bool fit)
    {
        fitFontToHeight = fit;
        return this;
    }

    public TweenGuiRect SetTint(Color color)
    {
        tint = color;
        tintActive = true;
        return this;
    }

    public TweenGuiRect SetOpacity(float value)
    {
        opacity = value;
        return this;
    }

    public TweenGuiRect SetLabelText(string text)
    {
        labelText = text;
        return this;
    }

    public TweenGuiRect SetScaleByReference(bool scale, Rect reference)
    {
        scaleByReference = scale;
        referenceArea = reference;
        return this;
    }

    public TweenGuiRect SetScaleByReference(bool scale)
    {
        return SetScaleByReference(scale, new Rect(0F, 0F, (float)Screen.width, (float)Screen.height));
    }

    public TweenGuiRect SetSizeFromHeight(bool fromHeight)
    {
        sizeFromHeight = fromHeight;
        return this;
    }

    public override string ToString()
    {
        return TweenConstants.GuiRectXLabel + area.x + TweenConstants.GuiRectYLabel + area.y +
               TweenConstants.GuiRectWidthLabel + area.width + TweenConstants.GuiRectHeightLabel + area.height;
    }

    public bool HasId()
    {
        return registryId != -1;
    }

    public int UniqueId()
    {
        return registryId | (registryCounter << 16);
    }

    public void SetId(int id, int counter)
    {
        registryId = id;
        registryCounter = counter;
    }
}
