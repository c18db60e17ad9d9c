using System;

// The runtime's double parse can land one unit in the last place off for some 17-digit texts. This
// checks its answer against the exact decimal value and moves to the correctly rounded neighbour
// (ties to even), with small exact integer arithmetic.
internal static class JsonDoubleRounding
{
    // Longer texts keep the runtime's answer: no writer of doubles needs more digits.
    private const int kMaxDigits = 40;
    private static readonly double[] kPowersOfTen =
    {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22
    };

    // text: a number as the JSON grammar has it; parsed: the runtime's finite reading of it.
    internal static double Correct(string text, double parsed)
    {
        uint[] digits;
        int exponent;
        if (!Decompose(text, out digits, out exponent) || digits == null)
            return parsed;
        bool negative = parsed < 0 || (parsed == 0 && text[0] == '-');
        double x = Math.Abs(parsed);
        // Up to 2^53 with a power of ten that a double holds exactly, one rounded operation is exact.
        ulong small = digits.Length == 1 ? digits[0] : digits.Length == 2 ? digits[0] | (ulong)digits[1] << 32 : ulong.MaxValue;
        if (small <= 1UL << 53 && exponent >= -22 && exponent <= 22)
        {
            double scaled = exponent >= 0 ? small * kPowersOfTen[exponent] : small / kPowersOfTen[-exponent];
            return negative ? -scaled : scaled;
        }
        for (int step = 0; step < 4; ++step)
        {
            int order = CompareExact(digits, exponent, x);
            if (order == 0)
                break;
            double next;
            if (order > 0)
            {
                next = BitConverter.Int64BitsToDouble(BitConverter.DoubleToInt64Bits(x) + 1);
                if (double.IsInfinity(next))
                    break;
                int half = CompareMidpoint(digits, exponent, x);
                if (half < 0 || (half == 0 && !IsEven(next)))
                    break;
            }
            else
            {
                if (x == 0)
                    break;
                next = BitConverter.Int64BitsToDouble(BitConverter.DoubleToInt64Bits(x) - 1);
                int half = CompareMidpoint(digits, exponent, next);
                if (half > 0 || (half == 0 && !IsEven(next)))
                    break;
            }
            x = next;
        }
        return negative ? -x : x;
    }

    private static bool IsEven(double value)
    {
        return (BitConverter.DoubleToInt64Bits(value) & 1) == 0;
    }

    // The significant digits as an integer and the power of ten that scales them; null digits for a
    // zero. False where the text is too long or its exponent too far out to be worth checking.
    private static bool Decompose(string text, out uint[] digits, out int exponent)
    {
        digits = null;
        exponent = 0;
        int i = text[0] == '-' ? 1 : 0;
        int exponentMark = text.IndexOfAny(new[] {'e', 'E'});
        int end = exponentMark < 0 ? text.Length : exponentMark;
        if (exponentMark >= 0)
        {
            int written;
            if (!int.TryParse(text.Substring(exponentMark + 1), System.Globalization.NumberStyles.AllowLeadingSign,
                              System.Globalization.CultureInfo.InvariantCulture, out written) ||
                written < -1000 || written > 1000)
                return false;
            exponent = written;
        }
        uint[] value = new uint[1];
        int count = 0;
        bool afterPoint = false;
        for (; i < end; ++i)
        {
            char c = text[i];
            if (c == '.')
            {
                afterPoint = true;
                continue;
            }
            if (afterPoint)
                exponent--;
            if (count == 0 && c == '0')
                continue;
            if (++count > kMaxDigits)
                return false;
            value = MultiplyAdd(value, 10, (uint)(c - '0'));
        }
        if (count == 0)
            return true;
        // Past the double range either way the runtime's zero or infinity stands.
        if (exponent + count > 400 || exponent + count < -400)
            return false;
        digits = value;
        return true;
    }

    // The sign of digits x 10^exponent - value.
    private static int CompareExact(uint[] digits, int exponent, double value)
    {
        ulong mantissa;
        int power;
        Split(value, out mantissa, out power);
        return Compare(digits, exponent, FromUlong(mantissa), power);
    }

    // The sign of digits x 10^exponent - (value + half a unit of value's last place).
    private static int CompareMidpoint(uint[] digits, int exponent, double value)
    {
        ulong mantissa;
        int power;
        Split(value, out mantissa, out power);
        return Compare(digits, exponent, FromUlong(mantissa * 2 + 1), power - 1);
    }

    // value = mantissa x 2^power, exactly.
    private static void Split(double value, out ulong mantissa, out int power)
    {
        long bits = BitConverter.DoubleToInt64Bits(value);
        int biased = (int)((bits >> 52) & 0x7FF);
        mantissa = (ulong)bits & 0xFFFFFFFFFFFFFUL;
        if (biased == 0)
            power = -1074;
        else
        {
            mantissa |= 1UL << 52;
            power = biased - 1075;
        }
    }

    // The sign of digits x 10^exponent - binary x 2^power.
    private static int Compare(uint[] digits, int exponent, uint[] binary, int power)
    {
        uint[] left = digits;
        uint[] right = binary;
        // 10^e = 5^e x 2^e: the fives go onto the side they multiply, the twos into the shift.
        if (exponent >= 0)
            left = MultiplyByPowerOfFive(left, exponent);
        else
            right = MultiplyByPowerOfFive(right, -exponent);
        if (exponent > power)
            left = ShiftLeft(left, exponent - power);
        else
            right = ShiftLeft(right, power - exponent);
        return CompareMagnitude(left, right);
    }

    private static uint[] MultiplyByPowerOfFive(uint[] value, int count)
    {
        // 5^13 is the largest power of five in 32 bits.
        for (; count >= 13; count -= 13)
            value = MultiplyAdd(value, 1220703125u, 0);
        uint rest = 1;
        for (; count > 0; --count)
            rest *= 5;
        return rest == 1 ? value : MultiplyAdd(value, rest, 0);
    }

    private static uint[] FromUlong(ulong value)
    {
        return new[] {(uint)value, (uint)(value >> 32)};
    }

    private static uint[] MultiplyAdd(uint[] value, uint factor, uint addend)
    {
        uint[] result = new uint[value.Length + 1];
        ulong carry = addend;
        for (int i = 0; i < value.Length; ++i)
        {
            ulong product = (ulong)value[i] * factor + carry;
            result[i] = (uint)product;
            carry = product >> 32;
        }
        if (carry == 0)
            Array.Resize(ref result, value.Length);
        else
            result[value.Length] = (uint)carry;
        return result;
    }

    private static uint[] ShiftLeft(uint[] value, int bits)
    {
        int words = bits / 32, rest = bits % 32;
        uint[] result = new uint[value.Length + words + 1];
        for (int i = 0; i < value.Length; ++i)
        {
            ulong shifted = (ulong)value[i] << rest;
            result[i + words] |= (uint)shifted;
            result[i + words + 1] |= (uint)(shifted >> 32);
        }
        return result;
    }

    private static int CompareMagnitude(uint[] a, uint[] b)
    {
        int n = Math.Max(a.Length, b.Length);
        for (int i = n - 1; i >= 0; --i)
        {
            uint x = i < a.Length ? a[i] : 0, y = i < b.Length ? b[i] : 0;
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }
}
