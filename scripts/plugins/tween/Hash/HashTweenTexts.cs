// The option-table tween component's fixed texts: option keys (all lower case, because the launch
// lowercases every key), kind and variant texts, and its log messages.
public static class HashTweenTexts
{
    public const string Id = "id";
    public const string Target = "target";
    public const string Kind = "kind";
    public const string Variant = "variant";
    public const string Name = "name";
    public const string Time = "time";
    public const string Delay = "delay";
    public const string Ease = "ease";
    public const string Loop = "loop";
    public const string Space = "space";
    public const string ColorProperty = "colorproperty";
    public const string Local = "local";
    public const string RealTime = "realtime";
    public const string From = "from";
    public const string To = "to";
    public const string Amount = "amount";
    public const string X = "x";
    public const string Y = "y";
    public const string Z = "z";
    public const string Position = "position";
    public const string Rotation = "rotation";
    public const string Scale = "scale";
    public const string Path = "path";
    public const string Speed = "speed";
    public const string Color = "color";
    public const string R = "r";
    public const string G = "g";
    public const string B = "b";
    public const string A = "a";
    public const string Alpha = "alpha";
    public const string IncludeChildren = "includechildren";
    public const string ChildMarker = "childtween";
    public const string Volume = "volume";
    public const string Pitch = "pitch";
    public const string AudioSource = "audiosource";
    public const string AudioClip = "audioclip";
    public const string LookTarget = "looktarget";
    public const string Up = "up";
    public const string Axis = "axis";
    public const string FacePath = "facepath";
    public const string LookTime = "looktime";
    public const string PathLeadIn = "movetopath";
    public const string LookAhead = "lookahead";
    public const string OnStart = "onstart";
    public const string OnUpdate = "onupdate";
    public const string OnComplete = "oncomplete";
    // Appended to a callback key: its receiver and its argument.
    public const string ParamSuffix = "param";
    public const string UpdateParam = OnUpdate + ParamSuffix;

    // Kinds; the colour and scale kinds share their option's text.
    public const string ValueKind = "value";
    public const string ColorKind = Color;
    public const string AudioKind = "audio";
    public const string ClipPlayKind = "clipplay";
    public const string LookKind = "look";
    public const string MoveKind = "move";
    public const string ScaleKind = Scale;
    public const string RotateKind = "rotate";
    public const string ShakeKind = "shake";
    public const string PunchKind = "punch";

    // Variants; the colour value variant shares the colour text, the shake and punch variants the
    // position, rotation and scale texts.
    public const string ToVariant = To;
    public const string ByVariant = "by";
    public const string AddVariant = "add";
    public const string FloatVariant = "float";
    public const string Vector2Variant = "vector2";
    public const string Vector3Variant = "vector3";
    public const string RectVariant = "rect";
    public const string ColorVariant = Color;

    public const string IdAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
    public const string FadeOverlayName = "~TweenFadeOverlay";

    // Reports; the object's name and the key or value follow where a message ends with ": ".
    public const string OddOptionList =
        "HashTweenComponent: an option list needs an even number of elements (key, value, key, value, ...).";
    public const string ValueNeedsOptions =
        "HashTweenComponent: a value tween needs the from, to and onupdate options: ";
    public const string ValueBadType =
        "HashTweenComponent: a value tween animates a float, Vector2, Vector3, Rect or Color, not: ";
    public const string NoFadeOverlay =
        "HashTweenComponent: no fade overlay exists; create one with CreateFadeOverlay before a screen fade.";
    public const string NoAudioSource = "HashTweenComponent: an audio tween needs an audio source on: ";
    public const string NoLookTarget = "HashTweenComponent: a facing tween needs the looktarget option on: ";
    public const string CallbackNotText = "HashTweenComponent: callbacks are given by method name (text); ";
    public const string UnknownKind = "HashTweenComponent: no tween of kind and variant ";
    public const string NoEaseCurve = "HashTweenComponent: ease kind {0} has no curve for the {1} tween on: {2}";
    public const string BadValueOption = "HashTweenComponent: option {0} on {1} holds {2}, not a {3}.";
    public const string BadEnumOption = "HashTweenComponent: option {0} on {1} names no {2}: {3}; using {4}.";
    public const string NoAudioClip = "HashTweenComponent: a clip tween needs the audioclip option on: ";
    public const string ValueNeedsTyped = "HashTweenComponent: the from and to options must both hold a ";
    public const string NullOptionKey = "HashTweenComponent: an option list has a null key at index ";
    public const string NoTarget = "HashTweenComponent: no target object for a tween of kind ";
    public const string OnObject = " on: ";
    public const string NoName = "null";
    public const string SinglePointPath = "HashTweenComponent: a path move needs more than one point on: ";
    public const string EmptyPath = "HashTweenComponent: a path move needs points on: ";
    public const string BadPath = "HashTweenComponent: a path holds Vector3 or Transform elements, not {0} on: {1}";
    public const string NoEditorHandles = "HashTweenComponent: drawing with editor handles is not available in the player.";
    public const string ApproachNoAudio = "ApproachAudio: no audio source on: ";
    public const string NoOptions = "HashTweenComponent: no tween options for this component on: ";
}
