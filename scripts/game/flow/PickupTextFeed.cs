using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

// The parts of the streak counter.
[System.Serializable]
public class FeedCounter
{
    public GameObject root;
    public Transform counterTransform;
    public UIWidget background;
    public UITextLabel label;
}

// The floating pickup lines: streak lines stack in a column beside a running counter and are flushed
// when the streak ends; other pickups rise as one right-aligned or one big centred line. Every line
// is one of a pool made at start.
public class PickupTextFeed : SceneSingleton<PickupTextFeed>
{
    internal const string LinePrefix = "FeedLine";
    public const string FeaturedFormat = "{0}\n+{1}";
    public const string SecondaryFormat = "{0} +{1}";
    public const string StreakFormat = "{0}{1}";
    public const string StreakSeparator = "+ ";
    public const string CounterFormat = "{0}{1}{2}";
    public const string CounterSeparator = " x";

    public AnimationCurve alphaCurve;
    public GameObject linePrefab;
    public Transform streakColumn;
    public Transform centreArea;
    public FeedCounter counter = new FeedCounter();
    public GameObject counterBackground;
    public GameObject counterText;
    public List<FeedLine> lines = new List<FeedLine>();
    public float lineAlpha = 0.5F;
    public float counterAlpha = 0.8F;
    public float outcomeTime = 1F;
    public float lineMoveTime = 0.4F;
    public float riseTime = 1.5F;
    public float centreRiseTime = 5F;
    public int fontSize = 30;
    public int bigFontSize = 40;
    public int lineSpacing = 27;
    public int poolSize = 20;

    [System.NonSerialized] public Transform lastRightLine;
    [System.NonSerialized] public int createdCount;
    [System.NonSerialized] public int streakLength;
    // The flush that EndStreak started last.
    [System.NonSerialized] public IEnumerator lastFlush;

    private void Start()
    {
        for (int i = 0; i < poolSize; i++)
            CreateLine();
        ResetLines();
    }

    private void OnLevelReset(object unused)
    {
        ResetLines();
    }

    public FeedLine CreateLine()
    {
        if (linePrefab == null)
            return null;
        GameObject made = Instantiate(linePrefab, Vector3.zero, Quaternion.identity) as GameObject;
        if (made == null)
            return null;
        Transform t = made.transform;
        t.parent = streakColumn;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        made.name = LinePrefix + createdCount;
        FeedLine line = made.GetComponent<FeedLine>();
        if (line != null)
            lines.Add(line);
        createdCount += 1;
        made.SetActive(false);
        t.localPosition = Vector3.zero;
        return line;
    }

    // A freed line's running tweens go with it: their completion would free the line's next use.
    public void ResetLines()
    {
        int count = lines.Count;
        for (int i = 0; i < count; i++)
        {
            if (lines[i] == null || lines[i].lineObject == null)
                continue;
            TweenEngine.Cancel(lines[i].lineObject);
            lines[i].lineObject.SetActive(false);
        }
        streakLength = 0;
        FadeWidget(counterText, 0.01F, 0F);
        FadeWidget(counterBackground, 0.01F, 0F);
    }

    // Alpha tweens of the feed run on game time.
    public static UIAlphaTween FadeWidget(GameObject obj, float duration, float alpha)
    {
        if (obj == null)
            return null;
        UIAlphaTween tween = UIAlphaTween.Begin(obj, duration, alpha);
        if (tween != null)
            tween.useRealTime = false;
        return tween;
    }

    private FeedLine FreeLine()
    {
        foreach (FeedLine line in lines)
        {
            if (line != null && line.lineObject != null && !line.lineObject.activeSelf)
                return line;
        }
        return null;
    }

    public void ShowPickup(string text, int value, bool secondary, bool featured)
    {
        if (!gameObject.activeInHierarchy)
            return;
        FeedLine line = FreeLine();
        if (line == null)
            return;
        line.lineTransform.localRotation = Quaternion.identity;
        line.lineObject.SetActive(true);
        if (featured)
        {
            line.lineKind = 1;
            SetLabel(line, bigFontSize, 2, string.Format(FeaturedFormat, text, value));
            PlaceCentreLine(line);
        }
        else if (secondary)
        {
            line.lineKind = 1;
            SetLabel(line, fontSize, 3, string.Format(SecondaryFormat, text, value));
            PlaceRightLine(line);
        }
        else
        {
            line.lineKind = 0;
            SetLabel(line, fontSize, 3, string.Format(StreakFormat, streakLength > 0 ? StreakSeparator : "", text));
            PlaceStreakLine(line);
            streakLength += 1;
            RefreshCounter(true);
        }
    }

    private static void SetLabel(FeedLine line, int size, int alignment, string text)
    {
        if (line.label == null)
            return;
        line.label.fontSize = size;
        line.label.alignment = alignment;
        line.label.text = text;
    }

    private static void SetPivot(FeedLine line, UIWidgetPivot pivot)
    {
        if (line.label != null)
            line.label.pivot = pivot;
    }

    private void PlaceStreakLine(FeedLine line)
    {
        line.lineTransform.parent = streakColumn;
        SetPivot(line, UIWidgetPivot.BottomRight);
        FadeWidget(line.lineObject, 0F, 0F);
        FadeWidget(line.lineObject, lineMoveTime / 2F, lineAlpha);
        Vector3 start = new Vector3(-40F, -lineSpacing * streakLength, 0F);
        line.lineTransform.localPosition = start;
        TweenEngine.MoveInParent(line.lineObject, start + new Vector3(40F, 0F, 0F), lineMoveTime).SetEase(30);
        UIWidget background = counter.background;
        if (background == null)
            return;
        if (streakLength == 0)
            background.width = 0;
        UIWidthTween widen = UIWidthTween.Begin(background, lineMoveTime / 2F, line.label != null ? line.label.width : 0);
        if (widen != null)
            widen.method = UITweenMethod.EaseInOut;
    }

    private void PlaceRightLine(FeedLine line)
    {
        line.lineTransform.parent = streakColumn;
        SetPivot(line, UIWidgetPivot.BottomRight);
        float low = 0F;
        foreach (FeedLine other in lines)
        {
            if (other == null || other.lineObject == null || !other.lineObject.activeSelf)
                continue;
            low = Mathf.Min(low, other.lineTransform.localPosition.y - (other.lineKind == 0 ? 100F : 0F));
        }
        if (counter.counterTransform != null)
            low = Mathf.Min(low, counter.counterTransform.localPosition.y - 100F);
        float y = low - lineSpacing;
        line.lineTransform.localPosition = new Vector3(40F, y, 0F);
        lastRightLine = line.lineTransform;
        TweenEngine.MoveInParentToX(line.lineObject, 0F, riseTime / 2F).SetEase(30);
        TweenEngine.MoveInParentToY(line.lineObject, y + 100F, riseTime).SetEase(1)
            .SetOnDoneWithParam(OnLineDone, line.lineObject);
        FadeWidget(line.lineObject, 0F, 0F);
        CurvedFade(line.lineObject, riseTime);
    }

    private void PlaceCentreLine(FeedLine line)
    {
        line.lineTransform.parent = centreArea;
        SetPivot(line, UIWidgetPivot.Center);
        line.lineTransform.localPosition = new Vector3(0F, 100F, 0F);
        TweenEngine.MoveInParentToY(line.lineObject, 200F, centreRiseTime).SetEase(1)
            .SetOnDoneWithParam(OnLineDone, line.lineObject);
        FadeWidget(line.lineObject, 0F, 0F);
        CurvedFade(line.lineObject, centreRiseTime);
    }

    private void CurvedFade(GameObject obj, float duration)
    {
        UIAlphaTween tween = FadeWidget(obj, duration, lineAlpha);
        if (tween != null && alphaCurve != null)
            tween.curve = alphaCurve;
    }

    public void OnLineDone(object done)
    {
        GameObject obj = done as GameObject;
        if (obj == null)
            return;
        obj.SetActive(false);
        if (obj.transform == lastRightLine)
            lastRightLine = null;
    }

    private static void CounterValues(out int count, out int multiplier)
    {
        LevelController level = LevelController.InstanceIfExists;
        count = level != null ? level.chainValue : 0;
        multiplier = level != null ? level.chainCount : 0;
    }

    public void RefreshCounter(bool slide)
    {
        FadeWidget(counterText, 0F, counterAlpha);
        FadeWidget(counterBackground, 0F, counterAlpha / 2F);
        int count;
        int multiplier;
        CounterValues(out count, out multiplier);
        if (counter.label != null)
        {
            bool showMultiplier = multiplier >= 2;
            counter.label.text = string.Format(CounterFormat, count, showMultiplier ? CounterSeparator : "",
                                               showMultiplier ? multiplier.ToString() : "");
        }
        if (slide && counter.counterTransform != null)
        {
            TweenEngine.Cancel(counter.counterTransform.gameObject);
            counter.counterTransform.localPosition = new Vector3(0F, 15F - lineSpacing * (streakLength - 1), 0F);
            TweenEngine.MoveInParent(counter.counterTransform.gameObject,
                                     new Vector3(0F, 15F - lineSpacing * streakLength, 0F), lineMoveTime / 2F)
                .SetEase(2);
        }
    }

    public void ShowCounterOutcome(bool success)
    {
        FadeWidget(counterBackground, outcomeTime / 5F, 0F);
        if (!success)
        {
            FadeWidget(counterText, outcomeTime / 5F, 0F);
            return;
        }
        int count;
        int multiplier;
        CounterValues(out count, out multiplier);
        if (counter.label != null)
            counter.label.text = unchecked(count * Mathf.Max(multiplier, 1)).ToString();
        if (counter.counterTransform != null)
        {
            TweenEngine.Cancel(counter.counterTransform.gameObject);
            TweenEngine.MoveInParent(counter.counterTransform.gameObject, new Vector3(0F, 80F, 0F), outcomeTime);
        }
        FadeWidget(counterText, outcomeTime, 0F);
    }

    public void EndStreak(bool success)
    {
        ShowCounterOutcome(success);
        lastFlush = FlushLines(success);
        StartCoroutine(lastFlush);
        streakLength = 0;
    }

    // The streak lines from the newest down; one leaves per interval.
    public IEnumerator FlushLines(bool success)
    {
        for (int i = lines.Count - 1; i >= 0; i--)
        {
            FeedLine line = lines[i];
            if (line == null || line.lineObject == null || !line.lineObject.activeSelf || line.lineKind != 0)
                continue;
            TweenEngine.Cancel(line.lineObject);
            float start = ScreenClock.GameTime;
            float wait;
            Vector3 at = line.lineTransform.localPosition;
            if (success)
            {
                wait = outcomeTime / (streakLength + 8);
                FadeWidget(line.lineObject, wait * 4F, 0F);
                TweenEngine.MoveInParent(line.lineObject, at + new Vector3(100F, 0F, 0F), wait * 4F).SetEase(3)
                    .SetOnDoneWithParam(OnLineDone, line.lineObject);
            }
            else
            {
                wait = 0.04F;
                FadeWidget(line.lineObject, 0.5F, 0F);
                SetPivot(line, UIWidgetPivot.Center);
                TweenEngine.MoveInParent(line.lineObject, at - new Vector3(0F, 150F, 0F), 0.5F).SetEase(3)
                    .SetOnDoneWithParam(OnLineDone, line.lineObject);
                TweenEngine.RotateToZ(line.lineObject, Random.Range(-40F, 40F), 0.5F).SetEase(3);
            }
            while (ScreenClock.GameTime < start + wait)
                yield return null;
        }
    }
}
