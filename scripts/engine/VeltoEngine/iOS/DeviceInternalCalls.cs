using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // The native side of the device classes; their script API is written over these calls.
    public enum FullScreenMovieControlMode
    {
        Full = 0,
        Minimal = 1,
        CancelOnInput = 2,
        Hidden = 3,
    }

    public enum iPhoneScreenOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
    }

    public enum FullScreenMovieScalingMode
    {
        None = 0,
        AspectFit = 1,
        AspectFill = 2,
        Fill = 3,
    }

    public partial class Handheld
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool INTERNAL_CALL_PlayFullScreenMovie(string path, ref Color bgColor,
            FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();

        public static extern bool use32BitDisplayBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetActivityIndicatorStyleImpl(int style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetActivityIndicatorStyle();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopActivityIndicator();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearShaderCache();
    }

    public sealed partial class iPhone
    {
        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string path);

        public static extern string vendorIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string advertisingIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool advertisingTrackingEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public partial class iPhoneUtils
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void INTERNAL_CALL_PlayMovie(string path, ref Color bgColor, int controlMode, int scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void INTERNAL_CALL_PlayMovieURL(string url, ref Color bgColor, int controlMode, int scalingMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vibrate();
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    // The native keyboard record's pointer is the first field.
    [StructLayout(LayoutKind.Sequential)]
    public partial class TouchScreenKeyboard
    {
        [NonSerialized]
        internal IntPtr keyboardWrapper;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void TouchScreenKeyboard_InternalConstructorHelper(
            ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string textPlaceholder);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Destroy();

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool done
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool wasCanceled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Rect area
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // False when the device runs without its on-screen keyboard.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_HasOnScreenKeyboard();
    }

    // The older classes' touch and acceleration records: the same layouts as the shell's.
    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneTouch
    {
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_RawPosition;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private int m_Phase;

        public int fingerId { get { return m_FingerId; } }
        public Vector2 position { get { return m_Position; } }
        public Vector2 deltaPosition { get { return m_PositionDelta; } }
        public float deltaTime { get { return m_TimeDelta; } }
        public int tapCount { get { return m_TapCount; } }
        public int phase { get { return m_Phase; } }
        public int touchId { get { return m_FingerId; } }
        public Vector2 positionDelta { get { return m_PositionDelta; } }
        public Vector2 positionChange { get { return m_PositionDelta; } }
        public float timeDelta { get { return m_TimeDelta; } }
        public float timeChange { get { return m_TimeDelta; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneAccelerationEvent
    {
        private Vector3 m_Acceleration;
        private float m_TimeDelta;

        public Vector3 acceleration { get { return m_Acceleration; } }
        public float deltaTime { get { return m_TimeDelta; } }
        public float timeDelta { get { return m_TimeDelta; } }
        public float timeChange { get { return m_TimeDelta; } }
    }

    public sealed partial class iPhoneInput
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern iPhoneTouch GetTouch(int index);

        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern iPhoneAccelerationEvent GetAccelerationEvent(int index);

        public static extern int accelerationEventCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Vector3 acceleration
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    // Passed by value with both texts.
    [StructLayout(LayoutKind.Sequential)]
    internal struct iPhoneKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
        public string text;
        public string textPlaceholder;
    }

    // The older keyboard class: the same native record in its first field.
    [StructLayout(LayoutKind.Sequential)]
    public partial class iPhoneKeyboard
    {
        [NonSerialized]
        internal IntPtr keyboardWrapper;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void iPhoneKeyboard_InternalConstructorHelper(iPhoneKeyboard_InternalConstructorHelperArguments arguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Destroy();

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool hideInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool done
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Rect area
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool visible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public partial class iPhoneSettings
    {
        public static extern iPhoneScreenOrientation screenOrientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool screenCanDarken
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string uniqueIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string systemName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string systemVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string model
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool verticalOrientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int locationServiceStatus
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool locationServiceEnabledByUser
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartLocationServiceUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopLocationServiceUpdates();
    }
}
