using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace VeltoEngine.Serialization
{
    // Lets the runtime's object formatter write and read generic lists and dictionaries through
    // the surrogates below; every other type is left to the formatter.
    public class CollectionSurrogateSelector : ISurrogateSelector
    {
        public ISerializationSurrogate GetSurrogate(Type type, StreamingContext context, out ISurrogateSelector selector)
        {
            if (type.IsGenericType)
            {
                Type definition = type.GetGenericTypeDefinition();
                if (definition == typeof(List<>))
                {
                    selector = this;
                    return ListSurrogate.Default;
                }
                if (definition == typeof(Dictionary<,>))
                {
                    selector = this;
                    Type surrogate = typeof(DictionarySurrogate<,>).MakeGenericType(type.GetGenericArguments());
                    return (ISerializationSurrogate)Activator.CreateInstance(surrogate);
                }
            }
            selector = null;
            return null;
        }

        public void ChainSelector(ISurrogateSelector selector)
        {
            throw new NotImplementedException();
        }

        public ISurrogateSelector GetNextSelector()
        {
            throw new NotImplementedException();
        }
    }

    // A generic list as its count, its elements as an array of the element type, and a version.
    public class ListSurrogate : ISerializationSurrogate
    {
        internal const string kCountKey = "_size";
        internal const string kItemsKey = "_items";
        internal const string kVersionKey = "_version";

        public static readonly ListSurrogate Default;

        static ListSurrogate()
        {
            Default = new ListSurrogate();
        }

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            IList list = (IList)obj;
            info.AddValue(kCountKey, list.Count);
            Array items = Array.CreateInstance(obj.GetType().GetGenericArguments()[0], list.Count);
            list.CopyTo(items, 0);
            info.AddValue(kItemsKey, items);
            info.AddValue(kVersionKey, 0);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IList list = (IList)Activator.CreateInstance(obj.GetType());
            int count = info.GetInt32(kCountKey);
            if (count == 0)
                return list;
            IEnumerable items = (IEnumerable)info.GetValue(kItemsKey, typeof(IEnumerable));
            foreach (object item in items)
                list.Add(item);
            return list;
        }
    }

    // A generic dictionary writes its own data; reading takes the comparer and, when written,
    // the key/value pairs under the keys the runtime's dictionary uses.
    public class DictionarySurrogate<TKey, TValue> : ISerializationSurrogate
    {
        private const string kComparerKey = "Comparer";
        private const string kPairsKey = "KeyValuePairs";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            ((Dictionary<TKey, TValue>)obj).GetObjectData(info, context);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IEqualityComparer<TKey> comparer = (IEqualityComparer<TKey>)info.GetValue(kComparerKey, typeof(IEqualityComparer<TKey>));
            Dictionary<TKey, TValue> dictionary = new Dictionary<TKey, TValue>(comparer);
            // An empty dictionary writes no pairs entry: version, comparer and size only.
            if (info.MemberCount > 3)
            {
                KeyValuePair<TKey, TValue>[] pairs =
                    (KeyValuePair<TKey, TValue>[])info.GetValue(kPairsKey, typeof(KeyValuePair<TKey, TValue>[]));
                if (pairs != null)
                {
                    for (int i = 0; i < pairs.Length; ++i)
                        dictionary.Add(pairs[i].Key, pairs[i].Value);
                }
            }
            return dictionary;
        }
    }
}
