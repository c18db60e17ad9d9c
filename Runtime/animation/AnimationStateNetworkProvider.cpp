#include "Runtime/animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/animation/Animation.h"

namespace
{
AnimationStateNetworkProvider* s_Provider = nullptr;

void Publish(IAnimationStateNetworkProvider* provider)
{
    const AnimationHost* host = GetAnimationHost();
    if (host != nullptr && host->setNetworkProvider != nullptr)
        host->setNetworkProvider(provider);
}
} // namespace

int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    return animation.GetStateCount();
}

void AnimationStateNetworkProvider::RetrieveNetworkAnimationState(Animation& animation,
                                                                  AnimationStateNetworkRecord* output,
                                                                  int count)
{
    const int states = std::min(count, animation.GetStateCount());
    for (int i = 0; i < states; ++i)
    {
        const AnimationState& state = *animation.GetStateAtIndex(i);
        AnimationStateNetworkRecord& record = output[i];
        record = AnimationStateNetworkRecord();
        record.enabled = state.GetEnabled() ? 1 : 0;
        record.weight = state.GetWeight();
        record.time = float(state.GetDoubleTime());
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation,
                                                             const AnimationStateNetworkRecord* input,
                                                             int count)
{
    const int states = std::min(count, animation.GetStateCount());
    for (int i = 0; i < states; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        state.SetEnabled(input[i].enabled != 0);
        state.SetWeight(input[i].weight);
        state.SetTime(input[i].time);
    }
}

AnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return s_Provider;
}

void CreateAnimationStateNetworkProvider()
{
    if (s_Provider == nullptr)
        s_Provider = new AnimationStateNetworkProvider();
    Publish(s_Provider);
}

void DestroyAnimationStateNetworkProvider()
{
    Publish(nullptr);
    delete s_Provider;
    s_Provider = nullptr;
}
