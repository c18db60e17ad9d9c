using System;
using ScriptChecks;

namespace RestKitScripts
{
    // The JSON kit's check groups, each a table of what script code computed against what is expected.
    public static class RestKitChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Reading": CodecChecks.Reading(table); break;
                case "Lenient": CodecChecks.Lenient(table); break;
                case "Writing": CodecChecks.Writing(table); break;
                case "Limits": CodecChecks.Limits(table); break;
                case "Formatter": FormatterChecks.Run(table); break;
                case "Facade": FacadeChecks.Run(table); break;
                case "Convert": MappingChecks.Convert(table); break;
                case "Records": MappingChecks.Records(table); break;
                case "MappedWriting": MappingChecks.Writing(table); break;
                case "TypeTests": MappingChecks.Types(table); break;
                case "Cache": CacheChecks.Run(table); break;
                case "ServiceError": ServiceErrorChecks.Run(table); break;
                case "Secondary": DecoderChecks.Secondary(table); break;
                case "Decoders": DecoderChecks.Decoders(table); break;
                case "Corpus": CorpusChecks.Run(table); break;
                case "JsonReference": ReferenceChecks.Json(table); break;
                case "OAuthReference": ReferenceChecks.OAuth(table); break;
                case "OAuthSigning": OAuthChecks.Signing(table); break;
                case "OAuthUtilities": OAuthChecks.Utilities(table); break;
                case "OAuthExchange": OAuthChecks.Exchange(table); break;
                case "RestStart": RestChecks.Start(table); break;
                case "RestPending": RestChecks.Pending(table); break;
                case "RestFinish": RestChecks.Finish(table); break;
                case "RestRedaction": RestChecks.Redaction(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
