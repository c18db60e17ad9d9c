using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Text.RegularExpressions;
using VeltoEngine;

// Small helpers on engine value types, enumerations and game objects.
public static class GameExtensions
{
    private static readonly Regex s_CleanText = new Regex(UIKitConstants.CleanTextPattern);

    public static Vector2 ToXZ(this Vector3 v)
    {
        return new Vector2(v.x, v.z);
    }

    public static Vector2[] ToXZ(this Vector3[] values)
    {
        Vector2[] result = new Vector2[values.Length];
        for (int i = 0; i < values.Length; i++)
            result[i] = new Vector2(values[i].x, values[i].z);
        return result;
    }

    // Not clamped; equal from-bounds give a non-finite result.
    public static float Remap(this float value, float fromMin, float fromMax, float toMin, float toMax)
    {
        return (value - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
    }

    public static string CleanText(this string s)
    {
        return s_CleanText.Replace(s, UIKitConstants.CleanTextReplacement).Trim();
    }

    public static void SetChildProperty<T>(this GameObject root, bool value) where T : Component
    {
        foreach (T component in root.GetComponentsInChildren<T>())
        {
            try
            {
                PropertyInfo property = typeof(T).GetProperty(UIKitConstants.ChildPropertyName,
                                                              BindingFlags.Public | BindingFlags.Instance);
                if (property != null && property.CanWrite)
                    property.SetValue(component, value, null);
                else
                    Console.WriteLine(typeof(T) + " has no writable property " + UIKitConstants.ChildPropertyName);
            }
            catch (Exception error)
            {
                Console.WriteLine("Could not set " + UIKitConstants.ChildPropertyName + " on " + typeof(T) + ": " +
                                  error.Message);
            }
        }
    }

    public static List<T> ToTypedList<T>(this IEnumerable sequence)
    {
        List<T> result = new List<T>();
        foreach (object item in sequence)
            result.Add((T)item);
        return result;
    }

    public static bool HasFlags<T>(this Enum value, T flags)
    {
        try
        {
            int bits = Convert.ToInt32(flags);
            return (Convert.ToInt32(value) & bits) == bits;
        }
        catch (Exception)
        {
            return false;
        }
    }

    public static bool IsValue<T>(this Enum value, T other)
    {
        try
        {
            return Convert.ToInt32(value) == Convert.ToInt32(other);
        }
        catch (Exception)
        {
            return false;
        }
    }

    public static T WithFlags<T>(this Enum value, T flags)
    {
        try
        {
            return (T)(object)(Convert.ToInt32(value) | Convert.ToInt32(flags));
        }
        catch (Exception error)
        {
            throw new ArgumentException("Could not add flags of enumerated type '" + typeof(T).Name + "'.", error);
        }
    }

    public static T WithoutFlags<T>(this Enum value, T flags)
    {
        try
        {
            return (T)(object)(Convert.ToInt32(value) & ~Convert.ToInt32(flags));
        }
        catch (Exception error)
        {
            throw new ArgumentException("Could not remove flags of enumerated type '" + typeof(T).Name + "'.", error);
        }
    }

    public static Color WithAlpha(this Color c, float a)
    {
        return new Color(c.r, c.g, c.b, a);
    }
}
