using VeltoEngine;

// Grow and shrink the plain arrays of serialized kit data; each call replaces the array.
public static class ArrayUtil
{
    internal const string BadIndex = "ArrayUtil.RemoveAt: no element at index ";

    public static T Append<T>(ref T[] array, T item)
    {
        if (array == null)
        {
            array = new T[] {item};
            return item;
        }
        T[] grown = new T[array.Length + 1];
        array.CopyTo(grown, 0);
        grown[array.Length] = item;
        array = grown;
        return item;
    }

    public static T AppendNew<T>(ref T[] array) where T : new()
    {
        return Append(ref array, new T());
    }

    public static void RemoveAt<T>(ref T[] array, int index)
    {
        int length = array != null ? array.Length : 0;
        if (index < 0 || index >= length)
        {
            Debug.LogWarning(BadIndex + index);
            return;
        }
        T[] shrunk = new T[length - 1];
        for (int i = 0, j = 0; i < length; i++)
        {
            if (i != index)
                shrunk[j++] = array[i];
        }
        array = shrunk;
    }
}
