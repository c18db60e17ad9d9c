using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

// The rider as it is drawn between two ride steps. In frames shorter than a ride step the ride moves the
// rider once a step, so it would stand still between steps while the camera eases every frame. The ride,
// the physics and every gameplay read keep the ride step's position on the rider's own transform and
// body; only its look (the sprites under the body, the rig and effects under the rider, the scarf's
// ribbon) is moved by a drawing offset, from after the frame's update phase (every ride step of the frame
// run) to the frame's end (drawn), and the camera frames the drawn position. The drawn position is the
// last two ride steps' positions blended by the game time since the last one, plus this frame, over a
// ride step: at a frame as long as a ride step or longer it is the
// ride step's position and nothing is moved. A move that is no ride (a respawn, a placement, a jump
// further than a ride step can carry) starts the blend again from where the rider is.
public partial class Player
{
    // A ride step that moves the rider further than this is a teleport, not a ride.
    internal const float TeleportDistance = 3F;

    // The rider's position after the last two ride steps, the last one's time and number.
    private Vector3 m_DrawFrom;
    private Vector3 m_DrawTo;
    private double m_DrawStepTime;
    private double m_DrawFromTime;
    private int m_DrawStepIndex;
    private int m_DrawCadenceRun;
    private bool m_DrawSteps;
    // The frames' length as the blend reads it (below zero: to be read from the next frame).
    private float m_DrawFrameTime = -1F;
    private const float FrameTimeEase = 0.05F;
    // The game time the drawing is behind the frame's, and how much of a step a hold beyond a step less
    // a frame wears off a frame.
    private double m_DrawLag;
    private const double LagWearOff = 1e-3;
    // Whether the lag is coming down to its length from where the blend took up.
    private bool m_DrawCatchingUp;

    // The offset drawn this frame, zero when nothing is moved.
    [System.NonSerialized] public Vector3 drawOffset;
    private bool m_DrawApplied;

    private struct MovedPart
    {
        public Transform part;
        public Vector3 before;
        public Vector3 after;
    }

    private readonly List<MovedPart> m_MovedParts = new List<MovedPart>();
    private bool m_DrawRoutineRunning;
    private int m_DrawRoutines;

    // The position the rider is drawn at this frame: its own outside the drawn part of the frame.
    public Vector3 DrawnPosition
    {
        get { return m_DrawApplied ? cachedTransform.position + drawOffset : cachedTransform.position; }
    }

    // Where the last ride step left the rider (where it is, before its first): what the ride's own
    // cadence sees, whatever the frames between two steps.
    public Vector3 stepPosition
    {
        get { return m_DrawSteps ? m_DrawTo : cachedTransform.position; }
    }

    // From the ride, after each of its steps (`index` counts them): the rider's position then.
    internal void NoteRideStep(float at, int index)
    {
        Vector3 p = cachedTransform.position;
        int run = primaryController != null ? primaryController.CadenceRuns : 0;
        bool follows = m_DrawSteps && index == m_DrawStepIndex + 1 && run == m_DrawCadenceRun && !respawning &&
                       state != PlayerState.Respawning && (p - m_DrawTo).length <= TeleportDistance;
        m_DrawFrom = follows ? m_DrawTo : p;
        m_DrawFromTime = follows ? m_DrawStepTime : at;
        m_DrawTo = p;
        m_DrawStepTime = at;
        m_DrawStepIndex = index;
        m_DrawCadenceRun = run;
        m_DrawSteps = true;
    }

    // The rider was put somewhere: it is drawn there, and the blend starts again at the next ride step.
    public void ResetDrawing()
    {
        m_DrawSteps = false;
    }

    // The offset from the rider's position to where it is drawn this frame. The rider is drawn where the
    // ride had it at a game time `lag` behind the frame's, blended between the two ride steps around it:
    // a ride step less a frame behind (at 120 and 240 frames a second a frame of a step's ride draws a
    // half or a quarter of it further). The lag comes in over a few frames from where the rider was last
    // drawn, so that it never goes back; frames that do not divide a step (144 a second) come up to a
    // step after it, and one that would draw past the last step's position draws it and holds the rest
    // back from then on, a hold that wears off slowly.
    private Vector3 DrawOffsetNow()
    {
        RideController ride = Cadence;
        // The ride steps noted are of a ride that has not run since (flight, the ride disabled): the
        // rider is drawn where it is until the ride steps again.
        if (ride == null || ride.CadenceRuns != m_DrawCadenceRun)
            ResetDrawing();
        float dt = Time.deltaTime;
        double length = ride != null ? ride.StepLength : 0.0;
        if (ride == null || !m_DrawSteps || respawning || state == PlayerState.Respawning || !(dt > 0F) ||
            !(length > 0.0) || dt >= length * (1.0 - 1e-3))
        {
            m_DrawFrameTime = -1F;
            return Vector3.zero;
        }
        double now = Time.time;
        // The frames' length, eased over a few dozen frames: frames of uneven lengths move the lag slowly.
        if (m_DrawFrameTime < 0F)
        {
            // The last frame drew the rider where it rode: where the step before this frame's left it if
            // one ran in this frame, else where the last one did. The blend takes up from there and
            // comes to its lag in a few frames.
            m_DrawFrameTime = dt;
            bool steppedNow = m_DrawStepTime > now - dt + 1e-6;
            m_DrawLag = System.Math.Min(length + dt,
                                        System.Math.Max(0.0, now - (steppedNow ? m_DrawFromTime : m_DrawStepTime)));
            m_DrawCatchingUp = true;
        }
        else
        {
            m_DrawFrameTime += (dt - m_DrawFrameTime) * FrameTimeEase;
        }
        double wanted = length - m_DrawFrameTime;
        if (m_DrawLag < wanted)
            m_DrawLag = System.Math.Min(wanted, m_DrawLag + dt / 2.0);
        else
            m_DrawLag = System.Math.Max(wanted, m_DrawLag - (m_DrawCatchingUp ? dt / 2.0 : length * LagWearOff));
        if (m_DrawLag <= wanted)
            m_DrawCatchingUp = false;
        double at = now - m_DrawLag;
        if (at > m_DrawStepTime)
        {
            m_DrawLag += at - m_DrawStepTime;
            at = m_DrawStepTime;
        }
        double span = m_DrawStepTime - m_DrawFromTime;
        double f = span > 0.0 ? (at - m_DrawFromTime) / span : 1.0;
        Vector3 drawn = f >= 1.0 - 1e-4 ? m_DrawTo : Vector3.Lerp(m_DrawFrom, m_DrawTo, (float)System.Math.Max(0.0, f));
        return drawn - cachedTransform.position;
    }

    // From the update phase: the drawing runs from the first frame shorter than a ride step on, while
    // the rider is enabled; at 1/60 s and longer frames nothing of it runs.
    private void StartDrawingIfShortFrames()
    {
        RideController ride = Cadence;
        if (m_DrawRoutineRunning || !Application.isPlaying || ride == null)
            return;
        float dt = Time.deltaTime;
        if (!(dt > 0F) || dt >= ride.StepLength * (1.0 - 1e-3))
            return;
        m_DrawRoutineRunning = true;
        StartCoroutine(DrawRoutine(++m_DrawRoutines));
    }

    private void OnDisable()
    {
        m_DrawRoutineRunning = false;
        TakeDrawingBack();
        ResetDrawing();
    }

    // After each frame's update phase the look moves to the drawn position; at the frame's end it comes back.
    private IEnumerator DrawRoutine(int routine)
    {
        WaitForEndOfFrame end = new WaitForEndOfFrame();
        while (m_DrawRoutineRunning && routine == m_DrawRoutines)
        {
            yield return null;
            if (!m_DrawRoutineRunning || routine != m_DrawRoutines)
                yield break;
            MoveLookToDrawing();
            yield return end;
            TakeDrawingBack();
        }
    }

    private void MoveLookToDrawing()
    {
        TakeDrawingBack();
        Vector3 offset = DrawOffsetNow();
        if (offset == Vector3.zero)
            return;
        drawOffset = offset;
        m_DrawApplied = true;
        for (int i = 0; i < cachedTransform.childCount; i++)
        {
            Transform child = cachedTransform.GetChild(i);
            if (child == body)
            {
                for (int j = 0; j < child.childCount; j++)
                    MovePart(child.GetChild(j), offset);
            }
            else
            {
                MovePart(child, offset);
            }
        }
        foreach (Component found in GetComponentsInChildren(typeof(StreamerRibbon)))
        {
            StreamerRibbon ribbon = found as StreamerRibbon;
            if (ribbon != null && ribbon.ribbonObject != null)
                MovePart(ribbon.ribbonObject.transform, offset);
        }
        // Quads that follow their transform took it in the update phase: they take the drawn one.
        foreach (Component found in GetComponentsInChildren(typeof(SpriteQuad)))
        {
            SpriteQuad quad = found as SpriteQuad;
            if (quad != null && quad.trackTransform && quad.gameObject.activeInHierarchy)
                quad.SyncBatchedTransform();
        }
    }

    private void MovePart(Transform part, Vector3 offset)
    {
        Transform parent = part.parent;
        Vector3 local = parent != null ? parent.InverseTransformVector(offset) : offset;
        MovedPart moved;
        moved.part = part;
        moved.before = part.localPosition;
        moved.after = moved.before + local;
        part.localPosition = moved.after;
        m_MovedParts.Add(moved);
    }

    // Puts the look back where the rider is; a part something else moved meanwhile stays where it was put.
    private void TakeDrawingBack()
    {
        if (!m_DrawApplied)
            return;
        for (int i = m_MovedParts.Count - 1; i >= 0; i--)
        {
            MovedPart moved = m_MovedParts[i];
            if (moved.part != null && moved.part.localPosition == moved.after)
                moved.part.localPosition = moved.before;
        }
        m_MovedParts.Clear();
        drawOffset = Vector3.zero;
        m_DrawApplied = false;
    }
}
