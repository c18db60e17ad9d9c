using System;
using System.IO;
using VeltoEngine;

namespace DownloadScripts
{
    // Downloads from the test's server: a cached asset bundle (the URL and the version come from
    // Documents/web.txt), a plain text, then a second bundle holding files of the same names; each line "web: <what>".
    public class WebProbe : MonoBehaviour
    {
        WWW m_Cached;
        WWW m_Hello;
        WWW m_Second;
        string m_SecondUrl;
        bool m_SecondDone;
        // Then two bundles the test stores in the cache between runs: one whose second file is
        // already loaded, then one holding only the first file of that one.
        string[] m_LaterUrls;
        WWW m_Later;
        int m_LaterIndex;
        bool m_CachedDone;
        bool m_HelloDone;
        // An uncompressed bundle as the bundle tool writes it, downloaded without the cache.
        WWW m_Raw;
        bool m_RawDone;
        bool m_LaterDone;

        static void Say(string text)
        {
            Console.WriteLine("web: " + text);
        }

        string[] m_Lines;

        void Start()
        {
            m_Lines = File.ReadAllLines(Path.Combine(Application.persistentDataPath, "web.txt"));
        }

        // A request made before the cache has scanned its folder downloads without caching, so the
        // first one waits for the scan.
        void Begin()
        {
            m_Cached = WWW.LoadCachedOrDownload(m_Lines[0], int.Parse(m_Lines[1]));
            m_Hello = new WWW(m_Lines[2]);
            m_SecondUrl = m_Lines[3];
            m_LaterUrls = new string[] {m_Lines[4], m_Lines[5]};
        }

        // First, and alone: their files have the names of the cached bundle's. An uncompressed
        // bundle as the bundle tool writes it, then a cached one that fails the compatibility
        // check and so must leave no file open.
        WWW m_Incompatible;
        bool m_IncompatibleDone;

        bool RawDone()
        {
            if (m_Lines.Length <= 7)
                return m_RawDone = m_IncompatibleDone = true;
            if (!m_RawDone)
            {
                if (m_Raw == null)
                    m_Raw = new WWW(m_Lines[6]);
                if (!m_Raw.isDone)
                    return false;
                m_RawDone = true;
                AssetBundle bundle = m_Raw.assetBundle;
                VeltoEngine.Object main = bundle != null ? bundle.mainAsset : null;
                Say("raw error " + (m_Raw.error ?? "none") + " bundle " + (main != null ? main.name : "-"));
                if (bundle != null)
                    bundle.Unload(true);
                m_Raw.Dispose();
            }
            if (!m_IncompatibleDone)
            {
                if (!Caching.ready)
                    return false;
                if (m_Incompatible == null)
                    m_Incompatible = WWW.LoadCachedOrDownload(m_Lines[7], 3);
                if (!m_Incompatible.isDone)
                    return false;
                m_IncompatibleDone = true;
                Say("incompatible error " + (m_Incompatible.error != null ? "set" : "none") + " bundle " +
                    (m_Incompatible.assetBundle != null));
            }
            return true;
        }

        void Update()
        {
            if (!RawDone())
                return;
            if (m_Cached == null)
            {
                if (!Caching.ready)
                    return;
                Begin();
            }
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
                // The size of a failed download is 0, and its error is logged.
                Say("size " + m_Cached.size);
                // A second bundle with files of the same names, while the first is loaded.
                m_Second = WWW.LoadCachedOrDownload(m_SecondUrl, 3);
            }
            if (m_Second != null && !m_SecondDone && m_Second.isDone)
            {
                m_SecondDone = true;
                Say("second error " + (m_Second.error ?? "none") + " bundle " + (m_Second.assetBundle != null));
                m_Later = WWW.LoadCachedOrDownload(m_LaterUrls[0], 3);
            }
            if (m_Later != null && m_Later.isDone)
            {
                AssetBundle bundle = m_Later.assetBundle;
                Say("later " + m_LaterIndex + " error " + (m_Later.error ?? "none") + " bundle " + (bundle != null));
                m_Later = ++m_LaterIndex < m_LaterUrls.Length ? WWW.LoadCachedOrDownload(m_LaterUrls[m_LaterIndex], 3) : null;
                m_LaterDone = m_Later == null;
            }
            // Everything answered: the run ends here rather than after a frame count that a busy
            // machine might not give the downloads.
            if (m_LaterDone)
            {
                m_LaterDone = false;
                Application.Quit();
            }
        }
    }
}
