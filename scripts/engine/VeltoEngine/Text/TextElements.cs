using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("VeltoEngine.UI")]
[assembly: InternalsVisibleTo("VeltoUIKit")]

namespace VeltoEngine
{
    // The boundaries of what a reader sees as one character (grapheme clusters: a letter with its
    // marks, an emoji with its modifiers and joined parts, a flag), so that the text fields erase,
    // cut and step over each whole.
    internal static class TextElements
    {
        // The first boundary after index (the length at the end).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Next(string text, int index);

        // The last boundary before index (0 at the start).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Previous(string text, int index);

        // index when it is a boundary, else the start of the character it is inside.
        internal static int Floor(string text, int index)
        {
            if (text == null || index <= 0)
                return 0;
            if (index >= text.Length)
                return text.Length;
            int before = Previous(text, index);
            return Next(text, before) == index ? index : before;
        }

        // index when it is a boundary, else the end of the character it is inside.
        internal static int Ceiling(string text, int index)
        {
            int floor = Floor(text, index);
            return floor == index ? index : Next(text, floor);
        }

        // The length of the longest start of text that has at most limit units and ends between
        // two characters.
        internal static int Cut(string text, int limit)
        {
            if (text == null)
                return 0;
            return limit >= text.Length ? text.Length : Floor(text, limit);
        }

        // Cut for a text that may go on from held, what a field held before an on-screen keyboard
        // changed it: a unit that joins held's last character and leaves no room for the whole of it
        // does not take that character, or any of held, back out.
        internal static int Cut(string text, int limit, string held)
        {
            int cut = Cut(text, limit);
            if (held != null && cut < held.Length && held.Length <= limit && text != null &&
                text.StartsWith(held, System.StringComparison.Ordinal))
                return held.Length;
            return cut;
        }
    }
}
