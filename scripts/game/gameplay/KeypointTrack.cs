using System.Text;
using VeltoEngine;

// The keypoints of the current run in a fixed array: appended at the back, dropped at the front once
// the player has passed them.
public class KeypointTrack
{
    public const int Capacity = 50;

    public Keypoint[] keypoints;
    public int lastIndex;
    public Vector2 trackEnd;
    public int nextId;

    // A full track refuses appends; the warning is logged once per track so a stuck generator does
    // not flood the log every frame.
    private bool fullReported;

    public KeypointTrack(Vector2 origin)
    {
        keypoints = new Keypoint[Capacity];
        lastIndex = -1;
        trackEnd = origin;
        keypoints[0].end = origin;
    }

    public int Count { get { return lastIndex + 1; } }

    public Vector2 End { get { return trackEnd; } }

    public bool Has(int index)
    {
        return index <= lastIndex;
    }

    public TerrainStyle CurrentStyle
    {
        get
        {
            GameWorld world = GameWorld.Instance;
            return world != null ? world.CurrentStyle : null;
        }
    }

    private bool IsFull()
    {
        if (lastIndex < Capacity - 1)
            return false;
        if (!fullReported)
        {
            fullReported = true;
            Debug.LogWarning("The keypoint track is full (" + Capacity + " keypoints): nothing more is appended until the front is trimmed");
        }
        return true;
    }

    public Keypoint GetOrCreate(int index)
    {
        if (index >= Capacity)
            Debug.LogWarning("Keypoint " + index + " asked for: the track holds " + Capacity);
        if (index > lastIndex)
            Generate(index);
        if (index < 0)
            index = 0;
        if (index > lastIndex && lastIndex >= 0)
            index = lastIndex;
        if (index >= Capacity)
            index = Capacity - 1;
        return keypoints[index];
    }

    private void Generate(int index)
    {
        TerrainStyle style = CurrentStyle;
        if (style == null || style.pieces == null || style.pieces.Length == 0)
        {
            Debug.LogError("The current terrain style has no pieces: no keypoint can be generated");
            return;
        }
        int d = index - lastIndex;
        int m = style.pieces.Length;
        if (style.piecesInOrder)
        {
            int rounds = Mathf.CeilToInt((float)d / m);
            for (int r = 0; r < rounds; r++)
                for (int p = 0; p < m; p++)
                    if (AppendPiece(style.pieces[p]) < 0)
                        return;
        }
        else
        {
            for (int i = 0; i < d; i++)
                if (AppendPiece(style.pieces[RandomStream.Ground.Range(0, m)]) < 0)
                    return;
        }
    }

    public void Set(int index, Keypoint k)
    {
        keypoints[index] = k;
    }

    // Returns the new last index, or -1 when the track is full (k is left unchanged then).
    public int Append(ref Keypoint k)
    {
        if (IsFull())
            return -1;
        lastIndex += 1;
        k.end = trackEnd + k.size;
        k.id = nextId;
        nextId += 1;
        keypoints[lastIndex] = k;
        trackEnd = keypoints[lastIndex].end;
        GroundProbe.Note(k.isPit ? "pit" : "keypoint", k.end, k.size.x);
        return lastIndex;
    }

    public int AppendAll(ref Keypoint[] list)
    {
        for (int i = 0; i < list.Length; i++)
            if (Append(ref list[i]) < 0)
                break;
        return lastIndex;
    }

    // Returns the new last index, or -1 when the track is full.
    public int AppendPiece(TerrainPiece piece)
    {
        if (IsFull())
            return -1;
        lastIndex += 1;
        Vector2 v = piece.size.GetValue(RandomStream.Ground) * piece.scale.GetValue(RandomStream.Ground);
        Keypoint k = keypoints[lastIndex];
        k.id = nextId;
        nextId += 1;
        k.size = v;
        k.end = trackEnd + v;
        k.curve = piece.curve;
        k.stepScale = piece.stepScale;
        k.isPit = false;
        k.secondFlag = false;
        k.thirdFlag = false;
        k.pointTag = 0;
        keypoints[lastIndex] = k;
        trackEnd = k.end;
        GroundProbe.Note("piece", k.end, k.size.x);
        return lastIndex;
    }

    public void RemoveFirst(int n)
    {
        if (n <= 0 || lastIndex <= 0)
            return;
        if (n > lastIndex)
            n = lastIndex;
        int newLast = lastIndex - n;
        for (int i = 0; i <= newLast; i++)
            keypoints[i] = keypoints[n + i];
        lastIndex = newLast;
        fullReported = false;
    }

    public void CutBack(int index)
    {
        if (index < 0 || index >= Capacity)
            return;
        lastIndex = index;
        trackEnd = keypoints[index].end;
        fullReported = false;
    }

    public override string ToString()
    {
        return ToString(false);
    }

    public string ToString(bool compact)
    {
        StringBuilder text = new StringBuilder(compact ? "track:" : "Keypoint track\n");
        Player player = (Player)Object.FindObjectOfType(typeof(Player));
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        float builtX = builder != null ? builder.lastPoint.x : 0F;
        for (int i = 0; i <= lastIndex; i++)
        {
            Keypoint k = keypoints[i];
            string state;
            if (player != null && GameWorld.Contains(player.transform.position.x, k))
                state = compact ? "@" : "player";
            else if (builtX < k.end.x)
                state = compact ? "+" : "pending";
            else
                state = compact ? "-" : "built";
            string pit = k.isPit ? (compact ? "P" : " pit") : "";
            if (compact)
                text.AppendFormat(" {0}{1}{2},{3}#{4}/{5}", state, pit, (int)k.end.x, (int)k.end.y, i, k.id);
            else
                text.AppendFormat("{0}: {1}{2} end ({3}, {4}) id {5}\n", i, state, pit, (int)k.end.x, (int)k.end.y, k.id);
        }
        return text.ToString();
    }
}
