using System.Collections.Generic;
using VeltoEngine;

public enum UITweenStyle
{
    Once = 0,
    Loop = 1,
    PingPong = 2,
}

public enum UITweenMethod
{
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    BounceAtEnd = 4,
    BounceAtStart = 5,
}

// Animates one property of its object: the clock, the progress factor, the play style and easing, the
// finished notifications. A subclass only reads and writes its property for an eased value.
public abstract class UIPropertyTween : MonoBehaviour
{
    public UITweenMethod method = UITweenMethod.Linear;
    public UITweenStyle style = UITweenStyle.Once;
    public AnimationCurve curve = DefaultCurve();
    public bool useRealTime = true;
    public float delay;
    public float duration = 1F;
    public bool strongerEasing;
    public int group;
    public List<UICallbackBinding> finishedCallbacks = new List<UICallbackBinding>();
    public GameObject finishedReceiver;
    public string finishedMessage;

    protected bool started;
    protected float startTime;
    protected float progress;
    protected float stepRate = 1000F;
    protected float rateDuration;
    protected List<UICallbackBinding> runningCallbacks;

    // The tween whose finished notifications are running; another tween finishing meanwhile stays silent.
    public static UIPropertyTween notifyingTween;

    public static AnimationCurve DefaultCurve()
    {
        return new AnimationCurve(new Keyframe(0F, 0F, 0F, 1F), new Keyframe(1F, 1F, 1F, 0F));
    }

    public float rate
    {
        get
        {
            if (duration != rateDuration)
            {
                rateDuration = duration;
                float magnitude = duration > 0F ? 1F / duration : 1000F;
                stepRate = stepRate < 0F ? -magnitude : magnitude;
            }
            return stepRate;
        }
    }

    public float factor
    {
        get { return progress; }
        set { progress = Mathf.Clamp01(value); }
    }

    public int direction
    {
        get { return rate < 0F ? -1 : 1; }
    }

    public bool hasStarted
    {
        get { return started; }
    }

    public virtual void CaptureEnd()
    {
    }

    public virtual void CaptureStart()
    {
    }

    protected abstract void ApplySample(float eased, bool finished);

    public virtual void Start()
    {
        Update();
    }

    public void Update()
    {
        float delta = useRealTime ? UIUnscaledClock.frameDelta : Time.deltaTime;
        float now = useRealTime ? UIUnscaledClock.now : Time.time;
        if (!started)
        {
            started = true;
            startTime = now + delay;
        }
        if (now < startTime)
            return;
        progress = progress + rate * delta;
        if (style == UITweenStyle.Loop)
        {
            // Backward loops wrap below 0 too, or they would stick at the start and never end.
            if (progress > 1F || progress < 0F)
                progress = progress - Mathf.Floor(progress);
        }
        else if (style == UITweenStyle.PingPong)
        {
            if (progress > 1F)
            {
                progress = 1F - (progress - Mathf.Floor(progress));
                stepRate = -stepRate;
            }
            else if (progress < 0F)
            {
                progress = -progress;
                progress = progress - Mathf.Floor(progress);
                stepRate = -stepRate;
            }
        }
        if (style == UITweenStyle.Once && (duration == 0F || progress > 1F || progress < 0F))
        {
            progress = Mathf.Clamp01(progress);
            Sample(progress, true);
            if (duration == 0F || (progress == 1F && stepRate > 0F) || (progress == 0F && stepRate < 0F))
                enabled = false;
            NotifyFinished();
            return;
        }
        Sample(progress, false);
    }

    private void NotifyFinished()
    {
        if (notifyingTween != null)
            return;
        notifyingTween = this;
        try
        {
            if (finishedCallbacks != null)
            {
                runningCallbacks = finishedCallbacks;
                finishedCallbacks = new List<UICallbackBinding>();
                UICallbackBinding.ExecuteAll(runningCallbacks);
                for (int i = 0; i < runningCallbacks.Count; i++)
                {
                    UICallbackBinding binding = runningCallbacks[i];
                    if (binding != null && !binding.fireOnce)
                        UICallbackBinding.Append(finishedCallbacks, binding);
                }
                runningCallbacks = null;
            }
            if (finishedReceiver != null && !string.IsNullOrEmpty(finishedMessage))
                finishedReceiver.SendMessage(finishedMessage, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            runningCallbacks = null;
            notifyingTween = null;
        }
    }

    public void OnDisable()
    {
        started = false;
    }

    public void Run(bool forward)
    {
        float magnitude = Mathf.Abs(rate);
        stepRate = forward ? magnitude : -magnitude;
        enabled = true;
        Update();
    }

    public void Run()
    {
        Run(true);
    }

    public void RunForward()
    {
        Run(true);
    }

    public void RunBackward()
    {
        Run(false);
    }

    public void Rewind()
    {
        started = false;
        progress = rate < 0F ? 1F : 0F;
        Sample(progress, false);
    }

    public void ToggleDirection()
    {
        if (progress > 0F)
            stepRate = -rate;
        else
            stepRate = Mathf.Abs(rate);
        enabled = true;
    }

    public void CaptureCurrent()
    {
        if (started)
            return;
        CaptureStart();
        CaptureEnd();
    }

    public UICallbackBinding SetFinishedCallback(UICallbackHandler handler)
    {
        if (finishedCallbacks == null)
            finishedCallbacks = new List<UICallbackBinding>();
        return UICallbackBinding.Replace(finishedCallbacks, handler);
    }

    public void SetFinishedCallback(UICallbackBinding binding)
    {
        if (finishedCallbacks == null)
            finishedCallbacks = new List<UICallbackBinding>();
        UICallbackBinding.Replace(finishedCallbacks, binding);
    }

    public void AddFinishedCallback(UICallbackHandler handler)
    {
        if (finishedCallbacks == null)
            finishedCallbacks = new List<UICallbackBinding>();
        UICallbackBinding.Append(finishedCallbacks, handler);
    }

    public void AddFinishedCallback(UICallbackBinding binding)
    {
        if (binding == null)
            return;
        if (finishedCallbacks == null)
            finishedCallbacks = new List<UICallbackBinding>();
        UICallbackBinding.Append(finishedCallbacks, binding);
    }

    public void RemoveFinishedCallback(UICallbackBinding binding)
    {
        if (finishedCallbacks != null)
            UICallbackBinding.Detach(finishedCallbacks, binding);
        if (runningCallbacks != null)
            UICallbackBinding.Detach(runningCallbacks, binding);
    }

    public void Sample(float at, bool finished)
    {
        ApplySample(Ease(Mathf.Clamp01(at)), finished);
    }

    // The eased and curved value of a clamped factor.
    public float Ease(float v)
    {
        float e = v;
        if (method == UITweenMethod.EaseIn)
        {
            e = 1F - Mathf.Sin(1.5707964F * (1F - v));
            if (strongerEasing)
                e = e * e;
        }
        else if (method == UITweenMethod.EaseOut)
        {
            e = Mathf.Sin(1.5707964F * v);
            if (strongerEasing)
            {
                float rest = 1F - e;
                e = 1F - rest * rest;
            }
        }
        else if (method == UITweenMethod.EaseInOut)
        {
            e = v - Mathf.Sin(6.2831855F * v) / 6.2831855F;
            if (strongerEasing)
            {
                float w = 2F * e - 1F;
                float s = w >= 0F ? 1F : -1F;
                w = 1F - Mathf.Abs(w);
                w = 1F - w * w;
                e = s * w * 0.5F + 0.5F;
            }
        }
        else if (method == UITweenMethod.BounceAtEnd)
        {
            e = BounceCurve(v);
        }
        else if (method == UITweenMethod.BounceAtStart)
        {
            e = 1F - BounceCurve(1F - v);
        }
        if (curve != null)
            e = curve.Evaluate(e);
        return e;
    }

    // Four parabolas; the first is a little steeper than the others, so its arc peaks just above 1.
    public static float BounceCurve(float x)
    {
        if (x < 0.363636F)
            return 7.5685F * x * x;
        if (x < 0.727272F)
        {
            float d = x - 0.545454F;
            return 7.5625F * d * d + 0.75F;
        }
        if (x < 0.90909F)
        {
            float d = x - 0.818181F;
            return 7.5625F * d * d + 0.9375F;
        }
        float last = x - 0.9545454F;
        return 7.5625F * last * last + 0.984375F;
    }

    // A start without a duration writes the end value now and leaves the tween off.
    protected static T FinishIfInstant<T>(T t, float duration) where T : UIPropertyTween
    {
        if (t && duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }

    // The object's tween of class T in group 0, added when there is none, reset to run once from the start.
    public static T Begin<T>(GameObject go, float duration) where T : UIPropertyTween
    {
        if (!go)
        {
            Debug.LogError(UIKitConstants.TweenBeginFailedText + typeof(T) + UIKitConstants.TweenNoObjectText);
            return null;
        }
        T t = go.GetComponent<T>();
        if (t && t.group != 0)
        {
            t = null;
            T[] all = go.GetComponents<T>();
            for (int i = 0; i < all.Length; i++)
            {
                if (all[i] && all[i].group == 0)
                {
                    t = all[i];
                    break;
                }
            }
        }
        if (!t)
        {
            t = go.AddComponentOfType<T>();
            if (!t)
            {
                Debug.LogError(UIKitConstants.TweenBeginFailedText + typeof(T) + UIKitConstants.TweenBeginOnText +
                                   UIKitTools.HierarchyPath(go), go);
                return null;
            }
        }
        t.started = false;
        t.duration = duration;
        t.progress = 0F;
        t.stepRate = Mathf.Abs(t.rate);
        t.style = UITweenStyle.Once;
        t.curve = DefaultCurve();
        t.finishedReceiver = null;
        t.finishedMessage = null;
        t.enabled = true;
        return t;
    }
}
