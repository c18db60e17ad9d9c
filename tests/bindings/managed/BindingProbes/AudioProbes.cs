using System;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// The audio classes from script code, each probe answering what it saw joined with "|".
public static class AudioProbes
{
    static AudioSource Source(string name)
    {
        GameObject go = new GameObject(name);
        AudioSource source = go.AddComponentOfType<AudioSource>();
        source.playOnAwake = false;
        return source;
    }

    static AudioClip Tone(int frames)
    {
        AudioClip clip = AudioClip.Create("tone", frames, 1, 48000, false, false);
        float[] data = new float[frames];
        for (int i = 0; i < frames; ++i)
            data[i] = 0.5F;
        clip.SetData(data, 0);
        return clip;
    }

    public static string BufferSizes()
    {
        int length, count;
        AudioSettings.SetDSPBufferSize(16, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        string small = length + "x" + count;
        AudioSettings.SetDSPBufferSize(10, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        string tiny = length + "x" + count;
        AudioSettings.SetDSPBufferSize(10000, 4);
        AudioSettings.GetDSPBufferSize(out length, out count);
        return small + "|" + tiny + "|" + length + "x" + count + "|" + AudioSettings.outputSampleRate;
    }

    // Too few buffers: refused and logged, and the output comes back with the size it had.
    public static string RefusedBufferCount()
    {
        int length, count;
        AudioSettings.SetDSPBufferSize(256, 1);
        AudioSettings.GetDSPBufferSize(out length, out count);
        return length + "x" + count + "|" + AudioSettings.outputSampleRate;
    }

    // A playing source stops when the output restarts.
    public static string RestartSeenBySource(string what)
    {
        AudioSource source = Source("Restart");
        source.clip = Tone(48000);
        source.loop = true;
        source.Play();
        bool before = source.isPlaying;
        if (what == "sameRate")
            AudioSettings.outputSampleRate = AudioSettings.outputSampleRate;
        else if (what == "otherRate")
            AudioSettings.outputSampleRate = 44100;
        else
            AudioSettings.SetDSPBufferSize(16, 4);
        string result = before + "|" + source.isPlaying + "|" + AudioSettings.outputSampleRate;
        Object.DestroyImmediate(source.gameObject);
        return result;
    }

    public static string SourceProperties()
    {
        AudioSource source = Source("Props");
        source.volume = 1.5F;
        float volume = source.volume;
        source.priority = 300;
        int priority = source.priority;
        source.pitch = 2F;
        source.pitch = float.NaN;
        float pitch = source.pitch;
        source.pitch = float.PositiveInfinity;
        source.spread = 720F;
        source.panLevel = -1F;
        source.pan = 3F;
        source.dopplerLevel = 9F;
        source.minDistance = 5F;
        source.maxDistance = 2F;
        float minVolume = source.minVolume;
        source.rolloffFactor = 3F;
        source.bypassEffects = true;
        source.ignoreListenerVolume = true;
        source.rolloffMode = AudioRolloffMode.Linear;
        source.velocityUpdateMode = AudioVelocityUpdateMode.Fixed;
        string result = volume + "|" + priority + "|" + pitch + "|" + source.spread + "|" + source.panLevel + "|" +
                        source.pan + "|" + source.dopplerLevel + "|" + source.maxDistance + "|" + minVolume + "|" +
                        source.bypassEffects + "|" + source.ignoreListenerVolume + "|" + source.rolloffMode + "|" +
                        source.velocityUpdateMode + "|" + (source.clip == null);
        Object.DestroyImmediate(source.gameObject);
        return result;
    }

    // Two sources with the same clip: one through the deprecated delay, one delayed; their ids.
    public static string DelayedPlays(string form)
    {
        AudioClip clip = Tone(4800);
        AudioSource first = Source("First");
        first.clip = clip;
        AudioSource second = Source("Second");
        second.clip = clip;
        if (form == "plain")
        {
            first.Play();
            second.Play(0);
        }
        else
        {
            first.Play(44100);
            second.PlayDelayed(1F);
        }
        return first.GetInstanceID() + "|" + second.GetInstanceID() + "|" + first.isPlaying;
    }

    public static string DisabledAndOneShot()
    {
        AudioSource source = Source("Off");
        source.clip = Tone(480);
        source.enabled = false;
        source.Play();
        bool playing = source.isPlaying;
        source.enabled = true;
        source.PlayOneShot(null);
        source.PlayOneShot(Tone(480));
        // A one-shot plays beside the main channel: the source itself is not playing.
        string result = playing + "|" + source.isPlaying + "|" + source.GetInstanceID();
        AudioSource gone = Source("Gone");
        Object.DestroyImmediate(gone);
        return result + "|" + gone.minVolume + "|" + Catch(() => gone.Play()) + "|" + Catch(() => gone.volume = 1F);
    }

    public static string ClipCreation()
    {
        return Catch(() => AudioClip.Create(null, 0, 1, 1, false, false)) + "|" +
               Catch(() => AudioClip.Create("c", 0, 1, 1, false, false)).Split(':')[0] + "|" +
               Catch(() => AudioClip.Create("c", 1, 0, 1, false, false)).Split(':')[0] + "|" +
               Catch(() => AudioClip.Create("c", 1, 1, 0, false, false)).Split(':')[0] + "|" +
               Catch(() => AudioClip.Create("c", 1, 1, 1, false, false)) + "|" +
               Catch(() => AudioClip.Create("huge", int.MaxValue, 8, 44100, false, false)).Split(':')[0] + "|" +
               Catch(() => AudioClip.Create("huge", 0x20000000, 1, 44100, false, false)).Split(':')[0];
    }

    public static string ClipData()
    {
        AudioClip stereo = AudioClip.Create("stereo", 4, 2, 48000, false, false);
        float[] values = new float[8];
        for (int i = 0; i < 8; ++i)
            values[i] = (i + 1) * 0.125F;
        stereo.SetData(values, 0);
        float[] seven = new float[7];
        for (int i = 0; i < 7; ++i)
            seven[i] = -1F;
        stereo.GetData(seven, 0);
        float[] tail = new float[8];
        for (int i = 0; i < 8; ++i)
            tail[i] = -1F;
        stereo.GetData(tail, 3);
        string offsetAtEnd = Catch(() => stereo.SetData(values, stereo.samples));
        string negative = Catch(() => stereo.SetData(values, -1));
        string empty = Catch(() => stereo.SetData(new float[0], 0));
        string none = Catch(() => stereo.SetData(null, 0));
        float[] past = new float[2];
        past[0] = -1F;
        stereo.GetData(past, 4);
        return string.Join(",", Array.ConvertAll(seven, v => v.ToString())) + "|" +
               string.Join(",", Array.ConvertAll(tail, v => v.ToString())) + "|" + offsetAtEnd + "|" + negative + "|" +
               empty + "|" + none + "|" + past[0] + "|" + stereo.samples + "|" + stereo.channels + "|" +
               stereo.frequency + "|" + stereo.name;
    }

    public static int s_Reads;

    static void AddOne(float[] data)
    {
        ++s_Reads;
        for (int i = 0; i < data.Length; ++i)
            data[i] += 1F;
    }

    static void WriteAndThrow(float[] data)
    {
        data[0] = 9F;
        throw new InvalidOperationException("reader failed");
    }

    // A streamed clip whose reader the engine calls on each read; its instance id.
    public static string ReaderClip(string form)
    {
        s_Reads = 0;
        AudioClip clip;
        if (form == "none")
            clip = AudioClip.Create("plain", 4800, 1, 48000, false, true);
        else if (form == "throws")
            clip = AudioClip.Create("throws", 4800, 1, 48000, false, true, WriteAndThrow);
        else
        {
            clip = AudioClip.Create("reader", 4800, 1, 48000, false, true, AddOne);
            clip.readerCallback += AddOne;
            if (form == "removed")
                clip.readerCallback -= AddOne;
        }
        return clip.GetInstanceID().ToString();
    }

    public static string Reads()
    {
        return s_Reads.ToString();
    }

    public static string s_Positions = "";

    static void NotePosition(int position)
    {
        s_Positions += position + ";";
    }

    // A streamed clip told of its read position; the source plays it from timeSamples 100.
    public static string PositionClip()
    {
        s_Positions = "";
        AudioClip clip = AudioClip.Create("positions", 4800, 1, 48000, false, true, AddOne, NotePosition);
        AudioSource source = Source("Positions");
        source.clip = clip;
        source.timeSamples = 100;
        source.Play();
        return source.GetInstanceID().ToString();
    }

    public static string Positions()
    {
        return s_Positions;
    }

    public static string OutputReaders()
    {
        float[] first = AudioListener.GetOutputData(256, 0);
        float[] second = AudioListener.GetOutputData(256, 0);
        float[] spectrum = AudioListener.GetSpectrumData(100, 0, FFTWindow.Rectangular);
        bool zeros = true;
        foreach (float v in spectrum)
            zeros = zeros && v == 0F;
        float[] full = AudioListener.GetSpectrumData(256, 0, FFTWindow.Hanning);
        AudioListener.volume = 0.5F;
        return first.Length + "|" + object.ReferenceEquals(first, second) + "|" + spectrum.Length + "|" + zeros + "|" +
               full.Length + "|" + AudioListener.volume + "|" +
               Catch(() => { AudioListener listener = null; listener.velocityUpdateMode = AudioVelocityUpdateMode.Auto; });
    }

    public static string Pause(string on)
    {
        AudioListener.pause = on == "on";
        return AudioListener.pause + "|" + AudioSettings.dspTime.ToString("R");
    }

    public static string EffectComponents()
    {
        GameObject go = new GameObject("Effects");
        go.AddComponentOfType<AudioSource>().playOnAwake = false;
        AudioReverbZone zone = go.AddComponentOfType<AudioReverbZone>();
        zone.room = 500;
        int roomHigh = zone.room;
        zone.room = -20000;
        int roomLow = zone.room;
        zone.decayTime = 50F;
        zone.reflectionsDelay = 0.2F;
        zone.reverbDelay = 0.5F;
        zone.minDistance = 10F;
        zone.maxDistance = 5F;
        AudioEchoFilter echo = go.AddComponentOfType<AudioEchoFilter>();
        echo.delay = 499.7F;
        float delay = echo.delay;
        echo.delay = 500.7F;
        float delay2 = echo.delay;
        echo.delay = -3F;
        AudioChorusFilter chorus = go.AddComponentOfType<AudioChorusFilter>();
        chorus.feedback = 0.5F;
        chorus.depth = 0.25F;
        AudioLowPassFilter low = go.AddComponentOfType<AudioLowPassFilter>();
        low.cutoffFrequency = 1234F;
        low.lowpassResonaceQ = 2F;
        AudioReverbFilter reverb = go.AddComponentOfType<AudioReverbFilter>();
        reverb.reverbPreset = AudioReverbPreset.User;
        reverb.room = -250F;
        string result = roomHigh + "|" + roomLow + "|" + zone.decayTime + "|" + zone.reflectionsDelay + "|" +
                        zone.reverbDelay + "|" + zone.maxDistance + "|" + delay + "|" + delay2 + "|" + echo.delay + "|" +
                        chorus.feedback + "|" + chorus.depth + "|" + low.cutoffFrequency + "|" + low.lowpassResonaceQ +
                        "|" + reverb.reverbPreset + "|" + reverb.room;
        zone.reverbPreset = AudioReverbPreset.Cave;
        int caveRoom = zone.room;
        zone.room = -321;
        zone.reverbPreset = AudioReverbPreset.Cave;
        result += "|" + (caveRoom != 0 || zone.room == -321) + "|" + zone.room;
        Object.DestroyImmediate(go);
        return result + "|" + Catch(() => zone.room = 1);
    }

    public static string Microphones(string form)
    {
        int length = form == "zero" ? 0 : (form == "huge" ? 100000 : 1);
        AudioClip clip = Microphone.Start("", false, length, 48000);
        string result = (clip == null ? "null" : clip.name + " " + clip.samples) + "|" + Microphone.devices.Length;
        Microphone.End("");
        return result;
    }

    public static string WebCam()
    {
        WebCamDevice[] devices = WebCamTexture.devices;
        FieldInfo flags = typeof(WebCamDevice).GetField("m_Flags", BindingFlags.NonPublic | BindingFlags.Instance);
        object front = new WebCamDevice();
        flags.SetValue(front, 3);
        object back = new WebCamDevice();
        flags.SetValue(back, 2);
        return devices.Length + "|" + ((WebCamDevice)front).isFrontFacing + "|" + ((WebCamDevice)back).isFrontFacing;
    }
}
