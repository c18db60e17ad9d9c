using System;
using System.Collections;
using System.IO;
using VeltoEngine;

namespace DownloadScripts
{
    // Opens the URLs of Documents/web.txt's second line and three others, then waits in a
    // coroutine for the sound of its first line and makes a clip of it; each line "web: <what>".
    public class WebAudioProbe : MonoBehaviour
    {
        static void Say(string text)
        {
            Console.WriteLine("web: " + text);
        }

        void Start()
        {
            StartCoroutine(Run());
        }

        IEnumerator Run()
        {
            string[] lines = File.ReadAllLines(Path.Combine(Application.persistentDataPath, "web.txt"));
            Application.OpenURL(lines[1]);
            Application.OpenURL("velto://level/2");
            Application.OpenURL("-psn_0_1");
            Application.OpenURL("file:///etc/passwd");
            WWW request = new WWW(lines[0]);
            Say("asked " + request.isDone);
            yield return request;
            Say("resumed " + request.isDone + " " + (request.error ?? "none"));
            AudioClip clip = request.GetAudioClip(false, false);
            Say("clip " + (clip != null ? clip.samples + " " + clip.channels + " " + clip.frequency : "none"));
            request.Dispose();
            Application.Quit();
        }
    }
}
