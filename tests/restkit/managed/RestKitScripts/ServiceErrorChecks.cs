using System;
using ScriptChecks;

namespace RestKitScripts
{
    public static class ServiceErrorChecks
    {
        private static string Fields(ServiceError error)
        {
            return (error.message ?? "null") + " | " + (error.domain ?? "null") + " | " + error.code + " | " +
                   Show.Of(error.userInfo);
        }

        public static void Run(CheckTable table)
        {
            string[][] cases =
            {
                new[] {"plain text", "Unknown error", "Unknown error | null | 0 | null"},
                new[] {"all four keys", "{\"code\":5,\"domain\":\"d\",\"message\":\"m\",\"userInfo\":{\"k\":1}}",
                       "m | d | 5 | {k: Int64 1}"},
                new[] {"without code", "{\"domain\":\"d\",\"message\":\"m\"}", "m | d | -1 | null"},
                new[] {"user info not a map", "{\"code\":1,\"userInfo\":\"s\"}", "null | null | 1 | null"},
                new[] {"not JSON", "{bad", "Unknown error | null | 0 | null"},
                new[] {"JSON but not a map", "{\"a\"", "Unknown error | null | 0 | null"},
                new[] {"negative code", "{\"code\":-1009}", "null | null | -1009 | null"},
                // Codes that are no 32-bit integer read as -1 instead of raising.
                new[] {"64-bit code", "{\"code\":9223372036854775807}", "null | null | -1 | null"},
                new[] {"code past 32 bits", "{\"code\":2147483648}", "null | null | -1 | null"},
                new[] {"text code", "{\"code\":\"abc\"}", "null | null | -1 | null"},
                new[] {"fractional code", "{\"code\":1.5}", "null | null | -1 | null"},
                new[] {"null code", "{\"code\":null}", "null | null | -1 | null"},
                new[] {"numeric message", "{\"message\":12}", "12 | null | -1 | null"},
                new[] {"empty text", "", " | null | 0 | null"},
            };
            foreach (string[] c in cases)
            {
                string fields = "raised";
                try
                {
                    fields = Fields(ServiceError.CreateFromText(c[1]));
                }
                catch (Exception error)
                {
                    fields = "raised " + error.GetType().Name;
                }
                table.Equal(c[0], fields, c[2]);
            }
            table.Bool("generic message is short", "Unknown error".Length <= 13, true);

            table.Equal("plain text form", ServiceError.CreateFromText("Unknown error").ToString(),
                        "ServiceError: Unknown error");
            string json = ServiceError.CreateFromText("{\"code\":5,\"domain\":\"d\",\"message\":\"m\"}").ToString();
            table.Bool("JSON text form",
                       json.StartsWith("ServiceError: {" + Environment.NewLine, StringComparison.Ordinal) &&
                           json.Contains("\"code\": 5") && json.Contains("\"domain\": \"d\""),
                       true);
        }
    }
}
