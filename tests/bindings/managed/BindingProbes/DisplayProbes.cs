using System;
using System.Reflection;
using VeltoEngine;

// The Display class, the inert platform stubs and the debug lines, each probe answering what it
// saw joined with "|".
public static class DisplayProbes
{
    static int s_ListChanges;

    static string Catch(Action action)
    {
        try
        {
            action();
            return "none";
        }
        catch (Exception e)
        {
            return e.GetType().FullName;
        }
    }

    static string Handle(RenderBuffer buffer)
    {
        object boxed = buffer;
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
        int id = (int)typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", flags).GetValue(boxed);
        IntPtr handle = (IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", flags).GetValue(boxed);
        return id + "/" + handle.ToInt64();
    }

    // The list, whether main is its first element, and what the main display answers.
    public static string MainDisplay()
    {
        Display main = Display.main;
        return Display.displays.Length + "|" + (main == Display.displays[0]) + "|" + main.renderingWidth + "x" +
               main.renderingHeight + "|" + main.systemWidth + "x" + main.systemHeight + "|" +
               Handle(main.colorBuffer) + "|" + Handle(main.depthBuffer);
    }

    public static string SecondDisplayResolution()
    {
        Display.displays[Display.displays.Length - 1].SetRenderingResolution(320, 480);
        Display.main.Activate();
        return "done";
    }

    public static string Subscribe()
    {
        s_ListChanges = 0;
        Display.onDisplayListChanged += OnListChanged;
        return "done";
    }

    public static string Unsubscribe()
    {
        Display.onDisplayListChanged -= OnListChanged;
        return s_ListChanges.ToString();
    }

    static void OnListChanged()
    {
        ++s_ListChanges;
    }

    public static string Stubs()
    {
        return Catch(() => PlatformScript.RunText("x")) + "|" +
               Catch(() => PlatformScript.RunTextWithArguments("x", null)) + "|" +
               Catch(() => PlatformScript.EvaluateText<int>("x", new object[0])) + "|" +
               Catch(() => { string v = PlatformInfo.FirstConstant; }) + "|" +
               Catch(() => { string v = PlatformInfo.SecondConstant; }) + "|" +
               Catch(() => PlatformInfo.LookupNamedValue("x")) + "|" +
               Catch(() => { new FirstMarkerAttribute(); new SecondMarkerAttribute(); new ThirdMarkerAttribute(); });
    }

    public static string DebugLines()
    {
        Vector3 a = new Vector3(1, 2, 3);
        Vector3 b = new Vector3(4, 5, 6);
        return Catch(() =>
        {
            Debug.DrawLine(a, b);
            Debug.DrawLine(a, b, Color.red);
            Debug.DrawLine(a, b, Color.red, 1F);
            Debug.DrawLine(a, b, Color.red, 1F, false);
            Debug.DrawRay(a, b);
            Debug.DrawRay(a, b, Color.red, 1F, false);
            Debug.LogError(null);
        });
    }
}
