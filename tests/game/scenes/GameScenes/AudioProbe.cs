using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Builds an audio kit from script (a pooled template, a listener, one item of three pitch variants of
    // a 1 kHz sine) and schedules the three variants one after another through the game director.
    public class AudioProbe : MonoBehaviour
    {
        private static void Say(string text)
        {
            Console.WriteLine("audio: " + text);
        }

        private static AudioClip Sine(string name, int rate, float seconds, float hertz)
        {
            int samples = (int)(rate * seconds);
            AudioClip clip = AudioClip.Create(name, samples, 1, rate, false, false);
            float[] data = new float[samples];
            for (int i = 0; i < samples; i++)
                data[i] = 0.5F * (float)Math.Sin(2.0 * Math.PI * hertz * i / rate);
            clip.SetData(data, 0);
            return clip;
        }

        private void Start()
        {
            new GameObject("listener").AddComponentOfType<AudioListener>();
            GameObject template = new GameObject("sound template");
            template.SetActive(false);
            template.AddComponentOfType<AudioSource>().playOnAwake = false;
            template.AddComponentOfType<AudioObject>();
            template.AddComponentOfType<PooledObject>();
            template.SetActive(true);
            GameObject host = new GameObject("kit");
            host.SetActive(false);
            AudioKitController kit = host.AddComponentOfType<AudioKitController>();
            kit.soundTemplate = template;
            host.SetActive(true);
            SoundCategory fx = AudioKitController.CreateCategory("fx");
            AudioClip clip = Sine("sine", 48000, 0.3F, 1000F);
            SoundItem voice = AudioKitController.CreateClipItem(fx, clip, "voice");
            voice.pickMode = VariantPickMode.Sequence;
            float[] shifts = { 0F, 12F, -12F };
            voice.variants = new SoundVariant[shifts.Length];
            for (int i = 0; i < shifts.Length; i++)
            {
                voice.variants[i] = new SoundVariant();
                voice.variants[i].clip = clip;
                voice.variants[i].semitoneShift = shifts[i];
            }
            kit.MarkItemTableStale();

            double start = AudioSettings.dspTime + 0.2;
            for (int i = 0; i < shifts.Length; i++)
            {
                AudioObject played = AudioKitController.ScheduleSound("voice", start + 0.5 * i, Vector3.zero, null, 1F, 0F);
                Say("variant " + i + " pitch " +
                    (played != null ? played.pitch.ToString("R", CultureInfo.InvariantCulture) : "none"));
            }
            Say("start " + start.ToString("R", CultureInfo.InvariantCulture));
        }
    }
}
