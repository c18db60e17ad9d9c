#pragma once
// The factories of the services' tagged value types (PropertyListValue, CloudValue): a value of the
// given kind, with its one payload field set.

template <class Value> Value MakeTaggedValue(typename Value::Kind kind)
{
    Value value;
    value.kind = kind;
    return value;
}

template <class Value, class Field, class Payload>
Value MakeTaggedValue(typename Value::Kind kind, Field Value::*field, const Payload& payload)
{
    Value value;
    value.kind = kind;
    value.*field = payload;
    return value;
}
