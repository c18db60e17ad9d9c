using System;
using System.Collections.Generic;
using VeltoEngine;

// Script classes with every field kind the field serialization knows, for the field tests.
#pragma warning disable 0169, 0414, 0649

namespace FieldScripts
{
    public enum IntMode
    {
        First,
        Second,
        Third,
    }

    public enum ByteMode : byte
    {
        Low,
        Middle,
        High,
    }

    public enum ShortMode : short
    {
        Off,
        On,
    }

    [Serializable]
    public class Inner
    {
        public int number;
        public string text;
        public AllKinds target;
    }

    [Serializable]
    public struct InnerStruct
    {
        public float weight;
        public int count;
    }

    [Serializable]
    public class PlainInner
    {
        public int number;
    }

    public class AllKinds : MonoBehaviour
    {
        public bool flag;
        public byte small;
        public int number;
        public float single;
        public double precise;
        public string text;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Rect rect;
        public Quaternion rotation;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public LayerMask mask;
        public IntMode intMode;
        public ByteMode byteMode;
        public AllKinds other;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public Inner inner;
        public InnerStruct innerStruct;
        public int[] ints;
        public List<float> floats;
        public string[] strings;
        public bool[] bools;
        public Vector3[] vectors;
        public Matrix4x4[] matrices;
        public AllKinds[] others;
        public Inner[] inners;
        public List<InnerStruct> structs;
        public RectOffset[] offsets;
        public GUIStyle[] styles;
        public AnimationCurve[] curves;

        // A value in every field; `peer` is the object reference.
        public void Fill(AllKinds peer)
        {
            flag = true;
            small = 200;
            number = -123456;
            single = 1.5F;
            precise = 2.25;
            text = "h\u00e9llo";
            v2 = new Vector2(1, 2);
            v3 = new Vector3(3, 4, 5);
            v4 = new Vector4(6, 7, 8, 9);
            rect = new Rect(10, 11, 12, 13);
            rotation = new Quaternion(0.1F, 0.2F, 0.3F, 0.4F);
            matrix.m00 = 0; matrix.m10 = 1; matrix.m20 = 2; matrix.m30 = 3;
            matrix.m01 = 4; matrix.m11 = 5; matrix.m21 = 6; matrix.m31 = 7;
            matrix.m02 = 8; matrix.m12 = 9; matrix.m22 = 10; matrix.m32 = 11;
            matrix.m03 = 12; matrix.m13 = 13; matrix.m23 = 14; matrix.m33 = 15;
            bounds = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 6, 8));
            color = new Color(0.25F, 0.5F, 0.75F, 1);
            color32 = new Color32(1, 2, 3, 4);
            mask = 0x55;
            intMode = IntMode.Third;
            byteMode = ByteMode.High;
            other = peer;
            curve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(2, 3));
            gradient = new Gradient();
            offset = new RectOffset(1, 2, 3, 4);
            style = new GUIStyle();
            style.name = "box";
            inner = new Inner();
            inner.number = 77;
            inner.text = "inside";
            inner.target = peer;
            innerStruct.weight = 0.5F;
            innerStruct.count = 9;
            ints = new int[] { 1, 2, 3 };
            floats = new List<float> { 0.5F, 1.5F };
            strings = new string[] { "a", "", "ccc" };
            bools = new bool[] { true, false, true };
            vectors = new Vector3[] { new Vector3(1, 2, 3) };
            matrices = new Matrix4x4[] { matrix, matrix };
            others = new AllKinds[] { peer, null, this };
            inners = new Inner[] { new Inner(), new Inner() };
            inners[1].number = 5;
            inners[1].text = "second";
            structs = new List<InnerStruct> { innerStruct };
            offsets = new RectOffset[] { new RectOffset(5, 6, 7, 8) };
            styles = new GUIStyle[] { new GUIStyle(), new GUIStyle() };
            styles[1].name = "label";
            curves = new AnimationCurve[] { new AnimationCurve(new Keyframe(1, 2)) };
        }

        static string Keys(AnimationCurve c)
        {
            if (c == null)
                return "null";
            string text = "";
            foreach (Keyframe k in c.keys)
                text += k.time + ":" + k.value + ":" + k.inTangent + ":" + k.outTangent + ";";
            return text;
        }

        static string Offset(RectOffset o)
        {
            return o == null ? "null" : o.left + "," + o.right + "," + o.top + "," + o.bottom;
        }

        static string Join<T>(IEnumerable<T> items, Func<T, string> describe)
        {
            if (items == null)
                return "null";
            string text = "[";
            foreach (T item in items)
                text += describe(item) + ";";
            return text + "]";
        }

        static string InnerText(Inner i)
        {
            return i == null ? "null" : i.number + "/" + i.text + "/" + (i.target == null ? "null" : i.target.name);
        }

        // Every field as text, references by name, so two objects can be compared as strings.
        public string Describe()
        {
            return string.Join("|", new string[] {
                flag.ToString(), small.ToString(), number.ToString(), single.ToString("R"), precise.ToString("R"),
                text == null ? "null" : "'" + text + "'", v2.x + "," + v2.y, v3.x + "," + v3.y + "," + v3.z,
                v4.x + "," + v4.y + "," + v4.z + "," + v4.w, rect.x + "," + rect.y + "," + rect.width + "," + rect.height,
                rotation.x + "," + rotation.y + "," + rotation.z + "," + rotation.w,
                matrix.m00 + "," + matrix.m10 + "," + matrix.m01 + "," + matrix.m33 + "," + matrix.m23,
                bounds.Equals(new Bounds(new Vector3(1, 1, 1), new Vector3(4, 6, 8))).ToString(),
                color.r + "," + color.g + "," + color.b + "," + color.a,
                color32.r + "," + color32.g + "," + color32.b + "," + color32.a, mask.value.ToString(),
                intMode.ToString(), byteMode.ToString(), other == null ? "null" : other.name,
                Keys(curve), gradient == null ? "null" : "gradient", Offset(offset),
                style == null ? "null" : "'" + style.name + "'", InnerText(inner),
                innerStruct.weight + "," + innerStruct.count,
                Join(ints, x => x.ToString()), Join(floats, x => x.ToString()), Join(strings, x => x == null ? "null" : "'" + x + "'"),
                Join(bools, x => x.ToString()), Join(vectors, x => x.x + "," + x.y + "," + x.z),
                Join(matrices, x => x.m00 + "," + x.m10 + "," + x.m33), Join(others, x => x == null ? "null" : x.name),
                Join(inners, InnerText), Join(structs, x => x.weight + "," + x.count), Join(offsets, Offset),
                Join(styles, x => x == null ? "null" : "'" + x.name + "'"), Join(curves, Keys) });
        }
    }

    public class Selection : MonoBehaviour
    {
        private int hidden;
        [SerializeField]
        private int kept;
        public static int shared;
        public readonly int fixedOnce;
        public const int constant = 1;
        [NonSerialized]
        public int notSerialized;
        public long wide;
        public short narrow;
        public char letter;
        public uint unsignedNumber;
        public ShortMode shortMode;
        public Selection self;
        public Action handler;
        public int last;
    }

    [SerializePrivateVariables]
    public class PrivateAll : MonoBehaviour
    {
        private int first;
        private float second;
    }

    public class BaseScript : MonoBehaviour
    {
        public int baseField;
    }

    public class DerivedScript : BaseScript
    {
        public int derivedField;
    }

    public class TreeScript : MonoBehaviour
    {
        public int number;
        public string text;
        public bool flag;
        public Texture[] textures;
        public List<Inner> inners;
        public Color32 color32;
        public Color color;
        public LayerMask mask;
    }

    // Plain fields back to back: read as one block.
    public class PlainRun : MonoBehaviour
    {
        public int a;
        public float b;
        public int c;
        public float d;
    }

    public class Layout : MonoBehaviour
    {
        public bool flag;
        public int number;
        public string text;
        public int[] six;
        public byte[] bytes;
    }

    // Nine nested classes: class-typed fields of the class walked at depth 8 are left out, its
    // struct and int fields stay.
    [Serializable] public class L1 { public int v; public L2 next; }
    [Serializable] public class L2 { public int v; public L3 next; }
    [Serializable] public class L3 { public int v; public L4 next; }
    [Serializable] public class L4 { public int v; public L5 next; }
    [Serializable] public class L5 { public int v; public L6 next; }
    [Serializable] public class L6 { public int v; public L7 next; }
    [Serializable] public class L7 { public int v; public L8 next; }
    [Serializable] public class L8 { public int v; public L9 next; public InnerStruct st; public int[] list; }
    [Serializable] public class L9 { public int v; }

    public class Deep : MonoBehaviour
    {
        public L1 chain;
    }

    public class Callbacks : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int value;
        public int beforeCalls;
        public int afterCalls;
        public int valueSeenAfter;

        public void OnBeforeSerialize()
        {
            ++beforeCalls;
            value = 42;
        }

        public void OnAfterDeserialize()
        {
            ++afterCalls;
            valueSeenAfter = value;
        }
    }

    public class References : MonoBehaviour
    {
        public int number;
        public string text;
        public AnimationCurve curve;
        public PlainInner plain;
        public AllKinds target;
        public AllKinds[] targets;
        public GUIStyle style;
        public Inner holder;
    }

    // The content-builder scene: Awake sees what the scene stored.
    public class Spawner : MonoBehaviour
    {
        public int count;
        public float speed;
        public string label;
        public int[] waves;
        public Spawner partner;
        public int countInAwake = -1;
        public string labelInAwake;

        void Awake()
        {
            countInAwake = count;
            labelInAwake = label;
        }
    }
}
