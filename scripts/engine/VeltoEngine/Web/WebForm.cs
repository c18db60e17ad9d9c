using System.Collections.Generic;
using System.IO;
using System.Text;

namespace VeltoEngine
{
    // The fields of a web POST: a URL-encoded body, or multipart form data once a binary field is
    // added. The multipart boundary is drawn from the engine's random sequence at construction.
    public sealed class WebForm
    {
        private List<byte[]> formData;
        private List<string> fieldNames;
        private List<string> fileNames;
        private List<string> types;
        private byte[] boundary;
        private bool containsFiles;

        public WebForm()
        {
            formData = new List<byte[]>();
            fieldNames = new List<string>();
            fileNames = new List<string>();
            types = new List<string>();
            boundary = new byte[40];
            for (int i = 0; i < 40; i++)
            {
                int n = Random.Range(48, 110);
                if (n > 57)
                    n += 7;
                if (n > 90)
                    n += 6;
                boundary[i] = (byte)n;
            }
        }

        public void AddTextField(string fieldName, string value)
        {
            AddTextField(fieldName, value, Encoding.UTF8);
        }

        public void AddTextField(string fieldName, string value, Encoding e)
        {
            fieldNames.Add(fieldName);
            fileNames.Add(null);
            formData.Add(e.GetBytes(value));
            types.Add("text/plain; charset=\"" + e.WebName + "\"");
        }

        public void AddIntField(string fieldName, int i)
        {
            AddTextField(fieldName, i.ToString(), Encoding.UTF8);
        }

        public void AddBinaryField(string fieldName, byte[] contents)
        {
            AddBinaryField(fieldName, contents, null, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryField(fieldName, contents, fileName, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName, string contentType)
        {
            containsFiles = true;
            bool isPng = contents.Length > 8 && contents[0] == 137 && contents[1] == 80 && contents[2] == 78 &&
                         contents[3] == 71 && contents[4] == 13 && contents[5] == 10 && contents[6] == 26 &&
                         contents[7] == 10;
            if (fileName == null)
                fileName = fieldName + (isPng ? ".png" : ".dat");
            if (contentType == null)
                contentType = isPng ? "image/png" : "application/octet-stream";
            fieldNames.Add(fieldName);
            fileNames.Add(fileName);
            formData.Add(contents);
            types.Add(contentType);
        }

        public Dictionary<string, string> requestHeaders
        {
            get
            {
                Dictionary<string, string> result = new Dictionary<string, string>();
                if (containsFiles)
                    result["Content-Type"] = "multipart/form-data; boundary=\"" +
                                             Encoding.UTF8.GetString(boundary, 0, boundary.Length) + "\"";
                else
                    result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] body
        {
            get { return containsFiles ? MultipartBody() : UrlEncodedBody(); }
        }

        private byte[] UrlEncodedBody()
        {
            byte[] ampersand = WWW.DefaultTextEncoding.GetBytes("&");
            byte[] equal = WWW.DefaultTextEncoding.GetBytes("=");
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < formData.Count; i++)
                {
                    byte[] name = WebTranscoder.UrlEncode(Encoding.UTF8.GetBytes(fieldNames[i]));
                    byte[] value = WebTranscoder.UrlEncode(formData[i]);
                    if (i > 0)
                        stream.Write(ampersand, 0, ampersand.Length);
                    stream.Write(name, 0, name.Length);
                    stream.Write(equal, 0, equal.Length);
                    stream.Write(value, 0, value.Length);
                }
                return stream.ToArray();
            }
        }

        private byte[] MultipartBody()
        {
            Encoding ascii = WWW.DefaultTextEncoding;
            byte[] dDash = ascii.GetBytes("--");
            byte[] crlf = ascii.GetBytes("\r\n");
            byte[] contentTypeHeader = ascii.GetBytes("Content-Type: ");
            byte[] dispositionHeader = ascii.GetBytes("Content-disposition: form-data; name=\"");
            byte[] endQuote = ascii.GetBytes("\"");
            byte[] fileNameField = ascii.GetBytes("; filename=\"");
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < formData.Count; i++)
                {
                    Write(stream, crlf, dDash, boundary, crlf);
                    Write(stream, contentTypeHeader, Encoding.UTF8.GetBytes(types[i]), crlf);
                    Write(stream, dispositionHeader, Encoding.UTF8.GetBytes(HeaderSafe(fieldNames[i])), endQuote);
                    if (fileNames[i] != null)
                        Write(stream, fileNameField, Encoding.UTF8.GetBytes(HeaderSafe(fileNames[i])), endQuote);
                    Write(stream, crlf, crlf, formData[i]);
                }
                Write(stream, crlf, dDash, boundary, dDash, crlf);
                return stream.ToArray();
            }
        }

        private static void Write(Stream stream, params byte[][] parts)
        {
            for (int i = 0; i < parts.Length; i++)
                stream.Write(parts[i], 0, parts[i].Length);
        }

        // Text outside printable ASCII goes as a Q-encoded word.
        private static string HeaderSafe(string text)
        {
            if (WebTranscoder.IsSevenBitClean(text, Encoding.UTF8) && text.IndexOf("=?") == -1)
                return text;
            return "=?" + Encoding.UTF8.HeaderName + "?Q?" + WebTranscoder.QuotedPrintableEncode(text, Encoding.UTF8) +
                   "?=";
        }
    }
}
