// The saved statistics record against an outside encoder and decoder: protoc decodes what the game's
// serializer writes by a hand-kept .proto, and a record that python3-protobuf encodes reads back
// through the game's reader with every field equal.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::RunChild;

namespace
{
// Absolute paths, so neither tool is looked up through PATH.
const char kProtoc[] = "/usr/bin/protoc";
// Debian's interpreter, beside its python3-protobuf.
const char kPython[] = "/usr/bin/python3";

// Runs a shell line; the output of the command together.
ChildRun Shell(const std::string& line)
{
    // The shell is here for the `<` redirect in a line. Callers wrap their paths in single quotes,
    // so a path must not hold one itself.
    return RunChild({"/bin/sh", "-c", line});
}

TEST(StatRecordDecoderTest, TheWrittenRecordDecodesWithProtocAndHoldsNoZeroField)
{
    test_support::TemporaryFolder folder("game-record");
    ASSERT_FALSE(folder.path().empty());
    const std::string record = folder.path() + "/rec.bin";
    // The path reaches the managed check through the environment, so it is set before the group
    // runs; the 1 replaces an earlier value.
    setenv("VELTO_GAME_RECORD_OUT", record.c_str(), 1);
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", "RecordWriteFile"));

    const ChildRun decoded =
        Shell(std::string(kProtoc) +
              " --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + record + "'");
    ASSERT_EQ(0, decoded.status) << decoded.output;
    // The whole text is compared, so one more field in the record fails the test, even one the
    // .proto lacks: protoc prints that under its number.
    EXPECT_EQ("DeviceId: \"ab\"\nDeviceModel: \"iPhone7,2\"\nCurrency: 100\nProgressSlot2: -1\nStat73: 7\n",
              decoded.output);
}

TEST(StatRecordDecoderTest, ARecordEncodedByPythonReadsBackWithEveryField)
{
    test_support::TemporaryFolder folder("game-record");
    ASSERT_FALSE(folder.path().empty());
    // This writes stat_profile_pb2.py into the folder, which encode.py puts on its import path
    // from its first argument.
    const ChildRun generated = Shell(std::string(kProtoc) + " -I '" VELTO_GAME_PROTO_DIR "' --python_out='" +
                                     folder.path() + "' stat_profile.proto");
    ASSERT_EQ(0, generated.status) << generated.output;
    const std::string record = folder.path() + "/py.bin";
    std::ofstream(folder.path() + "/encode.py")
        << "import sys\n"
           "sys.path.insert(0, sys.argv[1])\n"
           "import stat_profile_pb2\n"
           "m = stat_profile_pb2.StatProfile()\n"
           "m.DeviceId = 'py-device'\n"
           "m.DeviceModel = 'model \\u03c0'\n"
           "for f in m.DESCRIPTOR.fields:\n"
           "    if f.number > 3 and f.type == f.TYPE_STRING:\n"
           "        setattr(m, f.name, 'line %d \\u00e9' % f.number)\n"
           "    elif f.number > 3:\n"
           "        setattr(m, f.name, f.number * 1000 if f.number % 2 == 0 else -f.number)\n"
           "open(sys.argv[2], 'wb').write(m.SerializeToString())\n";
    // No shell here, so these paths need no quotes.
    const ChildRun encoded = RunChild({kPython, folder.path() + "/encode.py", folder.path(), record});
    ASSERT_EQ(0, encoded.status) << encoded.output;
    setenv("VELTO_GAME_RECORD_IN", record.c_str(), 1);
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", "RecordReadFile"));
}
} // namespace
#endif
