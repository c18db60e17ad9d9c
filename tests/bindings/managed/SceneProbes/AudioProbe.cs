using System;
using System.Threading;
using VeltoEngine;

namespace SceneProbes
{
    // The audio scene's script: a one-second clip fed by a 440 Hz reader plays in a loop, a short
    // clip plays at a position while time runs at double speed, and every frame prints the audio
    // clock and the mix's peak, each line "audio: <what>".
    public class AudioProbe : MonoBehaviour
    {
        const int kRate = 44100;
        int m_Frame;
        int m_Phase;
        int m_Reads;
        GameObject m_OneShot;
        float m_OneShotStart;
        bool m_OneShotGone;

        static void Say(string text)
        {
            Console.WriteLine("audio: " + text);
        }

        // On the kit's streaming thread.
        void ReadSine(float[] data)
        {
            ++m_Reads;
            for (int i = 0; i < data.Length; ++i)
            {
                data[i] = (float)(0.5 * Math.Sin(2.0 * Math.PI * 440.0 * m_Phase / kRate));
                m_Phase = (m_Phase + 1) % kRate;
            }
        }

        void Start()
        {
            Say("webcam devices " + WebCamTexture.devices.Length);
            AudioClip clip = AudioClip.Create("sine", kRate, 1, kRate, false, true, ReadSine);
            AudioSource source = gameObject.AddComponentOfType<AudioSource>();
            source.clip = clip;
            source.loop = true;
            source.Play();
            Say("clip " + clip.name + " " + clip.length + " " + clip.samples + " " + clip.frequency + " " +
                source.isPlaying);

            Time.timeScale = 2F;
            AudioClip blip = AudioClip.Create("blip", 960, 1, 48000, false, false);
            AudioSource.PlayClipAtPosition(blip, new Vector3(1F, 2F, 3F));
            m_OneShot = GameObject.Find("One shot audio");
            m_OneShotStart = Time.time;
            Say("oneshot " + (m_OneShot != null) + " " + blip.length.ToString("R") + " at " +
                m_OneShot.transform.position.x);
        }

        void Update()
        {
            ++m_Frame;
            float[] output = AudioListener.GetOutputData(256, 0);
            float peak = 0F;
            foreach (float v in output)
                peak = v > peak ? v : (-v > peak ? -v : peak);
            Say("frame " + m_Frame + " dsp " + AudioSettings.dspTime.ToString("R") + " peak " + peak.ToString("R") +
                " reads " + (m_Reads > 0));
            if (!m_OneShotGone && m_OneShot == null)
            {
                m_OneShotGone = true;
                Say("oneshot gone after " + (Time.time - m_OneShotStart).ToString("R"));
            }
            // Lets the audio clock and the scaled time move between frames.
            Thread.Sleep(4);
        }
    }
}
