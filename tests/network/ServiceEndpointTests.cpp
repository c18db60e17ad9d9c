// The multiplayer service options: HOST:PORT texts, refused forms, and the defaults that reach
// nothing.
#include <gtest/gtest.h>

#include "Host/app/HostOptions.h"
#include "Host/peerkit/ServiceEndpoints.h"

TEST(ServiceEndpoints, OptionsTakeHostAndPort)
{
    struct Case
    {
        const char* option;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"--master-server", "127.0.0.1:23000", true},
        {"--facilitator", "127.0.0.5:50005", true},
        {"--proxy", "localhost:10746", true},
        {"--connection-tester", "127.0.0.1:1", true},
        {"--proxy", "127.0.0.1", false},
        {"--proxy", ":10746", false},
        {"--facilitator", "127.0.0.1:0", false},
        {"--facilitator", "127.0.0.1:65536", false},
        {"--master-server", "127.0.0.1:12x", false},
        {"--connection-tester", "127.0.0.1:", false},
    };
    for (const Case& c : cases)
    {
        const char* argv[] = {"Player", c.option, c.value};
        HostOptions options;
        std::string error;
        EXPECT_EQ(ParseHostOptions(3, argv, options, error), c.accepted) << c.option << " " << c.value;
        if (c.accepted)
        {
            const std::string& field = c.option[2] == 'm'   ? options.masterServer
                                       : c.option[2] == 'f' ? options.facilitator
                                       : c.option[2] == 'p' ? options.proxy
                                                            : options.connectionTester;
            EXPECT_EQ(field, c.value);
        }
    }
    EXPECT_NE(std::string(GetHostOptionsUsage()).find("--connection-tester HOST:PORT"), std::string::npos);
}

TEST(ServiceEndpoints, DefaultsAreUnsetWithTheirPorts)
{
    EXPECT_EQ(GetServiceEndpoint(kMasterServerService).host, "");
    EXPECT_EQ(GetServiceEndpoint(kFacilitatorService).port, 50005);
    EXPECT_EQ(GetServiceEndpoint(kProxyService).port, 10746);
    EXPECT_EQ(GetServiceEndpoint(kConnectionTesterService).port, 10737);
    ServiceEndpoint endpoint;
    ASSERT_TRUE(ParseServiceEndpoint("127.0.0.9:4000", endpoint));
    EXPECT_EQ(endpoint.host, "127.0.0.9");
    EXPECT_EQ(endpoint.port, 4000);
}
