using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum LocationServiceStatus
    {
        Stopped = 0,
        Initializing = 1,
        Running = 2,
        Failed = 3,
    }

    // One location as the platform last reported it.
    [StructLayout(LayoutKind.Sequential)]
    public struct LocationInfo
    {
        private double m_Timestamp;
        private float m_Latitude;
        private float m_Longitude;
        private float m_Altitude;
        private float m_HorizontalAccuracy;
        private float m_VerticalAccuracy;

        // Seconds since 1970-01-01 00:00 UTC.
        public double timestamp { get { return m_Timestamp; } }
        public float latitude { get { return m_Latitude; } }
        public float longitude { get { return m_Longitude; } }
        public float altitude { get { return m_Altitude; } }
        public float horizontalAccuracy { get { return m_HorizontalAccuracy; } }
        public float verticalAccuracy { get { return m_VerticalAccuracy; } }
    }

    // The motion manager's values; there is one gyroscope, so the index changes nothing.
    public sealed class Gyroscope
    {
        private int m_GyroIndex;

        internal Gyroscope(int index)
        {
            m_GyroIndex = index;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 rotationRate_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 rotationRateUnbiased_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 gravity_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 userAcceleration_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion attitude_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool getEnabled_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void setEnabled_Internal(int idx, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float getUpdateInterval_Internal(int idx);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void setUpdateInterval_Internal(int idx, float interval);

        public Vector3 rotationRate { get { return rotationRate_Internal(m_GyroIndex); } }
        public Vector3 rotationRateUnbiased { get { return rotationRateUnbiased_Internal(m_GyroIndex); } }
        public Vector3 gravity { get { return gravity_Internal(m_GyroIndex); } }
        public Vector3 userAcceleration { get { return userAcceleration_Internal(m_GyroIndex); } }
        public Quaternion attitude { get { return attitude_Internal(m_GyroIndex); } }

        public bool enabled
        {
            get { return getEnabled_Internal(m_GyroIndex); }
            set { setEnabled_Internal(m_GyroIndex, value); }
        }

        // Clamped to 1/60..1 s; kept only once the motion manager exists.
        public float updateInterval
        {
            get { return getUpdateInterval_Internal(m_GyroIndex); }
            set { setUpdateInterval_Internal(m_GyroIndex, value); }
        }
    }

    public sealed class LocationService
    {
        public LocationService() {}

        public extern bool isEnabledByUser
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern LocationServiceStatus status
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The stored record even while the service is not running (a console line says so).
        public extern LocationInfo lastData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Metres; nothing changes while the service runs.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);

        public void Start(float desiredAccuracyInMeters)
        {
            Start(desiredAccuracyInMeters, 10F);
        }

        public void Start()
        {
            Start(10F, 10F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();
    }

    public sealed class Compass
    {
        public Compass() {}

        public extern float magneticHeading
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float trueHeading
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float headingAccuracy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Vector3 rawVector
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern double timestamp
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // True only while headings arrive.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
