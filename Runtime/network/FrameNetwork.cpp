/*
 * Holds one pointer to the installed frame network; null selects a static do-nothing object, so
 * the getter never dereferences null.
 */
#include "Runtime/network/FrameNetwork.h"

#include "Runtime/core/utility/FrameCode.h"

namespace
{
IFrameNetwork s_NoNetwork;
IFrameNetwork* s_Network = &s_NoNetwork;
} // namespace

IFrameNetwork::~IFrameNetwork() {}

VELTO_FRAME_CODE IFrameNetwork& GetFrameNetwork()
{
    return *s_Network;
}

void SetFrameNetwork(IFrameNetwork* network)
{
    s_Network = network != nullptr ? network : &s_NoNetwork;
}
