using System.Collections.Generic;
using VeltoEngine;

// Engine messages whose names come from scene data. Such a name reaches every method of that name on
// the receiver, private ones and the engine's own messages included, so only registered names are sent.
public static partial class UIKitTools
{
    private static readonly HashSet<string> dataMessages = new HashSet<string>(UIKitConstants.DataMessagesAllowed);

    // Registers a message name that scene data may send; the engine's own messages are refused.
    public static bool AllowDataMessage(string message)
    {
        if (string.IsNullOrEmpty(message) || System.Array.IndexOf(UIKitConstants.EngineMessages, message) >= 0)
        {
            Debug.LogError(UIKitConstants.DataMessageNotAllowedError + message + UIKitConstants.DataMessageEngineText);
            return false;
        }
        dataMessages.Add(message);
        return true;
    }

    public static bool IsDataMessageAllowed(string message)
    {
        return !string.IsNullOrEmpty(message) && dataMessages.Contains(message);
    }

    // Sends a message named by data to target, no receiver required; a name that is not registered is
    // logged with the sender's path and not sent. An empty name sends nothing.
    public static bool SendDataMessage(GameObject target, string message, object argument, bool withArgument,
                                       Object sender)
    {
        if (!target || string.IsNullOrEmpty(message))
            return false;
        if (!IsDataMessageAllowed(message))
        {
            Component c = sender as Component;
            Debug.LogError(UIKitConstants.DataMessageRefusedError + message + UIKitConstants.DataMessageRefusedFromText +
                               (c ? HierarchyPath(c.gameObject) : UIKitConstants.MissingObjectShort) +
                               UIKitConstants.DataMessageRefusedReason, sender);
            return false;
        }
        if (withArgument)
            target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        else
            target.SendMessage(message, SendMessageOptions.DontRequireReceiver);
        return true;
    }
}
