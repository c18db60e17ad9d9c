using System;
using VeltoEngine;

// What a kit shader is for, read from a marker in its name.
public static class UIKitShaderMarks
{
    public static bool NameHas(Shader shader, string marker)
    {
        return shader && shader.name != null && shader.name.IndexOf(marker, StringComparison.Ordinal) >= 0;
    }

    public static bool NameHas(Material material, string marker)
    {
        return material && NameHas(material.shader, marker);
    }
}
