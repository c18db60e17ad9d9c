using VeltoEngine;

// Range settings that behaviours keep: a min/max pair, or a start and a width with a flag that says
// whether a value is drawn. A draw comes from the stream given, or from the engine's shared sequence.
// Nothing is validated: min may exceed max and a width may be negative.
[System.Serializable]
public struct MinMaxInt
{
    public int min;
    public int max;

    public MinMaxInt(int min, int max)
    {
        this.min = min;
        this.max = max;
    }

    public float GetRange()
    {
        return max - min;
    }

    public int GetRandom(RandomStream random = null)
    {
        return RandomStream.Range(random, min, max);
    }

    public override string ToString()
    {
        return string.Format(RangeText.Format, min, max);
    }
}

[System.Serializable]
public struct MinMaxFloat
{
    public float min;
    public float max;

    public MinMaxFloat(float min, float max)
    {
        this.min = min;
        this.max = max;
    }

    public float GetRange()
    {
        return max - min;
    }

    public float GetRandom(RandomStream random = null)
    {
        return RandomStream.Range(random, min, max);
    }

    public float Lerp(float t)
    {
        return Mathf.Lerp(min, max, t);
    }

    public float InverseLerp(float value)
    {
        return Mathf.Clamp01((value - min) / (max - min));
    }

    public override string ToString()
    {
        return string.Format(RangeText.Format, min, max);
    }
}

[System.Serializable]
public struct MinMaxVector2
{
    public Vector2 min;
    public Vector2 max;

    public MinMaxVector2(Vector2 min, Vector2 max)
    {
        this.min = min;
        this.max = max;
    }

    public Vector2 GetRange()
    {
        return max - min;
    }

    public Vector2 GetRandom(RandomStream random = null)
    {
        float x = RandomStream.Range(random, min.x, max.x);
        float y = RandomStream.Range(random, min.y, max.y);
        return new Vector2(x, y);
    }

    // Not clamped: t outside 0..1 extrapolates.
    public Vector2 Lerp(float t)
    {
        return min + GetRange() * t;
    }
}

[System.Serializable]
public struct MinMaxVector3
{
    public Vector3 min;
    public Vector3 max;

    public MinMaxVector3(Vector3 min, Vector3 max)
    {
        this.min = min;
        this.max = max;
    }

    public Vector3 GetRange()
    {
        return max - min;
    }

    public Vector3 GetRandom(RandomStream random = null)
    {
        float x = RandomStream.Range(random, min.x, max.x);
        float y = RandomStream.Range(random, min.y, max.y);
        float z = RandomStream.Range(random, min.z, max.z);
        return new Vector3(x, y, z);
    }

    // Not clamped: t outside 0..1 extrapolates.
    public Vector3 Lerp(float t)
    {
        return min + GetRange() * t;
    }
}

[System.Serializable]
public struct MinRangeInt
{
    public bool randomize;
    public int min;
    public int range;

    public MinRangeInt(int min, int range) : this(true, min, range)
    {
    }

    public MinRangeInt(bool randomize, int min, int range)
    {
        this.randomize = randomize;
        this.min = min;
        this.range = range;
    }

    public int max
    {
        get { return min + range; }
        set { range = value - min; }
    }

    // min + range itself is never returned.
    public int GetValue(RandomStream random = null)
    {
        return randomize ? RandomStream.Range(random, min, min + range) : min;
    }

    public override string ToString()
    {
        return string.Format(RangeText.Format, min, range);
    }
}

[System.Serializable]
public struct MinRangeFloat
{
    public bool randomize;
    public float min;
    public float range;

    public MinRangeFloat(float min, float range) : this(true, min, range)
    {
    }

    public MinRangeFloat(bool randomize, float min, float range)
    {
        this.randomize = randomize;
        this.min = min;
        this.range = range;
    }

    public float GetValue(RandomStream random = null)
    {
        return randomize ? RandomStream.Range(random, min, min + range) : min;
    }

    public float Lerp(float t)
    {
        return Mathf.Lerp(min, min + range, t);
    }

    public override string ToString()
    {
        return string.Format(RangeText.Format, min, range);
    }
}

[System.Serializable]
public struct MinRangeVector2
{
    public bool randomize;
    public Vector2 min;
    public Vector2 range;

    public MinRangeVector2(Vector2 min, Vector2 range) : this(true, min, range)
    {
    }

    public MinRangeVector2(bool randomize, Vector2 min, Vector2 range)
    {
        this.randomize = randomize;
        this.min = min;
        this.range = range;
    }

    public Vector2 GetValue(RandomStream random = null)
    {
        if (!randomize)
            return min;
        float x = RandomStream.Range(random, min.x, min.x + range.x);
        float y = RandomStream.Range(random, min.y, min.y + range.y);
        return new Vector2(x, y);
    }
}

[System.Serializable]
public struct MinRangeVector3
{
    public bool randomize;
    public Vector3 min;
    public Vector3 range;

    public MinRangeVector3(Vector3 min, Vector3 range) : this(true, min, range)
    {
    }

    public MinRangeVector3(bool randomize, Vector3 min, Vector3 range)
    {
        this.randomize = randomize;
        this.min = min;
        this.range = range;
    }

    public Vector3 GetValue(RandomStream random = null)
    {
        if (!randomize)
            return min;
        float x = RandomStream.Range(random, min.x, min.x + range.x);
        float y = RandomStream.Range(random, min.y, min.y + range.y);
        float z = RandomStream.Range(random, min.z, min.z + range.z);
        return new Vector3(x, y, z);
    }
}

internal static class RangeText
{
    public const string Format = "[{0}, {1}]";
}
