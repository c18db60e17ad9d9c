using System.Collections.Generic;
using VeltoEngine;

// Reveals a label's text character by character, pausing after sentence ends and line breaks, with an
// optional fade-in of each new piece.
public class TypewriterEffect : MonoBehaviour
{
    public struct FadeEntry
    {
        public int index;
        public string text;
        public float alpha;
    }

    public UIDragScroller scroller;
    public List<UICallbackBinding> finished = new List<UICallbackBinding>();
    private UITextLabel label;
    private string fullText = "";
    private GrowList<FadeEntry> fading = new GrowList<FadeEntry>();
    public int revealRate = 20;
    public float fadeSeconds;
    public float sentencePause;
    public float lineBreakPause;
    public bool keepFullSize;
    private int nextIndex;
    private float nextCharTime;
    private bool needsReset = true;
    private bool running;

    public static TypewriterEffect activeTypewriter;

    public bool isActive
    {
        get { return running; }
    }

    public void OnEnable()
    {
        needsReset = true;
        running = true;
    }

    public void ResetToBeginning()
    {
        Finish();
        needsReset = true;
        running = true;
        nextCharTime = 0F;
        nextIndex = 0;
    }

    private static string HiddenCode
    {
        get { return "[" + UITextLayout.WriteAlpha(0F) + "]"; }
    }

    private void ShowRevealed()
    {
        if (!label)
            return;
        string shown = fullText.Substring(0, nextIndex);
        if (keepFullSize)
        {
            label.text = shown + HiddenCode + fullText.Substring(nextIndex);
        }
        else
        {
            label.text = shown;
            if (scroller)
                scroller.ApplyScrollBars();
        }
    }

    private void FireFinished()
    {
        activeTypewriter = this;
        try
        {
            UICallbackBinding.ExecuteAll(finished);
        }
        finally
        {
            activeTypewriter = null;
        }
    }

    public void Update()
    {
        if (!running)
            return;
        if (needsReset)
        {
            nextIndex = 0;
            needsReset = false;
            label = GetComponent<UITextLabel>();
            fullText = label ? label.wrappedText ?? "" : "";
            fading.ResetCount();
            if (keepFullSize && scroller)
                scroller.ApplyScrollBars();
        }

        int length = fullText.Length;
        float now = UIUnscaledClock.now;
        while (nextIndex < length && nextCharTime <= now)
        {
            int start = nextIndex;
            revealRate = Mathf.Max(1, revealRate);
            while (UITextLayout.SkipCode(fullText, ref nextIndex))
            {
            }
            // A text that ends in a code has no character left to advance over.
            nextIndex = nextIndex + 1 > length ? length : nextIndex + 1;

            float delay = 1F / (float)revealRate;
            char c = start < length ? fullText[start] : '\n';
            if (c == '\n')
            {
                delay = delay + lineBreakPause;
            }
            else if (start + 1 == length || fullText[start + 1] <= ' ')
            {
                if (c == '.' || c == '!' || c == '?')
                    delay = delay + sentencePause;
            }
            nextCharTime = nextCharTime == 0F ? now + delay : nextCharTime + delay;

            if (fadeSeconds != 0F)
            {
                FadeEntry entry = new FadeEntry();
                entry.index = start;
                entry.text = fullText.Substring(start, nextIndex - start);
                entry.alpha = 0F;
                fading.Add(entry);
            }
            else
            {
                ShowRevealed();
            }
        }

        if (fading.count > 0)
        {
            float dt = UIUnscaledClock.frameDelta;
            int kept = 0;
            for (int i = 0; i < fading.count; i++)
            {
                FadeEntry e = fading[i];
                e.alpha = e.alpha + dt / fadeSeconds;
                if (e.alpha >= 1F || float.IsNaN(e.alpha))
                    continue;
                fading.items[kept] = e;
                kept++;
            }
            fading.count = kept;
            if (kept > 0)
            {
                System.Text.StringBuilder sb = new System.Text.StringBuilder();
                sb.Append(fullText, 0, fading[0].index);
                for (int i = 0; i < kept; i++)
                {
                    sb.Append('[').Append(UITextLayout.WriteAlpha(fading[i].alpha)).Append(']');
                    sb.Append(fading[i].text);
                }
                if (keepFullSize)
                    sb.Append(HiddenCode).Append(fullText, nextIndex, length - nextIndex);
                if (label)
                    label.text = sb.ToString();
            }
            else
            {
                ShowRevealed();
            }
            return;
        }

        if (nextIndex >= length)
        {
            running = false;
            FireFinished();
        }
    }

    public void Finish()
    {
        if (!running)
            return;
        running = false;
        if (!needsReset)
        {
            nextIndex = fullText.Length;
            fading.ResetCount();
            if (label)
                label.text = fullText;
            if (keepFullSize && scroller)
                scroller.ApplyScrollBars();
        }
        FireFinished();
    }
}

// Turns an option picker into the language chooser of the localisation table.
public class LanguagePopupBinder : MonoBehaviour
{
    private UIOptionPicker picker;

    public void Start()
    {
        picker = GetComponent<UIOptionPicker>();
        if (!picker)
            return;
        string[] languages = LocalizationTable.LanguageList;
        if (languages != null)
        {
            picker.ClearOptions();
            for (int i = 0; i < languages.Length; i++)
                picker.AddOption(languages[i]);
            picker.value = LocalizationTable.CurrentLanguage;
        }
        UICallbackBinding.Append(picker.selectionChangedCallbacks, OnLanguagePicked);
    }

    public void OnLanguagePicked()
    {
        UIOptionPicker sender = UIOptionPicker.activeSender;
        if (sender)
            LocalizationTable.CurrentLanguage = sender.value;
    }
}
