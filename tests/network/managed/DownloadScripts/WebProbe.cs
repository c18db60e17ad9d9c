using System;
using System.IO;
using VeltoEngine;

namespace DownloadScripts
{
    // Downloads from the test's server: a cached asset bundle (the URL and the version come from
    // Documents/web.txt) and a plain text; each line "web: <what>".
    public class WebProbe : MonoBehaviour
    {
        WWW m_Cached;
        WWW m_Hello;
        bool m_CachedDone;
        bool m_HelloDone;

        static void Say(string text)
        {
            Console.WriteLine("web: " + text);
        }

        void Start()
        {
            string[] lines = File.ReadAllLines(Path.Combine(Application.persistentDataPath, "web.txt"));
            m_Cached = WWW.LoadCachedOrDownload(lines[0], int.Parse(lines[1]));
            m_Hello = new WWW(lines[2]);
        }

        void Update()
        {
            if (!m_HelloDone && m_Hello.isDone)
            {
                m_HelloDone = true;
                Say("hello " + m_Hello.responseText + " " + m_Hello.parsedHeaders["CONTENT-TYPE"]);
                m_Hello.Dispose();
            }
            if (!m_CachedDone && m_Cached.isDone)
            {
                m_CachedDone = true;
                Say("cached error " + (m_Cached.error ?? "none") + " progress " + m_Cached.progress.ToString("R"));
                AssetBundle bundle = m_Cached.assetBundle;
                VeltoEngine.Object main = bundle != null ? bundle.mainAsset : null;
                Say("bundle " + (bundle != null) + " " + (main != null ? main.name : "-"));
                Say("bytes null " + (m_Cached.bytes == null));
            }
        }
    }
}
