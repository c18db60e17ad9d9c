using System;
using ScriptChecks;

namespace UIKitScripts
{
    // The toolkit's check groups, each a table of what script code computed against what is expected.
    public static class UIKitChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "GrowList": GrowListChecks.Run(table); break;
                case "Geometry": GeometryChecks.Run(table); break;
                case "Singleton": SingletonChecks.Singleton(table); break;
                case "Extensions": SingletonChecks.Extensions(table); break;
                case "Glyphs": GlyphChecks.Run(table); break;
                case "CallbackLists": CallbackChecks.Lists(table); break;
                case "CallbackArguments": CallbackChecks.Arguments(table); break;
                case "CallbackMismatch": CallbackChecks.Mismatch(table); break;
                case "CallbackRefused": CallbackChecks.Refused(table); break;
                case "CallbackThrowing": CallbackChecks.Throwing(table); break;
                case "CsvRows": LocalizationChecks.CsvRows(table); break;
                case "CsvOpenQuote": LocalizationChecks.CsvOpenQuote(table); break;
                case "KeyValues": LocalizationChecks.KeyValues(table); break;
                case "LocalizationTable": LocalizationChecks.Table(table); break;
                case "LocalizationStored": LocalizationChecks.StoredChoice(table); break;
                case "LocalizationFlat": LocalizationChecks.FlatForm(table); break;
                case "TextFiles": LocalizationChecks.TextFiles(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
