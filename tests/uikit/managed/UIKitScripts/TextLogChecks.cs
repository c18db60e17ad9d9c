using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // A text log on a 200 x 100 label of size 16 with line spacing 4: five lines of 20 show.
    public static class TextLogChecks
    {
        public static void Run(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("log panel", 0);
            UITextLabel label = UIScene.Widget<UITextLabel>(panel, "log label", 0);
            label.kitFont = TextLayoutChecks.BitmapFont("log font");
            label.SetSize(200, 100);
            label.fontSize = 16;
            label.lineSpacing = 4;
            UITextLog log = label.gameObject.AddComponentOfType<UITextLog>();
            log.Start();
            table.Near("line height", log.lineHeight, 20F, 0F);
            log.Clear();
            table.Equal("no lines, no text", label.text + log.visibleFraction, "1");
            for (int i = 1; i <= 12; i++)
                log.Add("line " + i);
            table.Int("scrollable lines", log.scrollableLines, 7);
            table.Near("the visible fraction is 5/12", log.visibleFraction, 5F / 12F, 1e-6F);
            object[,] views = {{1F, "line 8|line 9|line 10|line 11|line 12"},
                               {0.5F, "line 5|line 6|line 7|line 8|line 9"},
                               {0F, "line 1|line 2|line 3|line 4|line 5"}};
            for (int i = 0; i < views.GetLength(0); i++)
            {
                log.scrollValue = (float)views[i, 0];
                table.Equal("scroll " + views[i, 0], label.text.Replace("\n", "|"), views[i, 1]);
            }
            log.OnDragMove(new Vector2(0F, 20F));
            table.Near("a 20-pixel upward drag scrolls one line", log.scrollValue, 1F / 7F, 1e-6F);
            log.scrollValue = 0.5F;
            log.OnScrollWheel(0.1F);
            table.Near("a scroll axis of 0.1 lowers it by 2/7", log.scrollValue, 0.5F - 2F / 7F, 1e-6F);
            log.scrollValue = 3F;
            table.Near("values are clamped", log.scrollValue, 1F, 0F);

            log.Add("two\nlines");
            table.Int("a paragraph with a line feed counts two lines", log.lineCount, 14);
            for (int i = 0; i < 37; i++)
                log.Add("more " + i);
            log.scrollValue = 0F;
            table.Equal("50 paragraphs, the first shown", log.paragraphCount + " " + label.text.Replace("\n", "|").Substring(0, 7), "50 line 1|");
            log.Add("the 51st");
            table.Int("the 51st Add keeps 50", log.paragraphCount, 50);
            table.Equal("and drops the first", label.text.Replace("\n", "|").Substring(0, 7), "line 2|");

            UITextLog bare = UIScene.Object("bare log", null).AddComponentOfType<UITextLog>();
            bare.Start();
            bare.Add("nothing shows");
            bare.OnScrollWheel(1F);
            table.Bool("without a label nothing happens", bare.scrollableLines == 0 && bare.scrollValue == 0F, true);
            UIScene.Clear();
        }
    }
}
