using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Net.Security;
using System.Net.Sockets;
using System.Text;

// One synchronous HTTP/1.1 request for the token exchange: https with the platform's certificate
// validation (plain http only as the caller allows), a time limit for the whole exchange, the body
// by its length or in chunks. Redirects are not followed.
internal static class BlockingHttpRequest
{
    private const int kMaxResponseBytes = 1 << 20;

    public static string send(Uri uri, string method, string authorization, int timeoutMilliseconds)
    {
        Stopwatch clock = Stopwatch.StartNew();
        using (TcpClient client = new TcpClient())
        {
            IAsyncResult connecting = client.BeginConnect(uri.Host, uri.Port, null, null);
            if (!connecting.AsyncWaitHandle.WaitOne(timeoutMilliseconds))
                throw new TimeoutException("connecting timed out");
            client.EndConnect(connecting);
            client.ReceiveTimeout = timeoutMilliseconds;
            client.SendTimeout = timeoutMilliseconds;
            Stream stream = client.GetStream();
            if (uri.Scheme == Uri.UriSchemeHttps)
            {
                SslStream secure = new SslStream(stream, false);
                secure.ReadTimeout = timeoutMilliseconds;
                secure.AuthenticateAsClient(uri.Host);
                stream = secure;
            }
            using (stream)
            {
                StringBuilder head = new StringBuilder();
                head.Append(method).Append(' ').Append(uri.PathAndQuery).Append(" HTTP/1.1\r\n");
                head.Append("Host: ").Append(uri.IsDefaultPort ? uri.Host : uri.Host + ":" + uri.Port).Append("\r\n");
                head.Append("Authorization: ").Append(authorization).Append("\r\n");
                head.Append("Accept: */*\r\nConnection: close\r\n");
                if (method != "GET" && method != "HEAD")
                    head.Append("Content-Length: 0\r\n");
                head.Append("\r\n");
                byte[] request = Encoding.ASCII.GetBytes(head.ToString());
                stream.Write(request, 0, request.Length);
                stream.Flush();
                return readResponse(stream, clock, timeoutMilliseconds);
            }
        }
    }

    private static string readResponse(Stream stream, Stopwatch clock, int timeoutMilliseconds)
    {
        List<byte> received = new List<byte>();
        byte[] buffer = new byte[4096];
        int headEnd = -1;
        long bodyLength = -1;
        bool chunked = false;
        int status = 0;
        while (true)
        {
            if (clock.ElapsedMilliseconds > timeoutMilliseconds)
                throw new TimeoutException("the server did not answer in time");
            if (headEnd >= 0)
            {
                string body;
                if (bodyLength >= 0 && received.Count - headEnd >= bodyLength)
                    return finish(status, Encoding.UTF8.GetString(received.ToArray(), headEnd, (int)bodyLength));
                if (chunked && (body = unchunk(received, headEnd)) != null)
                    return finish(status, body);
            }
            int got = stream.Read(buffer, 0, buffer.Length);
            if (got <= 0)
            {
                if (headEnd >= 0 && bodyLength < 0 && !chunked)
                    return finish(status, Encoding.UTF8.GetString(received.ToArray(), headEnd, received.Count - headEnd));
                throw new IOException("the connection closed before the response was complete");
            }
            for (int i = 0; i < got; i++)
                received.Add(buffer[i]);
            if (received.Count > kMaxResponseBytes)
                throw new IOException("the response is too large");
            if (headEnd < 0)
            {
                headEnd = findHeadEnd(received);
                if (headEnd >= 0)
                {
                    string[] lines = Encoding.ASCII.GetString(received.ToArray(), 0, headEnd).Split(new[] { "\r\n" },
                                                                                                    StringSplitOptions.None);
                    string[] statusLine = lines[0].Split(' ');
                    if (statusLine.Length < 2 || !int.TryParse(statusLine[1], NumberStyles.Integer,
                                                               CultureInfo.InvariantCulture, out status))
                        throw new IOException("the response has no status line");
                    foreach (string line in lines)
                    {
                        int colon = line.IndexOf(':');
                        if (colon < 0)
                            continue;
                        string name = line.Substring(0, colon).Trim().ToLowerInvariant();
                        string value = line.Substring(colon + 1).Trim();
                        if (name == "content-length")
                            long.TryParse(value, NumberStyles.Integer, CultureInfo.InvariantCulture, out bodyLength);
                        else if (name == "transfer-encoding" && value.ToLowerInvariant().Contains("chunked"))
                            chunked = true;
                    }
                }
            }
        }
    }

    private static string finish(int status, string body)
    {
        if (status < 200 || status >= 300)
            throw new IOException("the server answered with HTTP status " + status.ToString(CultureInfo.InvariantCulture));
        return body;
    }

    private static int findHeadEnd(List<byte> data)
    {
        for (int i = 3; i < data.Count; i++)
        {
            if (data[i - 3] == '\r' && data[i - 2] == '\n' && data[i - 1] == '\r' && data[i] == '\n')
                return i + 1;
        }
        return -1;
    }

    // The whole chunked body, or null while it is incomplete.
    private static string unchunk(List<byte> data, int start)
    {
        List<byte> body = new List<byte>();
        int at = start;
        while (true)
        {
            int lineEnd = -1;
            for (int i = at; i + 1 < data.Count; i++)
            {
                if (data[i] == '\r' && data[i + 1] == '\n')
                {
                    lineEnd = i;
                    break;
                }
            }
            if (lineEnd < 0)
                return null;
            string sizeText = Encoding.ASCII.GetString(data.GetRange(at, lineEnd - at).ToArray()).Split(';')[0].Trim();
            int size;
            if (!int.TryParse(sizeText, NumberStyles.HexNumber, CultureInfo.InvariantCulture, out size) || size < 0)
                throw new IOException("the response has a bad chunk size");
            at = lineEnd + 2;
            if (size == 0)
                return Encoding.UTF8.GetString(body.ToArray());
            if (data.Count < at + size + 2)
                return null;
            body.AddRange(data.GetRange(at, size));
            at += size + 2;
        }
    }
}
