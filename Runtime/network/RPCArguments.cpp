/*
 * Checks, packs, unpacks and dispatches the arguments of remote procedure calls. On sending,
 * PackRPCArguments looks for the method on each script and lets CheckRPCArguments compare and
 * write the values; on arrival, InvokeRPCOnScripts finds the method again and ReadRPCArguments
 * rebuilds the values from the declared parameters. No type information is put on the wire, so
 * both ends must declare the same parameters in the same order. SerializeScalar serves both
 * directions, which keeps the two layouts alike.
 */
#include "Runtime/network/RPCArguments.h"

#include <cstdarg>
#include <cstdio>

#include "Host/peerkit/BitStream.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/StatePacker.h"

namespace
{
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A call that arrived from a link is refused through its session's throttle.
    LogNetworkLine(1, format, text);
}

// A lone byte and the message info are not sendable; a byte travels only as an array element, and
// the info is supplied by the receiver.
bool Sendable(const RPCType& type)
{
    switch (type.kind)
    {
    case kRPCValueBool:
    case kRPCValueInt:
    case kRPCValueFloat:
    case kRPCValueString:
    case kRPCValuePlayer:
    case kRPCValueViewID:
    case kRPCValueVector3:
    case kRPCValueQuaternion:
        return true;
    case kRPCValueArray:
        return RPCArrayElementSize(type.element) > 0;
    default:
        return false;
    }
}

bool SameType(const RPCType& a, const RPCType& b)
{
    if (a.kind != b.kind)
        return false;
    // The kind settles the match for known types. Only kRPCValueOther covers many script types, so
    // there the names must agree as well, for single values and for array elements.
    if (a.kind == kRPCValueArray)
        return a.element == b.element && (a.element != kRPCValueOther || a.name == b.name);
    return a.kind != kRPCValueOther || a.name == b.name;
}

// Values of a single kind read and write alike; false for the other kinds.
bool SerializeScalar(StatePacker& packer, RPCValue& v)
{
    switch (v.type.kind)
    {
    case kRPCValueBool:
        packer.Serialize(v.b);
        break;
    case kRPCValueInt:
    // A player travels as its index, in the same field as an int.
    case kRPCValuePlayer:
        packer.Serialize(v.i);
        break;
    case kRPCValueFloat:
        packer.Serialize(v.f, 0.0F);
        break;
    case kRPCValueString:
        packer.Serialize(v.s);
        break;
    case kRPCValueViewID:
        packer.Serialize(v.viewID);
        break;
    case kRPCValueVector3:
        packer.Serialize(v.v, 0.0F);
        break;
    case kRPCValueQuaternion:
        packer.Serialize(v.q, 0.0F);
        break;
    default:
        return false;
    }
    return true;
}

void WriteValue(StatePacker& packer, const RPCValue& value)
{
    // Serialize works in both directions and takes a modifiable reference, so a copy is packed and
    // the caller's value stays const.
    RPCValue v = value;
    if (!SerializeScalar(packer, v) && v.type.kind == kRPCValueArray)
    {
        // The count goes first, because the receiver needs it to size its buffer.
        packer.Serialize(v.count);
        packer.Serialize(v.raw.data(), v.raw.size());
    }
}
} // namespace

// These sizes must match the elements' memory layout, since arrays are copied as raw bytes: a view
// id is three 32-bit integers, 12 bytes. Zero marks a kind that may not be in an array, and both
// Sendable and ReadRPCArguments rely on that.
size_t RPCArrayElementSize(RPCValueKind element)
{
    switch (element)
    {
    case kRPCValueBool:
    case kRPCValueByte:
        return 1;
    case kRPCValueInt:
    case kRPCValueFloat:
    case kRPCValuePlayer:
        return 4;
    case kRPCValueViewID:
    case kRPCValueVector3:
        return 12;
    case kRPCValueQuaternion:
        return 16;
    default:
        return 0;
    }
}

// Values are written as soon as each one passes, so a false result can leave earlier arguments in
// the stream and the caller must not send it.
bool CheckRPCArguments(const std::string& method, const std::vector<RPCType>& parameters,
                       const std::vector<RPCValue>& arguments, BitStream* stream)
{
    const size_t n = arguments.size(), p = parameters.size();
    // One argument fewer than declared is let through here, as the last parameter may be the
    // message info. The loop decides that once it gets there.
    if (n != p && n + 1 != p)
    {
        Error("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc "
              "declaration. "
              "Expected %d but got %d parameters.",
              method.c_str(), static_cast<int>(p), static_cast<int>(n));
        return false;
    }
    // The packer needs a stream to refer to even for a pure check; nothing is written to this one.
    BitStream unused;
    StatePacker packer(stream ? *stream : unused, false);
    for (size_t i = 0; i < p; ++i)
    {
        const RPCType& parameter = parameters[i];
        // Reached only when one argument is missing: with three parameters and two arguments, i is
        // 2 here. Everything before it has been checked, so a trailing message info completes the
        // call.
        if (i == n)
        {
            if (parameter.kind == kRPCValueMessageInfo)
                return true;
            Error("Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC "
                  "declaration. Expected %d but got %d parameters.",
                  method.c_str(), static_cast<int>(p), static_cast<int>(n));
            return false;
        }
        const RPCValue& argument = arguments[i];
        if (argument.isNull)
        {
            Error("Sending RPC failed because '%s' parameter %d was null", method.c_str(),
                  static_cast<int>(i));
            return false;
        }
        if (!SameType(argument.type, parameter))
        {
            Error("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected "
                  "'%s' but "
                  "got '%s'",
                  method.c_str(), static_cast<int>(i), parameter.name.c_str(), argument.type.name.c_str());
            return false;
        }
        if (!Sendable(parameter))
        {
            Error("Sending RPC failed because '%s' parameter %d (%s) is not supported.", method.c_str(),
                  static_cast<int>(i), parameter.name.c_str());
            return false;
        }
        // This only logs; the string does not make the check fail.
        if (parameter.kind == kRPCValueString && argument.s.size() > 4095)
            Error("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
        // The byte buffer must agree with the count: three vectors need exactly 36 bytes. The
        // negative test comes first, so the cast never sees a negative count.
        if (parameter.kind == kRPCValueArray &&
            (argument.count < 0 || argument.raw.size() != static_cast<size_t>(argument.count) *
                                                              RPCArrayElementSize(parameter.element)))
        {
            Error("Sending RPC failed because '%s' parameter %d (%s) is not supported.", method.c_str(),
                  static_cast<int>(i), parameter.name.c_str());
            return false;
        }
        if (stream)
            WriteValue(packer, argument);
    }
    return true;
}

bool ReadRPCArguments(const std::string& method, const std::string& className,
                      const std::vector<RPCType>& parameters, BitStream& stream,
                      const NetworkMessageInfo& info, std::vector<RPCValue>& values)
{
    values.clear();
    StatePacker packer(stream, true);
    bool matches = true;
    for (const RPCType& parameter : parameters)
    {
        RPCValue v;
        v.type = parameter;
        // Scalars need no check here, as a read past the end shows up in packer.IsOk() after the
        // loop.
        if (SerializeScalar(packer, v))
        {
            values.push_back(std::move(v));
            continue;
        }
        switch (parameter.kind)
        {
        case kRPCValueMessageInfo:
            // Taken from the arriving message's context; it uses no bits of the stream.
            v.info = info;
            break;
        case kRPCValueArray:
        {
            // The product below is taken in 64 bits, since a large count times 16 would overflow
            // 32. Ten ints need 40 bytes, so with 30 left the call is refused before the buffer is
            // resized.
            const size_t size = RPCArrayElementSize(parameter.element);
            packer.Serialize(v.count);
            // The count comes from the wire: it has to fit what is left before anything is made.
            if (size == 0 || v.count < 0 ||
                static_cast<uint64_t>(v.count) * size > stream.GetNumberOfUnreadBits() / 8)
            {
                matches = false;
                break;
            }
            v.raw.resize(static_cast<size_t>(v.count) * size);
            packer.Serialize(v.raw.data(), v.raw.size());
            break;
        }
        default:
            matches = false;
            break;
        }
        // The breaks above leave only the switch, so the flag is needed to end the loop too.
        if (!matches)
            break;
        values.push_back(std::move(v));
    }
    if (!matches || !packer.IsOk())
    {
        Error("Failed to invoke arriving RPC method because the parameters didn't match the function "
              "declaration. "
              "'%s' of '%s'.",
              method.c_str(), className.c_str());
        // A failed read hands back no partial list.
        values.clear();
        return false;
    }
    return true;
}

namespace
{
// kNotHere lets the caller go on to the next script, while kFailed ends the whole call; FindMethod
// has then already logged the reason.
enum Lookup
{
    kFound,
    kNotHere,
    kFailed,
};

Lookup FindMethod(const RPCScriptTarget& script, const std::string& name)
{
    if (!script.isScript)
    {
        Error("RPC call failed because the observed object is not a script.");
        return kFailed;
    }
    if (script.hasMethod && script.hasAttribute)
        return kFound;
    if (script.hasMethod)
    {
        Error("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need "
              "to add the "
              "RPC attribute in front of the function declaration",
              name.c_str(), script.className.c_str());
        return kFailed;
    }
    // A loaded script without the method is normal, as another one may have it. For a script that
    // failed to load the answer is unknown, so the call fails.
    if (script.loaded)
        return kNotHere;
    Error("RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str());
    return kFailed;
}
} // namespace

bool PackRPCArguments(const std::string& gameObjectName, const std::vector<RPCScriptTarget>& scripts,
                      const std::string& name, const std::vector<RPCValue>& arguments, BitStream& stream)
{
    bool written = false;
    for (const RPCScriptTarget& script : scripts)
    {
        const Lookup found = FindMethod(script, name);
        if (found == kNotHere)
            continue;
        // Only the first match gets the stream, so the arguments are written once. With the method
        // on scripts B and C, B writes and C is merely checked, yet a mismatch in C still fails
        // the call.
        if (found == kFailed ||
            !CheckRPCArguments(name, script.parameters, arguments, written ? nullptr : &stream))
            return false;
        written = true;
    }
    if (!written)
        Error("RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
              name.c_str(), gameObjectName.c_str());
    return written;
}

void InvokeRPCOnScripts(const std::string& gameObjectName, const std::vector<RPCScriptTarget>& scripts,
                        const std::string& name, BitStream& stream, const NetworkMessageInfo& info)
{
    // The stream already stands behind the call's header, so this offset marks where the arguments
    // begin.
    const size_t start = stream.GetReadOffset();
    bool found = false;
    for (const RPCScriptTarget& script : scripts)
    {
        const Lookup lookup = FindMethod(script, name);
        if (lookup == kNotHere)
            continue;
        if (lookup == kFailed)
            return;
        // Set before the attempt, so a method that exists but fails is not also reported as
        // missing below.
        found = true;
        // Each attempt starts again at the first argument: the pointer goes back to the front,
        // then skips the bits before start. Without this a second script would read where the
        // first one stopped.
        stream.ResetReadPointer();
        stream.IgnoreBits(start);
        std::vector<RPCValue> values;
        // The first success ends the search. Unreadable arguments, an empty invoke or a false
        // result move on to the next script.
        if (ReadRPCArguments(name, script.className, script.parameters, stream, info, values) &&
            script.invoke && script.invoke(values))
            return;
    }
    if (!found)
        Error("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
              name.c_str(), gameObjectName.c_str());
}
