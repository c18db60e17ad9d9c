using System.Collections.Generic;

// Meshes and colliders take arrays of an exact length: one array per length, reused for every build
// of that length, keeps a warm rebuild allocation-free. The caller overwrites every element it uses.
internal sealed class SizedArrays<T>
{
    private readonly Dictionary<int, T[]> arrays = new Dictionary<int, T[]>();

    public T[] Get(int length)
    {
        T[] array;
        if (!arrays.TryGetValue(length, out array))
        {
            array = new T[length];
            arrays.Add(length, array);
        }
        return array;
    }

    public T[] Fill(List<T> list)
    {
        T[] array = Get(list.Count);
        list.CopyTo(array);
        return array;
    }

    public T[] Filled(int length, T value)
    {
        T[] array = Get(length);
        for (int i = 0; i < array.Length; i++)
            array[i] = value;
        return array;
    }
}
