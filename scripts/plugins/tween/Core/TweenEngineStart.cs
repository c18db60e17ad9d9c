using System;
using System.Collections;
using VeltoEngine;

// Starting tweens. Plain starters return the descriptor for chained settings (null on failure);
// option-table starters return the unique id (-1 on failure).
public partial class TweenEngine
{
    public static GameObject GetHolderObject()
    {
        Init();
        return holderObject;
    }

    public static object ReportError(string text)
    {
        if (reportAsError)
            Debug.LogError(text);
        else
            Debug.Log(text);
        return null;
    }

    public static object ReportFixedError()
    {
        Debug.LogError(TweenConstants.FixedError);
        return null;
    }

    // The next free slot from searchStart, claimed for a start; -1 (reported) when all are in use.
    // The index wraps before the last slot, which is therefore never handed out.
    private static int ClaimFreeSlot()
    {
        int examined = 0;
        int i = searchStart;
        while (examined < poolSize)
        {
            if (i >= poolSize - 1)
                i = 0;
            if (!pool[i].inUse)
            {
                if (i + 1 > usedBound)
                    usedBound = i + 1;
                searchStart = i + 1;
                return i;
            }
            examined++;
            if (examined >= poolSize)
                break;
            i++;
        }
        ReportError(TweenConstants.PoolExhaustedStart + (2 * poolSize) + TweenConstants.PoolExhaustedEnd);
        return -1;
    }

    public static TweenDescriptor AcquireDescriptor()
    {
        Init();
        int i = ClaimFreeSlot();
        if (i < 0)
            return null;
        TweenDescriptor d = pool[i];
        d.Reset();
        d.SetSlot(i);
        current = d;
        return d;
    }

    public static TweenDescriptor StartTween(GameObject gameObject, Vector3 end, float duration, TweenKind kind,
                                             TweenDescriptor descriptor)
    {
        Init();
        // A missing object leaves no target: the update releases the tween at its first step.
        descriptor.target = gameObject != null ? gameObject.transform : null;
        descriptor.to = end;
        descriptor.duration = duration;
        descriptor.kind = kind;
        return descriptor;
    }

    public static int StartTweenWithOptions(GameObject gameObject, Vector3 end, float duration, TweenKind kind,
                                            Hashtable options)
    {
        Init();
        if (gameObject == null)
            return -1;
        int i = ClaimFreeSlot();
        if (i < 0)
            return -1;
        TweenDescriptor d = pool[i];
        d.inUse = true;
        d.Reset();
        d.target = gameObject.transform;
        d.to = end;
        d.duration = duration;
        d.kind = kind;
        d.options = options;
        d.SetSlot(i);
        current = d;
        if (options != null)
        {
            int present;
            try
            {
                present = ReadOptions(d, options);
            }
            catch (InvalidCastException)
            {
                // The caller gets the error and no id, so no half-set tween may run on.
                ReleaseSlot(i);
                throw;
            }
            if (options.Count <= present)
                d.options = null;
        }
        return d.UniqueId();
    }

    // The recognised settings of an option table, in a fixed order; returns how many were present.
    private static int ReadOptions(TweenDescriptor d, Hashtable options)
    {
        int present = 0;
        object value = options[TweenConstants.EaseKey];
        if (value != null)
        {
            present++;
            d.ease = TweenEase.Linear;
            if (value.GetType() == typeof(TweenEase))
            {
                d.ease = (TweenEase)value;
            }
            else if (value is AnimationCurve)
            {
                d.customCurve = (AnimationCurve)value;
            }
            else
            {
                string name = value.ToString();
                if (name == TweenConstants.QuadOutName)
                    d.ease = TweenEase.QuadOut;
                else if (name == TweenConstants.QuadInName)
                    d.ease = TweenEase.QuadIn;
                else if (name == TweenConstants.QuadInOutName)
                    d.ease = TweenEase.QuadInOut;
            }
        }
        value = options[TweenConstants.GuiRectKey];
        if (value != null)
        {
            present++;
            d.guiRect = (TweenGuiRect)value;
        }
        value = options[TweenConstants.PathKey];
        if (value != null)
        {
            present++;
            d.bezierPath = (TweenBezierPath)value;
        }
        value = options[TweenConstants.DelayKey];
        if (value != null)
        {
            present++;
            d.delay = (float)value;
        }
        value = options[TweenConstants.RealTimeClockKey];
        if (value != null)
        {
            present++;
            d.realTimeClock = (bool)value;
        }
        value = options[TweenConstants.FrameClockKey];
        if (value != null)
        {
            present++;
            d.frameClock = (bool)value;
        }
        value = options[TweenConstants.LoopModeKey];
        if (value != null)
        {
            present++;
            d.loopMode = (TweenEase)(int)value;
        }
        value = options[TweenConstants.LoopCountKey];
        if (value != null)
        {
            present++;
            d.loopsLeft = (int)value;
            if (d.loopMode == TweenEase.LoopOnce)
                d.loopMode = TweenEase.LoopRestart;
        }
        value = options[TweenConstants.PivotPointKey];
        if (value != null)
        {
            present++;
            d.pivotPoint = (Vector3)value;
        }
        value = options[TweenConstants.AxisKey];
        if (value != null)
        {
            present++;
            d.rotationAxis = (Vector3)value;
        }
        return present;
    }

    // Key/value pairs as an option table; a null list means no options.
    public static Hashtable OptionsFromPairs(object[] pairs)
    {
        if (pairs == null)
            return null;
        if (pairs.Length % 2 != 0)
        {
            ReportError(TweenConstants.OddPairList);
            return null;
        }
        Hashtable table = new Hashtable();
        for (int i = 0; i < pairs.Length; i += 2)
            table.Add(pairs[i] as string, pairs[i + 1]);
        return table;
    }

    private static TweenDescriptor Plain(GameObject gameObject, Vector3 end, float duration, TweenKind kind)
    {
        if (gameObject == null)
            return null;
        TweenDescriptor d = AcquireDescriptor();
        if (d == null)
            return null;
        return StartTween(gameObject, end, duration, kind, d);
    }

    private static Vector3 OnX(float value)
    {
        return new Vector3(value, 0F, 0F);
    }

    // A Bezier path is groups of four points; anything else is reported and starts nothing.
    private static bool PathPointsUsable(Vector3[] points)
    {
        if (points == null || points.Length < 4)
        {
            ReportError(TweenConstants.PathTooShort);
            return false;
        }
        if (points.Length % 4 != 0)
        {
            ReportError(TweenConstants.PathNotGroupsOfFour);
            return false;
        }
        return true;
    }

    // ---- Plain starters ----

    public static TweenDescriptor Move(GameObject gameObject, Vector3 end, float duration)
    {
        return Plain(gameObject, end, duration, TweenKind.Move);
    }

    public static TweenDescriptor Move(GameObject gameObject, Vector2 end, float duration)
    {
        if (gameObject == null)
            return null;
        return Plain(gameObject, new Vector3(end.x, end.y, gameObject.transform.position.z), duration, TweenKind.Move);
    }

    public static TweenDescriptor MoveToX(GameObject gameObject, float x, float duration)
    {
        return Plain(gameObject, OnX(x), duration, TweenKind.MoveX);
    }

    public static TweenDescriptor MoveToY(GameObject gameObject, float y, float duration)
    {
        return Plain(gameObject, OnX(y), duration, TweenKind.MoveY);
    }

    public static TweenDescriptor MoveToZ(GameObject gameObject, float z, float duration)
    {
        return Plain(gameObject, OnX(z), duration, TweenKind.MoveZ);
    }

    public static TweenDescriptor MoveInParent(GameObject gameObject, Vector3 end, float duration)
    {
        return Plain(gameObject, end, duration, TweenKind.MoveLocal);
    }

    public static TweenDescriptor MoveInParentToX(GameObject gameObject, float x, float duration)
    {
        return Plain(gameObject, OnX(x), duration, TweenKind.MoveLocalX);
    }

    public static TweenDescriptor MoveInParentToY(GameObject gameObject, float y, float duration)
    {
        return Plain(gameObject, OnX(y), duration, TweenKind.MoveLocalY);
    }

    public static TweenDescriptor MoveInParentToZ(GameObject gameObject, float z, float duration)
    {
        return Plain(gameObject, OnX(z), duration, TweenKind.MoveLocalZ);
    }

    public static TweenDescriptor MoveAlongPath(GameObject gameObject, Vector3[] points, float duration)
    {
        return PlainPath(gameObject, points, duration, TweenKind.MoveBezier);
    }

    public static TweenDescriptor MoveInParentAlongPath(GameObject gameObject, Vector3[] points, float duration)
    {
        return PlainPath(gameObject, points, duration, TweenKind.MoveBezierLocal);
    }

    private static TweenDescriptor PlainPath(GameObject gameObject, Vector3[] points, float duration, TweenKind kind)
    {
        if (gameObject == null || !PathPointsUsable(points))
            return null;
        TweenDescriptor d = AcquireDescriptor();
        if (d == null)
            return null;
        if (d.bezierPath == null)
            d.bezierPath = new TweenBezierPath(points);
        else
            d.bezierPath.SetPoints(points);
        return StartTween(gameObject, OnX(1F), duration, kind, d);
    }

    public static TweenDescriptor MoveAlongSpline(GameObject gameObject, Vector3[] points, float duration)
    {
        return PlainSpline(gameObject, points, duration, TweenKind.MoveSpline);
    }

    public static TweenDescriptor MoveInParentAlongSpline(GameObject gameObject, Vector3[] points, float duration)
    {
        return PlainSpline(gameObject, points, duration, TweenKind.MoveSplineLocal);
    }

    private static TweenDescriptor PlainSpline(GameObject gameObject, Vector3[] points, float duration, TweenKind kind)
    {
        if (gameObject == null)
            return null;
        if (points == null || points.Length < 4)
        {
            ReportError(TweenConstants.SplineTooShort);
            return null;
        }
        TweenDescriptor d = AcquireDescriptor();
        if (d == null)
            return null;
        d.splinePath = new TweenSplinePath(points);
        return StartTween(gameObject, OnX(1F), duration, kind, d);
    }

    public static TweenDescriptor RotateTo(GameObject gameObject, Vector3 euler, float duration)
    {
        return Plain(gameObject, euler, duration, TweenKind.Rotate);
    }

    public static TweenDescriptor RotateInParentTo(GameObject gameObject, Vector3 euler, float duration)
    {
        return Plain(gameObject, euler, duration, TweenKind.RotateLocal);
    }

    public static TweenDescriptor RotateToX(GameObject gameObject, float degrees, float duration)
    {
        return Plain(gameObject, OnX(degrees), duration, TweenKind.RotateX);
    }

    public static TweenDescriptor RotateToY(GameObject gameObject, float degrees, float duration)
    {
        return Plain(gameObject, OnX(degrees), duration, TweenKind.RotateY);
    }

    public static TweenDescriptor RotateToZ(GameObject gameObject, float degrees, float duration)
    {
        return Plain(gameObject, OnX(degrees), duration, TweenKind.RotateZ);
    }

    public static TweenDescriptor RotateAboutAxis(GameObject gameObject, Vector3 axis, float degrees, float duration)
    {
        TweenDescriptor d = Plain(gameObject, OnX(degrees), duration, TweenKind.RotateAroundAxis);
        if (d != null)
            d.rotationAxis = axis;
        return d;
    }

    public static TweenDescriptor ScaleTo(GameObject gameObject, Vector3 scale, float duration)
    {
        return Plain(gameObject, scale, duration, TweenKind.Scale);
    }

    public static TweenDescriptor ScaleToX(GameObject gameObject, float x, float duration)
    {
        return Plain(gameObject, OnX(x), duration, TweenKind.ScaleX);
    }

    public static TweenDescriptor ScaleToY(GameObject gameObject, float y, float duration)
    {
        return Plain(gameObject, OnX(y), duration, TweenKind.ScaleY);
    }

    public static TweenDescriptor ScaleToZ(GameObject gameObject, float z, float duration)
    {
        return Plain(gameObject, OnX(z), duration, TweenKind.ScaleZ);
    }

    public static TweenDescriptor FadeTo(GameObject gameObject, float alpha, float duration)
    {
        return Plain(gameObject, OnX(alpha), duration, TweenKind.Alpha);
    }

    public static TweenDescriptor FadeVertexColorsTo(GameObject gameObject, float alpha, float duration)
    {
        return Plain(gameObject, OnX(alpha), duration, TweenKind.VertexAlpha);
    }

    private static TweenDescriptor PlainRect(TweenGuiRect rect, Vector3 end, float duration, TweenKind kind)
    {
        TweenDescriptor d = Plain(GetHolderObject(), end, duration, kind);
        if (d != null)
            d.guiRect = rect;
        return d;
    }

    public static TweenDescriptor MoveRectTo(TweenGuiRect rect, Vector2 position, float duration)
    {
        return PlainRect(rect, new Vector3(position.x, position.y, 0F), duration, TweenKind.GuiMove);
    }

    public static TweenDescriptor MoveRectMarginTo(TweenGuiRect rect, Vector2 margin, float duration)
    {
        return PlainRect(rect, new Vector3(margin.x, margin.y, 0F), duration, TweenKind.GuiMoveMargin);
    }

    public static TweenDescriptor ResizeRectTo(TweenGuiRect rect, Vector2 size, float duration)
    {
        return PlainRect(rect, new Vector3(size.x, size.y, 0F), duration, TweenKind.GuiScale);
    }

    public static TweenDescriptor FadeRectTo(TweenGuiRect rect, float alpha, float duration)
    {
        if (rect != null)
            rect.opacityActive = true;
        return PlainRect(rect, OnX(alpha), duration, TweenKind.GuiAlpha);
    }

    public static TweenDescriptor RotateRectTo(TweenGuiRect rect, float degrees, float duration)
    {
        return PlainRect(rect, OnX(degrees), duration, TweenKind.GuiRotate);
    }

    public static TweenDescriptor DiscardRectAfter(TweenGuiRect rect, float delay)
    {
        TweenDescriptor d = PlainRect(rect, Vector3.zero, delay, TweenKind.Value);
        if (d != null)
            d.destroyRectOnDone = true;
        return d;
    }

    public static TweenDescriptor CallAfter(float delay, Action callback)
    {
        return CallAfter(GetHolderObject(), delay, callback);
    }

    public static TweenDescriptor CallAfter(float delay, Action<object> callback)
    {
        return CallAfter(GetHolderObject(), delay, callback);
    }

    public static TweenDescriptor CallAfter(GameObject gameObject, float delay, Action callback)
    {
        TweenDescriptor d = Plain(gameObject, Vector3.zero, delay, TweenKind.Value);
        if (d != null)
            d.onDone = callback;
        return d;
    }

    public static TweenDescriptor CallAfter(GameObject gameObject, float delay, Action<object> callback)
    {
        TweenDescriptor d = Plain(gameObject, Vector3.zero, delay, TweenKind.Value);
        if (d != null)
            d.onDoneWithParam = callback;
        return d;
    }

    public static TweenDescriptor TweenValue(GameObject gameObject, Action<float> callback, float start, float end,
                                             float duration)
    {
        TweenDescriptor d = Plain(gameObject, OnX(end), duration, TweenKind.Value);
        if (d == null)
            return null;
        d.to = OnX(end);
        d.SetFrom(OnX(start));
        d.onStepValue = callback;
        return d;
    }

    public static TweenDescriptor TweenValue(GameObject gameObject, Action<float, object> callback, float start,
                                             float end, float duration)
    {
        TweenDescriptor d = Plain(gameObject, OnX(end), duration, TweenKind.Value);
        if (d == null)
            return null;
        d.to = OnX(end);
        d.SetFrom(OnX(start));
        d.onStepValueWithParam = callback;
        return d;
    }

    public static TweenDescriptor TweenVectorValue(GameObject gameObject, Action<Vector3> callback, Vector3 start,
                                                   Vector3 end, float duration)
    {
        TweenDescriptor d = Plain(gameObject, end, duration, TweenKind.ValueVector);
        if (d == null)
            return null;
        d.to = end;
        d.SetFrom(start);
        d.onStepVector = callback;
        return d;
    }

    // Played at completion at the position with the volume; the caller gives the wait with SetDelay.
    public static TweenDescriptor PlaySoundAfter(AudioClip clip, Vector3 position, float volume)
    {
        TweenDescriptor d = Plain(GetHolderObject(), position, 0F, TweenKind.DelayedSound);
        if (d == null)
            return null;
        d.to = position;
        d.SetFrom(OnX(volume));
        d.doneParam = clip;
        return d;
    }

    // ---- Option-table starters ----

    private static Hashtable Filled(Hashtable options)
    {
        return options == null || options.Count == 0 ? new Hashtable() : options;
    }

    public static int Move(GameObject gameObject, Vector3 end, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, end, duration, TweenKind.Move, options);
    }

    public static int Move(GameObject gameObject, Vector3 end, float duration, object[] pairs)
    {
        return Move(gameObject, end, duration, OptionsFromPairs(pairs));
    }

    public static int MoveInParent(GameObject gameObject, Vector3 end, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, end, duration, TweenKind.MoveLocal, options);
    }

    public static int MoveInParent(GameObject gameObject, Vector3 end, float duration, object[] pairs)
    {
        return MoveInParent(gameObject, end, duration, OptionsFromPairs(pairs));
    }

    public static int MoveToX(GameObject gameObject, float x, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(x), duration, TweenKind.MoveX, options);
    }

    public static int MoveToX(GameObject gameObject, float x, float duration, object[] pairs)
    {
        return MoveToX(gameObject, x, duration, OptionsFromPairs(pairs));
    }

    public static int MoveToY(GameObject gameObject, float y, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(y), duration, TweenKind.MoveY, options);
    }

    public static int MoveToY(GameObject gameObject, float y, float duration, object[] pairs)
    {
        return MoveToY(gameObject, y, duration, OptionsFromPairs(pairs));
    }

    public static int MoveToZ(GameObject gameObject, float z, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(z), duration, TweenKind.MoveZ, options);
    }

    public static int MoveToZ(GameObject gameObject, float z, float duration, object[] pairs)
    {
        return MoveToZ(gameObject, z, duration, OptionsFromPairs(pairs));
    }

    public static int MoveInParentToX(GameObject gameObject, float x, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(x), duration, TweenKind.MoveLocalX, options);
    }

    public static int MoveInParentToX(GameObject gameObject, float x, float duration, object[] pairs)
    {
        return MoveInParentToX(gameObject, x, duration, OptionsFromPairs(pairs));
    }

    public static int MoveInParentToY(GameObject gameObject, float y, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(y), duration, TweenKind.MoveLocalY, options);
    }

    public static int MoveInParentToY(GameObject gameObject, float y, float duration, object[] pairs)
    {
        return MoveInParentToY(gameObject, y, duration, OptionsFromPairs(pairs));
    }

    public static int MoveInParentToZ(GameObject gameObject, float z, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(z), duration, TweenKind.MoveLocalZ, options);
    }

    public static int MoveInParentToZ(GameObject gameObject, float z, float duration, object[] pairs)
    {
        return MoveInParentToZ(gameObject, z, duration, OptionsFromPairs(pairs));
    }

    public static int MoveAlongPath(GameObject gameObject, Vector3[] points, float duration, Hashtable options)
    {
        return PathWithOptions(gameObject, points, duration, TweenKind.MoveBezier, options);
    }

    public static int MoveAlongPath(GameObject gameObject, Vector3[] points, float duration, object[] pairs)
    {
        return MoveAlongPath(gameObject, points, duration, OptionsFromPairs(pairs));
    }

    public static int MoveInParentAlongPath(GameObject gameObject, Vector3[] points, float duration, Hashtable options)
    {
        return PathWithOptions(gameObject, points, duration, TweenKind.MoveBezierLocal, options);
    }

    public static int MoveInParentAlongPath(GameObject gameObject, Vector3[] points, float duration, object[] pairs)
    {
        return MoveInParentAlongPath(gameObject, points, duration, OptionsFromPairs(pairs));
    }

    private static int PathWithOptions(GameObject gameObject, Vector3[] points, float duration, TweenKind kind,
                                       Hashtable options)
    {
        if (!PathPointsUsable(points))
            return -1;
        Init();
        Hashtable table = Filled(options);
        TweenBezierPath path = new TweenBezierPath(points);
        if (table.ContainsKey(TweenConstants.OrientToPathKey))
            path.alignToPath = true;
        table[TweenConstants.PathKey] = path;
        return StartTweenWithOptions(gameObject, OnX(1F), duration, kind, table);
    }

    public static int RotateTo(GameObject gameObject, Vector3 euler, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, euler, duration, TweenKind.Rotate, options);
    }

    public static int RotateTo(GameObject gameObject, Vector3 euler, float duration, object[] pairs)
    {
        return RotateTo(gameObject, euler, duration, OptionsFromPairs(pairs));
    }

    public static int RotateInParentTo(GameObject gameObject, Vector3 euler, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, euler, duration, TweenKind.RotateLocal, options);
    }

    public static int RotateInParentTo(GameObject gameObject, Vector3 euler, float duration, object[] pairs)
    {
        return RotateInParentTo(gameObject, euler, duration, OptionsFromPairs(pairs));
    }

    public static int RotateToX(GameObject gameObject, float degrees, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(degrees), duration, TweenKind.RotateX, options);
    }

    public static int RotateToX(GameObject gameObject, float degrees, float duration, object[] pairs)
    {
        return RotateToX(gameObject, degrees, duration, OptionsFromPairs(pairs));
    }

    public static int RotateToY(GameObject gameObject, float degrees, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(degrees), duration, TweenKind.RotateY, options);
    }

    public static int RotateToY(GameObject gameObject, float degrees, float duration, object[] pairs)
    {
        return RotateToY(gameObject, degrees, duration, OptionsFromPairs(pairs));
    }

    public static int RotateToZ(GameObject gameObject, float degrees, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(degrees), duration, TweenKind.RotateZ, options);
    }

    public static int RotateToZ(GameObject gameObject, float degrees, float duration, object[] pairs)
    {
        return RotateToZ(gameObject, degrees, duration, OptionsFromPairs(pairs));
    }

    public static int RotateAboutAxis(GameObject gameObject, Vector3 axis, float degrees, float duration,
                                      Hashtable options)
    {
        Hashtable table = Filled(options);
        table[TweenConstants.AxisKey] = axis;
        if (!table.ContainsKey(TweenConstants.PivotPointKey))
            table[TweenConstants.PivotPointKey] = Vector3.zero;
        return StartTweenWithOptions(gameObject, OnX(degrees), duration, TweenKind.RotateAroundAxis, table);
    }

    public static int RotateAboutAxis(GameObject gameObject, Vector3 axis, float degrees, float duration,
                                      object[] pairs)
    {
        return RotateAboutAxis(gameObject, axis, degrees, duration, OptionsFromPairs(pairs));
    }

    public static int ScaleTo(GameObject gameObject, Vector3 scale, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, scale, duration, TweenKind.Scale, options);
    }

    public static int ScaleTo(GameObject gameObject, Vector3 scale, float duration, object[] pairs)
    {
        return ScaleTo(gameObject, scale, duration, OptionsFromPairs(pairs));
    }

    public static int ScaleToX(GameObject gameObject, float x, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(x), duration, TweenKind.ScaleX, options);
    }

    public static int ScaleToX(GameObject gameObject, float x, float duration, object[] pairs)
    {
        return ScaleToX(gameObject, x, duration, OptionsFromPairs(pairs));
    }

    public static int ScaleToY(GameObject gameObject, float y, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(y), duration, TweenKind.ScaleY, options);
    }

    public static int ScaleToY(GameObject gameObject, float y, float duration, object[] pairs)
    {
        return ScaleToY(gameObject, y, duration, OptionsFromPairs(pairs));
    }

    public static int ScaleToZ(GameObject gameObject, float z, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(z), duration, TweenKind.ScaleZ, options);
    }

    public static int ScaleToZ(GameObject gameObject, float z, float duration, object[] pairs)
    {
        return ScaleToZ(gameObject, z, duration, OptionsFromPairs(pairs));
    }

    public static int FadeTo(GameObject gameObject, float alpha, float duration, Hashtable options)
    {
        return StartTweenWithOptions(gameObject, OnX(alpha), duration, TweenKind.Alpha, options);
    }

    public static int FadeTo(GameObject gameObject, float alpha, float duration, object[] pairs)
    {
        return FadeTo(gameObject, alpha, duration, OptionsFromPairs(pairs));
    }

    private static int RectWithOptions(TweenGuiRect rect, Vector3 end, float duration, TweenKind kind,
                                       Hashtable options)
    {
        Hashtable table = Filled(options);
        table[TweenConstants.GuiRectKey] = rect;
        return StartTweenWithOptions(GetHolderObject(), end, duration, kind, table);
    }

    public static int MoveRectTo(TweenGuiRect rect, Vector2 position, float duration, Hashtable options)
    {
        return RectWithOptions(rect, new Vector3(position.x, position.y, 0F), duration, TweenKind.GuiMove, options);
    }

    public static int MoveRectTo(TweenGuiRect rect, Vector3 position, float duration, object[] pairs)
    {
        return MoveRectTo(rect, new Vector2(position.x, position.y), duration, OptionsFromPairs(pairs));
    }

    public static int ResizeRectTo(TweenGuiRect rect, Vector2 size, float duration, Hashtable options)
    {
        return RectWithOptions(rect, new Vector3(size.x, size.y, 0F), duration, TweenKind.GuiScale, options);
    }

    public static int ResizeRectTo(TweenGuiRect rect, Vector2 size, float duration, object[] pairs)
    {
        return ResizeRectTo(rect, size, duration, OptionsFromPairs(pairs));
    }

    public static int FadeRectTo(TweenGuiRect rect, float alpha, float duration, Hashtable options)
    {
        if (rect != null)
            rect.opacityActive = true;
        return RectWithOptions(rect, OnX(alpha), duration, TweenKind.GuiAlpha, options);
    }

    public static int FadeRectTo(TweenGuiRect rect, float alpha, float duration, object[] pairs)
    {
        return FadeRectTo(rect, alpha, duration, OptionsFromPairs(pairs));
    }

    public static int RotateRectTo(TweenGuiRect rect, float degrees, float duration, Hashtable options)
    {
        return RectWithOptions(rect, OnX(degrees), duration, TweenKind.GuiRotate, options);
    }

    public static int RotateRectTo(TweenGuiRect rect, float degrees, float duration, object[] pairs)
    {
        return RotateRectTo(rect, degrees, duration, OptionsFromPairs(pairs));
    }

    private static int CallAfterWithOptions(GameObject gameObject, float delay, object completion, Hashtable options)
    {
        Hashtable table = options ?? new Hashtable();
        table[TweenConstants.CompletionKey] = completion;
        return StartTweenWithOptions(gameObject, Vector3.zero, delay, TweenKind.Value, table);
    }

    public static int CallAfter(float delay, string method, Hashtable options)
    {
        return CallAfterWithOptions(GetHolderObject(), delay, method, options);
    }

    public static int CallAfter(float delay, Action callback, Hashtable options)
    {
        return CallAfterWithOptions(GetHolderObject(), delay, callback, options);
    }

    public static int CallAfter(float delay, Action<object> callback, Hashtable options)
    {
        return CallAfterWithOptions(GetHolderObject(), delay, callback, options);
    }

    public static int CallAfter(float delay, string method, object[] pairs)
    {
        return CallAfter(delay, method, OptionsFromPairs(pairs));
    }

    public static int CallAfter(float delay, Action callback, object[] pairs)
    {
        return CallAfter(delay, callback, OptionsFromPairs(pairs));
    }

    public static int CallAfter(float delay, Action<object> callback, object[] pairs)
    {
        return CallAfter(delay, callback, OptionsFromPairs(pairs));
    }

    public static int CallAfter(GameObject gameObject, float delay, string method, Hashtable options)
    {
        return CallAfterWithOptions(gameObject, delay, method, options);
    }

    public static int CallAfter(GameObject gameObject, float delay, Action callback, Hashtable options)
    {
        return CallAfterWithOptions(gameObject, delay, callback, options);
    }

    public static int CallAfter(GameObject gameObject, float delay, Action<object> callback, Hashtable options)
    {
        return CallAfterWithOptions(gameObject, delay, callback, options);
    }

    public static int CallAfter(GameObject gameObject, float delay, string method, object[] pairs)
    {
        return CallAfter(gameObject, delay, method, OptionsFromPairs(pairs));
    }

    public static int CallAfter(GameObject gameObject, float delay, Action callback, object[] pairs)
    {
        return CallAfter(gameObject, delay, callback, OptionsFromPairs(pairs));
    }

    public static int CallAfter(GameObject gameObject, float delay, Action<object> callback, object[] pairs)
    {
        return CallAfter(gameObject, delay, callback, OptionsFromPairs(pairs));
    }

    // The step target goes into the table; the start is written straight into the new tween.
    private static int ValueWithOptions(GameObject gameObject, object stepTarget, Vector3 start, Vector3 end,
                                        float duration, TweenKind kind, Hashtable options)
    {
        Hashtable table = Filled(options);
        table[TweenConstants.StepKey] = stepTarget;
        int id = StartTweenWithOptions(gameObject, end, duration, kind, table);
        if (id != -1)
            pool[id & 0xFFFF].from = start;
        return id;
    }

    public static int TweenValueToMethod(GameObject gameObject, string method, float start, float end, float duration)
    {
        return TweenValueToMethod(gameObject, method, start, end, duration, new Hashtable());
    }

    public static int TweenValueToMethod(GameObject gameObject, string method, float start, float end, float duration,
                                         Hashtable options)
    {
        return ValueWithOptions(gameObject, method, OnX(start), OnX(end), duration, TweenKind.Value, options);
    }

    public static int TweenValueToMethod(GameObject gameObject, string method, float start, float end, float duration,
                                         object[] pairs)
    {
        return TweenValueToMethod(gameObject, method, start, end, duration, OptionsFromPairs(pairs));
    }

    public static int TweenValueToMethod(string method, float start, float end, float duration, Hashtable options)
    {
        return TweenValueToMethod(GetHolderObject(), method, start, end, duration, options);
    }

    public static int TweenValue(GameObject gameObject, Action<float> callback, float start, float end, float duration,
                                 Hashtable options)
    {
        return ValueWithOptions(gameObject, callback, OnX(start), OnX(end), duration, TweenKind.Value, options);
    }

    public static int TweenValue(GameObject gameObject, Action<float> callback, float start, float end, float duration,
                                 object[] pairs)
    {
        return TweenValue(gameObject, callback, start, end, duration, OptionsFromPairs(pairs));
    }

    public static int TweenValue(GameObject gameObject, Action<float, Hashtable> callback, float start, float end,
                                 float duration, Hashtable options)
    {
        return ValueWithOptions(gameObject, callback, OnX(start), OnX(end), duration, TweenKind.Value, options);
    }

    public static int TweenValue(GameObject gameObject, Action<float, Hashtable> callback, float start, float end,
                                 float duration, object[] pairs)
    {
        return TweenValue(gameObject, callback, start, end, duration, OptionsFromPairs(pairs));
    }

    public static int TweenVectorValue(GameObject gameObject, string method, Vector3 start, Vector3 end,
                                       float duration, Hashtable options)
    {
        return ValueWithOptions(gameObject, method, start, end, duration, TweenKind.ValueVector, options);
    }

    public static int TweenVectorValue(GameObject gameObject, string method, Vector3 start, Vector3 end,
                                       float duration, object[] pairs)
    {
        return TweenVectorValue(gameObject, method, start, end, duration, OptionsFromPairs(pairs));
    }

    public static int TweenVectorValue(GameObject gameObject, Action<Vector3> callback, Vector3 start, Vector3 end,
                                       float duration, Hashtable options)
    {
        return ValueWithOptions(gameObject, callback, start, end, duration, TweenKind.ValueVector, options);
    }

    public static int TweenVectorValue(GameObject gameObject, Action<Vector3> callback, Vector3 start, Vector3 end,
                                       float duration, object[] pairs)
    {
        return TweenVectorValue(gameObject, callback, start, end, duration, OptionsFromPairs(pairs));
    }

    public static int TweenVectorValue(GameObject gameObject, Action<Vector3, Hashtable> callback, Vector3 start,
                                       Vector3 end, float duration, Hashtable options)
    {
        return ValueWithOptions(gameObject, callback, start, end, duration, TweenKind.ValueVector, options);
    }

    public static int TweenVectorValue(GameObject gameObject, Action<Vector3, Hashtable> callback, Vector3 start,
                                       Vector3 end, float duration, object[] pairs)
    {
        return TweenVectorValue(gameObject, callback, start, end, duration, OptionsFromPairs(pairs));
    }
}
