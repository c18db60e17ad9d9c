using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum ParticleSystemSimulationSpace
    {
        Local = 0,
        World = 1
    }

    // The module-based particle system. Playback calls act on the system and, by default, on every
    // system below it whose parents all hold one.
    public sealed class ParticleSystem : Component
    {
        // One live particle as the engine stores it; rotations are radians inside, degrees outside.
        [StructLayout(LayoutKind.Sequential)]
        public struct Particle
        {
            private Vector3 m_Position;
            private Vector3 m_Velocity;
            private Vector3 m_AnimatedVelocity;
            private Vector3 m_AxisOfRotation;
            private float m_Rotation;
            private float m_AngularVelocity;
            private float m_Size;
            private Color32 m_Color;
            private uint m_RandomSeed;
            private float m_Lifetime;
            private float m_StartLifetime;
            private float m_EmitAccumulator0;
            private float m_EmitAccumulator1;

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            public Vector3 rotationAxis { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            public uint randomSeed { get { return m_RandomSeed; } set { m_RandomSeed = value; } }

            public float rotation
            {
                get { return m_Rotation * 57.29578F; }
                set { m_Rotation = value * 0.017453292F; }
            }

            public float angularVelocity
            {
                get { return m_AngularVelocity * 57.29578F; }
                set { m_AngularVelocity = value * 0.017453292F; }
            }

            // The seed's four bytes read as a float, and back.
            public float seedAsFloat
            {
                get { return BitConverter.ToSingle(BitConverter.GetBytes(m_RandomSeed), 0); }
                set { m_RandomSeed = BitConverter.ToUInt32(BitConverter.GetBytes(value), 0); }
            }
        }

        [StructLayout(LayoutKind.Sequential)]
        public struct CollisionEvent
        {
            private Vector3 m_Intersection;
            private Vector3 m_Normal;
            private Vector3 m_Velocity;
            private int m_ColliderInstanceID;

            public Vector3 intersection { get { return m_Intersection; } }
            public Vector3 normal { get { return m_Normal; } }
            public Vector3 velocity { get { return m_Velocity; } }
            public Component collider { get { return InstanceIDToCollider(m_ColliderInstanceID); } }
        }

        public ParticleSystem() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Component InstanceIDToCollider(int instanceID);

        public extern float startDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPaused { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int safeCollisionEventSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float emissionRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startLifetime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float gravityModifier { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int maxParticles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ParticleSystemSimulationSpace simulationSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern uint randomSeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color startColor
        {
            get
            {
                Color value = new Color();
                INTERNAL_get_startColor(out value);
                return value;
            }
            set { INTERNAL_set_startColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_startColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_startColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParticles(Particle[] particles, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetCollisionEvents(GameObject go, CollisionEvent[] collisionEvents);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Simulate(float t, bool restart);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Play();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Stop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Pause();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Clear();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_IsAlive();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Emit(ref Particle particle);

        public void Simulate(float t) { Simulate(t, true, true); }
        public void Simulate(float t, bool withChildren) { Simulate(t, withChildren, true); }

        public void Simulate(float t, bool withChildren, bool restart)
        {
            if (!withChildren)
            {
                Internal_Simulate(t, restart);
                return;
            }
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                family[i].Internal_Simulate(t, restart);
        }

        public void Play() { Play(true); }
        public void Stop() { Stop(true); }
        public void Pause() { Pause(true); }
        public void Clear() { Clear(true); }

        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play();
                return;
            }
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                family[i].Internal_Play();
        }

        public void Stop(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Stop();
                return;
            }
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                family[i].Internal_Stop();
        }

        public void Pause(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Pause();
                return;
            }
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                family[i].Internal_Pause();
        }

        public void Clear(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Clear();
                return;
            }
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                family[i].Internal_Clear();
        }

        public bool IsAlive() { return IsAlive(true); }

        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive();
            ParticleSystem[] family = CollectParticleSystemFamily(this);
            for (int i = 0; i < family.Length; i++)
                if (family[i].Internal_IsAlive())
                    return true;
            return false;
        }

        public void Emit(int count)
        {
            INTERNAL_CALL_Emit(this, count);
        }

        public void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
        {
            Particle particle = new Particle();
            particle.position = position;
            particle.velocity = velocity;
            particle.lifetime = lifetime;
            particle.startLifetime = lifetime;
            particle.size = size;
            particle.rotation = 0F;
            particle.angularVelocity = 0F;
            particle.color = color;
            particle.randomSeed = 5;
            Internal_Emit(ref particle);
        }

        public void Emit(Particle particle)
        {
            Internal_Emit(ref particle);
        }

        // The system first, then depth first every child system; a child without one hides its subtree.
        internal static ParticleSystem[] CollectParticleSystemFamily(ParticleSystem root)
        {
            if (!root)
                return null;
            List<ParticleSystem> systems = new List<ParticleSystem>();
            systems.Add(root);
            CollectChildParticleSystems(root.transform, systems);
            return systems.ToArray();
        }

        internal static void CollectChildParticleSystems(Transform transform, List<ParticleSystem> systems)
        {
            IEnumerator enumerator = transform.GetEnumerator();
            try
            {
                while (enumerator.MoveNext())
                {
                    Transform child = (Transform)enumerator.Current;
                    ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                    if (system)
                    {
                        systems.Add(system);
                        CollectChildParticleSystems(child, systems);
                    }
                }
            }
            finally
            {
                IDisposable disposable = enumerator as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
        }
    }

    public enum ParticleSystemRenderMode
    {
        Billboard = 0,
        Stretch = 1,
        HorizontalBillboard = 2,
        VerticalBillboard = 3,
        Mesh = 4
    }

    // The drawing settings of a particle system, read and written unchecked.
    public sealed class ParticleSystemRenderer : Renderer
    {
        public ParticleSystemRenderer() {}

        public extern ParticleSystemRenderMode renderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lengthScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float velocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float cameraVelocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxParticleSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The mesh drawn for each particle in mesh mode.
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
