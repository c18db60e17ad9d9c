using System;
using System.Collections;
using VeltoEngine;

// One tween of the engine's pool: what is animated, between which values, how, and whom to tell.
// Every setter returns the descriptor so that calls chain.
public class TweenDescriptor
{
    // Generations stay in 1..MaxGeneration so that an id (slot | generation << 16) is always
    // positive and never aliases a live tween of the same slot within 32767 restarts.
    public const int MaxGeneration = 32767;

    public Transform target;
    public TweenGuiRect guiRect;
    public TweenBezierPath bezierPath;
    public TweenSplinePath splinePath;
    public AnimationCurve customCurve;
    public Action<float> onStepValue;
    public Action<float, object> onStepValueWithParam;
    public Action<Vector3> onStepVector;
    public Action<Vector3, object> onStepVectorWithParam;
    public Action onDone;
    public Action<object> onDoneWithParam;
    public object doneParam;
    public object stepParam;
    public Hashtable options;

    public bool inUse;
    public bool realTimeClock;
    public bool frameClock;
    public bool started;
    public float elapsed;
    public float delay;
    public float duration;
    public float pausedDirection;
    public float lastAngle;
    public int slot;
    public int loopsLeft;
    public int generation;
    public float direction;
    public bool destroyRectOnDone;
    public Vector3 from;
    public Vector3 to;
    public Vector3 delta;
    public Vector3 pivotPoint;
    public Vector3 rotationAxis;
    public Vector3 startEuler;
    public Vector3 startPosition;
    public TweenKind kind;
    public TweenEase ease;
    public TweenEase loopMode;

    public TweenDescriptor()
    {
    }

    // Makes the descriptor a new tween of its slot: settings back to their defaults, the next
    // generation. Paths and the GUI rectangle are kept for the starters to refill.
    public void Reset()
    {
        inUse = true;
        options = null;
        destroyRectOnDone = false;
        elapsed = 0F;
        delay = 0F;
        started = false;
        frameClock = false;
        realTimeClock = false;
        customCurve = null;
        ease = TweenEase.Linear;
        loopMode = TweenEase.LoopOnce;
        loopsLeft = 0;
        direction = 1F;
        pausedDirection = 1F;
        onStepValue = null;
        onStepValueWithParam = null;
        onStepVector = null;
        onStepVectorWithParam = null;
        onDone = null;
        onDoneWithParam = null;
        doneParam = null;
        pivotPoint = Vector3.zero;
        generation = generation >= MaxGeneration || generation < 0 ? 1 : generation + 1;
    }

    public void SetSlot(int index)
    {
        slot = index;
    }

    public int UniqueId()
    {
        return slot | (generation << 16);
    }

    public int Id()
    {
        return UniqueId();
    }

    public void Release()
    {
        TweenEngine.ReleaseSlot(slot);
    }

    public void Pause()
    {
        if (direction != 0F)
        {
            pausedDirection = direction;
            direction = 0F;
        }
    }

    public void Resume()
    {
        direction = pausedDirection;
    }

    // The delay counts on the tween's clock: scaled seconds unless it runs on real time.
    public TweenDescriptor SetDelay(float seconds)
    {
        delay = realTimeClock ? seconds : seconds * Time.timeScale;
        return this;
    }

    public TweenDescriptor SetEase(int easeType)
    {
        ease = (TweenEase)easeType;
        return this;
    }

    public TweenDescriptor SetCustomCurve(AnimationCurve curve)
    {
        customCurve = curve;
        return this;
    }

    public TweenDescriptor SetTo(Vector3 value)
    {
        to = value;
        return this;
    }

    public TweenDescriptor SetFrom(Vector3 value)
    {
        from = value;
        started = true;
        delta = to - from;
        return this;
    }

    public TweenDescriptor SetLoopCount(int count)
    {
        loopsLeft = count;
        if (loopMode == TweenEase.LoopOnce && (count > 1 || count < 0))
            loopMode = TweenEase.LoopRestart;
        return this;
    }

    public TweenDescriptor SetLoopCountRaw(int count)
    {
        loopsLeft = count;
        return this;
    }

    public TweenDescriptor SetLoopMode(int mode)
    {
        loopMode = (TweenEase)mode;
        return this;
    }

    public TweenDescriptor SetLoopOnce()
    {
        loopMode = TweenEase.LoopOnce;
        return this;
    }

    public TweenDescriptor SetLoopRestart()
    {
        loopMode = TweenEase.LoopRestart;
        if (loopsLeft == 0)
            loopsLeft = -1;
        return this;
    }

    public TweenDescriptor SetLoopPingPong()
    {
        loopMode = TweenEase.LoopPingPong;
        if (loopsLeft == 0)
            loopsLeft = -1;
        return this;
    }

    public TweenDescriptor SetRealTimeClock(bool on)
    {
        realTimeClock = on;
        return this;
    }

    public TweenDescriptor SetFrameClock(bool on)
    {
        frameClock = on;
        return this;
    }

    public TweenDescriptor SetOnDone(Action callback)
    {
        onDone = callback;
        return this;
    }

    public TweenDescriptor SetOnDoneWithParam(Action<object> callback)
    {
        onDoneWithParam = callback;
        return this;
    }

    public TweenDescriptor SetOnDoneWithParam(Action<object> callback, object parameter)
    {
        onDoneWithParam = callback;
        if (parameter != null)
            doneParam = parameter;
        return this;
    }

    public TweenDescriptor SetDoneParam(object parameter)
    {
        doneParam = parameter;
        return this;
    }

    public TweenDescriptor SetOnStepValue(Action<float> callback)
    {
        onStepValue = callback;
        return this;
    }

    public TweenDescriptor SetOnStepValueWithParam(Action<float, object> callback)
    {
        onStepValueWithParam = callback;
        return this;
    }

    public TweenDescriptor SetOnStepValueWithParam(Action<float, object> callback, object parameter)
    {
        onStepValueWithParam = callback;
        if (parameter != null)
            stepParam = parameter;
        return this;
    }

    public TweenDescriptor SetOnStepVector(Action<Vector3> callback)
    {
        onStepVector = callback;
        return this;
    }

    public TweenDescriptor SetOnStepVector(Action<Vector3> callback, object parameter)
    {
        onStepVector = callback;
        if (parameter != null)
            stepParam = parameter;
        return this;
    }

    public TweenDescriptor SetOnStepVectorWithParam(Action<Vector3, object> callback, object parameter)
    {
        onStepVectorWithParam = callback;
        if (parameter != null)
            stepParam = parameter;
        return this;
    }

    public TweenDescriptor SetStepParam(object parameter)
    {
        stepParam = parameter;
        return this;
    }

    public TweenDescriptor SetAlignToPath(bool align)
    {
        if (kind == TweenKind.MoveBezier || kind == TweenKind.MoveBezierLocal)
        {
            if (bezierPath == null)
                bezierPath = new TweenBezierPath();
            bezierPath.alignToPath = align;
        }
        else if (splinePath != null)
        {
            splinePath.alignToPath = align;
        }
        return this;
    }

    public TweenDescriptor SetGuiRect(TweenGuiRect rect)
    {
        guiRect = rect;
        return this;
    }

    public TweenDescriptor SetGuiRect(Rect rect)
    {
        guiRect = new TweenGuiRect(rect);
        return this;
    }

    public TweenDescriptor SetBezierPath(TweenBezierPath path)
    {
        bezierPath = path;
        return this;
    }

    public TweenDescriptor SetPivotPoint(Vector3 point)
    {
        pivotPoint = point;
        return this;
    }

    public TweenDescriptor SetRotationAxis(float x, float y, float z)
    {
        rotationAxis = new Vector3(x, y, z);
        return this;
    }

    public TweenDescriptor SetDestroyRectOnDone(bool destroy)
    {
        destroyRectOnDone = destroy;
        return this;
    }

    public override string ToString()
    {
        string who = target != null ? TweenConstants.LabelTarget + target.gameObject : TweenConstants.LabelNoTarget;
        return who + TweenConstants.LabelInUse + inUse + TweenConstants.LabelElapsed + elapsed +
               TweenConstants.LabelDuration + duration + TweenConstants.LabelDelay + delay + TweenConstants.LabelFrom +
               from + TweenConstants.LabelTo + to + TweenConstants.LabelKind + kind + TweenConstants.LabelRealTime +
               realTimeClock + TweenConstants.LabelId + UniqueId() + TweenConstants.LabelStarted + started;
    }
}
