using System.Collections.Generic;
using VeltoEngine;

// The game's one modal question box. Callers Configure it, then poll `answered` and branch on `choice`.
public class DialogManager : SceneSingleton<DialogManager>
{
    // The box's top edge above the accept button's centre, and its bottom edge below the lowest part
    // shown (the body's line, the accept button or the cancel button), in the buttons' units.
    public const float BoxTop = 3.4F;
    public const float BoxBottomTexts = 0.9F;
    public const float BoxBottomOneButton = -1.1F;
    public const float BoxBottomTwoButtons = -2.9F;
    public const float BoxWidth = 6.9F;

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
    // The dialog's own backdrop, under its texts and buttons, sized to the buttons shown.
    public Transform box;
    public bool answered;
    public bool choice;
    // Set by ShowNotice: nobody waits for the answer, so the answer closes the dialog.
    public bool closesOnAnswer;
    [System.NonSerialized] public bool shown;

    // What the dialog dimmed of the interface under it, with the opacity or colour each had.
    private readonly Dictionary<UIElementBase, float> m_HiddenElements = new Dictionary<UIElementBase, float>();
    private readonly Dictionary<SpriteRenderer, Color> m_HiddenSprites = new Dictionary<SpriteRenderer, Color>();
    // What the dialog may dim, found once as it comes up: every element and sprite of the scene's objects
    // then, those switched off too, so that what comes up under it meanwhile dims without a search.
    private readonly List<UIElementBase> m_UnderElements = new List<UIElementBase>();
    private readonly List<SpriteRenderer> m_UnderSprites = new List<SpriteRenderer>();
    // Searches of the scene made as the dialog came up (read by checks).
    [System.NonSerialized] public int sceneSearches;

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
        FitBox(type == 1 ? BoxBottomOneButton : type == 2 ? BoxBottomTwoButtons : BoxBottomTexts);
    }

    // The box reaches from above the title to below the lowest button shown.
    private void FitBox(float bottom)
    {
        if (box == null)
            return;
        Vector3 at = box.localPosition;
        box.localPosition = new Vector3(at.x, (BoxTop + bottom) / 2F, at.z);
        box.localScale = new Vector3(BoxWidth, BoxTop - bottom, 1F);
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
        // Everything else dims while the dialog is up and comes back as it was; elements at alpha 0
        // stay hidden. A dialog whose box is a sprite hides the rest instead: the kit draws its texts
        // after every sprite, so a dimmed label of the panel underneath would be drawn over the box.
        shown = show;
        if (show)
        {
            FindWhatIsUnder();
            DimOthers(page != null ? page.PageDuration() : 0F);
        }
        else
            RestoreOthers(page != null ? page.PageDuration() : 0F);
    }

    // Also each frame while the dialog is up: what comes up under it meanwhile (a page fading in, a
    // star of the results) dims too.
    private void LateUpdate()
    {
        if (shown)
            DimOthers(0F);
    }

    private float DimmedAlpha()
    {
        return box != null ? 0F : 0.2F;
    }

    // One search of the scene: its objects' roots, and under them every element and sprite.
    private void FindWhatIsUnder()
    {
        sceneSearches++;
        m_UnderElements.Clear();
        m_UnderSprites.Clear();
        Object[] transforms = FindObjectsOfType(typeof(Transform));
        for (int i = 0; i < transforms.Length; i++)
        {
            Transform root = transforms[i] as Transform;
            if (root == null || root.parent != null)
                continue;
            m_UnderElements.AddRange(root.gameObject.GetComponentsInSubtree<UIElementBase>(true));
            m_UnderSprites.AddRange(root.gameObject.GetComponentsInSubtree<SpriteRenderer>(true));
        }
    }

    private void DimOthers(float duration)
    {
        float dimmed = DimmedAlpha();
        for (int i = 0; i < m_UnderElements.Count; i++)
        {
            UIElementBase element = m_UnderElements[i];
            if (element == null || !element.gameObject.activeInHierarchy || IsOwn(element) ||
                !(element.opacity > dimmed))
                continue;
            UIAlphaTween tween = element.GetComponent<UIAlphaTween>();
            if (!m_HiddenElements.ContainsKey(element))
            {
                // An element on its way somewhere (a page fading in) comes back where it was going.
                m_HiddenElements[element] = tween != null && tween.enabled ? tween.to : element.opacity;
                UIAlphaTween.Begin(element.gameObject, duration, dimmed);
                continue;
            }
            if (tween == null || !tween.enabled || tween.to != dimmed)
                UIAlphaTween.Begin(element.gameObject, 0F, dimmed);
        }
        int layer = DialogLayer();
        for (int i = 0; i < m_UnderSprites.Count; i++)
        {
            SpriteRenderer sprite = m_UnderSprites[i];
            if (sprite == null || !sprite.gameObject.activeInHierarchy ||
                sprite.gameObject.layer != layer || IsOwn(sprite.transform))
                continue;
            Color colour = sprite.color;
            if (!m_HiddenSprites.ContainsKey(sprite))
            {
                if (!(colour.a > 0F))
                    continue;
                m_HiddenSprites[sprite] = colour;
            }
            else if (Mathf.Abs(colour.a - m_HiddenSprites[sprite].a * dimmed) < 0.001F)
            {
                continue;
            }
            else if (colour.a > 0F)
            {
                // Set anew under the dialog: that is the colour it comes back with.
                m_HiddenSprites[sprite] = colour;
            }
            sprite.color = new Color(colour.r, colour.g, colour.b, colour.a * dimmed);
        }
    }

    private void RestoreOthers(float duration)
    {
        foreach (KeyValuePair<UIElementBase, float> dimmed in m_HiddenElements)
        {
            if (dimmed.Key != null)
                UIAlphaTween.Begin(dimmed.Key.gameObject, duration, dimmed.Value);
        }
        m_HiddenElements.Clear();
        foreach (KeyValuePair<SpriteRenderer, Color> dimmed in m_HiddenSprites)
        {
            if (dimmed.Key != null)
                dimmed.Key.color = dimmed.Value;
        }
        m_HiddenSprites.Clear();
        m_UnderElements.Clear();
        m_UnderSprites.Clear();
    }

    private int DialogLayer()
    {
        GameObject group = oneButtonGroup != null ? oneButtonGroup : twoButtonGroupA;
        return group != null ? group.layer : (ownElement != null ? ownElement.gameObject.layer : 0);
    }

    // The dialog's own element, its box and its buttons with their texts never go.
    private bool IsOwn(UIElementBase element)
    {
        return element == ownElement || IsOwn(element.transform);
    }

    private bool IsOwn(Transform part)
    {
        return Under(part, twoButtonGroupA) || Under(part, twoButtonGroupB) || Under(part, oneButtonGroup) ||
               (box != null && part.IsChildOf(box)) ||
               (ownElement != null && part.IsChildOf(ownElement.transform));
    }

    private static bool Under(Transform part, GameObject group)
    {
        return group != null && part.IsChildOf(group.transform);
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
