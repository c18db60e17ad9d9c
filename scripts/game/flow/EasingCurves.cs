using System;
using System.Globalization;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;
using System.Xml.Serialization;
using VeltoEngine;

// Static helpers of the game scripts: two easing evaluators (the classic start/change/time/duration
// curves 0-9, and the tween library's easing numbers 1-32 from start to end), direction angles, a
// clock text, an XML export and display names. Constants that take part in arithmetic are static
// fields, so that the compiler folds nothing in single precision.
public class EasingCurves : MonoBehaviour
{
    internal const string LeadingZero = "0";
    internal const string HourMinuteSeparator = ":";
    internal const string MorningSuffix = " AM";
    internal const string AfternoonSuffix = " PM";
    internal const string SaveFolder = "/Export";
    internal const string SaveFile = "/export.xml";

    private static readonly float Pi = 3.1415927F;
    private static readonly float HalfPi = 1.5707964F;
    private static readonly float TwoPi = 6.2831855F;
    private static readonly float Two = 2F;
    private static readonly float BackOvershoot = 1.70158F;
    private static readonly float ElasticPeriod = 0.3F;
    private static readonly float ElasticPhase = 0.3F / 4F;
    private static readonly float SpringPower = 2.2F;
    private static readonly float BounceScale = 7.5625F;
    private static readonly float BounceBound1 = 0.36363637F;
    private static readonly float BounceBound2 = 0.72727275F;
    private static readonly double BounceBound3 = 0.9090909090909091;
    private static readonly float BounceCentre1 = 0.54545456F;
    private static readonly float BounceCentre2 = 0.8181818F;
    private static readonly float BounceCentre3 = 0.95454544F;
    // Made at the first name to prettify: building them in the type's initialiser put the pattern
    // compiler in front of every curve's first evaluation.
    private static Regex s_NamePrefix;
    private static Regex s_WordBreak;
    private static readonly string WordSeparator = " ";

    // b the start, c the change, t the time, d the duration; a type outside 0..9 gives type 0.
    public static float Evaluate(int type, float b, float c, float t, float d)
    {
        switch (type)
        {
            case 1:
                return -c * Mathf.Cos(t / d * HalfPi) + c + b;
            case 2:
                return c * Mathf.Sin(t / d * HalfPi) + b;
            case 3:
            {
                float u = t / (d / 2F);
                if (u < 1F)
                    return -c / 2F * (Mathf.Sqrt(1F - u * u) - 1F) + b;
                float v = u - 2F;
                return c / 2F * (Mathf.Sqrt(1F - v * v) + 1F) + b;
            }
            case 4:
            {
                float u = t / d;
                return -c * (Mathf.Sqrt(1F - u * u) - 1F) + b;
            }
            case 5:
            {
                float u = t / d - 1F;
                return c * Mathf.Sqrt(1F - u * u) + b;
            }
            case 6:
            {
                if (t == 0F)
                    return b;
                if (t == d)
                    return b + c;
                float u = t / (d / 2F);
                if (u < 1F)
                    return c / 2F * Mathf.Pow(Two, 10F * (u - 1F)) + b;
                return c / 2F * (2F - Mathf.Pow(Two, -10F * (u - 1F))) + b;
            }
            case 7:
                if (t == 0F)
                    return b;
                return c * Mathf.Pow(Two, 10F * (t / d - 1F)) + b;
            case 8:
                if (t == d)
                    return b + c;
                return c * (1F - Mathf.Pow(Two, -10F * t / d)) + b;
            case 9:
                if (t < d / 2F)
                    return c * Mathf.Sin(2F * t / d * HalfPi) + b;
                return c * Mathf.Sin(2F * (d - t) / d * HalfPi) + b;
            default:
                return -c / 2F * (Mathf.Cos(Pi * t / d) - 1F) + b;
        }
    }

    // The tween library's easing type from s to e at t; any other type number gives 0.
    public static float EvaluateRange(int type, float s, float e, float t)
    {
        if (type < 1 || type > 32)
            return 0F;
        float c = e - s;
        float f = Shape(type, t);
        return s + c * f;
    }

    private static float Shape(int type, float t)
    {
        float u = 2F * t;
        switch (type)
        {
            case 1: return t;
            case 2: return -t * (t - 2F);
            case 3: return t * t;
            case 4: return u < 1F ? u * u / 2F : -((u - 1F) * (u - 3F) - 1F) / 2F;
            case 5: return t * t * t;
            case 6:
            {
                float v = t - 1F;
                return v * v * v + 1F;
            }
            case 7:
            {
                float v = u - 2F;
                return u < 1F ? u * u * u / 2F : (v * v * v + 2F) / 2F;
            }
            case 8: return t * t * t * t;
            case 9:
            {
                float v = t - 1F;
                return -(v * v * v * v - 1F);
            }
            case 10:
            {
                float v = u - 2F;
                return u < 1F ? u * u * u * u / 2F : -(v * v * v * v - 2F) / 2F;
            }
            case 11: return t * t * t * t * t;
            case 12:
            {
                float v = t - 1F;
                return v * v * v * v * v + 1F;
            }
            case 13:
            {
                float v = u - 2F;
                return u < 1F ? u * u * u * u * u / 2F : (v * v * v * v * v + 2F) / 2F;
            }
            case 14: return 1F - Mathf.Cos(t * HalfPi);
            case 15: return Mathf.Sin(t * HalfPi);
            case 16: return -(Mathf.Cos(Pi * t) - 1F) / 2F;
            case 17: return Mathf.Pow(Two, 10F * (t - 1F));
            case 18: return 1F - Mathf.Pow(Two, -10F * t);
            case 19:
                return u < 1F ? Mathf.Pow(Two, 10F * (u - 1F)) / 2F : (2F - Mathf.Pow(Two, -10F * (u - 1F))) / 2F;
            case 20: return 1F - Mathf.Sqrt(1F - t * t);
            case 21: return Mathf.Sqrt(1F - (t - 1F) * (t - 1F));
            case 22:
                return u < 1F ? -(Mathf.Sqrt(1F - u * u) - 1F) / 2F : (Mathf.Sqrt(1F - (u - 2F) * (u - 2F)) + 1F) / 2F;
            case 23: return 1F - Bounce(1F - t);
            case 24: return Bounce(t);
            case 25: return t < 0.5F ? (1F - Bounce(1F - u)) / 2F : Bounce(u - 1F) / 2F + 0.5F;
            case 26: return t * t * ((BackOvershoot + 1F) * t - BackOvershoot);
            case 27:
            {
                float v = t - 1F;
                return v * v * ((BackOvershoot + 1F) * v + BackOvershoot) + 1F;
            }
            case 29:
                if (t == 0F)
                    return 0F;
                if (t == 1F)
                    return 1F;
                return -Mathf.Pow(Two, 10F * (t - 1F)) * Mathf.Sin((t - 1F - ElasticPhase) * TwoPi / ElasticPeriod);
            case 30:
                if (t == 0F)
                    return 0F;
                if (t == 1F)
                    return 1F;
                return Mathf.Pow(Two, -10F * t) * Mathf.Sin((t - ElasticPhase) * TwoPi / ElasticPeriod) + 1F;
            case 28:
            case 31:
            {
                if (t == 0F)
                    return 0F;
                if (u == 2F)
                    return 1F;
                float v = u - 1F;
                if (u < 1F)
                    return -Mathf.Pow(Two, 10F * v) * Mathf.Sin((v - ElasticPhase) * TwoPi / ElasticPeriod) / 2F;
                return Mathf.Pow(Two, -10F * v) * Mathf.Sin((v - ElasticPhase) * TwoPi / ElasticPeriod) / 2F + 1F;
            }
            default:
            {
                float w = Mathf.Clamp01(t);
                return (Mathf.Sin(Pi * w * (0.2F + 2.5F * w * w * w)) * Mathf.Pow(1F - w, SpringPower) + w) *
                       (1F + 1.2F * (1F - w));
            }
        }
    }

    private static float Bounce(float t)
    {
        if (t < BounceBound1)
            return BounceScale * t * t;
        if (t < BounceBound2)
        {
            float v = t - BounceCentre1;
            return BounceScale * v * v + 0.75F;
        }
        if (t < BounceBound3)
        {
            float v = t - BounceCentre2;
            return BounceScale * v * v + 0.9375F;
        }
        float w = t - BounceCentre3;
        return BounceScale * w * w + 0.984375F;
    }

    public static float DirectionAngle(Vector3 direction)
    {
        if (direction == Vector3.zero)
            return 0F;
        Vector3 euler = Quaternion.LookRotation(direction).eulerAngles;
        float angle = euler.z < 90F ? euler.x : 180F - euler.x;
        if (angle < 0F)
            angle += 360F;
        return angle;
    }

    // The share of the way an ease of `rate` per second covers in dt: rate × dt up to a frame of 1/60 s,
    // and for a longer frame what as many 1/60 s frames would cover, so a long frame neither overshoots
    // nor eases faster than short ones.
    public static float EaseFactor(float rate, float dt)
    {
        float k = rate * dt;
        double frames = dt * 60.0;
        if (frames <= 1.001 || rate <= 0F)
            return k;
        double step = rate / 60.0;
        if (step >= 1.0)
            return 1F;
        return (float)(1.0 - System.Math.Pow(1.0 - step, frames));
    }

    // How many 1/60 s parts a frame of dt runs as: 1 up to a frame of 1/60 s, a second's worth at most.
    public static int FrameParts(float dt)
    {
        double frames = dt * 60.0;
        return frames > 1.001 ? (int)System.Math.Ceiling(System.Math.Min(frames, 60.0) - 0.001) : 1;
    }

    // The same for an ease of rate × scale, a short frame's share taken as dt × rate × scale.
    public static float EaseFactor(float rate, float scale, float dt)
    {
        if (dt * 60.0 <= 1.001)
            return dt * rate * scale;
        return EaseFactor(rate * scale, dt);
    }

    public static void TurnToDirection(Transform transform, Vector3 direction, float speed, float offset, bool smooth)
    {
        if (smooth)
            TurnToDirection(transform, direction, speed, offset, Time.deltaTime);
        else
            TurnToDirection(transform, direction, 0F, offset, -1F);
    }

    // Eases the turn over dt seconds; a negative dt turns at once.
    public static void TurnToDirection(Transform transform, Vector3 direction, float speed, float offset, float dt)
    {
        if (direction == Vector3.zero || direction == Vector3.up)
            return;
        Quaternion rotation = Quaternion.LookRotation(direction, Vector3.forward) *
                              Quaternion.AngleAxis(offset - 90F, Vector3.forward);
        rotation.x = 0F;
        rotation.y = 0F;
        transform.rotation = dt >= 0F ? Quaternion.Slerp(transform.rotation, rotation, EaseFactor(speed, dt)) : rotation;
    }

    public static void DrawDebugCross(Vector3 centre, float size, Color colour)
    {
        Vector3 up = Vector3.up * size;
        Vector3 right = Vector3.right * size;
        Debug.DrawLine(centre - up - right, centre + up + right, colour, 0F, true);
        Debug.DrawLine(centre - up + right, centre + up - right, colour, 0F, true);
    }

    public static string ClockTimeText(float angle)
    {
        StringBuilder builder = new StringBuilder();
        return AppendClockTime(angle, ref builder).ToString();
    }

    // An angle of 180 is midnight and 0 is noon.
    public static StringBuilder AppendClockTime(float angle, ref StringBuilder builder)
    {
        if (builder == null)
            builder = new StringBuilder();
        builder.Length = 0;
        float a = angle - 180F;
        if (a < 0F)
            a += 360F;
        float hours = a / 360F * 24F;
        int h = Mathf.FloorToInt(hours);
        bool afternoon = h >= 12;
        int m = Mathf.FloorToInt((hours - h) * 60F);
        if (h >= 13)
            h -= 12;
        AppendClockField(builder, h);
        builder.Append(HourMinuteSeparator);
        AppendClockField(builder, m);
        builder.Append(afternoon ? AfternoonSuffix : MorningSuffix);
        return builder;
    }

    // Below 10 with a leading zero; two digits are written as characters, so that the HUD's clock
    // makes no string a frame.
    private static void AppendClockField(StringBuilder builder, int value)
    {
        if (value < 10)
            builder.Append(LeadingZero);
        if (value >= 0 && value < 100)
        {
            if (value >= 10)
                builder.Append((char)('0' + value / 10));
            builder.Append((char)('0' + value % 10));
            return;
        }
        builder.Append(value.ToString(CultureInfo.InvariantCulture));
    }

    // Written to a temporary file beside the export and renamed over it, so a failed write leaves the
    // previous export whole; errors are logged with the path. The export goes to the sandbox's
    // Documents: the bundle is read-only to the player.
    public static void SaveAsXml(object value)
    {
        string documents = Application.persistentDataPath;
        if (string.IsNullOrEmpty(documents))
        {
            Debug.LogError("Could not save the XML export: the sandbox has no Documents folder");
            return;
        }
        string folder = documents + SaveFolder;
        string path = folder + SaveFile;
        string temporary = path + ".tmp";
        try
        {
            if (value == null)
                throw new ArgumentNullException("value");
            Utf8StringWriter text = new Utf8StringWriter();
            new XmlSerializer(value.GetType()).Serialize(text, value);
            if (!Directory.Exists(folder))
                Directory.CreateDirectory(folder);
            using (StreamWriter writer = new StreamWriter(temporary, false, new UTF8Encoding(false)))
                writer.Write(text.ToString());
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
        }
        catch (Exception error)
        {
            Debug.LogError("Could not save the XML export " + path + ": " + error.Message);
            try
            {
                if (File.Exists(temporary))
                    File.Delete(temporary);
            }
            catch (Exception)
            {
            }
        }
    }

    // "m_bestScore2" gives "Best Score 2"; a text with nothing left gives the empty text.
    public static string PrettifyName(string text)
    {
        if (string.IsNullOrEmpty(text))
            return string.Empty;
        if (s_NamePrefix == null)
        {
            s_NamePrefix = new Regex("^(m_|_+)");
            s_WordBreak = new Regex("(?<=[a-z])(?=[A-Z0-9])|_+");
        }
        string name = s_NamePrefix.Replace(text, string.Empty);
        name = s_WordBreak.Replace(name, WordSeparator);
        if (name.Length == 0)
            return name;
        return char.ToUpper(name[0], CultureInfo.CurrentCulture) + name.Substring(1);
    }

    private sealed class Utf8StringWriter : StringWriter
    {
        public Utf8StringWriter() : base(CultureInfo.InvariantCulture)
        {
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }
    }
}
