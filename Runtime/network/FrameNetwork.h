#pragma once
// The per-frame work that the player loop asks of web downloads. The base class does nothing, so
// the loop runs before web streams exist; they install an implementation with SetFrameNetwork.
// The network managers' own frame work goes through their game manager frame hooks instead.
class IFrameNetwork
{
public:
    virtual ~IFrameNetwork();

    // WebStreams::PumpAll: every live web stream takes one step, under the stream list's lock.
    virtual void PumpWebStreams() {}
};

// The installed implementation, or the built-in one that does nothing.
IFrameNetwork& GetFrameNetwork();
// Null restores the built-in one. The caller keeps ownership.
void SetFrameNetwork(IFrameNetwork* network);
