using VeltoEngine;

// A hand-made arrangement of items at a keypoint: a preset by index, a random preset of a group, or
// its own elements.
[System.Serializable]
public class SpawnPattern
{
    public PatternElement[] elements;
    public PatternMode mode;
    public Vector3 offset;
    public int presetIndex = -2;
    public int group;
}

public enum PatternMode
{
    Preset = 0,
    RandomOfGroup = 1,
    Elements = 2,
}

[System.Serializable]
public class PatternPreset
{
    public PatternElement[] elements;
    public int group;
}

[System.Serializable]
public class PatternElement
{
    public SpawnRuleRef ruleRef = new SpawnRuleRef();
    public PatternGrid grid;
    public PatternShape shape;
    public int count;
    public Vector3 offset;
    public float length;
    public float height;
    public bool applyPlacementOffset = true;
    public int easing;
    public bool includeEnd = true;
    public float spacing = 2F;
}

public enum PatternShape
{
    Single = 0,
    Line = 1,
    Grid = 2,
}

[System.Serializable]
public class PatternGrid
{
    public int[] rowLengths;
    // Bit c + 1 of a row's mask holds cell c.
    public int[] rowMasks;
    public int rowCount;
}
