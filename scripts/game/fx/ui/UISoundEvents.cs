using VeltoEngine;

// Three interface sounds, one per handler; which events reach them is scene set-up.
public class UISoundEvents : MonoBehaviour
{
    public string sound1;
    public string sound2;
    public string sound3;

    // The handlers are reached by messages that scene data names (the buttons' event messengers).
    private void Awake()
    {
        UIKitTools.AllowDataMessage(nameof(PlaySound1));
        UIKitTools.AllowDataMessage(nameof(PlaySound2));
        UIKitTools.AllowDataMessage(nameof(PlaySound3));
    }

    public void PlaySound1()
    {
        Play(sound1);
    }

    public void PlaySound2()
    {
        Play(sound2);
    }

    public void PlaySound3()
    {
        Play(sound3);
    }

    private static void Play(string sound)
    {
        if (string.IsNullOrEmpty(sound))
            return;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(sound, 1F, null, 0F);
    }
}
