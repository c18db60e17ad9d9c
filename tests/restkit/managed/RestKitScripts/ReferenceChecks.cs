using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using ScriptChecks;

namespace RestKitScripts
{
    // Cases made by the test's independent references (python's json and an RFC 5849 signer):
    // the JSON cases are read and written back for the test to check, the OAuth cases compared here.
    public static class ReferenceChecks
    {
        private static string Decode(string base64)
        {
            return Encoding.UTF8.GetString(Convert.FromBase64String(base64));
        }

        private static string[] Lines(CheckTable table, string variable)
        {
            string path = Environment.GetEnvironmentVariable(variable);
            string[] lines = path != null && File.Exists(path) ? File.ReadAllLines(path) : new string[0];
            table.Bool(variable + " cases found", lines.Length > 0, true);
            return lines;
        }

        // One result line per case: base64 of what the kit wrote of what it read, or FAIL.
        public static void Json(CheckTable table)
        {
            List<string> results = new List<string>();
            foreach (string line in Lines(table, "VELTO_JSON_CASES"))
            {
                string text = Decode(line.Substring(line.IndexOf(' ') + 1));
                object value;
                string written = JsonTokenCodec.tryReadValue(text, out value) ? JsonTokenCodec.writeValue(value) : null;
                results.Add(written == null ? "FAIL" : Convert.ToBase64String(Encoding.UTF8.GetBytes(written)));
            }
            File.WriteAllLines(Environment.GetEnvironmentVariable("VELTO_JSON_RESULTS"), results.ToArray());
        }

        // Fields: method, URL, form body, consumer key and secret, token and secret, nonce,
        // timestamp, then the reference's base string and signature.
        public static void OAuth(CheckTable table)
        {
            int row = 0;
            foreach (string line in Lines(table, "VELTO_OAUTH_CASES"))
            {
                string[] f = Array.ConvertAll(line.Split(' '), Decode);
                OAuthSigner signer = new OAuthSigner(f[3], f[4], f[5], f[6]);
                signer["nonce"] = f[7];
                signer["timestamp"] = f[8];
                string body = f[2].Length > 0 ? f[2] : null;
                string name = "case " + row++ + " " + f[0] + " " + f[1];
                table.Equal(name + " base string", signer.signatureBaseString(f[1], f[0], body), f[9]);
                table.Equal(name + " signature", signer.sign(f[1], f[0], body), f[10]);
            }
        }
    }
}
