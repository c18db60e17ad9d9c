using VeltoEngine;

// One of the dialog's answer buttons: a tap confirms or cancels the open question.
public class DialogAnswerButton : MonoBehaviour
{
    public bool confirm = true;

    // The interface kit's click message.
    public void OnTap()
    {
        DialogManager dialog = DialogManager.Instance;
        if (dialog == null || dialog.answered)
            return;
        if (confirm)
            dialog.Confirm();
        else
            dialog.Cancel();
    }
}
