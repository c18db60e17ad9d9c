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

    // Records one second from "Mic" at its start and reports the clip and the recording.
    public class MicrophoneProbe : MonoBehaviour
    {
        AudioClip clip;
        int frames;

        void Start()
        {
            Console.WriteLine("microphone: devices " + string.Join(",", Microphone.devices));
            clip = Microphone.Start("Mic", false, 1, 44100);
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
}
