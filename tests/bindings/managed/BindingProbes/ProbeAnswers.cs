using System;
using VeltoEngine;

// What the probes answer for a call that may throw and for the values they print.
public static class ProbeAnswers
{
    // "none", or the exception's type name and message.
    public static string Catch(Action action)
    {
        return Caught(action, false);
    }

    // "none", or the exception's namespace-qualified type name and message.
    public static string CatchFullName(Action action)
    {
        return Caught(action, true);
    }

    static string Caught(Action action, bool fullName)
    {
        try
        {
            action();
            return "none";
        }
        catch (Exception e)
        {
            return (fullName ? e.GetType().FullName : e.GetType().Name) + ":" + e.Message;
        }
    }

    public static string Text(Vector2 v)
    {
        return v.x + "," + v.y;
    }

    public static string Text(Vector4 v)
    {
        return v.x + "," + v.y + "," + v.z + "," + v.w;
    }

    public static string Text(Color c)
    {
        return c.r + "," + c.g + "," + c.b + "," + c.a;
    }

    public static string Text(Color32 c)
    {
        return c.r + "," + c.g + "," + c.b + "," + c.a;
    }
}
