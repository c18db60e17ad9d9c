using System;
using VeltoEngine;

// One row of looping sources of a blender: its weight, its pitch over the load input, its smoothing.
[Serializable]
public class AudioLoopLayer
{
    public AudioSource[] sources;
    public float layerVolume;
    public bool applyPitch;
    public MinRangeFloat pitchRange = new MinRangeFloat(true, 0.7F, 1.2F);
    public bool scaleByLoad;
    public bool smoothVolume;
    public float volumeSmoothing;
    public float currentVolume;
    public float pitch = 1F;
    public float targetVolume = 1F;

    public void Apply()
    {
        if (smoothVolume)
        {
            float t = Time.unscaledDeltaTime * volumeSmoothing;
            currentVolume = Mathf.Lerp(currentVolume, targetVolume, t);
        }
        else
        {
            currentVolume = targetVolume;
        }
        if (sources == null)
            return;
        foreach (AudioSource source in sources)
        {
            if (source == null)
                continue;
            if (currentVolume > 0F)
            {
                if (!source.isPlaying)
                    source.Play();
                source.volume = currentVolume;
                if (applyPitch)
                    source.pitch = pitch;
            }
            else if (source.isPlaying)
            {
                source.Stop();
            }
        }
    }
}

// Cross-fades a row of looping layers by a position along the row and bends their pitch by a load.
public class AudioLoopBlender : MonoBehaviour
{
    public AudioLoopLayer[] layers;
    public bool manualInputs = true;
    public float position;
    public float load;
    public new bool active;
    public bool pitchByTimeScale;
    public bool volumeByTimeScale;

    public void SetInputs(float position, float load)
    {
        this.position = Mathf.Clamp01(position);
        this.load = Mathf.Clamp01(load);
        if (layers == null)
            return;
        float span = layers.Length - 1;
        float step = 1F / span;
        GameDirector director = GameDirector.Instance;
        bool audible = active && director != null && director.soundOn;
        for (int i = 0; i < layers.Length; i++)
        {
            AudioLoopLayer layer = layers[i];
            if (layer == null)
                continue;
            if (audible)
            {
                float rounded = (float)Math.Round(this.load * 100F, MidpointRounding.ToEven) / 100F;
                layer.pitch = layer.pitchRange.Lerp(rounded);
                if (pitchByTimeScale)
                    layer.pitch *= Time.timeScale;
                float w = this.position < step * i ? this.position * span + (1 - i) : i + 1 - this.position * span;
                float target = w * layer.layerVolume;
                if (layer.scaleByLoad)
                    target *= this.load;
                if (volumeByTimeScale)
                    target *= Time.timeScale;
                layer.targetVolume = target;
            }
            else
            {
                layer.targetVolume = 0F;
            }
            layer.Apply();
        }
    }

    private void Update()
    {
        if (!manualInputs)
            SetInputs(position, load);
    }
}
