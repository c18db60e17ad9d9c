using System;
using ScriptChecks;

namespace ServicesChecks
{
    // The service scripts' check groups, each a table of what script code computed against what is expected.
    public static class ServicesChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Managers": ManagerChecks.Managers(table); break;
                case "Fire": ManagerChecks.Fire(table); break;
                case "Dispatcher": ManagerChecks.Dispatcher(table); break;
                case "Records": RecordChecks.Records(table); break;
                case "BadPayloads": RecordChecks.BadPayloads(table); break;
                case "PhotoNames": RecordChecks.PhotoNames(table); break;
                case "Events": EventChecks.Events(table); break;
                case "EventTable": EventChecks.EventTable(table); break;
                case "Binding": BindingChecks.OnDevice(table); break;
                case "Elsewhere": BindingChecks.Elsewhere(table); break;
                case "Signatures": BindingChecks.Signatures(table); break;
                case "CloudElsewhere": CloudChecks.Elsewhere(table); break;
                case "CloudSignatures": CloudChecks.Signatures(table); break;
                case "CloudEvents": CloudChecks.Events(table); break;
                case "Documents": CloudChecks.Documents(table); break;
                case "CloudBinding": CloudDeviceChecks.Binding(table); break;
                case "CloudStore": CloudDeviceChecks.Store(table); break;
                case "CloudDocuments": CloudDeviceChecks.Documents(table); break;
                case "SharingBinding": SharingChecks.Binding(table); break;
                case "SharingElsewhere": SharingChecks.Elsewhere(table); break;
                case "SharingEvents": SharingChecks.Events(table); break;
                case "DemoGui": DemoChecks.Gui(table); break;
                case "DemoLoggers": DemoChecks.Loggers(table); break;
                case "ServiceLoggers": DemoChecks.ServiceLoggers(table); break;
                case "ServiceScreens": DemoChecks.ServiceScreens(table); break;
                case "PrefsLayouts": PrefsChecks.Layouts(table); break;
                case "PrefsRefusedWrites": PrefsChecks.RefusedWrites(table); break;
                case "PrefsRefusedReads": PrefsChecks.RefusedReads(table); break;
                case "FacebookRecords": FacebookChecks.Records(table); break;
                case "FacebookEvents": FacebookChecks.Events(table); break;
                case "FacebookBinding": FacebookChecks.Binding(table); break;
                case "FacebookElsewhere": FacebookChecks.Elsewhere(table); break;
                case "SocialSignatures": FacebookChecks.Signatures(table); break;
                case "TwitterBinding": TwitterChecks.Binding(table); break;
                case "TwitterEvents": TwitterChecks.Events(table); break;
                case "TwitterElsewhere": TwitterChecks.Elsewhere(table); break;
                case "GraphStart": GraphChecks.Start(table); break;
                case "GraphPending": GraphChecks.Pending(table); break;
                case "GraphFinish": GraphChecks.Finish(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
