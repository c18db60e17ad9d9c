using VeltoEngine;

// One full-screen GUI texture that the screen fades tween; at most one exists at a time.
public partial class HashTweenComponent
{
    public static GameObject CreateFadeOverlay(Texture texture, int depth)
    {
        if (screenFadeObject != null)
            return null;
        screenFadeObject = new GameObject(HashTweenTexts.FadeOverlayName);
        screenFadeObject.transform.position = new Vector3(0.5F, 0.5F, depth);
        GUITexture overlay = (GUITexture)screenFadeObject.AddComponent("GUITexture");
        overlay.texture = texture;
        // Invisible until a fade raises its alpha.
        overlay.color = new Color(0.5F, 0.5F, 0.5F, 0F);
        return screenFadeObject;
    }

    public static GameObject CreateFadeOverlay(Texture texture)
    {
        return CreateFadeOverlay(texture, TweenDefaults.overlayDepth);
    }

    public static GameObject CreateFadeOverlay()
    {
        if (screenFadeObject != null)
            return null;
        return CreateFadeOverlay(SolidScreenTexture(Color.black), TweenDefaults.overlayDepth);
    }

    public static void SwapFadeOverlayTexture(Texture texture)
    {
        if (screenFadeObject != null)
            screenFadeObject.guiTexture.texture = texture;
    }

    public static void SetFadeOverlayDepth(int depth)
    {
        if (screenFadeObject == null)
            return;
        Transform place = screenFadeObject.transform;
        Vector3 position = place.position;
        place.position = new Vector3(position.x, position.y, depth);
    }

    public static void DestroyFadeOverlay()
    {
        if (screenFadeObject != null)
            Destroy(screenFadeObject);
    }

    public static Texture2D SolidScreenTexture(Color color)
    {
        int width = Screen.width;
        int height = Screen.height;
        Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
        Color[] pixels = new Color[width * height];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }
}
