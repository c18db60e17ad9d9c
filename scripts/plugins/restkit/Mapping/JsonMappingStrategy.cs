using System;

// What the codec hands over for values that are not plain JSON values.
public interface JsonMappingStrategy
{
    // The JSON-ready form of a value the codec cannot write itself.
    bool TryMakeJsonValue(object value, out object result);

    // A decoded value as an instance of the type a caller asks for.
    object ConvertToType(object value, Type type);
}
