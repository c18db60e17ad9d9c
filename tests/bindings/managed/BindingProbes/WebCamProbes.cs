using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// The camera texture from script code; each probe answers what it saw joined with "|".
public static class WebCamProbes
{
    public static WebCamTexture Playing;

    // No camera: the default name, the neutral pixel reads and the readable rules.
    public static string NoCamera()
    {
        WebCamTexture cam = new WebCamTexture();
        string result = cam.deviceName + "|" + WebCamTexture.devices.Length + "|" + cam.GetPixels(0, 0, 0, 4).Length;
        result += "|" + Text(cam.GetPixel(3, 3)) + "|" + cam.GetPixels(0, 0, 2, 2).Length + "|" +
                  cam.GetPixels32().Length + "|" + (cam.GetPixels32(new Color32[3]) == null);
        Color32[] mine = new Color32[16 * 16];
        result += "|" + (cam.GetPixels32(mine) == mine);
        cam.Play();
        cam.MarkNonReadable();
        result += "|" + cam.isPlaying + " " + cam.isReadable + " " + cam.didUpdateThisFrame;
        cam.Stop();
        cam.MarkNonReadable();
        cam.requestedWidth = 320;
        cam.requestedHeight = 240;
        cam.requestedFPS = 12.5F;
        cam.deviceName = "Elsewhere";
        result += "|" + cam.isPlaying + " " + cam.isReadable + " " + cam.requestedWidth + "x" + cam.requestedHeight +
                  " " + cam.requestedFPS + " " + cam.deviceName + " " + cam.videoRotationAngle + " " +
                  cam.videoVerticallyMirrored;
        Object.DestroyImmediate(cam);
        return result + "|" + CatchFullName(() => cam.Play());
    }

    public static string Devices()
    {
        string result = "";
        foreach (WebCamDevice device in WebCamTexture.devices)
            result += device.name + "/" + device.isFrontFacing + "|";
        WebCamTexture cam = new WebCamTexture("", 640, 480, 24);
        return result + cam.deviceName + " " + cam.requestedWidth + "x" + cam.requestedHeight + " " + cam.requestedFPS;
    }

    // A registered capture name: listed after the cameras, and made by its own factory.
    public static string Registered()
    {
        string result = "";
        foreach (WebCamDevice device in WebCamTexture.devices)
            result += device.name + "/" + device.isFrontFacing + "|";
        WebCamTexture made = new WebCamTexture("Screen Capture", 32, 16);
        result += made.deviceName + " " + made.requestedWidth + "x" + made.requestedHeight;
        Object.DestroyImmediate(made);
        return result;
    }

    public static string StartPlaying()
    {
        Playing = new WebCamTexture("Cam 1");
        Playing.Play();
        return Playing.deviceName + "|" + Playing.isPlaying;
    }

    // After a frame: the picture's top-left (the first bar, white) is its last row.
    public static string ReadFrame()
    {
        WebCamTexture cam = Playing;
        Color32[] pixels = cam.GetPixels32();
        Color32 topLeft = pixels[(48 - 1) * 64 + 2];
        Color32 secondBar = pixels[(48 - 1) * 64 + 10];
        Color[] block = cam.GetPixels(10, 47, 2, 1);
        string result = cam.didUpdateThisFrame + "|" + pixels.Length + "|" + topLeft.r + "," + topLeft.g + "," +
                        topLeft.b + "|" + secondBar.r + "," + secondBar.g + "," + secondBar.b + "|" +
                        Text(cam.GetPixel(2, 47)) + "|" + Text(block[1]);
        cam.MarkNonReadable();
        cam.Stop();
        return result + "|" + cam.isReadable + "|" + Text(cam.GetPixel(2, 47));
    }
}
