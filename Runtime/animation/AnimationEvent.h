#pragma once
// One timed call a clip carries: when playback crosses `time`, `functionName` is called on the
// scripts of the animated game object with at most one argument taken from the record.
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/PPtr.h"

class AnimationState;

struct AnimationEvent
{
    float time = 0.0F;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0F;
    int intParameter = 0;
    int messageOptions = 0;
    // The state playing while the event's function runs; null at all other times. Not serialized.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
