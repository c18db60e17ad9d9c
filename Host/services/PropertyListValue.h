#pragma once
// A property-list object as the notification services exchange them: dictionaries (ordered keys,
// which may be of any kind, so that a reader can refuse the ones that are not strings), arrays,
// strings, data, dates (seconds since 2001-01-01 00:00 UTC) and numbers that keep their type code
// ("c" bool, "i" 32-bit, "q" 64-bit, "f" float, "d" double, or any other code a sender used).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PropertyListValue
{
    enum Kind
    {
        kDictionary,
        kArray,
        kString,
        kData,
        kDate,
        kNumber,
        kOther, // an object of a kind the converters refuse
    };

    Kind kind = kOther;
    std::string text;                        // string
    std::vector<uint8_t> bytes;              // data
    double real = 0.0;                       // date, "f" and "d" numbers
    int64_t integer = 0;                     // "c", "i", "q" and other integer codes
    std::string typeCode;                    // number
    std::vector<PropertyListValue> elements; // array
    std::vector<std::pair<PropertyListValue, PropertyListValue>> entries; // dictionary

    static PropertyListValue String(const std::string& value);
    static PropertyListValue Data(const std::vector<uint8_t>& value);
    static PropertyListValue Date(double secondsSinceReferenceDate);
    static PropertyListValue Bool(bool value);
    static PropertyListValue Int32(int32_t value);
    static PropertyListValue Int64(int64_t value);
    static PropertyListValue Float(float value);
    static PropertyListValue Double(double value);
    static PropertyListValue Number(const std::string& typeCode, int64_t value);
    static PropertyListValue Array();
    static PropertyListValue Dictionary();

    // Dictionary entries by string key; null when absent or not a dictionary.
    const PropertyListValue* Find(const std::string& key) const;
    void Set(const std::string& key, const PropertyListValue& value);
    void Set(const PropertyListValue& key, const PropertyListValue& value);

    // The number's value as the system reads it (boolValue, intValue, doubleValue).
    bool BoolValue() const;
    int32_t IntValue() const;
    double DoubleValue() const;
    bool IsString() const { return kind == kString; }
    bool operator==(const PropertyListValue& other) const;
};
