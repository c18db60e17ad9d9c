#include "Runtime/platform/NativeEvents.h"

#include <atomic>
#include <cstdint>

namespace
{
struct NativeEventMethod
{
    const char* className;
    const char* methodName;
};

const NativeEventMethod kNativeEventMethods[kNativeEventKindCount] = {
    {"Display", "FireDisplaysUpdated"},
    {"ADBannerView", "FireBannerWasClicked"},
    {"ADBannerView", "FireBannerWasLoaded"},
    {"ADInterstitialAd", "FireInterstitialWasLoaded"},
};

std::atomic<uint8_t> s_NativeEventFlags[kNativeEventKindCount] = {};

NativeEventScriptInvoker s_Invoker = nullptr;
} // namespace

void RaiseNativeEvent(int kind)
{
    if (kind < 0 || kind >= kNativeEventKindCount)
        return;
    s_NativeEventFlags[kind].store(1, std::memory_order_relaxed);
}

void SetNativeEventScriptInvoker(NativeEventScriptInvoker invoker)
{
    s_Invoker = invoker;
}

void ProcessNativeEvents()
{
    for (int kind = 0; kind < kNativeEventKindCount; ++kind)
    {
        // Cleared before the call, so an event raised again by its own handler is not lost but
        // delivered next frame. A plain load first: nearly every frame raises nothing, and an
        // exchange is a locked write.
        if (s_NativeEventFlags[kind].load(std::memory_order_relaxed) == 0 ||
            s_NativeEventFlags[kind].exchange(0, std::memory_order_relaxed) == 0)
            continue;
        if (s_Invoker != nullptr)
            s_Invoker(kNativeEventMethods[kind].className, kNativeEventMethods[kind].methodName);
    }
}
