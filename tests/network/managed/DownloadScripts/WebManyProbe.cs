using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using VeltoEngine;

namespace DownloadScripts
{
    // Documents/web.txt: a count and a URL, then a large body's URL. Opens that many requests of
    // the URL at once and the large one beside them, keeps every request until all are done, then
    // says "web: many <done> of <count> <bytes>" and "web: large <bytes> <error>" and quits.
    public class WebManyProbe : MonoBehaviour
    {
        void Start()
        {
            StartCoroutine(Run());
        }

        IEnumerator Run()
        {
            string[] lines = File.ReadAllLines(Path.Combine(Application.persistentDataPath, "web.txt"));
            int count = int.Parse(lines[0]);
            WWW large = new WWW(lines[2]);
            List<WWW> requests = new List<WWW>();
            for (int i = 0; i < count; ++i)
                requests.Add(new WWW(lines[1] + "?" + i));
            int done = 0;
            while (done < count || !large.isDone)
            {
                yield return null;
                done = 0;
                foreach (WWW request in requests)
                    done += request.isDone ? 1 : 0;
            }
            long bytes = 0;
            foreach (WWW request in requests)
                bytes += request.error == null ? request.bytesDownloaded : 0;
            Console.WriteLine("web: many " + done + " of " + count + " " + bytes);
            Console.WriteLine("web: large " + large.bytesDownloaded + " " + (large.error ?? "none"));
            foreach (WWW request in requests)
                request.Dispose();
            large.Dispose();
            Application.Quit();
        }
    }
}
