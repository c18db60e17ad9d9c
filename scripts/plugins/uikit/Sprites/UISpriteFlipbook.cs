using System;
using System.Collections.Generic;
using VeltoEngine;

// Animates an atlas sprite through the atlas's records whose names start with a prefix, in name order.
public class UISpriteFlipbook : MonoBehaviour
{
    [SerializeField] private string prefix = "";
    public UIAtlasSprite targetSprite;
    public List<string> frameNames = new List<string>();
    public int framesPerSecond = 30;
    public bool loop = true;
    public bool snapAfterFrame = true;
    [NonSerialized] public float elapsed;
    [NonSerialized] public int frameIndex;
    [NonSerialized] private bool playing = true;

    public int frameCount
    {
        get { return frameNames.Count; }
    }

    public string namePrefix
    {
        get { return prefix; }
        set
        {
            if (string.Equals(prefix, value, StringComparison.Ordinal))
                return;
            prefix = value;
            RebuildFrameList();
        }
    }

    public bool isPlaying
    {
        get { return playing; }
    }

    public void Play()
    {
        playing = true;
    }

    public void Pause()
    {
        playing = false;
    }

    public void ResetToBeginning()
    {
        playing = true;
        frameIndex = 0;
        if (targetSprite && frameNames.Count > 0)
        {
            targetSprite.spriteName = frameNames[0];
            if (snapAfterFrame)
                targetSprite.SnapToPixels();
        }
    }

    public virtual void Start()
    {
        RebuildFrameList();
    }

    public void RebuildFrameList()
    {
        if (!targetSprite)
            targetSprite = GetComponent<UIAtlasSprite>();
        frameNames.Clear();
        if (!targetSprite || !targetSprite.atlas)
            return;
        List<UISpriteData> records = targetSprite.atlas.sprites;
        bool all = string.IsNullOrEmpty(prefix);
        for (int i = 0; i < records.Count; i++)
        {
            UISpriteData r = records[i];
            if (r == null || r.name == null)
                continue;
            if (all || r.name.StartsWith(prefix, StringComparison.CurrentCulture))
                frameNames.Add(r.name);
        }
        frameNames.Sort((a, b) => string.Compare(a, b, StringComparison.CurrentCulture));
    }

    // At most one frame change per engine frame; the surplus time carries over.
    public virtual void Update()
    {
        if (!playing || frameNames.Count <= 1 || !Application.isPlaying || framesPerSecond <= 0)
            return;
        elapsed += UIUnscaledClock.frameDelta;
        float d = 1F / framesPerSecond;
        if (d >= elapsed)
            return;
        elapsed -= d;
        frameIndex++;
        if (frameIndex >= frameNames.Count)
        {
            frameIndex = 0;
            playing = loop;
        }
        if (playing && targetSprite)
        {
            targetSprite.spriteName = frameNames[frameIndex];
            if (snapAfterFrame)
                targetSprite.SnapToPixels();
        }
    }
}
