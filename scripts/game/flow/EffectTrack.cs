using System;
using VeltoEngine;

// Maps a step's progress onto a list of targets, each running over `width` of the window and
// staggered over the rest.
[Serializable]
public class EffectTrack
{
    public const int FlagPosition = 1;
    public const int FlagScale = 2;
    public const int FlagAlpha = 4;
    public const int FlagValue = 8;
    public const int FlagColour = 16;

    public Transform[] positionTargets;
    public UIElementBase[] alphaTargets;
    public UIWidget[] colourTargets;
    public CounterLabel[] valueTargets;
    public UIElementBase[] positionElements;
    public bool enabled = true;
    public float windowStart;
    public float windowEnd = 1F;
    public float width = 1F;
    public int flags;
    public bool skipAtZero;
    public bool skipAtOne;
    public int ease = 1;
    public bool pingPong;
    public MinMaxVector2 positionRange;
    public bool scaleByScreen;
    public Vector2 basePosition;
    public MinMaxVector2 perTargetOffset;
    public MinMaxVector2 scaleRange;
    public float alphaFrom;
    public float alphaTo;
    public Color colourFrom;
    public Color colourTo;
    public bool initialised;

    public float TargetFactor(float p, int count, int index)
    {
        double step = count > 1 ? (1.0 - width) / (count - 1) : 0.0;
        double local;
        if (p <= windowStart)
            local = 0.0;
        else if (p > windowEnd)
            local = 1.0;
        else
            local = ((double)p - windowStart) / ((double)windowEnd - windowStart);
        if (pingPong)
            local = local <= 0.5 ? local * 2.0 : 1.0 - (local - 0.5) * 2.0;
        double offset = step * index;
        if (local <= offset)
            return 0F;
        if (local > offset + width)
            return 1F;
        return (float)((local - offset) / width);
    }

    private bool Skipped(float f)
    {
        return (skipAtZero && !(f > 0F)) || (skipAtOne && !(f < 1F));
    }

    public void Init()
    {
        int n = positionTargets != null ? positionTargets.Length : 0;
        UIElementBase[] old = positionElements;
        positionElements = new UIElementBase[n];
        for (int i = 0; i < n; i++)
        {
            if (old != null && i < old.Length)
                positionElements[i] = old[i];
            if (positionElements[i] == null && positionTargets[i] != null)
                positionElements[i] = positionTargets[i].gameObject.GetComponent<UIElementBase>();
        }
        initialised = true;
    }

    public void Apply(float p)
    {
        if (!enabled)
            return;
        if ((flags & FlagPosition) != 0)
            ApplyPositions(p);
        if ((flags & FlagAlpha) != 0)
            ApplyAlphas(p);
        if ((flags & FlagScale) != 0)
            ApplyScales(p);
        if ((flags & FlagValue) != 0)
            ApplyValues(p);
        if ((flags & FlagColour) != 0)
            ApplyColours(p);
    }

    private void ApplyPositions(float p)
    {
        if (!initialised)
            Init();
        if (positionTargets == null)
            return;
        int n = positionTargets.Length;
        for (int i = 0; i < n; i++)
        {
            Transform t = positionTargets[i];
            if (t == null)
                continue;
            float f = TargetFactor(p, n, i);
            if (Skipped(f))
                continue;
            float e = EasingCurves.EvaluateRange(ease, 0F, 1F, f);
            Vector2 pos = positionRange.Lerp(e);
            if (scaleByScreen)
            {
                HudController hud = HudController.Instance;
                if (hud != null)
                    pos = new Vector2(pos.x * hud.scaledSize.x, pos.y * hud.scaledSize.y);
            }
            pos += basePosition + perTargetOffset.Lerp(e) * i;
            UIElementBase element = i < positionElements.Length ? positionElements[i] : null;
            if (element != null && element.isAnchored)
            {
                Vector3 current = t.localPosition;
                UIGeometryMath.MoveWidget(element, pos.x - current.x, pos.y - current.y);
            }
            else
            {
                t.localPosition = new Vector3(pos.x, pos.y, 0F);
            }
        }
    }

    private void ApplyAlphas(float p)
    {
        if (alphaTargets != null)
        {
            int n = alphaTargets.Length;
            for (int i = 0; i < n; i++)
            {
                if (alphaTargets[i] == null)
                    continue;
                float f = TargetFactor(p, n, i);
                if (!Skipped(f))
                    alphaTargets[i].opacity = EasingCurves.EvaluateRange(ease, alphaFrom, alphaTo, f);
            }
        }
        if (colourTargets != null)
        {
            int n = colourTargets.Length;
            for (int i = 0; i < n; i++)
            {
                if (colourTargets[i] != null)
                    colourTargets[i].opacity = EasingCurves.EvaluateRange(ease, alphaFrom, alphaTo, TargetFactor(p, n, i));
            }
        }
    }

    private void ApplyScales(float p)
    {
        if (positionTargets == null)
            return;
        int n = positionTargets.Length;
        for (int i = 0; i < n; i++)
        {
            if (positionTargets[i] == null)
                continue;
            float f = TargetFactor(p, n, i);
            if (Skipped(f))
                continue;
            Vector2 s = scaleRange.Lerp(EasingCurves.EvaluateRange(ease, 0F, 1F, f));
            positionTargets[i].localScale = new Vector3(s.x, s.y, 0F);
        }
    }

    private void ApplyValues(float p)
    {
        if (valueTargets == null)
            return;
        int n = valueTargets.Length;
        for (int i = 0; i < n; i++)
        {
            if (valueTargets[i] == null)
                continue;
            float f = TargetFactor(p, n, i);
            if (Skipped(f))
                continue;
            valueTargets[i].multiplier = EasingCurves.EvaluateRange(ease, 0F, 1F, f);
            valueTargets[i].SetTexts();
        }
    }

    private void ApplyColours(float p)
    {
        if (colourTargets == null)
            return;
        int n = colourTargets.Length;
        for (int i = 0; i < n; i++)
        {
            if (colourTargets[i] == null)
                continue;
            float f = TargetFactor(p, n, i);
            if (Skipped(f))
                continue;
            colourTargets[i].color = Color.Lerp(colourFrom, colourTo, EasingCurves.EvaluateRange(ease, 0F, 1F, f));
        }
    }
}
