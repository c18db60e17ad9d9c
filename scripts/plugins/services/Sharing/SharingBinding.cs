using System.Collections.Generic;
using System.Runtime.InteropServices;
using VeltoEngine;

// Opens the system share sheet with text, image files and links through the service bridge on
// the iPhone player; elsewhere it does nothing. The outcome arrives as SharingManager's events.
public static class SharingBinding
{
    private const RuntimePlatform kBridgePlatform = (RuntimePlatform)8;

    [DllImport("__Internal")]
    private static extern void _sharingShareItems(string items, string excludedActivityTypes);

    [DllImport("__Internal")]
    private static extern void _sharingSetPopoverPosition(float x, float y);

    private static bool onDevice
    {
        get { return Application.platform == kBridgePlatform; }
    }

    private static string arrayText(string[] values)
    {
        List<object> list = new List<object>();
        if (values != null)
        {
            foreach (string value in values)
                list.Add(value);
        }
        return JsonCodec.writeValue(list);
    }

    public static void shareItems(string[] items)
    {
        if (onDevice)
            _sharingShareItems(arrayText(items), null);
    }

    public static void shareItems(string[] items, string[] excludedActivityTypes)
    {
        if (onDevice)
            _sharingShareItems(arrayText(items), arrayText(excludedActivityTypes));
    }

    public static void setPopoverPosition(float x, float y)
    {
        if (onDevice)
            _sharingSetPopoverPosition(x, y);
    }
}
