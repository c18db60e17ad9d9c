using VeltoEngine;

// Screen-space GUI elements that tweens animate, kept in a fixed grid of depth layers.
public static class TweenGuiLayers
{
    public static int layerCount = 5;
    public static int slotsPerLayer = 10;
    // Created on first use; a null entry is a free slot.
    public static TweenGuiRect[] elementSlots;
    public static int[] layerUsedCounts;
    // Set when an element is added; the reset clears the grid only then.
    public static bool elementsChanged;
    public static int elementStamp;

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
        int slot = id & 0xFFFF;
        int stamp = id >> 16;
        if (slot >= elementSlots.Length)
            return;
        TweenGuiRect element = elementSlots[slot];
        if (element != null && element.registryId != -1 && element.registryCounter == stamp)
            elementSlots[slot] = null;
    }
}
