using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The share sheet's binding (against the host's record of native calls) and its manager.
    public static class SharingChecks
    {
        // Every operation once, in the order the test's table lists the native calls.
        public static void CallEveryOperation()
        {
            SharingBinding.shareItems(new[] { "a", "http://x", "/tmp/f" });
            SharingBinding.shareItems(new[] { "q\"" }, new[] { "mail", "print" });
            SharingBinding.shareItems(new string[0], new string[0]);
            SharingBinding.setPopoverPosition(1.5f, -2f);
        }

        public static void Binding(CheckTable table)
        {
            table.Bool("on the iPhone player", Application.platform == RuntimePlatform.IPhonePlayer, true);
            List<string> natives = new List<string>();
            foreach (MethodInfo method in typeof(SharingBinding).GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
            {
                object[] imports = method.GetCustomAttributes(typeof(DllImportAttribute), false);
                if (imports.Length == 0 || ((DllImportAttribute)imports[0]).Value != "__Internal")
                    continue;
                List<string> parameters = new List<string>();
                foreach (ParameterInfo parameter in method.GetParameters())
                    parameters.Add(parameter.ParameterType.Name);
                natives.Add(method.ReturnType.Name + " " + method.Name + "(" + string.Join(", ", parameters.ToArray()) + ")");
            }
            natives.Sort(StringComparer.Ordinal);
            table.Equal("natives", string.Join("; ", natives.ToArray()),
                        "Void _sharingSetPopoverPosition(Single, Single); Void _sharingShareItems(String, String)");
            CallEveryOperation();
        }

        public static void Elsewhere(CheckTable table)
        {
            table.Bool("not the iPhone player", Application.platform != RuntimePlatform.IPhonePlayer, true);
            CallEveryOperation();
        }

        public static void Events(CheckTable table)
        {
            List<string> raised = new List<string>();
            Action<string> onFinished = type => raised.Add("finished " + type);
            Action onCancelled = () => raised.Add("cancelled");
            SharingManager.onSharingFinishedWithActivityType += onFinished;
            SharingManager.onSharingCancelled += onCancelled;
            try
            {
                SharingManager manager = (SharingManager)VeltoEngine.Object.FindObjectOfType(typeof(SharingManager));
                table.Equal("receiver object", manager == null ? "missing" : manager.gameObject.name, "SharingManager");
                manager.sharingCancelled("");
                table.Equal("a cancelled sheet raises only the cancel event", string.Join(";", raised.ToArray()), "cancelled");
                raised.Clear();
                manager.sharingFinishedWithActivityType("mail");
                table.Equal("a finished sheet", string.Join(";", raised.ToArray()), "finished mail");
            }
            finally
            {
                SharingManager.onSharingFinishedWithActivityType -= onFinished;
                SharingManager.onSharingCancelled -= onCancelled;
            }
            raised.Clear();
            ((SharingManager)VeltoEngine.Object.FindObjectOfType(typeof(SharingManager))).sharingCancelled("");
            table.Int("unsubscribed handlers are not called", raised.Count, 0);
        }
    }
}
