// The tween engine's fixed texts, shared by every caller and by the game's content.
public static class TweenConstants
{
    // Name of the hidden object that carries the engine's component.
    public const string HolderObjectName = "~TweenEngine";

    // Option-table keys.
    public const string EaseKey = "ease";
    public const string GuiRectKey = "rect";
    public const string PathKey = "path";
    public const string DelayKey = "delay";
    public const string RealTimeClockKey = "useRealTime";
    public const string FrameClockKey = "useFrames";
    public const string LoopModeKey = "loopType";
    public const string LoopCountKey = "repeat";
    public const string PivotPointKey = "point";
    public const string AxisKey = "axis";
    public const string OrientToPathKey = "orientToPath";
    // What receives each step's value, with its argument table and receiver.
    public const string StepKey = "onUpdate";
    public const string StepParamKey = "onUpdateParam";
    public const string StepReceiverKey = "onUpdateTarget";
    // What is told of the completion, with its argument and receiver.
    public const string CompletionKey = "onComplete";
    public const string CompletionParamKey = "onCompleteParam";
    public const string CompletionReceiverKey = "onCompleteTarget";

    // Ease names an option table may give as text; every other text means Linear.
    public const string QuadOutName = "easeOutQuad";
    public const string QuadInName = "easeInQuad";
    public const string QuadInOutName = "easeInOutQuad";

    // Reports. The pool report is written around the suggested pool size.
    public const string PoolExhaustedStart =
        "TweenEngine: no free tween slot; raise the pool size with TweenEngine.Init, for example to ";
    public const string PoolExhaustedEnd = ", before the first tween starts.";
    public const string OddPairList =
        "TweenEngine: an option pair list needs an even number of elements (key, value, key, value, ...).";
    public const string PathTooShort = "TweenEngine: a path needs at least four points.";
    public const string PathNotGroupsOfFour = "TweenEngine: the number of path points must be a multiple of four.";
    public const string SplineTooShort = "TweenEngine: a spline needs at least four points.";
    public const string FixedError = "TweenEngine: the tween engine reported an error.";
    public const string ListenersFull =
        "TweenEngine: no free listener entry for this event; raise the listener count, for example to ";
    public const string BadCompletionEntry =
        "TweenEngine: the completion option holds neither a method name nor a callback: ";
    // Tween id, target name, exception type and message.
    public const string StepFailed = "TweenEngine: tween {0} ({1}) failed and was released: {2}: {3}";
    public const string NoValue = "null";

    // Labels of the descriptor's text.
    public const string LabelTarget = "target: ";
    public const string LabelNoTarget = "no target";
    public const string LabelInUse = " in use: ";
    public const string LabelElapsed = " elapsed: ";
    public const string LabelDuration = " duration: ";
    public const string LabelDelay = " delay: ";
    public const string LabelFrom = " from: ";
    public const string LabelTo = " to: ";
    public const string LabelKind = " kind: ";
    public const string LabelRealTime = " real time: ";
    public const string LabelId = " id: ";
    public const string LabelStarted = " started: ";

    // Labels of a GUI rectangle's text.
    public const string GuiRectXLabel = "x:";
    public const string GuiRectYLabel = " y:";
    public const string GuiRectWidthLabel = " width:";
    public const string GuiRectHeightLabel = " height:";
}
