using VeltoEngine;

// Three interface sounds, one per handler; which events reach them is scene set-up.
public class UISoundEvents : MonoBehaviour
{
    public string sound1;
    public string sound2;
    public string sound3;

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
