using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace VeltoEngine
{
    // The class library console's standard output: every write goes straight to the engine's
    // console, one character or one string at a time, with nothing buffered or added.
    public class VeltoLogWriter : TextWriter
    {
        public VeltoLogWriter() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVeltoLog(string s);

        // Called once at scripting start-up.
        public static void Init()
        {
            Console.SetOut(new VeltoLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToVeltoLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToVeltoLog(s);
        }
    }
}
