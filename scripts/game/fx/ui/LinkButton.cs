using VeltoEngine;

// Opens a scene-set address on a click; the shell's opener decides which schemes it opens.
public class LinkButton : MonoBehaviour
{
    public string url;

    public void OnClick()
    {
        if (string.IsNullOrEmpty(url))
            return;
        Application.OpenURL(url);
    }
}
