using System.Collections;
using System.Collections.Generic;

// A cache dictionary whose additions are serialised and never replace an entry; reads are not locked.
public class SafeDictionary<TKey, TValue> : IEnumerable<KeyValuePair<TKey, TValue>>
{
    private readonly object sync;
    private readonly Dictionary<TKey, TValue> inner;

    public SafeDictionary()
    {
        sync = new object();
        inner = new Dictionary<TKey, TValue>();
    }

    public bool TryGetValue(TKey key, out TValue value)
    {
        return inner.TryGetValue(key, out value);
    }

    public TValue this[TKey key]
    {
        get { return inner[key]; }
    }

    public IEnumerator<KeyValuePair<TKey, TValue>> GetEnumerator()
    {
        return inner.GetEnumerator();
    }

    IEnumerator IEnumerable.GetEnumerator()
    {
        return inner.GetEnumerator();
    }

    // The first value added under a key stays.
    public void Add(TKey key, TValue value)
    {
        lock (sync)
        {
            if (!inner.ContainsKey(key))
                inner.Add(key, value);
        }
    }
}
