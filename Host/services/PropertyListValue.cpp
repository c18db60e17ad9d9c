/*
 * Builds tagged property-list values and reads them back. Each factory starts from a default value
 * and sets the kind and its payload, leaving the remaining fields at their defaults, on which
 * equality relies because it compares every field. A dictionary is a vector of pairs, so lookup
 * and replacement walk the entries in insertion order, while the numeric readers pick the real or
 * the integer field by type code.
 */
#include "Host/services/PropertyListValue.h"

#include <cstdlib>

#include "Host/services/TaggedValue.h"

PropertyListValue PropertyListValue::String(const std::string& value)
{
    return MakeTaggedValue(kString, &PropertyListValue::text, value);
}

PropertyListValue PropertyListValue::Data(const std::vector<uint8_t>& value)
{
    return MakeTaggedValue(kData, &PropertyListValue::bytes, value);
}

PropertyListValue PropertyListValue::Date(double secondsSinceReferenceDate)
{
    return MakeTaggedValue(kDate, &PropertyListValue::real, secondsSinceReferenceDate);
}

PropertyListValue PropertyListValue::Number(const std::string& typeCode, int64_t value)
{
    PropertyListValue result = MakeTaggedValue(kNumber, &PropertyListValue::typeCode, typeCode);
    result.integer = value;
    // Both payloads are filled, so a number holds its value in whichever field a reader picks.
    result.real = static_cast<double>(value);
    return result;
}

PropertyListValue PropertyListValue::Bool(bool value)
{
    return Number("c", value ? 1 : 0);
}

PropertyListValue PropertyListValue::Int32(int32_t value)
{
    return Number("i", value);
}

PropertyListValue PropertyListValue::Int64(int64_t value)
{
    return Number("q", value);
}

PropertyListValue PropertyListValue::Float(float value)
{
    // Number supplies the kind and the type code, then both payloads are replaced: 2.75f is kept
    // as real 2.75 and integer 2.
    PropertyListValue result = Number("f", 0);
    result.real = value;
    result.integer = static_cast<int64_t>(value);
    return result;
}

PropertyListValue PropertyListValue::Double(double value)
{
    PropertyListValue result = Number("d", 0);
    result.real = value;
    result.integer = static_cast<int64_t>(value);
    return result;
}

PropertyListValue PropertyListValue::Array()
{
    return MakeTaggedValue<PropertyListValue>(kArray);
}

PropertyListValue PropertyListValue::Dictionary()
{
    return MakeTaggedValue<PropertyListValue>(kDictionary);
}

const PropertyListValue* PropertyListValue::Find(const std::string& key) const
{
    if (kind != kDictionary)
        return nullptr;
    for (const auto& entry : entries)
        if (entry.first.kind == kString && entry.first.text == key)
            return &entry.second;
    return nullptr;
}

void PropertyListValue::Set(const std::string& key, const PropertyListValue& value)
{
    Set(String(key), value);
}

void PropertyListValue::Set(const PropertyListValue& key, const PropertyListValue& value)
{
    // Keys are compared as whole values, so the number 1 and the string "1" are separate entries.
    // A replaced value keeps its place in the order.
    for (auto& entry : entries)
        if (entry.first == key)
        {
            entry.second = value;
            return;
        }
    entries.emplace_back(key, value);
}

bool PropertyListValue::BoolValue() const
{
    // Only the first character decides: "Yes", "true" and "7" are true, while "", "0", "no" and
    // "-1" are false.
    if (kind == kString)
        return !text.empty() && (text[0] == 'Y' || text[0] == 'y' || text[0] == 'T' || text[0] == 't' ||
                                 (text[0] >= '1' && text[0] <= '9'));
    return DoubleValue() != 0.0;
}

int32_t PropertyListValue::IntValue() const
{
    if (kind == kString)
        return static_cast<int32_t>(std::atoi(text.c_str()));
    if (kind != kNumber)
        return 0;
    return typeCode == "f" || typeCode == "d" ? static_cast<int32_t>(real) : static_cast<int32_t>(integer);
}

double PropertyListValue::DoubleValue() const
{
    // Strings give 0.0 here, although IntValue parses them.
    if (kind != kNumber)
        return 0.0;
    return typeCode == "f" || typeCode == "d" ? real : static_cast<double>(integer);
}

bool PropertyListValue::operator==(const PropertyListValue& other) const
{
    // The type code counts too, so Int32(1) and Int64(1) are not equal.
    return kind == other.kind && text == other.text && bytes == other.bytes && real == other.real &&
           integer == other.integer && typeCode == other.typeCode && elements == other.elements &&
           entries == other.entries;
}
