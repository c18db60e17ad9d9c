// Bodies of VeltoEngine.LocalNotification, VeltoEngine.RemoteNotification and
// VeltoEngine.NotificationServices over the host's notification services, and the converters
// between property-list values and script collections. A conversion that meets a key or value of
// an unsupported kind fails; the body then raises "Invalid key/value type." as its last statement,
// once every native object it made is gone. 64-bit integers keep all 64 bits both ways.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Host/services/NotificationServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "bindings/BindingRegistration.h"
#include "bindings/MainThreadRelease.h"
#include "bindings/NotificationBindings.h"

namespace
{
const char kInvalidKeyValue[] = "Invalid key/value type.";
// Ticks of 2001-01-01 00:00 counted from 0001-01-01.
const int64_t kReferenceDateTicks = 631139040000000000LL;

NotificationServices& Services()
{
    return NotificationServices::Shared();
}

// Null when the core library has no such class; callers test for that or compare against the
// result.
MonoClass* CorlibClass(const char* nameSpace, const char* name)
{
    return mono_class_from_name(mono_get_corlib(), nameSpace, name);
}

// Runs one managed method and folds its failures into a flag. The flag is set but not cleared
// here, so a caller may make several calls and test it once afterwards. The exception object
// itself is dropped.
MonoObject* Invoke(MonoMethod* method, MonoObject* target, void** arguments, bool& failed)
{
    // A missing method counts as a failure, so callers can pass the result of a name lookup
    // straight in without testing it.
    if (method == nullptr)
    {
        failed = true;
        return nullptr;
    }
    MonoObject* exception = nullptr;
    void* self = target;
    // A value type's method takes the unboxed value.
    if (target != nullptr && mono_class_is_valuetype(mono_method_get_class(method)))
        self = mono_object_unbox(target);
    // A value-type result comes back boxed, so callers unbox it before reading.
    MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
    if (exception != nullptr)
        failed = true;
    return result;
}

// An interface method as the object implements it (explicit implementations included).
MonoObject* InvokeInterface(MonoObject* target, const char* nameSpace, const char* interfaceName,
                            const char* methodName, int parameterCount, void** arguments, bool& failed)
{
    MonoClass* interfaceClass = CorlibClass(nameSpace, interfaceName);
    MonoMethod* declared = interfaceClass != nullptr
                               ? mono_class_get_method_from_name(interfaceClass, methodName, parameterCount)
                               : nullptr;
    // The interface's declaration is mapped to the method the object's own class runs for it.
    // Searching the class by name would miss explicit implementations, whose names carry the
    // interface. A null target leaves the method null, and Invoke reports that as a failure.
    MonoMethod* method =
        declared != nullptr && target != nullptr ? mono_object_get_virtual_method(target, declared) : nullptr;
    return Invoke(method, target, arguments, failed);
}

bool Implements(MonoObject* object, const char* interfaceName)
{
    MonoClass* interfaceClass = CorlibClass("System.Collections", interfaceName);
    return interfaceClass != nullptr &&
           mono_class_is_assignable_from(interfaceClass, mono_object_get_class(object));
}

// Compares the exact class; unlike Implements, it does not accept a derived class.
bool IsClass(MonoObject* object, MonoClass* klass)
{
    return klass != nullptr && mono_object_get_class(object) == klass;
}

// Declared ahead because it and the two collection converters call one another for nested values.
bool ScriptToValue(MonoObject* object, PropertyListValue& value, bool& present);

// IDictionary -> dictionary; every key a string.
bool DictionaryToValue(MonoObject* dictionary, PropertyListValue& value)
{
    // The old content is dropped at once. When the conversion fails midway, the value holds only
    // the entries read so far, so a caller must ignore it on false.
    value = PropertyListValue::Dictionary();
    bool failed = false;
    MonoObject* enumerator =
        InvokeInterface(dictionary, "System.Collections", "IDictionary", "GetEnumerator", 0, nullptr, failed);
    while (!failed && enumerator != nullptr)
    {
        MonoObject* more =
            InvokeInterface(enumerator, "System.Collections", "IEnumerator", "MoveNext", 0, nullptr, failed);
        // MoveNext returns a boxed bool. An exception and a normal end both leave the loop here;
        // the flag tells them apart in the final return.
        if (failed || more == nullptr || !*static_cast<MonoBoolean*>(mono_object_unbox(more)))
            break;
        // Key and value are both fetched before the flag is tested, which works because a later
        // successful call does not reset it.
        MonoObject* key = InvokeInterface(enumerator, "System.Collections", "IDictionaryEnumerator",
                                          "get_Key", 0, nullptr, failed);
        MonoObject* entry = InvokeInterface(enumerator, "System.Collections", "IDictionaryEnumerator",
                                            "get_Value", 0, nullptr, failed);
        if (failed)
            break;
        // One key that is not a string fails the whole dictionary: an int key 5 is not turned into
        // "5".
        if (key == nullptr || !IsClass(key, mono_get_string_class()))
            return false;
        PropertyListValue converted;
        bool present = false;
        if (!ScriptToValue(entry, converted, present))
            return false;
        // An entry with a null value is left out and is not an error: {"a": 1, "b": null} becomes
        // a dictionary that holds only "a".
        if (present)
            value.Set(ScriptingStringToStdString(reinterpret_cast<MonoString*>(key)), converted);
    }
    return !failed;
}

// IList -> data when its first element is a byte, else an array.
bool ListToValue(MonoObject* list, PropertyListValue& value)
{
    bool failed = false;
    // The elements are gathered first, because the first of them decides whether the list becomes
    // data or an array.
    std::vector<MonoObject*> elements;
    MonoObject* enumerator =
        InvokeInterface(list, "System.Collections", "IEnumerable", "GetEnumerator", 0, nullptr, failed);
    while (!failed && enumerator != nullptr)
    {
        MonoObject* more =
            InvokeInterface(enumerator, "System.Collections", "IEnumerator", "MoveNext", 0, nullptr, failed);
        if (failed || more == nullptr || !*static_cast<MonoBoolean*>(mono_object_unbox(more)))
            break;
        elements.push_back(InvokeInterface(enumerator, "System.Collections", "IEnumerator", "get_Current", 0,
                                           nullptr, failed));
    }
    if (failed)
        return false;
    MonoClass* byteClass = mono_get_byte_class();
    // The first element fixes the form. Two bytes become data; a byte followed by an int fails in
    // the loop below. An int followed by a byte takes the array path and fails there, since
    // ScriptToValue has no case for a lone byte. An empty list becomes an empty array.
    if (!elements.empty() && elements[0] != nullptr && IsClass(elements[0], byteClass))
    {
        std::vector<uint8_t> bytes;
        for (MonoObject* element : elements)
        {
            // A null among bytes is an error, because data has no way to leave a gap; in the array
            // path below nulls are dropped instead.
            if (element == nullptr || !IsClass(element, byteClass))
                return false;
            bytes.push_back(*static_cast<uint8_t*>(mono_object_unbox(element)));
        }
        value = PropertyListValue::Data(bytes);
        return true;
    }
    value = PropertyListValue::Array();
    for (MonoObject* element : elements)
    {
        PropertyListValue converted;
        bool present = false;
        if (!ScriptToValue(element, converted, present))
            return false;
        // Nulls are skipped, so later elements move up: a list of 1, null, 3 becomes an array of
        // two elements with 3 at index 1.
        if (present)
            value.elements.push_back(converted);
    }
    return true;
}

// A null object converts to nothing (present false).
bool ScriptToValue(MonoObject* object, PropertyListValue& value, bool& present)
{
    // Set before the null test, so a null returns true with present false and leaves the value
    // untouched.
    present = false;
    if (object == nullptr)
        return true;
    // Set before the conversion is tried, so present says nothing about success; the return value
    // must be read first.
    present = true;
    // Dictionaries are tested before lists, so an object that is both becomes a dictionary.
    // Managed arrays implement IList, so a byte[] with elements goes through ListToValue and
    // becomes data.
    if (Implements(object, "IDictionary"))
        return DictionaryToValue(object, value);
    if (Implements(object, "IList"))
        return ListToValue(object, value);
    // The classes are compared exactly from here on, so an enum, a short or a single byte matches
    // no branch and makes the conversion fail.
    MonoClass* klass = mono_object_get_class(object);
    // Stays null for reference types; only the branches for value types read through it.
    void* data = mono_class_is_valuetype(klass) ? mono_object_unbox(object) : nullptr;
    if (klass == mono_get_string_class())
        value = PropertyListValue::String(ScriptingStringToStdString(reinterpret_cast<MonoString*>(object)));
    else if (klass == CorlibClass("System", "DateTime"))
    {
        bool failed = false;
        // The date is brought to UTC first, so that dates of different kinds are counted from the
        // same reference. The call gives a new boxed DateTime, and the ticks are read from that
        // one.
        MonoObject* universal =
            Invoke(mono_class_get_method_from_name(klass, "ToUniversalTime", 0), object, nullptr, failed);
        MonoObject* ticks = failed ? nullptr
                                   : Invoke(mono_class_get_method_from_name(klass, "get_Ticks", 0), universal,
                                            nullptr, failed);
        if (failed || ticks == nullptr)
            return false;
        const int64_t universalTicks = *static_cast<int64_t*>(mono_object_unbox(ticks));
        // A tick is 100 nanoseconds, so 10000000 ticks make one second. 2001-01-01 00:00:01 UTC
        // has 631139040010000000 ticks; less the reference that leaves 10000000, which gives 1.0.
        // Earlier dates come out negative.
        value = PropertyListValue::Date(double(universalTicks - kReferenceDateTicks) / 10000000.0);
    }
    else if (klass == mono_get_int32_class())
        value = PropertyListValue::Int32(*static_cast<int32_t*>(data));
    else if (klass == mono_get_int64_class())
        value = PropertyListValue::Int64(*static_cast<int64_t*>(data));
    else if (klass == mono_get_single_class())
        value = PropertyListValue::Float(*static_cast<float*>(data));
    else if (klass == mono_get_double_class())
        value = PropertyListValue::Double(*static_cast<double*>(data));
    else if (klass == mono_get_boolean_class())
        value = PropertyListValue::Bool(*static_cast<MonoBoolean*>(data) != 0);
    else
        return false;
    return true;
}

// Gives a constructed Hashtable or ArrayList, or null when the class is not found, so callers test
// the result before adding to it.
MonoObject* NewCollection(const char* className)
{
    MonoClass* klass = CorlibClass("System.Collections", className);
    MonoObject* collection = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    RunParameterlessConstructorLogged(collection);
    return collection;
}

// The list must not be null, as its class is read at once. A failing Add is not reported, and the
// element is then simply absent.
void AddToList(MonoObject* list, MonoObject* element)
{
    bool failed = false;
    void* arguments[] = {element};
    Invoke(mono_class_get_method_from_name(mono_object_get_class(list), "Add", 1), list, arguments, failed);
}

// Declared ahead because dictionaries and their values convert through each other.
bool ValueToScript(const PropertyListValue& value, MonoObject*& result);

bool DictionaryToScript(const PropertyListValue& value, MonoObject*& table)
{
    table = NewCollection("Hashtable");
    // A table that could not be made is not a conversion error: the result is null with true, and
    // the body returns null without raising.
    if (table == nullptr)
        return true;
    // Looked up once, as the same method serves all entries.
    MonoMethod* add = mono_class_get_method_from_name(mono_object_get_class(table), "Add", 2);
    for (const auto& entry : value.entries)
    {
        // A key of another kind fails the whole conversion, the same rule DictionaryToValue
        // applies in the other direction.
        if (!entry.first.IsString())
            return false;
        MonoObject* converted = nullptr;
        if (!ValueToScript(entry.second, converted))
            return false;
        // A value that converts to nothing, such as a number with an unknown type code, is left
        // out of the table without failing it.
        if (converted == nullptr)
            continue;
        bool failed = false;
        // The key is passed as a C string, so text after an embedded zero character would not
        // reach the script.
        void* arguments[] = {ScriptingStringNew(entry.first.text.c_str()), converted};
        Invoke(add, table, arguments, failed);
    }
    return true;
}

// The bytes are copied into a new managed object, so callers may pass the address of a local.
MonoObject* Box(MonoClass* klass, void* data)
{
    return mono_value_box(mono_domain_get(), klass, data);
}

// Numbers by their one-character type code; other codes give nothing.
MonoObject* NumberToScript(const PropertyListValue& value)
{
    // A code that is empty or longer than one character is treated as unknown and gives null,
    // which the callers skip.
    if (value.typeCode.size() != 1)
        return nullptr;
    switch (value.typeCode[0])
    {
    // The code 'c' is read as a boolean, not as a small integer: a stored 5 reaches the script as
    // true.
    case 'c':
    {
        MonoBoolean flag = value.integer != 0 ? 1 : 0;
        return Box(mono_get_boolean_class(), &flag);
    }
    case 'd':
    {
        double real = value.real;
        return Box(mono_get_double_class(), &real);
    }
    case 'f':
    {
        float real = static_cast<float>(value.real);
        return Box(mono_get_single_class(), &real);
    }
    // Only the low 32 bits are kept under this code; wide values keep their 64 bits under 'q'.
    case 'i':
    {
        int32_t integer = static_cast<int32_t>(value.integer);
        return Box(mono_get_int32_class(), &integer);
    }
    case 'q':
    {
        int64_t integer = value.integer;
        return Box(mono_get_int64_class(), &integer);
    }
    default:
        return nullptr;
    }
}

// There are two kinds of empty outcome: true with a null result means there is nothing to pass on,
// and a container leaves it out; false means a key or kind that cannot cross, and it fails the
// whole conversion.
bool ValueToScript(const PropertyListValue& value, MonoObject*& result)
{
    result = nullptr;
    switch (value.kind)
    {
    case PropertyListValue::kDictionary:
        return DictionaryToScript(value, result);
    case PropertyListValue::kArray:
        result = NewCollection("ArrayList");
        for (const PropertyListValue& element : value.elements)
        {
            MonoObject* converted = nullptr;
            if (!ValueToScript(element, converted))
                return false;
            if (converted != nullptr && result != nullptr)
                AddToList(result, converted);
        }
        return true;
    case PropertyListValue::kString:
        result = reinterpret_cast<MonoObject*>(ScriptingStringNew(value.text.c_str()));
        return true;
    // Data reaches the script as an ArrayList of boxed bytes, the form that ListToValue recognises
    // as data on the way back. Empty data is the exception: it returns as an empty array, because
    // there is no first byte to recognise.
    case PropertyListValue::kData:
        result = NewCollection("ArrayList");
        for (uint8_t byte : value.bytes)
        {
            // Box takes a non-const pointer, so the loop's value is copied into a local that can
            // be passed.
            uint8_t copy = byte;
            if (result != nullptr)
                AddToList(result, Box(mono_get_byte_class(), &copy));
        }
        return true;
    case PropertyListValue::kDate:
    {
        MonoClass* dateClass = CorlibClass("System", "DateTime");
        // This only allocates a zeroed, boxed DateTime; the constructor call further down fills it
        // in place, as Invoke passes the unboxed value.
        MonoObject* date = dateClass != nullptr ? mono_object_new(mono_domain_get(), dateClass) : nullptr;
        // The reverse of the script-to-value step: 1.5 seconds become 15000000 ticks, and with the
        // reference 631139040015000000. Fractions smaller than a tick are cut off.
        int64_t ticks = static_cast<int64_t>(value.real * 10000000.0) + kReferenceDateTicks;
        void* iterator = nullptr;
        MonoMethod* constructor = nullptr;
        // A lookup by name and parameter count cannot tell constructors with one parameter apart,
        // so the methods are walked to find the one that takes a 64-bit integer.
        while (MonoMethod* method =
                   dateClass != nullptr ? mono_class_get_methods(dateClass, &iterator) : nullptr)
        {
            MonoMethodSignature* signature = mono_method_signature(method);
            void* parameters = nullptr;
            // The count is tested before the type, so the parameter is fetched only where exactly
            // one exists.
            if (std::strcmp(mono_method_get_name(method), ".ctor") == 0 &&
                mono_signature_get_param_count(signature) == 1 &&
                mono_type_get_type(mono_signature_get_params(signature, &parameters)) == MONO_TYPE_I8)
                constructor = method;
        }
        bool failed = false;
        void* arguments[] = {&ticks};
        if (date != nullptr)
            Invoke(constructor, date, arguments, failed);
        // A constructor that is missing or throws gives null with true, so an enclosing container
        // leaves the date out and does not fail.
        result = failed ? nullptr : date;
        return true;
    }
    case PropertyListValue::kNumber:
        result = NumberToScript(value);
        return true;
    default:
        // A kind without a case above fails the conversion, and the bodies turn that into the
        // exception.
        return false;
    }
}

// The managed objects keep their native record in the field "notificationWrapper".
template <class T> T* GetRecord(MonoObject* self)
{
    // A null object or a class without the field gives a null record, the same answer as a
    // destroyed object. The cast below is unchecked, so T must be the record type that belongs to
    // the object's class.
    MonoClassField* field =
        self != nullptr ? mono_class_get_field_from_name(mono_object_get_class(self), "notificationWrapper")
                        : nullptr;
    void* pointer = nullptr;
    if (field != nullptr)
        mono_field_get_value(self, field, &pointer);
    return static_cast<T*>(pointer);
}

// The old record is overwritten and not freed; the caller must have freed it, handed it on, or
// know there is none.
void SetRecord(MonoObject* self, void* record)
{
    MonoClassField* field =
        self != nullptr ? mono_class_get_field_from_name(mono_object_get_class(self), "notificationWrapper")
                        : nullptr;
    // The field holds a plain pointer value, and Mono takes the address of the value to store,
    // hence the address of the parameter.
    if (field != nullptr)
        mono_field_set_value(self, field, &record);
}

LocalNotificationData* Local(MonoObject* self)
{
    return GetRecord<LocalNotificationData>(self);
}

// Unset text becomes null and set but empty text becomes an empty string, so scripts can tell the
// two apart.
MonoString* OptionalToScript(const OptionalText& text)
{
    return text.set ? ScriptingStringNew(text.text.c_str()) : nullptr;
}

// Assigning null unsets the text and clears what was stored; an empty string leaves it set.
void SetOptional(OptionalText& text, MonoString* value)
{
    text.set = value != nullptr;
    text.text = value != nullptr ? ScriptingStringToStdString(value) : std::string();
}

// A user-info dictionary as a new Hashtable; false on a key or value that cannot cross.
bool UserInfoToScript(bool hasUserInfo, const PropertyListValue& userInfo, MonoObject*& table)
{
    // A notification without user info gives an empty Hashtable, so a null table can come only
    // from a failed allocation or a missing record.
    if (!hasUserInfo)
    {
        table = NewCollection("Hashtable");
        return true;
    }
    return DictionaryToScript(userInfo, table);
}

// The script object takes over the record and frees it through its Destroy, so the record must be
// a fresh heap copy and not an entry of the service's lists.
MonoObject* NewScriptNotification(const char* className, void* record)
{
    MonoClass* klass = GetScriptingEngineClass(className);
    MonoObject* object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (object != nullptr)
        SetRecord(object, record);
    return object;
}

// LocalNotification.
void LocalNotification_InitWrapper(MonoObject* self)
{
    // Initialising an object again frees its earlier record first; on a new object the pointer is
    // null and the delete does nothing.
    delete Local(self);
    SetRecord(self, new LocalNotificationData());
}

// The release queue takes a function over an untyped pointer. The cast restores the type, without
// which delete could not run the record's destructor.
void DeleteLocal(void* record)
{
    delete static_cast<LocalNotificationData*>(record);
}

void DeleteRemote(void* record)
{
    delete static_cast<RemoteNotificationData*>(record);
}

// Also the finalizer's call: the record is then freed on the main thread.
void LocalNotification_Destroy(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    if (record == nullptr)
        return;
    // The field is cleared before the record is handed on, so an explicit Destroy followed by the
    // finalizer finds null the second time and the record is freed once.
    SetRecord(self, nullptr);
    ReleaseOnMainThread(&DeleteLocal, record);
}

double LocalNotification_GetFireDate(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    // A notification with no date and one whose date is exactly 0.0 read the same here; only
    // hasFireDate in the record tells them apart.
    return record != nullptr && record->hasFireDate ? record->fireDate : 0.0;
}

void LocalNotification_SetFireDate(MonoObject* self, double seconds)
{
    if (LocalNotificationData* record = Local(self))
    {
        // The flag is set for every value, 0.0 included, so assigning 0.0 does not take the date
        // away.
        record->hasFireDate = true;
        record->fireDate = seconds;
    }
}

MonoString* LocalNotification_get_timeZone(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    return record != nullptr ? OptionalToScript(record->timeZone) : nullptr;
}

void LocalNotification_set_timeZone(MonoObject* self, MonoString* value)
{
    if (LocalNotificationData* record = Local(self))
        SetOptional(record->timeZone, value);
}

int LocalNotification_get_repeatInterval(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    return record != nullptr ? record->repeatInterval : 0;
}

void LocalNotification_set_repeatInterval(MonoObject* self, int value)
{
    if (LocalNotificationData* record = Local(self))
        record->repeatInterval = value;
}

int LocalNotification_get_repeatCalendar(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    if (record == nullptr)
        return 0;
    // Without a stored calendar the code of the current one is reported. It is looked up on each
    // read, and reading does not store it.
    const int code = CalendarCodeForIdentifier(record->repeatCalendar.set ? record->repeatCalendar.text
                                                                          : CurrentCalendarIdentifier());
    // An identifier the table does not know gives a negative code, which is reported as 0.
    return code < 0 ? 0 : code;
}

// Codes outside the table change nothing.
void LocalNotification_set_repeatCalendar(MonoObject* self, int value)
{
    LocalNotificationData* record = Local(self);
    // The code is translated before the record is changed, and an empty identifier marks an
    // unknown code, so the earlier calendar stays in place.
    const std::string identifier = CalendarIdentifierForCode(value);
    if (record == nullptr || identifier.empty())
        return;
    record->repeatCalendar.set = true;
    record->repeatCalendar.text = identifier;
}

// Makes the getter and setter of one optional text. The first argument forms the function names
// and the second names the record's field, so a null string unsets the field and an unset field
// reads as null.
#define VELTO_LOCAL_TEXT_PROPERTY(name, member)                                                              \
    MonoString* LocalNotification_get_##name(MonoObject* self)                                               \
    {                                                                                                        \
        LocalNotificationData* record = Local(self);                                                         \
        return record != nullptr ? OptionalToScript(record->member) : nullptr;                               \
    }                                                                                                        \
    void LocalNotification_set_##name(MonoObject* self, MonoString* value)                                   \
    {                                                                                                        \
        if (LocalNotificationData* record = Local(self))                                                     \
            SetOptional(record->member, value);                                                              \
    }

VELTO_LOCAL_TEXT_PROPERTY(alertBody, alertBody)
VELTO_LOCAL_TEXT_PROPERTY(alertAction, alertAction)
VELTO_LOCAL_TEXT_PROPERTY(alertLaunchImage, alertLaunchImage)
VELTO_LOCAL_TEXT_PROPERTY(soundName, soundName)
#undef VELTO_LOCAL_TEXT_PROPERTY

MonoBoolean LocalNotification_get_hasAction(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    return record != nullptr && record->hasAction ? 1 : 0;
}

void LocalNotification_set_hasAction(MonoObject* self, MonoBoolean value)
{
    if (LocalNotificationData* record = Local(self))
        record->hasAction = value != 0;
}

int LocalNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    return record != nullptr ? record->applicationIconBadgeNumber : 0;
}

void LocalNotification_set_applicationIconBadgeNumber(MonoObject* self, int value)
{
    if (LocalNotificationData* record = Local(self))
        record->applicationIconBadgeNumber = value;
}

MonoString* LocalNotification_get_defaultSoundName()
{
    return ScriptingStringNew("UILocalNotificationDefaultSoundName");
}

MonoObject* LocalNotification_get_userInfo(MonoObject* self)
{
    LocalNotificationData* record = Local(self);
    if (record == nullptr)
        return nullptr;
    MonoObject* table = nullptr;
    // The result is kept in a plain bool and the raise comes last: the helper has returned by
    // then, so no native object is left whose destructor the raise would skip. A partly filled
    // table is not returned.
    const bool converted = UserInfoToScript(record->hasUserInfo, record->userInfo, table);
    if (!converted)
        RaiseVeltoException(kInvalidKeyValue);
    return table;
}

// No dictionary is stored when the conversion fails.
bool StoreUserInfo(LocalNotificationData& record, MonoObject* dictionary)
{
    // The converted value lives in this helper and not in the setter, so it is destroyed before
    // the setter raises.
    PropertyListValue value;
    bool present = false;
    // A null dictionary passes with present false and clears the user info. An ArrayList converts
    // without trouble but is refused for its kind, since user info must be a dictionary at the
    // top.
    if (!ScriptToValue(dictionary, value, present) ||
        (present && value.kind != PropertyListValue::kDictionary))
        return false;
    // The record changes only after both tests, so a refused assignment leaves the earlier user
    // info as it was.
    record.hasUserInfo = present;
    record.userInfo = present ? value : PropertyListValue();
    return true;
}

void LocalNotification_set_userInfo(MonoObject* self, MonoObject* value)
{
    LocalNotificationData* record = Local(self);
    if (record == nullptr)
        return;
    if (!StoreUserInfo(*record, value))
        RaiseVeltoException(kInvalidKeyValue);
}

// RemoteNotification.
RemoteNotificationData* Remote(MonoObject* self)
{
    return GetRecord<RemoteNotificationData>(self);
}

MonoString* RemoteNotification_get_alertBody(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    // Without a record this gives an empty string, whereas the text getters of a local
    // notification give null.
    return ScriptingStringNew(record != nullptr ? record->alertBody.c_str() : "");
}

MonoBoolean RemoteNotification_get_hasAction(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    return record != nullptr && record->hasAction ? 1 : 0;
}

int RemoteNotification_get_applicationIconBadgeNumber(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    return record != nullptr ? record->applicationIconBadgeNumber : 0;
}

MonoString* RemoteNotification_get_soundName(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    return ScriptingStringNew(record != nullptr ? record->soundName.c_str() : "");
}

MonoObject* RemoteNotification_get_userInfo(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    if (record == nullptr)
        return nullptr;
    MonoObject* table = nullptr;
    // Converts anew on each read, so a script that changes the returned table does not change the
    // notification.
    const bool converted = UserInfoToScript(record->hasUserInfo, record->userInfo, table);
    if (!converted)
        RaiseVeltoException(kInvalidKeyValue);
    return table;
}

void RemoteNotification_Destroy(MonoObject* self)
{
    RemoteNotificationData* record = Remote(self);
    if (record == nullptr)
        return;
    // Clearing the field first makes a repeated call find null, so the record goes to the main
    // thread only once.
    SetRecord(self, nullptr);
    ReleaseOnMainThread(&DeleteRemote, record);
}

// NotificationServices.
int NotificationServices_get_localNotificationCount()
{
    return static_cast<int>(Services().ReceivedLocal().size());
}

MonoObject* NotificationServices_GetLocalNotification(int index)
{
    // The raise comes before the copy is allocated, so nothing is lost when it leaves. With two
    // notifications, indexes 0 and 1 pass and 2 raises.
    if (index < 0 || index >= NotificationServices_get_localNotificationCount())
        RaiseVeltoException("Index out of bounds.");
    // The script gets its own copy, so clearing the received list later does not affect the
    // object, and its Destroy does not touch the list.
    return NewScriptNotification("LocalNotification",
                                 new LocalNotificationData(Services().ReceivedLocal()[size_t(index)]));
}

LocalNotificationData* NotificationArgument(MonoObject* notification)
{
    // A null notification raises here. An object that has lost its record gives null instead, and
    // the three callers then do nothing.
    return Local(ThrowIfNull(notification));
}

void NotificationServices_ScheduleLocalNotification(MonoObject* notification)
{
    if (LocalNotificationData* record = NotificationArgument(notification))
        Services().Schedule(*record);
}

void NotificationServices_PresentLocalNotificationNow(MonoObject* notification)
{
    if (LocalNotificationData* record = NotificationArgument(notification))
        Services().PresentNow(*record);
}

void NotificationServices_CancelLocalNotification(MonoObject* notification)
{
    if (LocalNotificationData* record = NotificationArgument(notification))
        Services().Cancel(*record);
}

void NotificationServices_CancelAllLocalNotifications()
{
    Services().CancelAll();
}

MonoArray* NotificationServices_get_scheduledLocalNotifications()
{
    MonoClass* klass = GetScriptingEngineClass("LocalNotification");
    // The array's length and its elements are both taken from this one list, so they agree as long
    // as it does not change during the loop.
    const std::vector<LocalNotificationData>& scheduled = Services().Scheduled();
    MonoArray* array =
        klass != nullptr ? NewScriptingArray(klass, static_cast<int>(scheduled.size())) : nullptr;
    // Each element wraps a fresh copy, so two reads give different objects for the same scheduled
    // notification. If the array could not be made, the loop is skipped and null is returned.
    for (size_t i = 0; array != nullptr && i < scheduled.size(); ++i)
        SetScriptingArrayObjectElement(
            array, static_cast<int>(i),
            NewScriptNotification("LocalNotification", new LocalNotificationData(scheduled[i])));
    return array;
}

int NotificationServices_get_remoteNotificationCount()
{
    return static_cast<int>(Services().ReceivedRemote().size());
}

MonoObject* NotificationServices_GetRemoteNotification(int index)
{
    // The same bound as for local notifications: an index equal to the count is already outside.
    if (index < 0 || index >= NotificationServices_get_remoteNotificationCount())
        RaiseVeltoException("Index out of bounds.");
    // As with local notifications, the object owns a copy that outlives ClearRemoteNotifications.
    return NewScriptNotification("RemoteNotification",
                                 new RemoteNotificationData(Services().ReceivedRemote()[size_t(index)]));
}

void NotificationServices_ClearLocalNotifications()
{
    Services().ClearLocal();
}

void NotificationServices_ClearRemoteNotifications()
{
    Services().ClearRemote();
}

void NotificationServices_RegisterForRemoteNotificationTypes(int types)
{
    Services().RegisterForRemoteNotificationTypes(types);
}

void NotificationServices_UnregisterForRemoteNotifications()
{
    Services().UnregisterForRemoteNotifications();
}

int NotificationServices_get_enabledRemoteNotificationTypes()
{
    return Services().GetEnabledRemoteNotificationTypes();
}

MonoArray* NotificationServices_get_deviceToken()
{
    // Null means that no token has been received; a token of length 0 would come back as an empty
    // array.
    if (!Services().HasDeviceToken())
        return nullptr;
    const std::vector<uint8_t>& token = Services().DeviceToken();
    MonoArray* array = NewScriptingArray(mono_get_byte_class(), static_cast<int>(token.size()));
    // Bytes are written straight into the managed array, without boxing. The index test is on the
    // token's size, which is also the array's length.
    for (size_t i = 0; array != nullptr && i < token.size(); ++i)
        GetScriptingArrayElement<uint8_t>(array, static_cast<int>(i)) = token[i];
    return array;
}

MonoString* NotificationServices_get_registrationError()
{
    const std::string& error = Services().RegistrationError();
    // Null rather than an empty string tells the script that there is no error.
    return error.empty() ? nullptr : ScriptingStringNew(error.c_str());
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Notifications)

bool ConvertScriptDictionary(MonoObject* dictionary, PropertyListValue& value)
{
    // The flag is dropped, so a null dictionary returns true and leaves the value as the caller
    // passed it. The kind is not tested either: a string or a list also converts, so a caller that
    // needs a dictionary must look at value.kind.
    bool present = false;
    return ScriptToValue(dictionary, value, present);
}
