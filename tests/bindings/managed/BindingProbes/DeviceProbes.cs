using System;
using System.Reflection;
using System.Runtime.Serialization;
using VeltoEngine;
using static ProbeAnswers;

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

public static class OldInputProbes
{
    const BindingFlags Members = BindingFlags.NonPublic | BindingFlags.Instance;

    // The older keyboard: its argument record crosses by value with both texts.
    public static string OldKeyboard()
    {
        iPhoneKeyboard keyboard = (iPhoneKeyboard)FormatterServices.GetUninitializedObject(typeof(iPhoneKeyboard));
        Type type = typeof(iPhoneKeyboard).Assembly.GetType("VeltoEngine.iPhoneKeyboard_InternalConstructorHelperArguments");
        object arguments = Activator.CreateInstance(type);
        type.GetField("keyboardType").SetValue(arguments, 5u);
        type.GetField("text").SetValue(arguments, "old text");
        type.GetField("textPlaceholder").SetValue(arguments, "hint");
        typeof(iPhoneKeyboard).GetMethod("iPhoneKeyboard_InternalConstructorHelper", Members).Invoke(keyboard, new object[] { arguments });
        string before = keyboard.text + "|" + keyboard.active;
        typeof(iPhoneKeyboard).GetMethod("Destroy", Members).Invoke(keyboard, null);
        return before + "|'" + keyboard.text + "'|" + keyboard.active;
    }

    public static string TouchesAndAcceleration()
    {
        string atCount = CatchFullName(() => iPhoneInput.GetTouch(iPhoneInput.touchCount));
        string negative = CatchFullName(() => iPhoneInput.GetTouch(-1));
        string noEvent = CatchFullName(() => iPhoneInput.GetAccelerationEvent(iPhoneInput.accelerationEventCount));
        iPhoneTouch touch = iPhoneInput.GetTouch(0);
        iPhoneAccelerationEvent sample = iPhoneInput.GetAccelerationEvent(0);
        Vector3 acceleration = iPhoneInput.acceleration;
        return atCount + "|" + negative + "|" + noEvent + "|" + touch.fingerId + " " + touch.position.x + "," + touch.position.y +
               " " + touch.tapCount + " " + touch.phase + "|" + sample.acceleration.x + "," + sample.acceleration.z + " " +
               sample.deltaTime + "|" + acceleration.x + "," + acceleration.y + "," + acceleration.z;
    }
}
