#include "Runtime/network/FrameNetwork.h"

namespace
{
IFrameNetwork s_NoNetwork;
IFrameNetwork* s_Network = &s_NoNetwork;
} // namespace

IFrameNetwork::~IFrameNetwork() {}

IFrameNetwork& GetFrameNetwork()
{
    return *s_Network;
}

void SetFrameNetwork(IFrameNetwork* network)
{
    s_Network = network != nullptr ? network : &s_NoNetwork;
}
