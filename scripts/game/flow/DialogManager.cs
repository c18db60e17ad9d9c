using VeltoEngine;

// The game's one modal question box. Callers Configure it, then poll `answered` and branch on `choice`.
public class DialogManager : SceneSingleton<DialogManager>
{
    public UIElementBase ownElement;
    public GameObject rootObject;
    public PageHolder pageHolder;
    public GameObject twoButtonGroupA;
    public GameObject twoButtonGroupB;
    public GameObject oneButtonGroup;
    public UITextLabel oneButtonLabel;
    public UITextLabel cancelLabel;
    public UITextLabel confirmLabel;
    public UITextLabel titleLabel;
    public UITextLabel bodyLabel;
    public bool answered;
    public bool choice;
    // Set by ShowNotice: nobody waits for the answer, so the answer closes the dialog.
    public bool closesOnAnswer;

    // A one-button note that closes itself when its button is tapped.
    public void ShowNotice(string title, string body, string buttonText)
    {
        Configure(1, title, body, buttonText, string.Empty);
        closesOnAnswer = true;
    }

    // Type 1 has one button, type 2 confirm and cancel; any other type shows no buttons.
    public void Configure(int type, string title, string body, string confirmText, string cancelText)
    {
        SetShown(true);
        answered = false;
        closesOnAnswer = false;
        SetText(titleLabel, title);
        SetText(bodyLabel, body);
        SetText(confirmLabel, confirmText);
        SetText(oneButtonLabel, confirmText);
        SetText(cancelLabel, cancelText);
        SetActive(twoButtonGroupA, false);
        SetActive(twoButtonGroupB, false);
        SetActive(oneButtonGroup, false);
        if (type == 1)
        {
            SetActive(oneButtonGroup, true);
        }
        else if (type == 2)
        {
            SetActive(twoButtonGroupA, true);
            SetActive(twoButtonGroupB, true);
        }
    }

    private static void SetText(UITextLabel label, string text)
    {
        if (label != null)
            label.text = text;
    }

    private static void SetModal(GameObject root, bool on)
    {
        if (root == null)
            return;
        if (on)
            UICamera.BeginModal(root);
        else
            UICamera.EndModal(root);
    }

    private static void SetActive(GameObject group, bool on)
    {
        if (group != null)
            group.SetActive(on);
    }

    public void Hide()
    {
        SetShown(false);
    }

    public void SetShown(bool show)
    {
        // A closed dialog leaves no buttons behind to tap.
        if (!show)
        {
            SetActive(twoButtonGroupA, false);
            SetActive(twoButtonGroupB, false);
            SetActive(oneButtonGroup, false);
        }
        // While its buttons are up the dialog takes every tap: one on its button reaches the button
        // whatever row lies under it, and nothing else gets one.
        SetModal(twoButtonGroupA, show);
        SetModal(twoButtonGroupB, show);
        SetModal(oneButtonGroup, show);
        SetModal(ownElement != null ? ownElement.gameObject : null, show);
        Page page = pageHolder != null ? pageHolder.page : null;
        float p = page != null ? page.progress : 0F;
        HudController hud = HudController.Instance;
        if (hud != null && pageHolder != null)
        {
            if (show && (p < 1F || rootObject == null || !rootObject.activeInHierarchy))
                hud.FadeScreen(pageHolder, true, -1F, 0F);
            else if (!show && p > 0F)
                hud.FadeScreen(pageHolder, false, -1F, 0F);
        }
        // Everything else dims while the dialog is up; elements at alpha 0 stay hidden.
        float duration = page != null ? page.PageDuration() : 0F;
        Object[] elements = FindObjectsOfType(typeof(UIElementBase));
        for (int i = 0; i < elements.Length; i++)
        {
            UIElementBase element = elements[i] as UIElementBase;
            if (element == null || IsOwn(element) || !(element.opacity > 0F))
                continue;
            UIAlphaTween.Begin(element.gameObject, duration, show ? 0.2F : 1F);
        }
    }

    // The dialog's own element and its buttons with their texts never dim.
    private bool IsOwn(UIElementBase element)
    {
        return element == ownElement || Under(element, twoButtonGroupA) || Under(element, twoButtonGroupB) ||
               Under(element, oneButtonGroup);
    }

    private static bool Under(UIElementBase element, GameObject group)
    {
        return group != null && element.transform.IsChildOf(group.transform);
    }

    public void Confirm()
    {
        answered = true;
        choice = true;
        CloseIfNotice();
    }

    public void Cancel()
    {
        answered = true;
        choice = false;
        CloseIfNotice();
    }

    private void CloseIfNotice()
    {
        if (!closesOnAnswer)
            return;
        closesOnAnswer = false;
        Hide();
    }
}
