using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The native side of the ad views: handles are the shell's banner and interstitial objects.
    public sealed partial class ADBannerView
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Native_BannerTypeAvailable(int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IntPtr Native_CreateBanner(int type, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_ShowBanner(IntPtr banner, bool show);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void INTERNAL_CALL_Native_MoveBanner(IntPtr banner, ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_LayoutBanner(IntPtr banner, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_BannerPosition(IntPtr banner, out Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_BannerSize(IntPtr banner, out Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Native_BannerAdLoaded(IntPtr banner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Native_BannerAdVisible(IntPtr banner);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_DestroyBanner(IntPtr banner);
    }

    public sealed partial class ADInterstitialAd
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Native_InterstitialAvailable();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IntPtr Native_CreateInterstitial(bool autoReload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_ShowInterstitial(IntPtr view);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_ReloadInterstitial(IntPtr view);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Native_InterstitialAdLoaded(IntPtr view);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Native_DestroyInterstitial(IntPtr view);
    }
}
