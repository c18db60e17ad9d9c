using System;

namespace RestKitFuzz
{
    // One outside text through every reader of the kit. Null when all held: nothing raised (but
    // the secondary reader's documented format error), and what decoded writes back and reads again.
    public static class JsonFuzzHarness
    {
        public static string Check(string text)
        {
            try
            {
                object value = JsonCodec.readValue(text);
                if (value != null)
                {
                    string written = JsonCodec.writeValue(value);
                    if (written == null)
                        return "a decoded value did not write";
                    if (JsonCodec.writeValue(JsonCodec.readValue(written)) != written)
                        return "written text did not read back the same: " + written;
                    if (JsonFormatter.formatText(written) == null)
                        return "written text could not be indented: " + written;
                }
                try
                {
                    JsonBasicReader.read(text);
                }
                catch (FormatException)
                {
                }
                ServiceError.CreateFromText(text).ToString();
                JsonFormatter.formatText(text);
                return null;
            }
            catch (Exception error)
            {
                return "raised " + error;
            }
        }
    }
}
