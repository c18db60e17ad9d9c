using System;
using System.Runtime.CompilerServices;
using System.Threading;

namespace VeltoEngine
{
    // A sound asset: from the player's data, from the microphone, or made by script with Create,
    // whose reader callback then supplies the samples whenever the engine reads the clip.
    public sealed class AudioClip : Object
    {
        public delegate void PCMReaderCallback(float[] data);
        public delegate void PCMSetPositionCallback(int position);

        const long kMaxDataBytes = 0x7FFFFFFF;

        private PCMReaderCallback m_PCMReaderCallback;
        private PCMSetPositionCallback m_PCMSetPositionCallback;

        public AudioClip() {}

        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int samples
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int channels
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isReadyToPlay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool is3D,
                                       bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, is3D, stream, null, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool is3D,
                                       bool stream, PCMReaderCallback pcmreadercallback)
        {
            return Create(name, lengthSamples, channels, frequency, is3D, stream, pcmreadercallback, null);
        }

        // Every argument is checked before the engine is asked, so a refused Create leaves nothing.
        // The callbacks are attached before the engine sets the clip up: it may read at once.
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool is3D,
                                       bool stream, PCMReaderCallback pcmreadercallback,
                                       PCMSetPositionCallback pcmsetpositioncallback)
        {
            if (name == null)
                throw new NullReferenceException();
            if (lengthSamples <= 0)
                throw new ArgumentException("Length of created clip must be larger than 0", "lengthSamples");
            if (channels <= 0)
                throw new ArgumentException("Number of channels in created clip must be greater than 0", "channels");
            if (frequency <= 0)
                throw new ArgumentException("Frequency in created clip must be greater than 0", "frequency");
            // In 64 bits: the sample data of 32-bit floats must stay below 2 GiB.
            long bytes = (long)lengthSamples * (long)channels * 4L;
            if (bytes > kMaxDataBytes)
                throw new ArgumentException("Created clip is too large: " + lengthSamples + " samples of " + channels +
                                            " channels", "lengthSamples");
            AudioClip clip = Construct_Internal();
            if (pcmreadercallback != null)
                clip.m_PCMReaderCallback += pcmreadercallback;
            if (pcmsetpositioncallback != null)
                clip.m_PCMSetPositionCallback += pcmsetpositioncallback;
            clip.Init_Internal(name, lengthSamples, channels, frequency, is3D, stream);
            return clip;
        }

        // The engine calls these by name, possibly on the audio thread: one read of the field.
        private void InvokePCMReaderCallback_Internal(float[] data)
        {
            PCMReaderCallback callback = m_PCMReaderCallback;
            if (callback != null)
                callback(data);
        }

        private void InvokePCMSetPositionCallback_Internal(int position)
        {
            PCMSetPositionCallback callback = m_PCMSetPositionCallback;
            if (callback != null)
                callback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool is3D,
                                          bool stream);

        public event PCMReaderCallback readerCallback
        {
            add
            {
                Monitor.Enter(this);
                try { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Combine(m_PCMReaderCallback, value); }
                finally { Monitor.Exit(this); }
            }
            remove
            {
                Monitor.Enter(this);
                try { m_PCMReaderCallback = (PCMReaderCallback)Delegate.Remove(m_PCMReaderCallback, value); }
                finally { Monitor.Exit(this); }
            }
        }

        public event PCMSetPositionCallback setPositionCallback
        {
            add
            {
                Monitor.Enter(this);
                try
                {
                    m_PCMSetPositionCallback =
                        (PCMSetPositionCallback)Delegate.Combine(m_PCMSetPositionCallback, value);
                }
                finally { Monitor.Exit(this); }
            }
            remove
            {
                Monitor.Enter(this);
                try
                {
                    m_PCMSetPositionCallback =
                        (PCMSetPositionCallback)Delegate.Remove(m_PCMSetPositionCallback, value);
                }
                finally { Monitor.Exit(this); }
            }
        }
    }
}
