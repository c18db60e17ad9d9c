using System;
using VeltoEngine;

namespace AudioScripts
{
    // Silences the right channel of every block it hears. It reports the shape of its first block,
    // throws on its second and reports that it was called again after that.
    public class RightChannelSilencer : MonoBehaviour
    {
        int calls;

        void OnAudioFilterRead(float[] data, int channels)
        {
            calls = calls + 1;
            if (calls == 1)
                Console.WriteLine("filter: first block of " + data.Length + " floats, " + channels + " channels");
            if (calls == 2)
                throw new InvalidOperationException("filter: the second block throws");
            if (calls == 3)
                Console.WriteLine("filter: called again after the exception");
            for (int i = 1; i < data.Length; i += channels)
                data[i] = 0.0f;
        }
    }

    // Moves its game object away along z by a tenth of a unit every frame.
    public class MoveAway : MonoBehaviour
    {
        void Update()
        {
            Vector3 p = transform.position;
            p.z = p.z + 0.1f;
            transform.position = p;
        }
    }

    // A pass-through filter that destroys itself at its 200th frame; the source playing through
    // it stops with it.
    public class SelfDestroyingFilter : MonoBehaviour
    {
        int frames;

        void OnAudioFilterRead(float[] data, int channels)
        {
        }

        void Update()
        {
            frames = frames + 1;
            if (frames == 200)
            {
                Console.WriteLine("filter: destroyed");
                Destroy(this);
            }
        }
    }

    // A source without a clip plays its first filter when that is a script's: this one writes a
    // 480 Hz tone of amplitude 0.25 into both channels.
    public class ToneGenerator : MonoBehaviour
    {
        double phase;

        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i + channels <= data.Length; i += channels)
            {
                float v = (float)(0.25 * Math.Sin(phase));
                for (int c = 0; c < channels; c++)
                    data[i + c] = v;
                phase = phase + 2.0 * Math.PI / 100.0;
            }
        }
    }

    // Records from "Mic" into a looping one-second clip at its start and reports the clip and the
    // recording (looping, so a slow machine's twenty frames cannot outlast it).
    public class MicrophoneProbe : MonoBehaviour
    {
        AudioClip clip;
        int frames;

        void Start()
        {
            Console.WriteLine("microphone: devices " + string.Join(",", Microphone.devices));
            clip = Microphone.Start("Mic", true, 1, 44100);
            Console.WriteLine("microphone: clip " + (clip == null ? "none" : clip.name));
        }

        void Update()
        {
            frames = frames + 1;
            if (frames == 20)
                Console.WriteLine("microphone: recording " + Microphone.IsRecording("Mic") + " at " +
                                  (Microphone.GetPosition("Mic") > 0 ? "a moving position" : "position 0"));
        }
    }

    // Restarts the audio output twice while the scene's sources play: at frame 100 through the
    // DSP buffer size, at frame 200 through the output rate, playing every source again after
    // each. It reports the audio clock just before each restart and at frame 299.
    // Makes a looping 2400 Hz tone clip at 0.3 by script (AudioClip.Create and SetData) and plays it on its
    // game object's source.
    public class ScriptToneMaker : MonoBehaviour
    {
        void Start()
        {
            float[] samples = new float[4800];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = 0.3f * (float)Math.Sin(2.0 * Math.PI * i / 20.0);
            AudioClip clip = AudioClip.Create("script tone", samples.Length, 1, 48000, true, false);
            clip.SetData(samples, 0);
            AudioSource source = (AudioSource)GetComponent(typeof(AudioSource));
            source.clip = clip;
            source.loop = true;
            source.Play();
        }
    }

    public class AudioRestarter : MonoBehaviour
    {
        int frames;

        void Update()
        {
            frames = frames + 1;
            if (frames == 100)
            {
                Console.WriteLine("restart: clock " + AudioSettings.dspTime.ToString("R"));
                AudioSettings.SetDSPBufferSize(512, 4);
                PlayAll();
            }
            else if (frames == 200)
            {
                Console.WriteLine("restart: clock " + AudioSettings.dspTime.ToString("R"));
                AudioSettings.outputSampleRate = 44100;
                PlayAll();
            }
            else if (frames == 299)
                Console.WriteLine("restart: clock " + AudioSettings.dspTime.ToString("R") + " at " +
                                  AudioSettings.outputSampleRate);
        }

        static void PlayAll()
        {
            foreach (VeltoEngine.Object source in VeltoEngine.Object.FindObjectsOfType(typeof(AudioSource)))
                ((AudioSource)source).Play();
        }
    }

    // On a source playing a tracker clip of the content: reports its clip's length and sample count
    // and those of the clip of the object "Untimed" at the start, sets the song to 400 s at frame 20
    // and reports where it plays at frame 150.
    public class TrackerProbe : MonoBehaviour
    {
        int frames;

        void Start()
        {
            Report("song", (AudioSource)GetComponent(typeof(AudioSource)));
            GameObject untimed = GameObject.Find("Untimed");
            Report("untimed", (AudioSource)untimed.GetComponent(typeof(AudioSource)));
        }

        static void Report(string name, AudioSource source)
        {
            AudioClip clip = source.clip;
            Console.WriteLine("tracker: " + name + " length " + clip.length.ToString("R") + " samples " +
                              clip.samples);
        }

        void Update()
        {
            frames = frames + 1;
            AudioSource source = (AudioSource)GetComponent(typeof(AudioSource));
            if (frames == 20)
            {
                source.time = 400.0f;
                Console.WriteLine("tracker: set at clock " + AudioSettings.dspTime.ToString("R"));
            }
            else if (frames == 150)
                Console.WriteLine("tracker: time " + source.time.ToString("R") + " at clock " +
                                  AudioSettings.dspTime.ToString("R"));
        }
    }

    // On a source looping a streamed clip whose file does not state its length: reports the clip's
    // length and sample count at the start; at frame 10 sets it past its end and then to 1 s,
    // reporting the time after each; at frame 40 reports the time and whether it plays.
    public class UnstatedStreamProbe : MonoBehaviour
    {
        int frames;

        void Start()
        {
            AudioClip clip = ((AudioSource)GetComponent(typeof(AudioSource))).clip;
            Console.WriteLine("unstated: length " + clip.length.ToString("R") + " samples " + clip.samples);
        }

        void Update()
        {
            frames = frames + 1;
            AudioSource source = (AudioSource)GetComponent(typeof(AudioSource));
            if (frames == 10)
            {
                source.time = 30.0f;
                Console.WriteLine("unstated: set past the end, time " + source.time.ToString("R"));
                source.time = 1.0f;
                Console.WriteLine("unstated: set back, time " + source.time.ToString("R") + " at clock " +
                                  AudioSettings.dspTime.ToString("R"));
            }
            else if (frames == 40)
                Console.WriteLine("unstated: time " + source.time.ToString("R") + " playing " + source.isPlaying);
        }
    }

    // On a playing source: every twentieth of a second of real time, its time, the mixer's clock and
    // the real time since the start.
    public class ClockProbe : MonoBehaviour
    {
        float next;

        void Update()
        {
            float now = Time.realtimeSinceStartup;
            if (now < next)
                return;
            next = now + 0.05f;
            AudioSource source = (AudioSource)GetComponent(typeof(AudioSource));
            Console.WriteLine("clock: time " + source.time.ToString("R") + " mixer " +
                              AudioSettings.dspTime.ToString("R") + " real " + now.ToString("R"));
        }
    }

    // Records from "Mic" into a minute's clip at its start and, every quarter of a second of real
    // time, reports where the recording is and the real time since the start.
    public class MicrophoneClockProbe : MonoBehaviour
    {
        float next;

        void Start()
        {
            Microphone.Start("Mic", false, 60, 44100);
        }

        void Update()
        {
            float now = Time.realtimeSinceStartup;
            if (now < next)
                return;
            next = now + 0.25f;
            Console.WriteLine("microphone: position " + Microphone.GetPosition("Mic") + " real " +
                              now.ToString("R"));
        }
    }
    // Records from the default microphone into a looping ten-second clip at 48 kHz and, every tenth
    // of a second of real time, reports the clip, whether it records, where, and the level (RMS) of
    // the tenth of a second recorded last.
    public class MicrophoneLevelProbe : MonoBehaviour
    {
        AudioClip clip;
        float next;
        float[] window = new float[4800];

        void Start()
        {
            clip = Microphone.Start(null, true, 10, 48000);
            Console.WriteLine("microphone: devices " + string.Join(",", Microphone.devices));
        }

        // Where VELTO_TEST_MICROPHONE_RESTART names a file, the recording is ended and started again
        // once, as soon as the file is there.
        string restart = Environment.GetEnvironmentVariable("VELTO_TEST_MICROPHONE_RESTART");

        void Update()
        {
            if (!string.IsNullOrEmpty(restart) && System.IO.File.Exists(restart))
            {
                restart = null;
                Microphone.End(null);
                clip = Microphone.Start(null, true, 10, 48000);
                string started = clip != null ? "clip " + clip.GetInstanceID() : "no clip";
                Console.WriteLine("microphone: restarted " + started);
            }
            float now = Time.realtimeSinceStartup;
            if (clip == null || now < next)
                return;
            next = now + 0.1f;
            int position = Microphone.GetPosition(null);
            double level = -1.0;
            if (position >= window.Length)
            {
                clip.GetData(window, position - window.Length);
                double sum = 0.0;
                foreach (float sample in window)
                    sum += sample * sample;
                level = Math.Sqrt(sum / window.Length);
            }
            Console.WriteLine("microphone: clip " + clip.GetInstanceID() + " recording " + Microphone.IsRecording(null) +
                              " position " + position + " level " + level.ToString("F4"));
        }
    }
}
