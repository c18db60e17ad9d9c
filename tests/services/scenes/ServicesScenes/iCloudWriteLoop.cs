using System;
using VeltoEngine;

namespace ServicesScenes
{
    // Rewrites a document and the cloud store every frame until the process is killed. Each
    // generation's content is its number, '|', and a letter of that generation repeated.
    public class iCloudWriteLoop : MonoBehaviour
    {
        private const int kPayload = 60000;
        private int m_Generation;

        public static string Content(int generation)
        {
            return generation + "|" + new string((char)('a' + generation % 26), kPayload);
        }

        private void Update()
        {
            m_Generation++;
            if (m_Generation == 1)
            {
                m_Generation = CloudPrefs.getInt("generation") + 1;
                Console.WriteLine("loop: started at " + m_Generation);
            }
            DocumentStore.writeText("save.txt", Content(m_Generation));
            CloudPrefs.setString("payload", Content(m_Generation));
            CloudPrefs.setInt("generation", m_Generation);
            iCloudBinding.Synchronize();
        }
    }
}
