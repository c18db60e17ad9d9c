#pragma once
// What a network view sends of an Animation component: per state, in list order, whether it is
// enabled, its weight and its time. The network layer sits above animation and reaches the
// component through this interface, which the animation module registers at start-up.
#include <cstdint>

class Animation;

// 12 bytes on the wire.
struct AnimationStateNetworkRecord
{
    uint8_t enabled;
    uint8_t padding[3];
    float weight;
    float time;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // Builds the states first.
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    // At most `count` records, one per state.
    virtual void RetrieveNetworkAnimationState(Animation& animation, AnimationStateNetworkRecord* output,
                                               int count) = 0;
    virtual void SetNetworkAnimationState(Animation& animation, const AnimationStateNetworkRecord* input,
                                          int count) = 0;
};

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override;
    void RetrieveNetworkAnimationState(Animation& animation, AnimationStateNetworkRecord* output,
                                       int count) override;
    void SetNetworkAnimationState(Animation& animation, const AnimationStateNetworkRecord* input,
                                  int count) override;
};

// The module's provider while the Animation class is initialised, else null.
AnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void CreateAnimationStateNetworkProvider();
void DestroyAnimationStateNetworkProvider();
