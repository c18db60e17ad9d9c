using System;
using VeltoEngine;

// One segment of the running ground: starts where the previous one ended, spans size.x and rises by
// size.y along an easing curve.
[Serializable]
public struct Keypoint
{
    public int id;
    public Vector2 size;
    public Vector2 end;
    public int curve;
    public float stepScale;
    public bool isPit;
    public bool secondFlag;
    public bool pitCover;
    public float pitOffset;
    public bool pitMirror;
    public int pointTag;
    public bool thirdFlag;
    // Read by the item spawner: the pattern queued at the start, and the marker items and span object.
    public bool hasPattern;
    public SpawnPattern pattern;
    public bool decorate;
    public bool hasLead;
    public float leadDistance;
    public bool extraMarker;

    public Vector2 Size
    {
        get { return new Vector2(size.x, size.y); }
        set { size.x = value.x; size.y = value.y; }
    }

    public Vector2 End
    {
        get { return new Vector2(end.x, end.y); }
        set { end.x = value.x; end.y = value.y; }
    }

    public Vector2 StartPoint { get { return end - size; } }

    public float StartX { get { return end.x - size.x; } }

    public float EndX { get { return end.x; } }

    public float CenterX { get { return end.x - size.x / 2F; } }

    public Vector2 CenterPoint { get { return end - size / 2F; } }
}
