using VeltoEngine;

// The game's message and question dialog. Skeleton: keeps what it was last configured with.
public class DialogManager : SceneSingleton<DialogManager>
{
    public int type;
    public string title;
    public string body;
    public string confirmText;
    public string cancelText;
    public bool answered;
    public bool choice;

    public void Configure(int type, string title, string body, string confirmText, string cancelText)
    {
        this.type = type;
        this.title = title;
        this.body = body;
        this.confirmText = confirmText;
        this.cancelText = cancelText;
        answered = false;
    }
}
