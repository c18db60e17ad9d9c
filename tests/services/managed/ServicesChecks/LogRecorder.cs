using System;
using System.Collections.Generic;
using VeltoEngine;

namespace ServicesChecks
{
    // The log entries script code made while an action ran.
    public static class LogRecorder
    {
        private static readonly List<string> s_Lines = new List<string>();

        public static string[] During(Action action)
        {
            s_Lines.Clear();
            Application.RegisterLogCallback(Record);
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return s_Lines.ToArray();
        }

        private static void Record(string text, string stackTrace, LogType type)
        {
            s_Lines.Add(type + ": " + text);
        }
    }
}
