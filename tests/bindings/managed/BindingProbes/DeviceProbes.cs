using System;
using VeltoEngine;

// The device bodies from script code: struct results, settings and identifiers.
public static class DeviceProbes
{
    public static string KeyboardAreaAndDevice()
    {
        Rect area = TouchScreenKeyboard.area;
        iPhoneSettings.screenCanDarken = false;
        bool darkens = iPhoneSettings.screenCanDarken;
        string vendor = iPhone.vendorIdentifier;
        return area.x + "," + area.y + "," + area.width + "," + area.height + "|" + darkens + "|" + iPhoneSettings.model +
               "|" + iPhoneSettings.systemVersion + "|" + (vendor.Length == 36 && vendor == iPhoneSettings.uniqueIdentifier) +
               "|'" + iPhone.advertisingIdentifier + "'|" + iPhone.advertisingTrackingEnabled + "|" +
               iPhoneSettings.screenOrientation;
    }
}
