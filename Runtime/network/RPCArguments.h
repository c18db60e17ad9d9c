#pragma once
// Arguments of remote procedure calls: a script's argument array checked against the method's
// declaration and packed, and on arrival unpacked into values for the declared parameters. The
// scripting layer describes the methods and values; everything that reaches the wire is decided
// here. Arrays travel as a count and their elements' memory form, so only value elements may be
// sent: an array of strings would carry references.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/network/NetworkViewBase.h"

class BitStream;

enum RPCValueKind
{
    kRPCValueBool,
    kRPCValueInt,
    kRPCValueFloat,
    kRPCValueString,
    kRPCValuePlayer,
    kRPCValueViewID,
    kRPCValueVector3,
    kRPCValueQuaternion,
    kRPCValueMessageInfo,
    kRPCValueByte,
    kRPCValueArray,
    kRPCValueOther,
};

struct RPCType
{
    RPCValueKind kind = kRPCValueOther;
    RPCValueKind element = kRPCValueOther; // arrays only
    std::string name;                      // the script type's name, for messages
};

struct RPCValue
{
    RPCType type;
    bool isNull = false;
    bool b = false;
    int32_t i = 0; // int and player index
    float f = 0;
    std::string s;
    NetworkViewID viewID;
    Vector3f v;
    Quaternionf q;
    int32_t count = 0;        // arrays: element count
    std::vector<uint8_t> raw; // arrays: the elements as they lie in memory
    NetworkMessageInfo info;
};

// Bytes of one array element; 0 for element kinds that cannot be sent.
size_t RPCArrayElementSize(RPCValueKind element);

// Checks the arguments against the parameters; with a stream, also writes them.
bool CheckRPCArguments(const std::string& method, const std::vector<RPCType>& parameters,
                       const std::vector<RPCValue>& arguments, BitStream* stream);
// One value per parameter, the message info taken from info. False (with the error) when a
// parameter cannot be read or does not match.
bool ReadRPCArguments(const std::string& method, const std::string& className,
                      const std::vector<RPCType>& parameters, BitStream& stream,
                      const NetworkMessageInfo& info, std::vector<RPCValue>& values);

// One component of the view's game object as a call sees it.
struct RPCScriptTarget
{
    bool isScript = true;
    bool loaded = true;
    std::string className;
    bool hasMethod = false;
    bool hasAttribute = false;
    std::vector<RPCType> parameters;
    // Runs the method; false when it threw.
    std::function<bool(const std::vector<RPCValue>&)> invoke;
};

// The first script with the method writes the arguments, later ones only check them.
bool PackRPCArguments(const std::string& gameObjectName, const std::vector<RPCScriptTarget>& scripts,
                      const std::string& name, const std::vector<RPCValue>& arguments, BitStream& stream);
// Runs the first script whose method takes the arguments; the next ones only after a failure.
void InvokeRPCOnScripts(const std::string& gameObjectName, const std::vector<RPCScriptTarget>& scripts,
                        const std::string& name, BitStream& stream, const NetworkMessageInfo& info);
