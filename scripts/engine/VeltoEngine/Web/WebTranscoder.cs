using System.IO;
using System.Text;

namespace VeltoEngine
{
    // URL encoding ('%' escapes, '+' for space) and the header-word flavour of quoted-printable
    // ('=' escapes, '_' for space).
    public sealed class WebTranscoder
    {
        private static byte[] s_QuotedPrintableHex = WWW.DefaultTextEncoding.GetBytes("0123456789ABCDEF");
        private static byte[] s_UrlHex = WWW.DefaultTextEncoding.GetBytes("0123456789abcdef");
        private static byte s_UrlEscape = (byte)'%';
        private static byte s_UrlSpace = (byte)'+';
        private static byte[] s_UrlForbidden = WWW.DefaultTextEncoding.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        private static byte s_QuotedPrintableEscape = (byte)'=';
        private static byte s_QuotedPrintableSpace = (byte)'_';
        private static byte[] s_QuotedPrintableForbidden = WWW.DefaultTextEncoding.GetBytes("&;=?\"'%+_");

        public WebTranscoder() {}

        // Two hexadecimal digits to their byte; any other pair gives '?' (bytes 0 to 15 pass as digits).
        public static byte HexPairToByte(byte[] b, int offset)
        {
            byte result = 0;
            for (int i = offset; i < offset + 2; i++)
            {
                result = (byte)(result << 4);
                int value = b[i];
                if (value >= 48 && value <= 57)
                    value -= 48;
                else if (value >= 65 && value <= 70)
                    value -= 55;
                else if (value >= 97 && value <= 102)
                    value -= 87;
                if (value > 15)
                    return 63;
                result = (byte)(result + value);
            }
            return result;
        }

        public static byte[] ByteToHexPair(byte value, byte[] hexTable)
        {
            return new byte[] {hexTable[value >> 4], hexTable[value & 15]};
        }

        public static string UrlEncode(string toEncode)
        {
            return UrlEncode(toEncode, Encoding.UTF8);
        }

        public static string UrlEncode(string toEncode, Encoding e)
        {
            byte[] encoded = Encode(e.GetBytes(toEncode), s_UrlEscape, s_UrlSpace, s_UrlForbidden, false);
            return WWW.DefaultTextEncoding.GetString(encoded, 0, encoded.Length);
        }

        public static byte[] UrlEncode(byte[] toEncode)
        {
            return Encode(toEncode, s_UrlEscape, s_UrlSpace, s_UrlForbidden, false);
        }

        public static string QuotedPrintableEncode(string toEncode)
        {
            return QuotedPrintableEncode(toEncode, Encoding.UTF8);
        }

        public static string QuotedPrintableEncode(string toEncode, Encoding e)
        {
            byte[] encoded = Encode(e.GetBytes(toEncode), s_QuotedPrintableEscape, s_QuotedPrintableSpace, s_QuotedPrintableForbidden, true);
            return WWW.DefaultTextEncoding.GetString(encoded, 0, encoded.Length);
        }

        public static byte[] QuotedPrintableEncode(byte[] toEncode)
        {
            return Encode(toEncode, s_QuotedPrintableEscape, s_QuotedPrintableSpace, s_QuotedPrintableForbidden, true);
        }

        public static byte[] Encode(byte[] input, byte escapeChar, byte space, byte[] forbidden, bool firstTable)
        {
            using (MemoryStream stream = new MemoryStream(input.Length * 2))
            {
                for (int i = 0; i < input.Length; i++)
                {
                    byte b = input[i];
                    if (b == 32)
                    {
                        stream.WriteByte(space);
                    }
                    else if (b < 32 || b > 126 || ByteArrayContains(forbidden, b))
                    {
                        stream.WriteByte(escapeChar);
                        stream.Write(ByteToHexPair(b, firstTable ? s_QuotedPrintableHex : s_UrlHex), 0, 2);
                    }
                    else
                    {
                        stream.WriteByte(b);
                    }
                }
                return stream.ToArray();
            }
        }

        public static bool ByteArrayContains(byte[] array, byte b)
        {
            for (int i = 0; i < array.Length; i++)
            {
                if (array[i] == b)
                    return true;
            }
            return false;
        }

        public static string UrlDecode(string toDecode)
        {
            return UrlDecode(toDecode, Encoding.UTF8);
        }

        public static string UrlDecode(string toDecode, Encoding e)
        {
            byte[] decoded = Decode(WWW.DefaultTextEncoding.GetBytes(toDecode), s_UrlEscape, s_UrlSpace);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] UrlDecode(byte[] toDecode)
        {
            return Decode(toDecode, s_UrlEscape, s_UrlSpace);
        }

        public static string QuotedPrintableDecode(string toDecode)
        {
            return QuotedPrintableDecode(toDecode, Encoding.UTF8);
        }

        public static string QuotedPrintableDecode(string toDecode, Encoding e)
        {
            byte[] decoded = Decode(WWW.DefaultTextEncoding.GetBytes(toDecode), s_QuotedPrintableEscape, s_QuotedPrintableSpace);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] QuotedPrintableDecode(byte[] toDecode)
        {
            return Decode(toDecode, s_QuotedPrintableEscape, s_QuotedPrintableSpace);
        }

        // An escape among the last two bytes is copied as it is.
        public static byte[] Decode(byte[] input, byte escapeChar, byte space)
        {
            using (MemoryStream stream = new MemoryStream(input.Length))
            {
                for (int i = 0; i < input.Length; i++)
                {
                    if (input[i] == space)
                    {
                        stream.WriteByte(32);
                    }
                    else if (input[i] == escapeChar && i + 2 < input.Length)
                    {
                        stream.WriteByte(HexPairToByte(input, i + 1));
                        i += 2;
                    }
                    else
                    {
                        stream.WriteByte(input[i]);
                    }
                }
                return stream.ToArray();
            }
        }

        public static bool IsSevenBitClean(string s)
        {
            return IsSevenBitClean(s, Encoding.UTF8);
        }

        public static bool IsSevenBitClean(string s, Encoding e)
        {
            return IsSevenBitClean(e.GetBytes(s));
        }

        public static bool IsSevenBitClean(byte[] input)
        {
            for (int i = 0; i < input.Length; i++)
            {
                if (input[i] < 32 || input[i] > 126)
                    return false;
            }
            return true;
        }
    }
}
