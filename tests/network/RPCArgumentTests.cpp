// Remote procedure call arguments: the check against the declaration, the wire form of each kind,
// the refusal of what cannot travel, and the dispatch over the scripts of a game object.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/RPCArguments.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{

// Builds small hand-made values and declarations, then runs them through the argument check, the
// stream and the dispatch. The sending side checks arguments against the declared parameters while
// writing them to a BitStream, and the receiving side rebuilds values from that stream by the same
// declaration, so parameter order is what ties the two together. Refusals are judged by the
// returned bool and, for most of them, by the text the log listener caught. The fixture holds only
// that listener; each test builds its own streams.
RPCType Type(RPCValueKind kind, const char* name, RPCValueKind element = kRPCValueOther)
{
    RPCType t;
    t.kind = kind;
    t.element = element;
    t.name = name;
    return t;
}

const RPCType kInt = Type(kRPCValueInt, "System.Int32");
const RPCType kFloat = Type(kRPCValueFloat, "System.Single");
const RPCType kInfo = Type(kRPCValueMessageInfo, "VeltoEngine.NetworkMessageInfo");
// The third argument is the element kind, which gives an array's items their form on the wire;
// scalar types leave it at kRPCValueOther.
const RPCType kVectors = Type(kRPCValueArray, "VeltoEngine.Vector3[]", kRPCValueVector3);
const RPCType kStrings = Type(kRPCValueArray, "System.String[]", kRPCValueString);

RPCValue Int(int32_t i)
{
    RPCValue v;
    v.type = kInt;
    v.i = i;
    return v;
}

class RPCArguments : public ::testing::Test
{
protected:
    LogListenerCapture m_Log;
};
} // namespace

TEST_F(RPCArguments, ChecksAgainstTheDeclaration)
{
    // The type is right here, so only the null flag can cause the refusal.
    RPCValue nullInt = Int(0);
    nullInt.isNull = true;
    RPCValue aFloat;
    aFloat.type = kFloat;
    RPCValue strings;
    strings.type = kStrings;
    strings.count = 1;
    strings.raw.assign(8, 0xAB); // a reference, as it lies in memory
    RPCValue aByte;
    aByte.type = Type(kRPCValueByte, "System.Byte");

    struct Case
    {
        std::vector<RPCType> parameters;
        std::vector<RPCValue> arguments;
        bool accepted;
        const char* error;
    };
    // A null error means the log is not looked at. The message info is declared but not supplied
    // by the caller: {kInt, kInfo} accepts one Int, while a second Int is compared with the info
    // parameter and fails on its type, not on the count. The texts for too few and too many
    // arguments differ in the case of "RPC", so they are matched as they stand.
    const Case cases[] = {
        {{kInt, kInfo}, {Int(1)}, true, nullptr},
        {{kInt, kInfo},
         {Int(1), Int(2)},
         false,
         "Sending RPC failed because 'Hit' parameter 1 didn't match the RPC declaration. Expected "
         "'VeltoEngine.NetworkMessageInfo' but got 'System.Int32'"},
        {{kInt},
         {},
         false,
         "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the RPC "
         "declaration. "
         "Expected 1 but got 0 parameters."},
        {{kInt},
         {Int(1), Int(2), Int(3)},
         false,
         "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the rpc "
         "declaration. "
         "Expected 1 but got 3 parameters."},
        {{kInt}, {nullInt}, false, "Sending RPC failed because 'Hit' parameter 0 was null"},
        {{kInt},
         {aFloat},
         false,
         "parameter 0 didn't match the RPC declaration. Expected 'System.Int32' but got 'System.Single'"},
        {{kStrings},
         {strings},
         false,
         "Sending RPC failed because 'Hit' parameter 0 (System.String[]) is not supported."},
        {{aByte.type},
         {aByte},
         false,
         "Sending RPC failed because 'Hit' parameter 0 (System.Byte) is not supported."},
    };
    for (const Case& c : cases)
    {
        // Without this a message left by an earlier case could satisfy the Contains below.
        m_Log.Clear();
        BitStream stream;
        EXPECT_EQ(CheckRPCArguments("Hit", c.parameters, c.arguments, &stream), c.accepted) << c.error;
        if (c.error)
        {
            EXPECT_TRUE(m_Log.Contains(c.error)) << c.error;
        }
    }
}

TEST_F(RPCArguments, WireFormsRoundTrip)
{
    RPCValue vectors;
    vectors.type = kVectors;
    vectors.count = 3;
    const float xyz[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three vectors of three 4-byte floats: 36 bytes.
    vectors.raw.resize(sizeof xyz);
    std::memcpy(vectors.raw.data(), xyz, sizeof xyz);
    BitStream stream;
    ASSERT_TRUE(CheckRPCArguments("Move", {kVectors, kInt}, {vectors, Int(-7)}, &stream));
    // Count 3, then 36 bytes, then the int.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u + 36 * 8 + 32);
    // The count's last byte holds the 3, so the integer travels most significant byte first.
    EXPECT_EQ(stream.GetData()[3], 3);

    NetworkMessageInfo info;
    info.sender = 4;
    info.timestamp = 1.5;
    std::vector<RPCValue> values;
    // Two values were written but three come back: the message info takes nothing from the stream
    // and is filled from the info passed in.
    ASSERT_TRUE(ReadRPCArguments("Move", "Probe", {kVectors, kInt, kInfo}, stream, info, values));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].count, 3);
    EXPECT_EQ(values[0].raw, vectors.raw);
    EXPECT_EQ(values[1].i, -7);
    EXPECT_EQ(values[2].info.sender, 4);
    EXPECT_EQ(values[2].info.timestamp, 1.5);

    // A count from the wire that the bytes left cannot hold is refused before anything is made.
    BitStream hostile;
    // At 12 bytes a vector this count claims about 25.8 billion bytes, more than 32 bits can hold,
    // while only 4 bytes follow.
    hostile.WriteI32(0x7FFFFFFF);
    hostile.WriteI32(0);
    EXPECT_FALSE(ReadRPCArguments("Move", "Probe", {kVectors}, hostile, info, values));
    // The vector still held three values from the read before, so this also shows that a refused
    // read leaves no old ones behind.
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(m_Log.Contains(
        "Failed to invoke arriving RPC method because the parameters didn't match the function "
        "declaration. 'Move' of 'Probe'."));
    // A string array never reads wire bytes as references.
    BitStream strings;
    // One element and eight bytes for it, so the refusal comes from the element kind and not from
    // a short stream.
    strings.WriteI32(1);
    strings.WriteU64(0x1234);
    EXPECT_FALSE(ReadRPCArguments("Names", "Probe", {kStrings}, strings, info, values));
}

TEST_F(RPCArguments, DispatchOverTheScripts)
{
    std::vector<std::string> ran;
    // Has neither the method nor the attribute set, so packing and dispatch must pass over it to
    // reach the scripts behind it.
    RPCScriptTarget other;
    other.className = "Other";
    RPCScriptTarget failing;
    failing.className = "First";
    failing.hasMethod = failing.hasAttribute = true;
    failing.parameters = {kInt};
    failing.invoke = [&](const std::vector<RPCValue>& v)
    {
        ran.push_back("First " + std::to_string(v[0].i));
        // The dispatch must carry on after this: "Second 5" is still expected below.
        return false; // threw
    };
    // The copy keeps the flags and the parameters; only the name and the body are replaced.
    RPCScriptTarget second = failing;
    second.className = "Second";
    second.invoke = [&](const std::vector<RPCValue>& v)
    {
        ran.push_back("Second " + std::to_string(v[0].i));
        return true;
    };

    BitStream stream;
    ASSERT_TRUE(PackRPCArguments("Player", {other, failing, second}, "Hit", {Int(5)}, stream));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u); // written once
    // The single written Int must reach both scripts, so reading it for the first cannot use it up
    // for the second.
    InvokeRPCOnScripts("Player", {other, failing, second}, "Hit", stream, NetworkMessageInfo());
    EXPECT_EQ(ran, (std::vector<std::string>{"First 5", "Second 5"}));

    // A method without the attribute stops the call, even with a proper one further on.
    RPCScriptTarget plain = failing;
    // The copy still has the method, so the missing attribute alone is the reason for refusal.
    plain.className = "Probe";
    plain.hasAttribute = false;
    BitStream refused;
    EXPECT_FALSE(PackRPCArguments("Player", {plain, second}, "Hit", {Int(5)}, refused));
    EXPECT_TRUE(m_Log.Contains(
        "RPC call failed because the function 'Hit' in 'Probe' does not have the RPC attribute. "
        "You need to add the RPC attribute in front of the function declaration"));
    EXPECT_FALSE(PackRPCArguments("Player", {other}, "Hit", {Int(5)}, refused));
    EXPECT_TRUE(
        m_Log.Contains("RPC call failed because the function 'Hit' does not exist in the any script attached "
                       "to'Player'"));
    // Both failed calls shared this stream, and neither may leave a partly written argument in it.
    EXPECT_EQ(refused.GetNumberOfBitsUsed(), 0u);
}
