using VeltoEngine;

// A named flip-book of lower-left UVs on a sprite sheet, played by a BatchedQuad.
public class QuadFrameAnimation
{
    public Vector2[] frames;
    public string name;
    public int currentFrame;
    public int stepDirection = 1;
    public int loopsDone;
    // Further loops after the first pass; -1 loops forever.
    public int loopCycles;
    public bool pingPong;
    public float frameRate;

    public void Reset()
    {
        currentFrame = 0;
        stepDirection = 1;
        loopsDone = 0;
    }

    public void PlayInReverse()
    {
        stepDirection = -1;
        currentFrame = frames.Length - 1;
    }

    // Moves to the next frame and writes its UV; false (uv untouched) when the loops are used up.
    public bool GetNextFrame(ref Vector2 uv)
    {
        int c = currentFrame + stepDirection;
        if (c >= 0 && c < frames.Length)
        {
            currentFrame = c;
            uv = frames[c];
            return true;
        }
        if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            currentFrame -= 1;
            uv = frames[currentFrame];
            return true;
        }
        if (loopsDone + 1 > loopCycles && loopCycles != -1)
            return false;
        loopsDone += 1;
        if (pingPong)
        {
            stepDirection = -stepDirection;
            currentFrame += stepDirection;
        }
        else
        {
            currentFrame = 0;
        }
        uv = frames[currentFrame];
        return true;
    }

    // Cells of a sheet read row by row from the upper-left cell's lower-left UV downwards.
    public Vector2[] BuildFrameGrid(Vector2 start, Vector2 cellSize, int columns, int rows, int totalCells,
                                    float framesPerSecond)
    {
        if (totalCells < 1)
        {
            Debug.LogError("QuadFrameAnimation '" + name + "': a frame grid needs at least one cell, not " +
                           totalCells);
            return frames;
        }
        frames = new Vector2[totalCells];
        frameRate = framesPerSecond;
        frames[0] = start;
        int cell = 0;
        for (int row = 0; row < rows; row++)
        {
            for (int column = 0; column < columns && cell < totalCells; column++)
            {
                frames[cell] = new Vector2(start.x + cellSize.x * column, start.y - cellSize.y * row);
                cell += 1;
            }
        }
        return frames;
    }

    public void SetFrames(Vector2[] array)
    {
        frames = array;
    }

    public void AppendFrames(Vector2[] array)
    {
        Vector2[] joined = new Vector2[frames.Length + array.Length];
        System.Array.Copy(frames, joined, frames.Length);
        System.Array.Copy(array, 0, joined, frames.Length, array.Length);
        frames = joined;
    }
}
