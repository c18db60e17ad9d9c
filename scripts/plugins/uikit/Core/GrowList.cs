using System.Collections;
using System.Collections.Generic;

// The toolkit's growable array: cleared and refilled every frame without giving memory back
// (clearing resets only the count; storage grows by doubling, from 32).
public class GrowList<T> : IEnumerable<T>
{
    public delegate int OrderFunction(T left, T right);

    public T[] items;
    public int count;

    // Any slot below the capacity, not only below the count.
    public T this[int i]
    {
        get { return items[i]; }
        set { items[i] = value; }
    }

    public IEnumerator<T> GetEnumerator()
    {
        if (items == null)
            yield break;
        for (int i = 0; i < count; i++)
            yield return items[i];
    }

    IEnumerator IEnumerable.GetEnumerator()
    {
        return GetEnumerator();
    }

    private void Grow()
    {
        int capacity = items == null ? 32 : items.Length * 2;
        if (capacity < 32)
            capacity = 32;
        T[] grown = new T[capacity];
        if (items != null && count > 0)
            System.Array.Copy(items, grown, count);
        items = grown;
    }

    public void ShrinkToFit()
    {
        if (count > 0)
        {
            if (count < items.Length)
            {
                T[] trimmed = new T[count];
                System.Array.Copy(items, trimmed, count);
                items = trimmed;
            }
        }
        else
        {
            items = null;
        }
    }

    public void ResetCount()
    {
        count = 0;
    }

    public void FreeStorage()
    {
        count = 0;
        items = null;
    }

    public void Add(T item)
    {
        if (items == null || count == items.Length)
            Grow();
        items[count++] = item;
    }

    public void InsertAt(int index, T item)
    {
        if (items == null || count == items.Length)
            Grow();
        if (index < 0 || index >= count)
        {
            Add(item);
            return;
        }
        for (int i = count; i > index; i--)
            items[i] = items[i - 1];
        items[index] = item;
        count++;
    }

    // The stored item's own equality, asked with the searched item.
    public bool Includes(T item)
    {
        return FindIndex(item) >= 0;
    }

    public int FindIndex(T item)
    {
        if (items == null)
            return -1;
        for (int i = 0; i < count; i++)
        {
            T stored = items[i];
            if (stored == null ? item == null : stored.Equals(item))
                return i;
        }
        return -1;
    }

    public bool RemoveFirst(T item)
    {
        if (items == null)
            return false;
        EqualityComparer<T> comparer = EqualityComparer<T>.Default;
        for (int i = 0; i < count; i++)
        {
            if (comparer.Equals(items[i], item))
            {
                CloseGapAt(i);
                return true;
            }
        }
        return false;
    }

    public void EraseAt(int index)
    {
        if (items != null && index >= 0 && index < count)
            CloseGapAt(index);
    }

    private void CloseGapAt(int index)
    {
        count--;
        items[index] = default(T);
        for (int i = index; i < count; i++)
            items[i] = items[i + 1];
        items[count] = default(T);
    }

    public T TakeLast()
    {
        if (items == null || count == 0)
            return default(T);
        count--;
        T last = items[count];
        items[count] = default(T);
        return last;
    }

    // Exactly sized, as the engine's mesh wants its arrays; null when empty.
    public T[] ToTrimmedArray()
    {
        ShrinkToFit();
        return items;
    }

    // Stable: items are swapped only when the order says the first must come later.
    public void SortBy(OrderFunction order)
    {
        int start = 0;
        int last = count - 1;
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (int i = start; i < last; i++)
            {
                if (order(items[i], items[i + 1]) > 0)
                {
                    T swap = items[i];
                    items[i] = items[i + 1];
                    items[i + 1] = swap;
                    changed = true;
                }
                else if (!changed)
                {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }
}
