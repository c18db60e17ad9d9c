using System;

// Hints for an inspector on serialized fields. They only keep their constructor arguments: nothing in
// the running game reads them.
[AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
public abstract class InspectorHint : Attribute
{
    private int m_Order;

    public int order
    {
        get { return m_Order; }
        set { m_Order = value; }
    }
}

public sealed class InspectorHintA : InspectorHint
{
    public readonly int value;

    public InspectorHintA(int value)
    {
        this.value = value;
    }
}

// Declared in the reverse of the constructor's order.
public sealed class InspectorHintB : InspectorHint
{
    public readonly string second;
    public readonly string first;

    public InspectorHintB(string first, string second)
    {
        this.first = first;
        this.second = second;
    }
}

public sealed class InspectorHintC : InspectorHint
{
    public string label;
    public readonly string first;
    public readonly string second;
    public readonly bool given;
    public readonly bool option;

    public InspectorHintC()
    {
    }

    public InspectorHintC(string first, string second)
    {
        this.first = first;
        this.second = second;
        given = true;
    }

    public InspectorHintC(string first, string second, bool option)
    {
        this.first = first;
        this.second = second;
        this.option = option;
        given = true;
    }
}

public sealed class InspectorHintD : InspectorHint
{
}

public sealed class InspectorHintE : InspectorHint
{
}

public sealed class InspectorHintF : InspectorHint
{
}

public sealed class InspectorHintG : InspectorHint
{
}

public sealed class InspectorHintH : InspectorHint
{
}

public sealed class InspectorHintI : InspectorHint
{
}

public sealed class InspectorHintJ : InspectorHint
{
}

public sealed class InspectorHintK : InspectorHint
{
}

public sealed class InspectorHintL : InspectorHint
{
    public readonly string first;
    public readonly string second;

    public InspectorHintL(string first, string second)
    {
        this.first = first;
        this.second = second;
    }
}

// kind tells which of valueA (0) and valueB (1) holds the second argument.
public sealed class InspectorHintM : InspectorHint
{
    public readonly string first;
    public readonly string valueB;
    public readonly int kind;
    public readonly int valueA;

    public InspectorHintM(string first, int valueA)
    {
        this.first = first;
        this.valueA = valueA;
        kind = 0;
    }

    public InspectorHintM(string first, string valueB)
    {
        this.first = first;
        this.valueB = valueB;
        kind = 1;
    }
}

public sealed class InspectorHintN : InspectorHint
{
    public readonly string first;
    public readonly string valueB;
    public readonly string third;
    public readonly int kind;
    public readonly int valueA;
    public readonly bool option;

    public InspectorHintN(string first, int valueA, string third, bool option)
    {
        this.first = first;
        this.valueA = valueA;
        this.third = third;
        this.option = option;
        kind = 0;
    }

    public InspectorHintN(string first, string valueB, string third, bool option)
    {
        this.first = first;
        this.valueB = valueB;
        this.third = third;
        this.option = option;
        kind = 1;
    }
}

public sealed class InspectorHintO : InspectorHint
{
}

public sealed class InspectorHintP : InspectorHint
{
}

public sealed class InspectorHintQ : InspectorHint
{
}

public sealed class InspectorHintR : InspectorHint
{
}

public sealed class InspectorHintS : InspectorHint
{
}

public sealed class InspectorHintT : InspectorHint
{
}
