using System;

namespace VeltoEngine
{
    // On OnRenderImage: the filter runs right after the opaque geometry, before the transparent
    // objects.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // On OnRenderImage: the filter reads an HDR image and writes an LDR one; the filters after it
    // get LDR textures.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
