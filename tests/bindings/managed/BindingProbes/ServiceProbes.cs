using System;
using VeltoEngine;
using Random = VeltoEngine.Random;
using Object = VeltoEngine.Object;

// Random's ranges and the preference kinds, each probe answering what it saw joined with "|".
public static class ServiceProbes
{
    // Over many draws: the set of values of Range(5, 2) and Range(2, 5), whether Range(1, 2) ever
    // gave 1, and the two aliases.
    public static string Ranges()
    {
        Random.seed = 12345;
        bool[] down = new bool[8];
        bool[] up = new bool[8];
        bool sawMin = false;
        bool inFloatRange = true;
        for (int i = 0; i < 2000; i++)
        {
            down[Random.Range(5, 2)] = true;
            up[Random.Range(2, 5)] = true;
            float f = Random.Range(1F, 2F);
            sawMin = sawMin || f == 1F;
            inFloatRange = inFloatRange && f > 1F && f <= 2F;
        }
        string downSet = "";
        string upSet = "";
        for (int i = 0; i < 8; i++)
        {
            if (down[i])
                downSet += i;
            if (up[i])
                upSet += i;
        }
        return downSet + "|" + upSet + "|" + sawMin + "|" + inFloatRange + "|" + Random.Range(5, 5) + "|" +
               Random.RandomRange(7, 7) + "|" + Random.RandomRange(3F, 3F);
    }

    public static string PreferenceKinds()
    {
        PlayerPrefs.DeleteAll();
        PlayerPrefs.SetFloat("f", 1.5F);
        PlayerPrefs.SetString("s", "text");
        string missing = PlayerPrefs.GetString("missing");
        return (missing != null && missing.Length == 0) + "|" + PlayerPrefs.GetInt("f", 42) + "|" +
               PlayerPrefs.GetFloat("s", 2.5F) + "|" + PlayerPrefs.GetFloat("f") + "|" + PlayerPrefs.GetInt("missing");
    }
}

// Transform's managed forms and the script log levels.
public static class MotionProbes
{
    static string Q(Quaternion q)
    {
        return q.x.ToString("F3") + "," + q.y.ToString("F3") + "," + q.z.ToString("F3") + "," + q.w.ToString("F3");
    }

    static string V(Vector3 v)
    {
        return v.x.ToString("F3") + "," + v.y.ToString("F3") + "," + v.z.ToString("F3");
    }

    public static string TransformForms()
    {
        GameObject go = new GameObject("T");
        Transform t = go.transform;
        t.position = new Vector3(1F, 2F, 3F);
        t.rotation = Quaternion.Euler(10F, 20F, 30F);
        Quaternion before = t.rotation;
        t.LookAt(new Vector3(1F, 2F, 3F));
        string lookAtSelf = (Quaternion.Dot(before, t.rotation) > 0.99999F).ToString();
        t.LookAt((Transform)null);
        t.rotation = Quaternion.identity;
        t.Rotate(0F, 90F, 0F);
        string self = Q(t.rotation);
        t.rotation = Quaternion.identity;
        t.Rotate(new Vector3(0F, 1F, 0F), 90F, Space.World);
        string world = Q(t.rotation);
        t.rotation = Quaternion.identity;
        t.position = new Vector3(1F, 0F, 0F);
        t.RotateAround(Vector3.zero, Vector3.up, 90F);
        string around = V(t.position) + " " + Q(t.rotation);
        t.forward = new Vector3(0F, 0F, 2F);
        string forward = V(t.forward);
        t.Translate(1F, 0F, 0F, Space.World);
        string translated = V(t.position);
        for (int i = 0; i < 3; i++)
            new GameObject("c" + i).transform.parent = t;
        string walk = "";
        foreach (Transform child in t)
            walk += child.name;
        string removing = "";
        foreach (Transform child in t)
        {
            removing += child.name;
            if (child.name == "c0")
                Object.DestroyImmediate(child.gameObject);
        }
        Object.DestroyImmediate(go);
        return lookAtSelf + "|" + self + "|" + world + "|" + around + "|" + forward + "|" + translated + "|" + walk +
               "|" + removing;
    }

    public static string LogLevels()
    {
        System.Reflection.MethodInfo log = typeof(Debug).GetMethod(
            "Internal_Log", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
        GameObject context = new GameObject("Context");
        foreach (int level in new int[] { 1, 2, 7, 0 })
            log.Invoke(null, new object[] { level, "level " + level, context });
        int id = context.GetInstanceID();
        Object.DestroyImmediate(context);
        return id.ToString();
    }
}
