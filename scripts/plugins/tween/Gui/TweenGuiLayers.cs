using VeltoEngine;

// Screen-space GUI elements that tweens animate, kept in a fixed grid of depth layers, drawn a
// layer at a time; and the arbitration of presses between overlapping buttons of different depths.
public static class TweenGuiLayers
{
    public static int layerCount = 5;
    public static int slotsPerLayer = 10;
    public static int buttonSlotCount = 24;
    // Created on first use; a null entry is a free slot.
    public static TweenGuiRect[] elementSlots;
    public static int[] layerUsedCounts;
    public static Rect[] buttonRects;
    // -1 marks a free registry slot.
    public static int[] buttonDepths;
    public static int[] buttonFrames;
    public static TweenGuiRect currentElement;
    public static Color savedGuiColor = Color.white;
    // Set when an element is added; the reset clears the grid only then.
    public static bool elementsChanged;
    public static int elementStamp;

    // An id keeps the slot in its low 16 bits and the stamp in the 15 above, so it never turns
    // negative and a stamp always compares equal to what was stored.
    public const int StampMask = 0x7FFF;
    public const int SlotMask = 0xFFFF;

    const string InvisibleLabel = "TweenGuiLayers: label text has a transparent colour and will not show: ";
    const string LayerFull = "TweenGuiLayers: no free slot left in layer ";
    const string BadDepth = "TweenGuiLayers: no layer of depth ";

    static void EnsureArrays()
    {
        if (elementSlots == null)
            elementSlots = new TweenGuiRect[layerCount * slotsPerLayer];
        if (layerUsedCounts == null)
            layerUsedCounts = new int[layerCount];
    }

    static bool DepthInRange(int depth)
    {
        if (depth >= 0 && depth < layerCount)
            return true;
        Debug.LogError(BadDepth + depth + " (0 to " + (layerCount - 1) + ")");
        return false;
    }

    // After a scene load: forget every element.
    public static void ResetLayers()
    {
        if (!elementsChanged)
            return;
        elementsChanged = false;
        if (elementSlots != null)
        {
            for (int i = 0; i < elementSlots.Length; i++)
                elementSlots[i] = null;
        }
        if (layerUsedCounts != null)
        {
            for (int i = 0; i < layerUsedCounts.Length; i++)
                layerUsedCounts[i] = 0;
        }
    }

    // Clears the element's slot when the id (slot | stamp << 16) still names it.
    public static void RemoveElement(int id)
    {
        if (id < 0 || elementSlots == null)
            return;
        int slot = id & SlotMask;
        int stamp = (id >> 16) & StampMask;
        if (slot >= elementSlots.Length)
            return;
        TweenGuiRect element = elementSlots[slot];
        if (element != null && element.registryId != -1 && (element.registryCounter & StampMask) == stamp)
            elementSlots[slot] = null;
    }

    public static TweenGuiRect AddElement(TweenGuiRect element, int depth)
    {
        if (element == null || !DepthInRange(depth))
            return null;
        elementsChanged = true;
        EnsureArrays();
        RemoveElement(element.UniqueId());
        if (element.drawMode == 1 && element.guiStyle != null && element.guiStyle.normal.textColor.a <= 0F)
            Debug.LogWarning(InvisibleLabel + element.labelText);
        if (float.IsPositiveInfinity(element.referenceArea.width))
            element.referenceArea = new Rect(0F, 0F, (float)Screen.width, (float)Screen.height);
        for (int p = 0; p < slotsPerLayer; p++)
        {
            int slot = depth * slotsPerLayer + p;
            if (elementSlots[slot] != null)
                continue;
            elementSlots[slot] = element;
            element.opacityActive = true;
            element.rotationActive = true;
            element.SetId(slot, elementStamp & StampMask);
            if (p >= layerUsedCounts[depth])
                layerUsedCounts[depth] = p + 1;
            elementStamp = (elementStamp + 1) & StampMask;
            return element;
        }
        Debug.LogError(LayerFull + depth);
        return null;
    }

    public static TweenGuiRect AddLabel(Rect rect, string text, int depth)
    {
        TweenGuiRect element = new TweenGuiRect(rect);
        element.drawMode = 1;
        element.labelText = text;
        return AddElement(element, depth);
    }

    public static TweenGuiRect AddTexture(Rect rect, Texture texture, int depth)
    {
        TweenGuiRect element = new TweenGuiRect(rect);
        element.drawMode = 0;
        element.image = texture;
        return AddElement(element, depth);
    }

    public static void DrawLayer(int depth)
    {
        if (!elementsChanged || !DepthInRange(depth))
            return;
        EnsureArrays();
        int used = layerUsedCounts[depth];
        if (used == 0)
            return;
        savedGuiColor = GUI.color;
        int first = depth * slotsPerLayer;
        for (int slot = first; slot < first + used; slot++)
        {
            currentElement = elementSlots[slot];
            if (currentElement != null)
                DrawElement(currentElement);
        }
        currentElement = null;
        GUI.color = savedGuiColor;
    }

    static void DrawElement(TweenGuiRect element)
    {
        Rect r = element.CurrentRect;
        Vector2 m = element.marginOffset;
        Rect f = element.referenceArea;
        bool relative = element.scaleByReference;
        if (element.tintActive)
            GUI.color = element.tint;
        if (element.drawMode == 1)
        {
            if (element.guiStyle != null)
                GUI.skin.labelStyle = element.guiStyle;
            Rect placed = relative
                ? new Rect((r.x + m.x + f.x) * f.width, (r.y + m.y + f.y) * f.height, r.width * f.width, r.height * f.height)
                : new Rect(r.x + m.x, r.y + m.y, r.width, r.height);
            GUI.Label(placed, element.labelText);
        }
        else if (element.drawMode == 0 && element.image != null)
        {
            Vector2 size = relative ? new Vector2(0F, r.height * f.height) : new Vector2(r.width, r.height);
            if (element.sizeFromHeight)
                size.x = (float)element.image.width / (float)element.image.height * size.y;
            Rect placed = relative
                ? new Rect((r.x + m.x + f.x) * f.width, (r.y + m.y + f.y) * f.height, size.x, size.y)
                : new Rect(r.x + m.x, r.y + m.y, size.x, size.y);
            GUI.DrawImage(placed, element.image);
        }
    }

    public static bool IsOnScreen(Rect r)
    {
        return !(r.x + r.width < 0F || (float)Screen.width < r.x || (float)Screen.height < r.y || r.y + r.height < 0F);
    }

    public static Vector2 PointerPosition()
    {
        if (Input.touchCount > 0)
            return Input.GetTouch(0).position;
        if (Input.GetMouseButton(0))
        {
            Vector3 mouse = Input.mousePosition;
            return new Vector2(mouse.x, mouse.y);
        }
        return new Vector2(float.NegativeInfinity, float.NegativeInfinity);
    }

    public static bool PressedInRect(Rect r)
    {
        return PointInRect(PointerPosition(), r);
    }

    public static bool PointInRect(Vector2 p, Rect r)
    {
        if (p.x < 0F)
            return false;
        float y = (float)Screen.height - p.y;
        return r.x < p.x && p.x < r.x + r.width && r.y < y && y < r.y + r.height;
    }

    public static bool ButtonIsFree(Rect r, int depth)
    {
        if (buttonDepths == null)
        {
            buttonRects = new Rect[buttonSlotCount];
            buttonFrames = new int[buttonSlotCount];
            buttonDepths = new int[buttonSlotCount];
            for (int i = 0; i < buttonSlotCount; i++)
                buttonDepths[i] = -1;
        }
        bool free = true;
        bool placed = false;
        int frame = Time.frameCount;
        for (int i = 0; i < buttonSlotCount; i++)
        {
            if (buttonDepths[i] >= 0)
            {
                if (buttonFrames[i] + 1 < frame)
                    buttonDepths[i] = -1;
                else if (buttonDepths[i] > depth && PressedInRect(buttonRects[i]))
                    free = false;
            }
            if (!placed && buttonDepths[i] < 0)
            {
                placed = true;
                buttonDepths[i] = depth;
                buttonRects[i] = r;
                buttonFrames[i] = frame;
            }
        }
        return free;
    }
}
