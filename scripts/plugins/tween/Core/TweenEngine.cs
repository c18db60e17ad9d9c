using System;
using System.Collections;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The static tween engine: a fixed pool of descriptors stepped once per frame by the component on
// a hidden holder object that survives level loads. All state is static.
public partial class TweenEngine : MonoBehaviour
{
    public static TweenDescriptor[] pool;
    public static int poolSize = 400;
    // One more than the highest slot that may be in use; the update scans below it.
    public static int usedBound;
    public static int searchStart;
    public static int lastFrame = -1;
    public static GameObject holderObject;
    public static float lastRealTime;
    public static float realDelta;
    public static float scaledDelta;
    public static GameObject messageTarget;
    public static bool reportAsError = true;

    public static AnimationCurve SingleWaveCurve =
        new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(0.25F, 1F), new Keyframe(0.75F, -1F),
                           new Keyframe(1F, 0F));
    public static AnimationCurve DecayingWaveCurve =
        new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(0.112586F, 0.9976035F),
                           new Keyframe(0.3120486F, -0.1720615F),
                           new Keyframe(0.4316337F, 0.07030682F), new Keyframe(0.5524869F, -0.03141804F),
                           new Keyframe(0.6549395F, 0.003909959F), new Keyframe(0.770987F, -0.009817753F),
                           new Keyframe(0.8838775F, 0.001939224F), new Keyframe(1F, 0F));

    // Working values of the descriptor being stepped; valid only during its step.
    public static TweenDescriptor current;
    public static Transform currentTarget;
    public static float currentDuration;
    public static TweenKind currentKind;
    public static float stepDelta;
    public static float currentRatio;
    public static float currentValue;
    public static Vector3 currentVector;
    public static bool currentFinished;

    // The end of a backward pass: the smallest positive normal float, so that the pass reads as begun.
    private const float BackwardPassEnd = 1.17549435e-38F;

    public static void Init()
    {
        Init(poolSize);
    }

    public static void Init(int size)
    {
        if (pool != null)
            return;
        poolSize = size;
        pool = new TweenDescriptor[size];
        // A new pool has nothing in use: searches start at its first slot.
        usedBound = 0;
        searchStart = 0;
        holderObject = new GameObject(TweenConstants.HolderObjectName);
        holderObject.AddComponentOfType<TweenEngine>();
        holderObject.isStatic = true;
        holderObject.hideFlags = HideFlags.HideAndDontSave;
        Object.DontDestroyOnLoad(holderObject);
        for (int i = 0; i < size; i++)
            pool[i] = new TweenDescriptor();
    }

    public static void ClearPool()
    {
        pool = null;
    }

    void Update()
    {
        StepAll();
    }

    void OnLevelWasLoaded(int level)
    {
        TweenGuiLayers.ResetLayers();
    }

    // Steps every running tween once per frame.
    public static void StepAll()
    {
        if (lastFrame == Time.frameCount)
            return;
        Init();
        realDelta = Time.realtimeSinceStartup - lastRealTime;
        if (realDelta > 0.2F)
            realDelta = 0.2F;
        lastRealTime = Time.realtimeSinceStartup;
        scaledDelta = Time.deltaTime * Time.timeScale;
        StepSlots();
        lastFrame = Time.frameCount;
    }

    // One pass over the used slots with the deltas of this frame. A tween whose step throws is
    // reported and released; the pass goes on with the next slot.
    public static void StepSlots()
    {
        for (int i = 0; pool != null && i < usedBound && i < poolSize; i++)
        {
            TweenDescriptor d = pool[i];
            if (!d.inUse)
                continue;
            int id = d.UniqueId();
            try
            {
                StepDescriptor(d, i);
            }
            catch (Exception failure)
            {
                Exception shown = failure;
                if (failure is System.Reflection.TargetInvocationException && failure.InnerException != null)
                    shown = failure.InnerException;
                Debug.LogError(string.Format(TweenConstants.StepFailed, id, DescribeTarget(d), shown.GetType().Name,
                                             shown.Message));
                // A callback may already have handed the slot to a new tween; that one stays.
                if (pool != null && i < poolSize && pool[i] == d && d.UniqueId() == id)
                    ReleaseSlot(i);
            }
        }
    }

    private static string DescribeTarget(TweenDescriptor d)
    {
        if (d.target == null)
            return TweenConstants.LabelNoTarget;
        return d.target.gameObject.name;
    }

    private static void StepDescriptor(TweenDescriptor d, int i)
    {
        current = d;
        currentTarget = d.target;
        currentDuration = d.duration;
        currentKind = d.kind;
        stepDelta = scaledDelta;
        if (d.realTimeClock)
            stepDelta = realDelta;
        else if (d.frameClock)
            stepDelta = 1F;
        else if (d.direction == 0F)
            stepDelta = 0F;
        currentFinished = false;

        if (currentTarget == null)
        {
            ReleaseSlot(i);
            return;
        }

        if (d.delay <= 0F)
        {
            if (d.elapsed + stepDelta > currentDuration && d.direction > 0F)
            {
                currentFinished = true;
                d.elapsed = d.duration;
            }
            else if (d.direction < 0F && d.elapsed - stepDelta < 0F)
            {
                currentFinished = true;
                d.elapsed = BackwardPassEnd;
            }
        }

        if (!d.started && ((d.elapsed == 0F && d.delay == 0F) || d.elapsed > 0F))
        {
            d.started = true;
            if (!d.realTimeClock)
                d.duration = d.duration * Time.timeScale;
            CaptureStartValues(d);
            d.delta = d.to - d.from;
        }

        if (d.delay <= 0F)
        {
            int id = d.UniqueId();
            ComputeValue(d);
            ApplyValue(d);
            ReportStep(d);
            // A step callback that released this tween ends its step: the slot may already hold
            // a new tween that the rest of this step must not touch.
            if (!d.inUse || d.UniqueId() != id)
                return;
        }

        if (currentFinished)
        {
            if (currentKind == TweenKind.GuiRotate && d.guiRect != null)
                d.guiRect.rotationDone = true;
            if (d.loopMode == TweenEase.LoopOnce || d.loopsLeft == 1)
                Complete(d, i);
            else
                NextPass(d);
        }
        else if (d.delay <= 0F)
        {
            d.elapsed = d.elapsed + stepDelta * d.direction;
        }
        else
        {
            d.delay = d.delay - stepDelta;
            if (d.delay < 0F)
            {
                d.elapsed = 0F;
                d.delay = 0F;
            }
        }
    }

    private static void CaptureStartValues(TweenDescriptor d)
    {
        Transform t = currentTarget;
        switch (d.kind)
        {
            case TweenKind.MoveX: d.from.x = t.position.x; break;
            case TweenKind.MoveY: d.from.x = t.position.y; break;
            case TweenKind.MoveZ: d.from.x = t.position.z; break;
            case TweenKind.MoveLocalX: d.from.x = t.localPosition.x; break;
            case TweenKind.MoveLocalY: d.from.x = t.localPosition.y; break;
            case TweenKind.MoveLocalZ: d.from.x = t.localPosition.z; break;
            case TweenKind.MoveBezier:
            case TweenKind.MoveBezierLocal:
            case TweenKind.MoveSpline:
            case TweenKind.MoveSplineLocal:
                d.from.x = 0F;
                break;
            case TweenKind.ScaleX: d.from.x = t.localScale.x; break;
            case TweenKind.ScaleY: d.from.x = t.localScale.y; break;
            case TweenKind.ScaleZ: d.from.x = t.localScale.z; break;
            case TweenKind.RotateX:
                d.from.x = t.eulerAngles.x;
                d.to.x = NearestEquivalentAngle(d.from.x, d.to.x);
                break;
            case TweenKind.RotateY:
                d.from.x = t.eulerAngles.y;
                d.to.x = NearestEquivalentAngle(d.from.x, d.to.x);
                break;
            case TweenKind.RotateZ:
                d.from.x = t.eulerAngles.z;
                d.to.x = NearestEquivalentAngle(d.from.x, d.to.x);
                break;
            case TweenKind.RotateAroundAxis:
                d.lastAngle = 0F;
                d.startEuler = t.eulerAngles;
                d.startPosition = t.position;
                break;
            case TweenKind.Alpha:
            {
                SpriteRenderer sprite = t.gameObject.GetComponent<SpriteRenderer>();
                if (sprite != null)
                {
                    d.from.x = sprite.color.a;
                }
                else
                {
                    Renderer renderer = t.gameObject.GetComponent<Renderer>();
                    Material material = renderer != null ? renderer.material : null;
                    if (material != null)
                        d.from.x = material.color.a;
                }
                break;
            }
            case TweenKind.VertexAlpha:
            {
                Color32[] colors = VertexColors(t);
                if (colors != null && colors.Length > 0)
                    d.from.x = (float)colors[0].a;
                break;
            }
            case TweenKind.Move: d.from = t.position; break;
            case TweenKind.MoveLocal: d.from = t.localPosition; break;
            case TweenKind.Rotate:
                d.from = t.eulerAngles;
                d.to = NearestEquivalentAngles(d.from, d.to);
                break;
            case TweenKind.RotateLocal:
                d.from = t.localEulerAngles;
                d.to = NearestEquivalentAngles(d.from, d.to);
                break;
            case TweenKind.Scale: d.from = t.localScale; break;
            case TweenKind.GuiMove:
                if (d.guiRect != null)
                {
                    d.from.x = d.guiRect.CurrentRect.x;
                    d.from.y = d.guiRect.CurrentRect.y;
                    d.from.z = 0F;
                }
                break;
            case TweenKind.GuiMoveMargin:
                if (d.guiRect != null)
                    d.from = new Vector3(d.guiRect.marginOffset.x, d.guiRect.marginOffset.y, 0F);
                break;
            case TweenKind.GuiScale:
                if (d.guiRect != null)
                {
                    Rect area = d.guiRect.CurrentRect;
                    d.from = new Vector3(area.width, area.height, 0F);
                }
                break;
            case TweenKind.GuiAlpha:
                if (d.guiRect != null)
                    d.from.x = d.guiRect.opacity;
                break;
            case TweenKind.GuiRotate:
                if (d.guiRect != null)
                {
                    if (!d.guiRect.rotationActive)
                    {
                        d.guiRect.rotationActive = true;
                        d.guiRect.CenterPivot();
                    }
                    d.from.x = d.guiRect.angle;
                }
                break;
        }
    }

    private static Vector3 NearestEquivalentAngles(Vector3 from, Vector3 to)
    {
        return new Vector3(NearestEquivalentAngle(from.x, to.x), NearestEquivalentAngle(from.y, to.y),
                           NearestEquivalentAngle(from.z, to.z));
    }

    private static Mesh TargetMesh(Transform t)
    {
        MeshFilter filter = t.gameObject.GetComponent<MeshFilter>();
        return filter != null ? filter.mesh : null;
    }

    private static Color32[] VertexColors(Transform t)
    {
        Mesh mesh = TargetMesh(t);
        return mesh != null ? mesh.colors32 : null;
    }

    private static void ComputeValue(TweenDescriptor d)
    {
        currentRatio = currentDuration > 0F ? d.elapsed / currentDuration : 0F;
        if (currentRatio > 1F)
            currentRatio = 1F;
        else if (currentRatio < 0F)
            currentRatio = 0F;
        int kindValue = (int)currentKind;
        if (kindValue < 0)
            return;
        if (kindValue <= (int)TweenKind.Value)
            currentValue = EasedValue(d, currentRatio);
        else
            currentVector = EasedVector(d, currentRatio);
    }

    private static void ApplyValue(TweenDescriptor d)
    {
        Transform t = currentTarget;
        float v = currentValue;
        Vector3 p;
        switch (currentKind)
        {
            case TweenKind.MoveX: p = t.position; p.x = v; t.position = p; break;
            case TweenKind.MoveY: p = t.position; p.y = v; t.position = p; break;
            case TweenKind.MoveZ: p = t.position; p.z = v; t.position = p; break;
            case TweenKind.MoveLocalX: p = t.localPosition; p.x = v; t.localPosition = p; break;
            case TweenKind.MoveLocalY: p = t.localPosition; p.y = v; t.localPosition = p; break;
            case TweenKind.MoveLocalZ: p = t.localPosition; p.z = v; t.localPosition = p; break;
            case TweenKind.MoveBezier:
                if (d.bezierPath != null)
                {
                    if (d.bezierPath.alignToPath)
                        d.bezierPath.Place(t, v);
                    else
                        t.position = d.bezierPath.PointAt(v);
                }
                break;
            case TweenKind.MoveBezierLocal:
                if (d.bezierPath != null)
                {
                    if (d.bezierPath.alignToPath)
                        d.bezierPath.PlaceLocal(t, v);
                    else
                        t.localPosition = d.bezierPath.PointAt(v);
                }
                break;
            case TweenKind.MoveSpline:
                if (d.splinePath != null)
                {
                    if (d.splinePath.alignToPath)
                        d.splinePath.Place(t, v);
                    else
                        t.position = d.splinePath.PointAt(v);
                }
                break;
            case TweenKind.MoveSplineLocal:
                if (d.splinePath != null)
                {
                    if (d.splinePath.alignToPath)
                        d.splinePath.PlaceLocal(t, v);
                    else
                        t.localPosition = d.splinePath.PointAt(v);
                }
                break;
            case TweenKind.ScaleX: p = t.localScale; p.x = v; t.localScale = p; break;
            case TweenKind.ScaleY: p = t.localScale; p.y = v; t.localScale = p; break;
            case TweenKind.ScaleZ: p = t.localScale; p.z = v; t.localScale = p; break;
            case TweenKind.RotateX: p = t.eulerAngles; p.x = v; t.eulerAngles = p; break;
            case TweenKind.RotateY: p = t.eulerAngles; p.y = v; t.eulerAngles = p; break;
            case TweenKind.RotateZ: p = t.eulerAngles; p.z = v; t.eulerAngles = p; break;
            case TweenKind.RotateAroundAxis:
                if (currentFinished)
                {
                    // The whole turn from the start pose, so that the end carries no drift of the
                    // increments; the position goes back too, or a pivot away from the origin
                    // would turn it twice.
                    t.eulerAngles = d.startEuler;
                    t.position = d.startPosition;
                    t.RotateAround(t.TransformPoint(d.pivotPoint), d.rotationAxis, d.to.x);
                }
                else
                {
                    float step = v - d.lastAngle;
                    t.RotateAround(t.TransformPoint(d.pivotPoint), d.rotationAxis, step);
                    d.lastAngle = v;
                }
                break;
            case TweenKind.Alpha:
            {
                SpriteRenderer sprite = t.gameObject.GetComponent<SpriteRenderer>();
                if (sprite != null)
                {
                    Color c = sprite.color;
                    c.a = v;
                    sprite.color = c;
                }
                else
                {
                    Renderer renderer = t.gameObject.GetComponent<Renderer>();
                    Material[] materials = renderer != null ? renderer.materials : null;
                    if (materials != null)
                    {
                        for (int m = 0; m < materials.Length; m++)
                        {
                            if (materials[m] == null)
                                continue;
                            Color c = materials[m].color;
                            c.a = v;
                            materials[m].color = c;
                        }
                    }
                }
                break;
            }
            case TweenKind.VertexAlpha:
            {
                // The value is the alpha byte (0 to 255), as the start value was read.
                Mesh mesh = TargetMesh(t);
                Color32[] colors = mesh != null ? mesh.colors32 : null;
                if (colors == null || colors.Length == 0)
                    break;
                float clamped = v < 0F ? 0F : (v > 255F ? 255F : v);
                Color32 one = new Color32(colors[0].r, colors[0].g, colors[0].b, (byte)clamped);
                Color32[] written = new Color32[mesh.vertices.Length];
                for (int k = 0; k < written.Length; k++)
                    written[k] = one;
                mesh.colors32 = written;
                break;
            }
            case TweenKind.Move: t.position = currentVector; break;
            case TweenKind.MoveLocal: t.localPosition = currentVector; break;
            case TweenKind.Rotate: t.eulerAngles = currentVector; break;
            case TweenKind.RotateLocal: t.localEulerAngles = currentVector; break;
            case TweenKind.Scale: t.localScale = currentVector; break;
            case TweenKind.GuiMove:
                if (d.guiRect != null)
                {
                    Rect area = d.guiRect.CurrentRect;
                    d.guiRect.SetArea(new Rect(currentVector.x, currentVector.y, area.width, area.height));
                }
                break;
            case TweenKind.GuiMoveMargin:
                if (d.guiRect != null)
                    d.guiRect.marginOffset = new Vector2(currentVector.x, currentVector.y);
                break;
            case TweenKind.GuiScale:
                if (d.guiRect != null)
                {
                    Rect area = d.guiRect.CurrentRect;
                    d.guiRect.SetArea(new Rect(area.x, area.y, currentVector.x, currentVector.y));
                }
                break;
            case TweenKind.GuiAlpha:
                if (d.guiRect != null)
                    d.guiRect.opacity = currentVector.x;
                break;
            case TweenKind.GuiRotate:
                if (d.guiRect != null)
                    d.guiRect.angle = currentVector.x;
                break;
        }
    }

    // The first step target that is set, and only that one.
    private static void ReportStep(TweenDescriptor d)
    {
        if (d.onStepValue != null)
        {
            d.onStepValue(currentValue);
            return;
        }
        if (d.onStepValueWithParam != null)
        {
            d.onStepValueWithParam(currentValue, d.stepParam);
            return;
        }
        if (d.onStepVectorWithParam != null)
        {
            d.onStepVectorWithParam(currentVector, d.stepParam);
            return;
        }
        if (d.onStepVector != null)
        {
            d.onStepVector(currentVector);
            return;
        }
        Hashtable table = d.options;
        if (table == null || !table.ContainsKey(TweenConstants.StepKey))
            return;
        object entry = table[TweenConstants.StepKey];
        if (entry == null)
            return;
        Hashtable param = table[TweenConstants.StepParamKey] as Hashtable;
        Type type = entry.GetType();
        if (currentKind == TweenKind.ValueVector)
        {
            if (type == typeof(string))
                SendStepMessage(d, (string)entry, currentVector, true);
            else if (type == typeof(Action<Vector3, Hashtable>))
                ((Action<Vector3, Hashtable>)entry)(currentVector, param);
            else if (type == typeof(Action<Vector3>))
                ((Action<Vector3>)entry)(currentVector);
            return;
        }
        if (type == typeof(string))
            SendStepMessage(d, (string)entry, currentValue, false);
        else if (type == typeof(Action<float, Hashtable>))
            ((Action<float, Hashtable>)entry)(currentValue, param);
        else if (type == typeof(Action<Vector3>))
            ((Action<Vector3>)entry)(currentVector);
        else if (type == typeof(Action<float>))
            ((Action<float>)entry)(currentValue);
    }

    private static void SendStepMessage(TweenDescriptor d, string message, object argument, bool vectorKind)
    {
        Hashtable table = d.options;
        GameObject receiver;
        if (table.ContainsKey(TweenConstants.StepReceiverKey))
        {
            receiver = table[TweenConstants.StepReceiverKey] as GameObject;
            messageTarget = receiver;
        }
        else
        {
            receiver = currentTarget.gameObject;
            if (vectorKind)
                messageTarget = receiver;
        }
        if (receiver != null)
            receiver.BroadcastMessage(message, argument, SendMessageOptions.RequireReceiver);
    }

    private static void Complete(TweenDescriptor d, int i)
    {
        if (d.kind == TweenKind.DelayedSound)
        {
            AudioClip clip = d.doneParam as AudioClip;
            if (clip != null)
                AudioSource.PlayClipAtPosition(clip, d.to, d.from.x);
        }
        if (d.onDone != null)
        {
            ReleaseSlot(i);
            d.onDone();
            return;
        }
        if (d.onDoneWithParam != null)
        {
            ReleaseSlot(i);
            d.onDoneWithParam(d.doneParam);
            return;
        }
        Hashtable table = d.options;
        if (table == null)
        {
            ReleaseSlot(i);
            return;
        }
        Action plain = null;
        Action<object> withArgument = null;
        string message = string.Empty;
        object argument = null;
        if (currentTarget != null && table.ContainsKey(TweenConstants.CompletionKey))
        {
            object entry = table[TweenConstants.CompletionKey];
            argument = table[TweenConstants.CompletionParamKey];
            if (entry != null && entry.GetType() == typeof(string))
                message = (string)entry;
            else if (argument != null)
                withArgument = entry as Action<object>;
            else
                plain = entry as Action;
            if (message.Length == 0 && withArgument == null && plain == null)
                Debug.LogWarning(TweenConstants.BadCompletionEntry +
                                 (entry != null ? entry.GetType().ToString() : TweenConstants.NoValue));
        }
        ReleaseSlot(i);
        if (withArgument != null)
        {
            withArgument(argument);
        }
        else if (plain != null)
        {
            plain();
        }
        else if (message.Length != 0)
        {
            GameObject receiver;
            if (table.ContainsKey(TweenConstants.CompletionReceiverKey))
            {
                receiver = table[TweenConstants.CompletionReceiverKey] as GameObject;
                messageTarget = receiver;
            }
            else
            {
                receiver = currentTarget.gameObject;
            }
            if (receiver == null)
                return;
            if (argument != null)
                receiver.BroadcastMessage(message, argument, SendMessageOptions.RequireReceiver);
            else
                receiver.BroadcastMessage(message, SendMessageOptions.RequireReceiver);
        }
    }

    private static void NextPass(TweenDescriptor d)
    {
        if (d.loopsLeft < 0 && d.kind == TweenKind.Value)
        {
            int id = d.UniqueId();
            if (d.onDone != null)
                d.onDone();
            else if (d.onDoneWithParam != null)
                d.onDoneWithParam(d.doneParam);
            if (!d.inUse || d.UniqueId() != id)
                return;
        }
        if (d.loopsLeft >= 1)
            d.loopsLeft = d.loopsLeft - 1;
        if (d.loopMode == TweenEase.LoopRestart)
            d.elapsed = BackwardPassEnd;
        else if (d.loopMode == TweenEase.LoopPingPong)
            d.direction = -d.direction;
    }
}
