using System.Text;
using VeltoEngine;

public enum UITextLogStyle
{
    FromTop = 0,
    FromBottom = 1,
}

public class UITextLogParagraph
{
    public string text;
    public string[] lines;
}

// The latest paragraphs of text in one label, wrapped to its width and scrolled by a value from 0
// (first lines) to 1 (last lines), driven by the scroll wheel and by drags.
public class UITextLog : MonoBehaviour
{
    public UITextLabel label;
    public UIProgressIndicator scrollBar;
    public UITextLogStyle style = UITextLogStyle.FromTop;
    public int paragraphLimit = 50;

    [System.NonSerialized] private GrowList<UITextLogParagraph> paragraphs = new GrowList<UITextLogParagraph>();
    [System.NonSerialized] private float scroll;
    [System.NonSerialized] private int totalLines;
    [System.NonSerialized] private int lastWidth;
    [System.NonSerialized] private int lastHeight;

    static readonly char[] LineBreak = { '\n' };

    public bool isValid
    {
        get { return label && label.anyFont; }
    }

    public float lineHeight
    {
        get { return label ? (float)(label.fontSize + label.lineSpacing) : 20F; }
    }

    public int paragraphCount
    {
        get { return paragraphs.count; }
    }

    public int lineCount
    {
        get { return totalLines; }
    }

    int Room
    {
        get { return Mathf.FloorToInt((float)label.height / lineHeight); }
    }

    public int scrollableLines
    {
        get
        {
            if (!isValid)
                return 0;
            int n = totalLines - Room;
            return n < 0 ? 0 : n;
        }
    }

    // The part of all lines that the label shows: the size a scroll bar's thumb takes.
    public float visibleFraction
    {
        get { return totalLines == 0 ? 1F : 1F - (float)scrollableLines / (float)totalLines; }
    }

    public float scrollValue
    {
        get { return scroll; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (!isValid || v == scroll)
                return;
            // With a bar the value comes back through the bar's change callback.
            if (scrollBar)
            {
                scrollBar.value = v;
                return;
            }
            scroll = v;
            UpdateVisibleText();
        }
    }

    public void Start()
    {
        if (!label)
            label = GetComponent<UITextLabel>();
        if (scrollBar)
            UICallbackBinding.Append(scrollBar.valueChangedCallbacks, OnScrollBarChanged);
        if (!label)
            return;
        label.fitMode = UILabelFit.ClipToBox;
        if (style == UITextLogStyle.FromBottom)
        {
            label.pivot = UIWidgetPivot.BottomLeft;
            scrollValue = 1F;
        }
        else
        {
            label.pivot = UIWidgetPivot.TopLeft;
            scrollValue = 0F;
        }
        // The bar starts where the log starts, or its first change would scroll the log to its value.
        if (scrollBar && isValid)
        {
            float start = style == UITextLogStyle.FromBottom ? 1F : 0F;
            scrollBar.value = start;
            scroll = start;
            UpdateVisibleText();
        }
    }

    public void Update()
    {
        if (isValid && (label.width != lastWidth || label.height != lastHeight))
        {
            lastWidth = label.width;
            lastHeight = label.height;
            RebuildLines();
        }
    }

    public void OnScrollBarChanged()
    {
        if (!UIProgressIndicator.activeSender)
            return;
        scroll = UIProgressIndicator.activeSender.value;
        UpdateVisibleText();
    }

    public void OnScrollWheel(float delta)
    {
        int n = scrollableLines;
        if (n != 0)
            scrollValue = scroll - delta * lineHeight / (float)n;
    }

    public void OnDragMove(Vector2 delta)
    {
        int n = scrollableLines;
        if (n != 0)
            scrollValue = scroll + delta.y / lineHeight / (float)n;
    }

    public void Add(string text)
    {
        UITextLogParagraph p;
        if (paragraphs.count < paragraphLimit)
        {
            p = new UITextLogParagraph();
        }
        else
        {
            p = paragraphs[0];
            paragraphs.EraseAt(0);
        }
        p.text = text;
        paragraphs.Add(p);
        RebuildLines();
    }

    public void Clear()
    {
        paragraphs.ResetCount();
        UpdateVisibleText();
    }

    public void RebuildLines()
    {
        if (!isValid)
            return;
        label.PushLayoutSettings();
        UITextLayout.boxHeight = 1000000;
        UITextLayout.wrapHeight = 1000000;
        totalLines = 0;
        for (int i = 0; i < paragraphs.count; i++)
        {
            UITextLogParagraph p = paragraphs[i];
            string wrapped;
            UITextLayout.BreakIntoLines(p.text, out wrapped);
            p.lines = wrapped.Split(LineBreak);
            totalLines += p.lines.Length;
        }
        UITextLayout.kitFont = null;
        UITextLayout.engineFont = null;
        UIScrollTrack track = scrollBar as UIScrollTrack;
        if (track)
            track.thumbFraction = totalLines == 0 ? 1F : 1F - (float)scrollableLines / (float)totalLines;
        UpdateVisibleText();
    }

    public void UpdateVisibleText()
    {
        if (!isValid)
            return;
        if (totalLines == 0 || paragraphs.count == 0)
        {
            label.text = "";
            return;
        }
        int room = Room;
        int hidden = totalLines - room;
        int skip = Mathf.RoundToInt(scroll * (float)(hidden < 0 ? 0 : hidden));
        if (skip < 0)
            skip = 0;
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < paragraphs.count && room > 0; i++)
        {
            string[] lines = paragraphs[i].lines;
            for (int k = 0; lines != null && k < lines.Length && room > 0; k++)
            {
                if (skip > 0)
                {
                    skip--;
                    continue;
                }
                if (b.Length > 0)
                    b.Append(UIKitConstants.LogLineSeparator);
                b.Append(lines[k]);
                room--;
            }
        }
        label.text = b.ToString();
    }
}
