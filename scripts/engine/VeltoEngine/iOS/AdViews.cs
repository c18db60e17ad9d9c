using System;

namespace VeltoEngine
{
    // One banner ad. The native banner works in screen-normalised coordinates; scripts see pixels.
    public sealed partial class ADBannerView
    {
        // Passed unchanged to the native banner.
        public enum BannerLayout
        {
            Top = 0,
            Bottom = 1,
            Manual = 2,
        }

        public enum BannerType
        {
            Banner = 0,
            MediumRect = 1,
        }

        public delegate void BannerClickedHandler();

        public delegate void BannerLoadedHandler();

        // Written only through bannerLayout: the constructor hands its layout to the banner alone.
        private BannerLayout _layout;
        private IntPtr _bannerView;

        private static BannerClickedHandler s_BannerClicked;
        private static BannerLoadedHandler s_BannerLoaded;

        public static event BannerClickedHandler bannerClicked
        {
            add { lock (typeof(ADBannerView)) s_BannerClicked = (BannerClickedHandler)Delegate.Combine(s_BannerClicked, value); }
            remove { lock (typeof(ADBannerView)) s_BannerClicked = (BannerClickedHandler)Delegate.Remove(s_BannerClicked, value); }
        }

        public static event BannerLoadedHandler bannerLoaded
        {
            add { lock (typeof(ADBannerView)) s_BannerLoaded = (BannerLoadedHandler)Delegate.Combine(s_BannerLoaded, value); }
            remove { lock (typeof(ADBannerView)) s_BannerLoaded = (BannerLoadedHandler)Delegate.Remove(s_BannerLoaded, value); }
        }

        public ADBannerView(BannerType type, BannerLayout layout)
        {
            _bannerView = Native_CreateBanner((int)type, (int)layout);
        }

        ~ADBannerView()
        {
            Native_DestroyBanner(_bannerView);
        }

        public static bool IsTypeAvailable(BannerType type)
        {
            return Native_BannerTypeAvailable((int)type);
        }

        public bool isLoaded { get { return Native_BannerAdLoaded(_bannerView); } }

        public bool isVisible
        {
            get { return Native_BannerAdVisible(_bannerView); }
            set { Native_ShowBanner(_bannerView, value); }
        }

        public BannerLayout bannerLayout
        {
            get { return _layout; }
            set
            {
                _layout = value;
                Native_LayoutBanner(_bannerView, (int)_layout);
            }
        }

        public Vector2 screenPosition
        {
            get
            {
                Vector2 pos;
                Native_BannerPosition(_bannerView, out pos);
                return NormalizedToScreen(pos);
            }
            set
            {
                Vector2 pos = new Vector2(value.x / (float)Screen.width, value.y / (float)Screen.height);
                Native_MoveBanner(_bannerView, pos);
            }
        }

        public Vector2 screenSize
        {
            get
            {
                Vector2 size;
                Native_BannerSize(_bannerView, out size);
                return NormalizedToScreen(size);
            }
        }

        private static Vector2 NormalizedToScreen(Vector2 v)
        {
            return new Vector2(v.x * (float)Screen.width, v.y * (float)Screen.height);
        }

        internal static void Native_MoveBanner(IntPtr view, Vector2 pos)
        {
            INTERNAL_CALL_Native_MoveBanner(view, ref pos);
        }

        private static void FireBannerWasClicked()
        {
            if (s_BannerClicked != null)
                s_BannerClicked();
        }

        private static void FireBannerWasLoaded()
        {
            if (s_BannerLoaded != null)
                s_BannerLoaded();
        }
    }

    public sealed partial class ADInterstitialAd
    {
        public delegate void InterstitialLoadedHandler();

        private IntPtr interstitialView;
        private static InterstitialLoadedHandler s_InterstitialLoaded;

        public static event InterstitialLoadedHandler interstitialLoaded
        {
            add { lock (typeof(ADInterstitialAd)) s_InterstitialLoaded = (InterstitialLoadedHandler)Delegate.Combine(s_InterstitialLoaded, value); }
            remove { lock (typeof(ADInterstitialAd)) s_InterstitialLoaded = (InterstitialLoadedHandler)Delegate.Remove(s_InterstitialLoaded, value); }
        }

        public ADInterstitialAd(bool autoReload)
        {
            interstitialView = Native_CreateInterstitial(autoReload);
        }

        public ADInterstitialAd() : this(false) {}

        ~ADInterstitialAd()
        {
            Native_DestroyInterstitial(interstitialView);
        }

        public static bool interstitialAvailable { get { return Native_InterstitialAvailable(); } }

        public bool isLoaded { get { return Native_InterstitialAdLoaded(interstitialView); } }

        public void Present()
        {
            if (isLoaded)
                Native_ShowInterstitial(interstitialView);
            else
                Debug.Log("ADInterstitialAd is not loaded yet.");
        }

        public void Reload()
        {
            Native_ReloadInterstitial(interstitialView);
        }

        private static void FireInterstitialWasLoaded()
        {
            if (s_InterstitialLoaded != null)
                s_InterstitialLoaded();
        }
    }
}
