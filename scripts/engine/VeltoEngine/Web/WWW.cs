using System.Text;

namespace VeltoEngine
{
    // The web request class. Its fixed texts are 7-bit ASCII.
    public sealed partial class WWW
    {
        public static Encoding DefaultTextEncoding
        {
            get { return Encoding.ASCII; }
        }
    }
}
