using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Camera and Light from script code, each probe answering what it saw joined with "|".
public static class CameraLightProbes
{
    public static string CameraChecks()
    {
        GameObject go = new GameObject("Cam");
        Camera camera = go.AddComponentOfType<Camera>();
        int count = Camera.allCamerasCount;
        string shortArray = Catch(() => Camera.GetAllCameras(new Camera[count - 1]));
        string nullArray = Catch(() => Camera.GetAllCameras(null));
        Camera[] longer = new Camera[count + 2];
        longer[count] = camera;
        int filled = Camera.GetAllCameras(longer);
        string wrongLength = Catch(() => camera.layerCullDistances = new float[31]);
        float[] distances = new float[32];
        distances[3] = 7F;
        camera.layerCullDistances = distances;
        float[] first = camera.layerCullDistances;
        float[] second = camera.layerCullDistances;
        Matrix4x4 projection = camera.projectionMatrix;
        Matrix4x4 again = camera.projectionMatrix;
        camera.fieldOfViewAlias = 30F;
        camera.rect = new Rect(0F, 0F, 0.5F, 0.5F);
        string result = count + "|" + shortArray + "|" + nullArray + "|" + filled + "|" + (longer[count] == null) + "|" +
                        (Array.IndexOf(longer, camera) >= 0) + "|" + wrongLength + "|" + first.Length + "|" + first[3] +
                        "|" + object.ReferenceEquals(first, second) + "|" + (projection == again) + "|" +
                        camera.fieldOfView + "|" + camera.rect.width + "|" + (Camera.mainCameraAlias == Camera.main) +
                        "|True";
        Object.DestroyImmediate(go);
        return result;
    }

    public static string LightChecks()
    {
        GameObject go = new GameObject("Lamp");
        Light light = go.AddComponentOfType<Light>();
        light.range = -5F;
        float negative = light.range;
        light.range = float.NaN;
        float nan = light.range;
        light.range = 3F;
        light.renderMode = LightRenderMode.ForcePixel;
        string badMode = Catch(() => light.renderMode = (LightRenderMode)3);
        light.color = new Color(0.25F, 0.5F, 0.75F, 1F);
        Color color = light.color;
        light.inertFloat1 = 5F;
        light.inertFlag = false;
        light.type = LightType.Point;
        light.cullingMask = 1 << 4;
        string result = negative + "|" + nan + "|" + light.range + "|" + badMode + "|" + (int)light.renderMode + "|" +
                        color.r + "," + color.g + "," + color.b + "," + color.a + "|" + light.inertFloat1 + "|" +
                        light.inertFloat2 + "|" + light.inertFlag + "|" + Light.GetLights(LightType.Point, 32).Length +
                        "|" + Light.GetLights(LightType.Point, 4).Length + "|" + Light.GetLights(LightType.Point, 3).Length +
                        "|" + Light.GetLights(LightType.Spot, 4).Length;
        Object.DestroyImmediate(go);
        return result + "|" + Light.GetLights(LightType.Point, 4).Length;
    }
}
