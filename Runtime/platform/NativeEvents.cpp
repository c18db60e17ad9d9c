#include "Runtime/platform/NativeEvents.h"

#include <atomic>
#include <cstdint>

#include "Runtime/core/utility/FrameCode.h"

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

// One bit per kind: a frame that raised nothing costs one load.
std::atomic<uint32_t> s_NativeEventFlags{0};
static_assert(kNativeEventKindCount <= 32, "one bit per event kind");

NativeEventScriptInvoker s_Invoker = nullptr;
} // namespace

void RaiseNativeEvent(int kind)
{
    if (kind < 0 || kind >= kNativeEventKindCount)
        return;
    s_NativeEventFlags.fetch_or(1u << kind, std::memory_order_relaxed);
}

void SetNativeEventScriptInvoker(NativeEventScriptInvoker invoker)
{
    s_Invoker = invoker;
}

VELTO_FRAME_CODE void ProcessNativeEvents()
{
    if (s_NativeEventFlags.load(std::memory_order_relaxed) == 0)
        return;
    for (int kind = 0; kind < kNativeEventKindCount; ++kind)
    {
        // Cleared before the call, so an event raised again by its own handler is not lost but
        // delivered next frame.
        const uint32_t bit = 1u << kind;
        if ((s_NativeEventFlags.fetch_and(~bit, std::memory_order_relaxed) & bit) == 0)
            continue;
        if (s_Invoker != nullptr)
            s_Invoker(kNativeEventMethods[kind].className, kNativeEventMethods[kind].methodName);
    }
}
