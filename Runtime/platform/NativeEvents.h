#pragma once
// Native event flags: shell callbacks raise them, the player loop turns each raised flag into one
// call of a fixed static script method, once per frame on the main thread. Raising a flag twice
// before the loop gets to it still gives one call.

enum NativeEventKind
{
    kNativeEventDisplayListChanged = 0,
    kNativeEventBannerClicked = 1,
    kNativeEventBannerLoaded = 2,
    kNativeEventInterstitialLoaded = 3,
    kNativeEventKindCount = 4,
};

// Kinds outside 0..3 are ignored.
void RaiseNativeEvent(int kind);

// Calls a static script method with no arguments, for the class and method names of the engine
// script module ("Display" "FireDisplaysUpdated", ...); the scripting host installs it.
typedef void (*NativeEventScriptInvoker)(const char* className, const char* methodName);
// Null: raised events are cleared without a call.
void SetNativeEventScriptInvoker(NativeEventScriptInvoker invoker);

// Once per frame: for each kind in order, a raised flag is cleared and its method invoked.
void ProcessNativeEvents();
