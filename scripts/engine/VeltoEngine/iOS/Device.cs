using System;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum ActivityIndicatorStyleKind
    {
        DontShow = -1,
        WhiteLarge = 0,
        White = 1,
        Gray = 2,
    }

    public enum MovieControlKind
    {
        Full = 0,
        Minimal = 1,
        CancelOnTouch = 2,
        Hidden = 3,
    }

    public enum MovieScalingKind
    {
        None = 0,
        AspectFit = 1,
        AspectFill = 2,
        Fill = 3,
    }

    public partial class Handheld
    {
        public Handheld() {}

        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode,
            FullScreenMovieScalingMode scalingMode)
        {
            return INTERNAL_CALL_PlayFullScreenMovie(path, ref bgColor, controlMode, scalingMode);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor, FullScreenMovieControlMode controlMode)
        {
            return PlayFullScreenMovie(path, bgColor, controlMode, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path, Color bgColor)
        {
            return PlayFullScreenMovie(path, bgColor, FullScreenMovieControlMode.Full, FullScreenMovieScalingMode.AspectFit);
        }

        public static bool PlayFullScreenMovie(string path)
        {
            return PlayFullScreenMovie(path, new Color(0f, 0f, 0f, 1f), FullScreenMovieControlMode.Full,
                FullScreenMovieScalingMode.AspectFit);
        }

        public static void SetActivityIndicatorStyle(ActivityIndicatorStyleKind style)
        {
            SetActivityIndicatorStyleImpl((int)style);
        }
    }

    public sealed partial class iPhoneInput
    {
        public iPhoneInput() {}

        // A new array on every read.
        public static iPhoneTouch[] touches
        {
            get
            {
                int count = touchCount;
                iPhoneTouch[] result = new iPhoneTouch[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetTouch(i);
                return result;
            }
        }

        public static iPhoneAccelerationEvent[] accelerationEvents
        {
            get
            {
                int count = accelerationEventCount;
                iPhoneAccelerationEvent[] result = new iPhoneAccelerationEvent[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetAccelerationEvent(i);
                return result;
            }
        }

        // The sensor facade's latest fix.
        public static LocationInfo lastLocation
        {
            get { return Input.location.lastData; }
        }
    }

    public partial class iPhoneSettings
    {
        public iPhoneSettings() {}

        public static void StartLocationServiceUpdates(float desiredAccuracyInMeters)
        {
            StartLocationServiceUpdates(desiredAccuracyInMeters, 10f);
        }

        public static void StartLocationServiceUpdates()
        {
            StartLocationServiceUpdates(10f, 10f);
        }
    }

    public partial class iPhoneUtils
    {
        public iPhoneUtils() {}

        public static void PlayMovie(string path, Color bgColor, int controlMode, int scalingMode)
        {
            INTERNAL_CALL_PlayMovie(path, ref bgColor, controlMode, scalingMode);
        }

        public static void PlayMovie(string path, Color bgColor, int controlMode)
        {
            PlayMovie(path, bgColor, controlMode, 1);
        }

        public static void PlayMovie(string path, Color bgColor)
        {
            PlayMovie(path, bgColor, 0, 1);
        }

        public static void PlayMovie(string path, Color bgColor, MovieControlKind controlMode, MovieScalingKind scalingMode)
        {
            PlayMovie(path, bgColor, (int)controlMode, (int)scalingMode);
        }

        public static void PlayMovie(string path, Color bgColor, MovieControlKind controlMode)
        {
            PlayMovie(path, bgColor, (int)controlMode, 1);
        }

        public static void PlayMovieURL(string url, Color bgColor, int controlMode, int scalingMode)
        {
            INTERNAL_CALL_PlayMovieURL(url, ref bgColor, controlMode, scalingMode);
        }

        public static void PlayMovieURL(string url, Color bgColor, int controlMode)
        {
            PlayMovieURL(url, bgColor, controlMode, 1);
        }

        public static void PlayMovieURL(string url, Color bgColor)
        {
            PlayMovieURL(url, bgColor, 0, 1);
        }

        public static void PlayMovieURL(string url, Color bgColor, MovieControlKind controlMode, MovieScalingKind scalingMode)
        {
            PlayMovieURL(url, bgColor, (int)controlMode, (int)scalingMode);
        }

        public static void PlayMovieURL(string url, Color bgColor, MovieControlKind controlMode)
        {
            PlayMovieURL(url, bgColor, (int)controlMode, 1);
        }
    }

    public sealed partial class iPhone
    {
        [DllImport("__Internal")]
        private static extern IntPtr VeltoNSObject_RetainObject(IntPtr obj);

        [DllImport("__Internal")]
        private static extern void VeltoNSObject_ReleaseObject(IntPtr obj);

        [DllImport("__Internal")]
        private static extern int VeltoNSError_Code(IntPtr errorObj);

        [DllImport("__Internal")]
        private static extern IntPtr VeltoNSError_Description(IntPtr errorObj);

        [DllImport("__Internal")]
        private static extern IntPtr VeltoNSError_Reason(IntPtr errorObj);

        [DllImport("__Internal")]
        private static extern IntPtr VeltoNSNotification_Name(IntPtr notificationObj);

        // The texts belong to their objects: copied at once as zero-terminated 8-bit strings.
        private static string CopyText(IntPtr text)
        {
            return text == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(text);
        }

        // A host error object, retained from construction until finalization.
        public sealed class NSError
        {
            private IntPtr _nativeError;

            private NSError(IntPtr nativeError)
            {
                _nativeError = VeltoNSObject_RetainObject(nativeError);
            }

            ~NSError()
            {
                VeltoNSObject_ReleaseObject(_nativeError);
            }

            public static NSError Create(IntPtr nativeError)
            {
                return nativeError == IntPtr.Zero ? null : new NSError(nativeError);
            }

            public int Code { get { return VeltoNSError_Code(_nativeError); } }
            public string Description { get { return CopyText(VeltoNSError_Description(_nativeError)); } }
            public string Reason { get { return CopyText(VeltoNSError_Reason(_nativeError)); } }
        }

        public sealed class NSNotification
        {
            private IntPtr _nativeNotification;

            private NSNotification(IntPtr nativeNotification)
            {
                _nativeNotification = VeltoNSObject_RetainObject(nativeNotification);
            }

            ~NSNotification()
            {
                VeltoNSObject_ReleaseObject(_nativeNotification);
            }

            public static NSNotification Create(IntPtr nativeNotification)
            {
                return nativeNotification == IntPtr.Zero ? null : new NSNotification(nativeNotification);
            }

            public string Name { get { return CopyText(VeltoNSNotification_Name(_nativeNotification)); } }
        }
    }
}
