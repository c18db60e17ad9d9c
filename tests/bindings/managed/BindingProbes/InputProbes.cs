using System;
using VeltoEngine;

// Input and the device sensors, each probe answering what it saw joined with "|".
public static class InputProbes
{
    static string Catch(Func<bool> query)
    {
        try
        {
            return query().ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }

    // Key codes 0, 569, 570 and -1; names that are not keys; mouse buttons far outside the keys.
    public static string Keys()
    {
        return Catch(() => Input.GetKey((KeyCode)0)) + "|" + Catch(() => Input.GetKey((KeyCode)569)) + "|" +
               Catch(() => Input.GetKey((KeyCode)570)) + "|" + Catch(() => Input.GetKeyDown((KeyCode)(-1))) + "|" +
               Catch(() => Input.GetKey("nokey")) + "|" + Catch(() => Input.GetKeyUp("")) + "|" +
               Catch(() => Input.GetKey(KeyCode.Space)) + "|" + Catch(() => Input.GetKeyDown("space")) + "|" +
               Catch(() => Input.GetKeyUp(KeyCode.Space)) + "|" + Catch(() => Input.GetMouseButton(0)) + "|" +
               Catch(() => Input.GetMouseButton(-324)) + "|" + Catch(() => Input.GetMouseButtonDown(1000)) + "|" +
               Catch(() => Input.GetMouseButtonUp(int.MaxValue)) + "|" + Catch(() => Input.GetMouseButton(int.MinValue));
    }

    public static string AxesAndMouse()
    {
        Vector3 mouse = Input.mousePosition;
        Vector3 scroll = Input.mouseScrollDelta;
        return Input.GetAxis("Twice").ToString("R") + "|" + Input.GetAxisRaw("Twice").ToString("R") + "|" +
               Input.GetAxis("nothing").ToString("R") + "|" + Input.GetButton("Twice") + "|" +
               Input.GetButton("nothing") + "|" + mouse.x + "," + mouse.y + "," + mouse.z + "|" + scroll.z + "|" +
               Input.anyKey + "|" + Input.anyKeyDown;
    }

    public static string TouchesWithoutFingers()
    {
        Touch[] first = Input.touches;
        Touch[] second = Input.touches;
        string touch;
        try
        {
            touch = Input.GetTouch(0).phase.ToString();
        }
        catch (Exception e)
        {
            touch = e.GetType().Name + ":" + e.Message;
        }
        string accel;
        try
        {
            accel = Input.GetAccelerationEvent(0).deltaTime.ToString();
        }
        catch (Exception e)
        {
            accel = e.GetType().Name + ":" + e.Message;
        }
        return Input.touchCount + "|" + first.Length + "|" + object.ReferenceEquals(first, second) + "|" + touch +
               "|" + accel + "|" + Input.accelerationEvents.Length;
    }

    public static string Sensors()
    {
        bool same = object.ReferenceEquals(Input.gyro, Input.gyro) &&
                    object.ReferenceEquals(Input.location, Input.location) &&
                    object.ReferenceEquals(Input.compass, Input.compass);
        Quaternion attitude = Input.gyro.attitude;
        LocationInfo last = Input.location.lastData;
        return same + "|" + Input.isGyroAvailable + "|" + attitude.w + "|" + (int)Input.location.status + "|" +
               last.latitude + "|" + Input.compass.enabled + "|" + Input.GetRotation(5).w + "|" +
               Input.GetPosition(7).x + "|" + Input.GetJoystickNames().Length;
    }

    public static string TextInput()
    {
        Input.compositionCursorPos = new Vector2(3F, 4F);
        Vector2 cursor = Input.compositionCursorPos;
        Input.imeCompositionMode = IMECompositionMode.On;
        Input.simulateMouseWithTouches = false;
        bool simulate = Input.simulateMouseWithTouches;
        Input.simulateMouseWithTouches = true;
        Input.ResetInputAxes();
        return cursor.x + "," + cursor.y + "|" + (int)Input.imeCompositionMode + "|" + simulate + "|" +
               Input.simulateMouseWithTouches + "|[" + Input.inputString + "]";
    }
}
