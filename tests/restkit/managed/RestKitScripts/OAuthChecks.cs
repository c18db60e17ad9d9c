using System;
using System.Collections.Generic;
using ScriptChecks;

namespace RestKitScripts
{
    public static class OAuthChecks
    {
        private static OAuthSigner Signer(string consumerKey, string consumerSecret, string token, string tokenSecret,
                                          string nonce, string timestamp)
        {
            OAuthSigner signer = new OAuthSigner(consumerKey, consumerSecret, token, tokenSecret);
            signer["nonce"] = nonce;
            signer["timestamp"] = timestamp;
            return signer;
        }

        private static string Raised(Action action)
        {
            try
            {
                action();
                return "nothing";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static void Signing(CheckTable table)
        {
            const string photos = "http://photos.example.net/photos?file=vacation.jpg&size=original";
            OAuthSigner core = Signer("dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnch734d00sl2jdk", "pfkkdhi9sl3r4s00",
                                      "kllo9940pd9333jh", "1191242096");
            table.Equal("core 1.0 vector", core.sign(photos, "GET"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
            string header = core.generateAuthorizationHeader(photos, "GET");
            table.Bool("header carries the encoded signature",
                       header.Contains("oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\""), true);
            table.Bool("header scheme", header.StartsWith("OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\", "), true);
            table.Bool("no secret in the header", header.Contains("secret") || header.Contains("kd94hf93k423kf44"), false);
            table.Bool("realm first", core.generateAuthorizationHeader(photos, "GET", "Photos")
                                          .StartsWith("OAuth realm=\"Photos\", oauth_consumer_key="), true);

            OAuthSigner rfc = Signer("dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnch734d00sl2jdk", "pfkkdhi9sl3r4s00",
                                     "chapoH", "137131202");
            rfc["version"] = "";
            table.Equal("RFC 5849 vector without version", rfc.sign(photos, "GET"), "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
            table.Bool("an empty parameter is not sent", rfc.generateAuthorizationHeader(photos, "GET").Contains("oauth_version"),
                       false);

            // Reserved characters, encoded escapes and a repeated name: each name and value is
            // encoded on its own and the pairs sorted by name, then value.
            OAuthSigner reserved = Signer("9djdj82h48djs9d2", "j49sk3j29djd", "kkk9d7dh3k39sjv7", "dh893hdasih9",
                                          "7d8f3e4a", "137131201");
            reserved["version"] = "";
            table.Equal("normalised parameters",
                        reserved.signatureBaseString("http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b&a3=2+q",
                                                     "GET"),
                        "GET&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D" +
                        "%26c%2540%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a" +
                        "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7");
            table.Equal("a token with reserved characters",
                        Signer("k", "s", "a+b/c=", "", "n", "1").signatureBaseString("http://h/p", "GET"),
                        "GET&http%3A%2F%2Fh%2Fp&oauth_consumer_key%3Dk%26oauth_nonce%3Dn%26oauth_signature_method%3DHMAC-SHA1" +
                        "%26oauth_timestamp%3D1%26oauth_token%3Da%252Bb%252Fc%253D%26oauth_version%3D1.0");

            string[][] ports =
            {
                new[] { "https://h:443/p", "GET&https%3A%2F%2Fh%2Fp&" },
                new[] { "http://h:80/p", "GET&http%3A%2F%2Fh%2Fp&" },
                new[] { "http://h:8080/p", "GET&http%3A%2F%2Fh%3A8080%2Fp&" },
                new[] { "https://h:80/p", "GET&https%3A%2F%2Fh%3A80%2Fp&" },
                new[] { "HTTP://H.Example/P", "GET&http%3A%2F%2Fh.example%2FP&" },
                // The path signs as sent: an escaped unreserved character stays escaped.
                new[] { "http://h/%7Euser/a%2Fb?x=1", "GET&http%3A%2F%2Fh%2F%257Euser%2Fa%252Fb&" },
                new[] { "http://h", "GET&http%3A%2F%2Fh%2F&" },
                new[] { "http://h?next=/x", "GET&http%3A%2F%2Fh%2F&" },
            };
            OAuthSigner plain = Signer("k", "", "", "", "n", "1");
            foreach (string[] port in ports)
                table.Bool("normalised URL " + port[0], plain.signatureBaseString(port[0], "GET").StartsWith(port[1]), true);
            // Every query parameter is signed but a stale signature.
            string signed = plain.signatureBaseString("http://h/p?oauth_x=1&oauth_signature=old&a=b", "post");
            table.Bool("protocol-prefixed query name signed", signed.Contains("oauth_x%3D1"), true);
            table.Bool("a signature in the query is not", signed.Contains("old"), false);
            table.Bool("method kept as given", signed.StartsWith("post&") && signed.Contains("a%3Db"), true);

            // The OAuth RFC's worked signature example (RFC 5849): a form post with query and body parameters.
            table.Equal("RFC 5849 form post",
                        reserved.signatureBaseString("http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
                                                     "POST", "c2&a3=2+q"),
                        "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D" +
                        "%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a" +
                        "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7");
            string posted = reserved.generateAuthorizationHeader("http://example.com/request", "POST", null, "status=a%20b");
            table.Equal("the header carries the body's signature", posted.Contains("oauth_signature=\"" +
                        OAuthSigner.percentEncode(reserved.sign("http://example.com/request", "POST", "status=a%20b")) + "\""),
                        true);

            plain["signature_method"] = "PLAINTEXT";
            table.Equal("other signature method", Raised(() => plain.sign("http://h/p", "GET")), "NotSupportedException");
            table.Equal("empty consumer key", Raised(() => new OAuthSigner().generateAuthorizationHeader("http://h/", "GET")),
                        "ArgumentException");
            table.Equal("unknown name read", Raised(() => { string v = plain["realm"]; }), "ArgumentException");
            table.Equal("unknown name written", Raised(() => plain["callback"] = "x"), "ArgumentException");
        }

        public static void Utilities(CheckTable table)
        {
            table.Equal("percent-encoding", OAuthSigner.percentEncode("\u00e9 ~"), "%C3%A9%20~");
            table.Equal("reserved marks", OAuthSigner.percentEncode("a+b/c=d&e*"), "a%2Bb%2Fc%3Dd%26e%2A");

            bool shaped = true;
            HashSet<string> seen = new HashSet<string>();
            OAuthSigner signer = new OAuthSigner();
            for (int i = 0; i < 500; i++)
            {
                string nonce = signer.newNonce();
                seen.Add(nonce);
                shaped &= nonce.Length == 8;
                foreach (char c in nonce)
                    shaped &= (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            }
            table.Bool("nonces are 8 of [a-z0-9]", shaped, true);
            table.Bool("nonces differ", seen.Count > 490, true);
            table.Bool("two signers made at once differ", new OAuthSigner()["nonce"] != new OAuthSigner()["nonce"], true);

            long now = OAuthSigner.toUnixTime(DateTime.UtcNow);
            table.Bool("timestamp is now", Math.Abs(long.Parse(signer.newTimestamp()) - now) <= 1, true);
            table.Equal("from unix time", OAuthSigner.fromUnixTime(1191242096).ToString("u"), "2007-10-01 12:34:56Z");

            Dictionary<string, string> query = OAuthSigner.parseQueryString("http://h/p?a=1&b=x%2By+z&c&=d");
            table.Equal("query string pairs", string.Join(",", Pairs(query)), "a=1,b=x+y z");
            table.Equal("form body", string.Join(",", Pairs(OAuthSigner.parseQueryString("access_token=NEW&expires=60"))),
                        "access_token=NEW,expires=60");
            table.Equal("parsed query", string.Join(",", Pairs(OAuthSigner.parseQuery("?b=2&a=1&oauth_z=3&&c"))),
                        "a=1,b=2,c=");

            OAuthTokenResponse response = new OAuthTokenResponse("oauth_token=a%2Bb&oauth_token_secret=s%3D1+2&x");
            table.Equal("token decoded", response["oauth_token"], "a+b");
            table.Equal("secret decoded", response["oauth_token_secret"], "s=1 2");
            table.Equal("missing field", response["nope"], null);

            SortedDictionary<string, string> merged = Signer("key", "sec", "", "", "n", "1")
                .mergeParameters(new Dictionary<string, string> { { "status", "hi" } });
            table.Equal("merged", string.Join(",", Pairs(merged)),
                        "oauth_consumer_key=key,oauth_nonce=n,oauth_signature_method=HMAC-SHA1,oauth_timestamp=1," +
                        "oauth_version=1.0,status=hi");
            table.Equal("formatted", System.Text.Encoding.UTF8.GetString(
                            OAuthSigner.formatParameters(new Dictionary<string, string> { { "a b", "c&d" }, { "e", "" } })),
                        "a%20b=c%26d");
        }

        private static List<string> Pairs(IEnumerable<KeyValuePair<string, string>> map)
        {
            List<string> pairs = new List<string>();
            foreach (KeyValuePair<string, string> pair in map)
                pairs.Add(pair.Key + "=" + pair.Value);
            return pairs;
        }

        // Against the test's loopback server (VELTO_REST_SERVER): a good exchange, a refused one,
        // one that stalls and a URL that is not https.
        public static void Exchange(CheckTable table)
        {
            string server = Environment.GetEnvironmentVariable("VELTO_REST_SERVER");
            OAuthSigner signer = new OAuthSigner("key", "secret", "", "");
            table.Bool("request token", signer.acquireRequestToken(server + "oauth/request_token", "POST"), true);
            table.Equal("token stored decoded", signer["token"], "a+b");
            table.Equal("secret stored decoded", signer["token_secret"], "s=1");

            signer.exchangeTimeoutMilliseconds = 300;
            string[] log = LogRecorder.During(() =>
                table.Bool("refused exchange", signer.acquireAccessToken(server + "oauth/refused", "POST", "v1"), false));
            table.Equal("refusal logged", LogRecorder.Count(log, "OAuth token exchange with 127.0.0.1 failed"), 1);
            table.Equal("token kept", signer["token"], "a+b");
            log = LogRecorder.During(() =>
                table.Bool("stalled exchange", signer.acquireAccessToken(server + "oauth/slow", "POST", "v1"), false));
            table.Equal("stall logged", LogRecorder.Count(log, "failed"), 1);
            log = LogRecorder.During(() =>
                table.Bool("plain http elsewhere", signer.acquireRequestToken("http://example.invalid/x", "POST"), false));
            table.Equal("refusal names https", LogRecorder.Count(log, "is not an https URL"), 1);
            table.Bool("no secret in any log line", string.Join("\n", log).Contains("secret"), false);
        }
    }
}
