using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using VeltoEngine;
using VeltoEngine.Events;

namespace WebScripts
{
    public enum Int32Enum
    {
        One = 1
    }

    // Reaches the argument check the event calls use.
    public sealed class ArgumentCheck : BaseInvokableCall
    {
        public override bool Matches(object target, System.Reflection.MethodInfo method) { return false; }

        public override void Call(object[] args) {}

        // Null when the check passed, else the raised exception.
        public static ArgumentException Check<T>(object arg)
        {
            try
            {
                CheckArgumentType<T>(arg);
                return null;
            }
            catch (ArgumentException e)
            {
                return e;
            }
        }
    }

    public static class WebChecks
    {
        private static List<string> s_Rows;
        private static string s_Group;

        private static void Add(string name, bool ok, string actual, string expected)
        {
            s_Rows.Add(string.Format("{0,-4} {1}.{2}: {3} (expected {4})", ok ? "ok" : "FAIL", s_Group, name, actual,
                                     expected));
        }

        // Control and non-ASCII characters shown as escapes, so rows stay one readable line.
        private static string Shown(string text)
        {
            StringBuilder shown = new StringBuilder("\"");
            foreach (char c in text)
                shown.Append(c < 32 || c > 126 ? string.Format("\\u{0:x4}", (int)c) : c.ToString());
            return shown.Append('"').ToString();
        }

        private static void Text(string name, string actual, string expected)
        {
            Add(name, actual == expected, Shown(actual), Shown(expected));
        }

        private static void Int(string name, int actual, int expected)
        {
            Add(name, actual == expected, actual.ToString(), expected.ToString());
        }

        private static void True(string name, bool actual)
        {
            Add(name, actual, actual ? "true" : "false", "true");
        }

        private static string Ascii(byte[] bytes)
        {
            return Encoding.ASCII.GetString(bytes, 0, bytes.Length);
        }

        public static string[] Run(string group)
        {
            s_Rows = new List<string>();
            s_Group = group;
            if (group == "Form")
                Form();
            else if (group == "Multipart")
                Multipart();
            else if (group == "Transcoder")
                Transcoder();
            else if (group == "ArgumentCheck")
                ArgumentChecks();
            else
                Add("group", false, group, "a known group");
            return s_Rows.ToArray();
        }

        private static void Form()
        {
            WebForm empty = new WebForm();
            Int("empty body", empty.body.Length, 0);
            Text("empty header", empty.requestHeaders["Content-Type"], "application/x-www-form-urlencoded");

            WebForm form = new WebForm();
            form.AddTextField("user name", "a b&c=d");
            form.AddIntField("score", -42);
            form.AddTextField("city", "K\u00f6ln");
            Text("url-encoded body", Ascii(form.body), "user+name=a+b%26c%3dd&score=-42&city=K%c3%b6ln");
            Int("one header", form.requestHeaders.Count, 1);

            // Two forms draw 40 boundary bytes each from the shared sequence.
            VeltoEngine.Random.seed = 1234;
            WebForm first = new WebForm();
            WebForm second = new WebForm();
            int afterForms = VeltoEngine.Random.Range(0, 1000000);
            VeltoEngine.Random.seed = 1234;
            for (int i = 0; i < 80; i++)
                VeltoEngine.Random.Range(48, 110);
            Int("two forms consume 80 draws", afterForms, VeltoEngine.Random.Range(0, 1000000));
            first.AddBinaryField("f", new byte[] {1});
            second.AddBinaryField("f", new byte[] {1});
            True("boundaries differ", first.requestHeaders["Content-Type"] != second.requestHeaders["Content-Type"]);
            VeltoEngine.Random.seed = 1234;
            WebForm again = new WebForm();
            again.AddBinaryField("f", new byte[] {1});
            Text("same seed, same boundary", again.requestHeaders["Content-Type"], first.requestHeaders["Content-Type"]);
        }

        private static string BoundaryOf(WebForm form)
        {
            string header = form.requestHeaders["Content-Type"];
            string prefix = "multipart/form-data; boundary=\"";
            if (!header.StartsWith(prefix) || !header.EndsWith("\""))
                return null;
            return header.Substring(prefix.Length, header.Length - prefix.Length - 1);
        }

        private static void Multipart()
        {
            byte[] png8 = new byte[] {137, 80, 78, 71, 13, 10, 26, 10};
            byte[] png9 = new byte[] {137, 80, 78, 71, 13, 10, 26, 10, 0};
            WebForm form = new WebForm();
            form.AddTextField("t", "v");
            form.AddBinaryField("short", png8);
            form.AddBinaryField("image", png9);
            form.AddBinaryField("n\u00e4me", new byte[] {65}, "x.bin", "application/x-test");

            string boundary = BoundaryOf(form);
            bool clean = boundary != null && boundary.Length == 40;
            for (int i = 0; clean && i < boundary.Length; i++)
                clean = char.IsLetterOrDigit(boundary[i]) && boundary[i] < 128;
            True("40-character [0-9A-Za-z] boundary", clean);
            if (!clean)
                return;

            string b = boundary;
            string expected = "\r\n--" + b + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                              "Content-disposition: form-data; name=\"t\"\r\n\r\nv" +
                              "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\n" +
                              "Content-disposition: form-data; name=\"short\"; filename=\"short.dat\"\r\n\r\n" +
                              Encoding.GetEncoding(28591).GetString(png8) +
                              "\r\n--" + b + "\r\nContent-Type: image/png\r\n" +
                              "Content-disposition: form-data; name=\"image\"; filename=\"image.png\"\r\n\r\n" +
                              Encoding.GetEncoding(28591).GetString(png9) +
                              "\r\n--" + b + "\r\nContent-Type: application/x-test\r\n" +
                              "Content-disposition: form-data; name=\"=?utf-8?Q?n=C3=A4me?=\"; filename=\"x.bin\"" +
                              "\r\n\r\nA\r\n--" + b + "--\r\n";
            byte[] body = form.body;
            Text("multipart body", Encoding.GetEncoding(28591).GetString(body, 0, body.Length), expected);

            WebForm encodedWord = new WebForm();
            encodedWord.AddBinaryField("=?x", new byte[] {1});
            True("a name holding the encoded-word opening is encoded",
                 Ascii(encodedWord.body).Contains("name=\"=?utf-8?Q?=3D=3Fx?=\""));
        }

        private static void Transcoder()
        {
            Int("HexPairToByte G0", WebTranscoder.HexPairToByte(Encoding.ASCII.GetBytes("G0"), 0), 63);
            Int("HexPairToByte 4a", WebTranscoder.HexPairToByte(Encoding.ASCII.GetBytes("x4a"), 1), 74);
            Int("HexPairToByte fF", WebTranscoder.HexPairToByte(Encoding.ASCII.GetBytes("fF"), 0), 255);
            Int("HexPairToByte passes bytes 0 to 15", WebTranscoder.HexPairToByte(new byte[] {1, 15}, 0), 0x1F);

            Text("space and 127 and above", WebTranscoder.UrlEncode("a b\u007f\u00ff"), "a+b%7f%c3%bf");
            Text("quoted-printable digits are upper case", WebTranscoder.QuotedPrintableEncode("\u00e4 _="),
                 "=C3=A4_=5F=3D");
            Text("UrlDecode", WebTranscoder.UrlDecode("a+b%41%c3%a4"), "a bA\u00e4");
            Text("escape among the last two bytes stays", WebTranscoder.UrlDecode("ab%4"), "ab%4");
            Text("escape as the last byte stays", WebTranscoder.UrlDecode("ab%"), "ab%");
            Text("bad pair decodes to ?", WebTranscoder.UrlDecode("%zz1"), "?1");
            Text("QuotedPrintableDecode", WebTranscoder.QuotedPrintableDecode("=C3=A4_x"), "\u00e4 x");
            string all = "";
            for (int c = 1; c < 256; c++)
                all += (char)c;
            Text("URL round trip", WebTranscoder.UrlDecode(WebTranscoder.UrlEncode(all)), all);
            Text("quoted-printable round trip", WebTranscoder.QuotedPrintableDecode(WebTranscoder.QuotedPrintableEncode(all)),
                 all);

            True("empty array is seven-bit clean", WebTranscoder.IsSevenBitClean(new byte[0]));
            True("printable ASCII is clean", WebTranscoder.IsSevenBitClean("Hello, World ~"));
            True("a tab is not clean", !WebTranscoder.IsSevenBitClean("a\tb"));
            True("UTF-8 of a non-ASCII letter is not clean", !WebTranscoder.IsSevenBitClean("\u00e4"));
            True("ByteArrayContains", WebTranscoder.ByteArrayContains(new byte[] {1, 2, 3}, 3) &&
                                          !WebTranscoder.ByteArrayContains(new byte[] {1, 2, 3}, 4));
            Text("DefaultTextEncoding is ASCII", WWW.DefaultTextEncoding.WebName, "us-ascii");
        }

        private static void Passes(string name, ArgumentException raised)
        {
            Add(name, raised == null, raised == null ? "passed" : raised.Message, "passed");
        }

        private static void Refuses(string name, ArgumentException raised, string argType, string expectedType)
        {
            bool ok = raised != null && raised.ParamName == null && raised.GetType() == typeof(ArgumentException);
            int at = ok ? raised.Message.IndexOf(argType) : -1;
            ok = at >= 0 && raised.Message.IndexOf(expectedType, at + argType.Length) > 0;
            Add(name, ok, raised == null ? "passed" : raised.Message, "ArgumentException naming " + argType + " then " +
                                                                         expectedType);
        }

        private static void ArgumentChecks()
        {
            Passes("Single: null", ArgumentCheck.Check<float>(null));
            Passes("Single: 1.5f", ArgumentCheck.Check<float>(1.5F));
            Refuses("Single: boxed Int32", ArgumentCheck.Check<float>(1), "System.Int32", "System.Single");
            Refuses("Single: boxed Double", ArgumentCheck.Check<float>(1.5), "System.Double", "System.Single");
            Passes("Int32: null", ArgumentCheck.Check<int>(null));
            Passes("Int32: -1", ArgumentCheck.Check<int>(-1));
            Refuses("Int32: UInt32", ArgumentCheck.Check<int>(1U), "System.UInt32", "System.Int32");
            Refuses("Int32: Int64", ArgumentCheck.Check<int>(1L), "System.Int64", "System.Int32");
            Refuses("Int32: enum over Int32", ArgumentCheck.Check<int>(Int32Enum.One), "WebScripts.Int32Enum",
                    "System.Int32");
            Passes("Boolean: null", ArgumentCheck.Check<bool>(null));
            Passes("Boolean: true", ArgumentCheck.Check<bool>(true));
            Passes("Boolean: false", ArgumentCheck.Check<bool>(false));
            Refuses("Boolean: Int32 1", ArgumentCheck.Check<bool>(1), "System.Int32", "System.Boolean");
            Refuses("Single: string", ArgumentCheck.Check<float>("x"), "System.String", "System.Single");
            Refuses("Int32: string", ArgumentCheck.Check<int>("x"), "System.String", "System.Int32");
            Refuses("Boolean: string", ArgumentCheck.Check<bool>("x"), "System.String", "System.Boolean");
            // The general form takes derived classes and interfaces.
            Passes("Stream: MemoryStream", ArgumentCheck.Check<Stream>(new MemoryStream()));
            Passes("IDisposable: MemoryStream", ArgumentCheck.Check<IDisposable>(new MemoryStream()));
            Refuses("Stream: string", ArgumentCheck.Check<Stream>("x"), "System.String", "System.IO.Stream");
        }
    }
}
