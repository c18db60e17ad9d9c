using System;
using System.Collections;
using ScriptChecks;
using VeltoEngine;

namespace TweenScripts
{
    // Receives the named messages of option-table tweens.
    public class MessageProbe : MonoBehaviour
    {
        public float lastValue = float.NaN;
        public int values;
        public Vector3 lastVector;
        public object finishedWith = "never";
        public int finished;

        void TakeValue(float value)
        {
            lastValue = value;
            values++;
        }

        void TakeVector(Vector3 value)
        {
            lastVector = value;
            values++;
        }

        void Finished(object argument)
        {
            finishedWith = argument;
            finished++;
        }

        void FinishedPlain()
        {
            finishedWith = null;
            finished++;
        }
    }

    // The starters: what each sets, the option table's keys, the reports and the named messages.
    public static class StartChecks
    {
        static TweenDescriptor Of(int id)
        {
            return TweenEngine.FindById(id);
        }

        public static void Options(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("options", Vector3.zero);

            TweenDescriptor onlyDelay = Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.DelayKey, 0.5F}));
            table.Same("only a delay: stored unscaled", onlyDelay.delay, 0.5F);
            table.Bool("only a delay: options dropped", onlyDelay.options == null, true);
            Hashtable withUnknown = TweenEngine.OptionsFromPairs(new object[] {TweenConstants.DelayKey, 0.5F, "unknown", 1});
            table.Bool("a delay and an unknown key: table kept",
                       Of(TweenEngine.MoveToX(cube, 1F, 1F, withUnknown)).options == withUnknown, true);

            // Ease option values -> the ease taken.
            object[] eases = {"no such ease", 4, TweenEase.BackIn, TweenConstants.QuadInName, TweenConstants.QuadOutName,
                              TweenConstants.QuadInOutName};
            TweenEase[] taken = {TweenEase.Linear, TweenEase.Linear, TweenEase.BackIn, TweenEase.QuadIn, TweenEase.QuadOut,
                                 TweenEase.QuadInOut};
            for (int i = 0; i < eases.Length; i++)
            {
                TweenDescriptor d = Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.EaseKey, eases[i]}));
                table.Equal("ease option " + eases[i].GetType().Name + " " + eases[i], d.ease, taken[i]);
            }
            AnimationCurve curve = new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(1F, 1F));
            table.Bool("a curve as the ease",
                       Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.EaseKey, curve})).customCurve == curve, true);

            TweenDescriptor counted = Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.LoopCountKey, 3}));
            table.Equal("a loop count alone restarts", counted.loopMode, TweenEase.LoopRestart);
            table.Int("with the count", counted.loopsLeft, 3);
            TweenDescriptor pingPong = Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.LoopModeKey,
                                          TweenEase.LoopPingPong, TweenConstants.LoopCountKey, 2}));
            table.Equal("a loop count with ping-pong keeps it", pingPong.loopMode, TweenEase.LoopPingPong);
            table.Equal("a loop mode as a plain integer",
                        Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.LoopModeKey, 37})).loopMode,
                        TweenEase.LoopPingPong);
            TweenDescriptor clocks = Of(TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.RealTimeClockKey, true,
                                        TweenConstants.FrameClockKey, true}));
            table.Bool("clock options", clocks.realTimeClock && clocks.frameClock, true);

            TweenDescriptor axis = Of(TweenEngine.RotateAboutAxis(cube, Vector3.right, 45F, 1F, (Hashtable)null));
            table.Same("RotateAboutAxis with options: axis", axis.rotationAxis, Vector3.right);
            table.Same("RotateAboutAxis with options: pivot", axis.pivotPoint, Vector3.zero);
            table.Bool("RotateAboutAxis with options: nothing left in the table", axis.options == null, true);
            TweenEngine.Cancel(cube);

            // Wrong value types reach the caller, and the slot they would have run in is free again.
            table.Raises<InvalidCastException>("a delay given as an integer",
                () => TweenEngine.MoveToX(cube, 1F, 1F, new object[] {TweenConstants.DelayKey, 1}));
            table.Bool("that start left no tween", TweenEngine.HasActiveTween(cube), false);
            table.Raises<ArgumentException>("a key given twice",
                () => TweenEngine.MoveToX(cube, 1F, 1F, new object[] {"k", 1, "k", 2}));
            table.Bool("a null pair list means no options", TweenEngine.OptionsFromPairs(null) == null, true);
            table.Int("a null object starts nothing", TweenEngine.Move(null, Vector3.one, 1F, new object[0]), -1);
            TweenEngine.Cancel(cube);
        }

        public static void Starters(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("starters", new Vector3(1F, 2F, 7F));
            cube.transform.localScale = Vector3.one;

            table.Same("Move by a Vector2 keeps the object's z", TweenEngine.Move(cube, new Vector2(3F, 4F), 1F).to,
                       new Vector3(3F, 4F, 7F));
            // Plain starters -> (kind, end).
            TweenDescriptor[] made = {
                TweenEngine.MoveToY(cube, 5F, 1F), TweenEngine.MoveInParent(cube, Vector3.one, 1F),
                TweenEngine.MoveInParentToZ(cube, 5F, 1F), TweenEngine.RotateTo(cube, Vector3.one, 1F),
                TweenEngine.RotateInParentTo(cube, Vector3.one, 1F), TweenEngine.RotateToZ(cube, 5F, 1F),
                TweenEngine.ScaleTo(cube, Vector3.one, 1F), TweenEngine.ScaleToX(cube, 5F, 1F),
                TweenEngine.FadeTo(cube, 0.5F, 1F), TweenEngine.FadeVertexColorsTo(cube, 0.5F, 1F),
                TweenEngine.MoveAlongSpline(cube, new Vector3[4], 1F), TweenEngine.RotateAboutAxis(cube, Vector3.up, 5F, 1F),
            };
            TweenKind[] kinds = {TweenKind.MoveY, TweenKind.MoveLocal, TweenKind.MoveLocalZ, TweenKind.Rotate,
                                 TweenKind.RotateLocal, TweenKind.RotateZ, TweenKind.Scale, TweenKind.ScaleX, TweenKind.Alpha,
                                 TweenKind.VertexAlpha, TweenKind.MoveSpline, TweenKind.RotateAroundAxis};
            Vector3[] ends = {new Vector3(5F, 0F, 0F), Vector3.one, new Vector3(5F, 0F, 0F), Vector3.one, Vector3.one,
                              new Vector3(5F, 0F, 0F), Vector3.one, new Vector3(5F, 0F, 0F), new Vector3(0.5F, 0F, 0F),
                              new Vector3(0.5F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(5F, 0F, 0F)};
            for (int i = 0; i < made.Length; i++)
            {
                table.Equal("plain starter " + i + " kind", made[i].kind, kinds[i]);
                table.Same("plain starter " + i + " end", made[i].to, ends[i]);
                table.Bool("plain starter " + i + " target", made[i].target == cube.transform, true);
            }
            table.Same("RotateAboutAxis: axis", made[11].rotationAxis, Vector3.up);
            TweenEngine.Cancel(cube);

            // The alpha kinds without a renderer or mesh take and apply nothing, and still complete.
            TweenDescriptor fade = TweenEngine.FadeTo(cube, 0.5F, 0.1F);
            TweenDescriptor vertex = TweenEngine.FadeVertexColorsTo(cube, 0.5F, 0.1F);
            Rig.Step(0.2F);
            table.Bool("fades without a renderer complete", !fade.inUse && !vertex.inUse, true);

            // The alpha kinds on a mesh's vertex colours and on a sprite renderer.
            GameObject painted = Rig.Make("painted", Vector3.zero);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] {Vector3.zero, Vector3.right, Vector3.up};
            mesh.colors32 = new[] {new Color32(10, 20, 30, 200), new Color32(1, 2, 3, 4), new Color32(5, 6, 7, 8)};
            painted.AddComponentOfType<MeshFilter>().mesh = mesh;
            TweenEngine.FadeVertexColorsTo(painted, 0F, 1F);
            Rig.Step(0F);
            Rig.Step(0.5F);
            Rig.Step(0.1F);
            Color32[] colours = painted.GetComponent<MeshFilter>().mesh.colors32;
            bool allHalf = colours.Length == 3;
            foreach (Color32 colour in colours)
                allHalf &= colour.r == 10 && colour.g == 20 && colour.b == 30 && colour.a == 100;
            table.Bool("FadeVertexColorsTo half way: every vertex takes the first colour at alpha 100", allHalf, true);
            TweenEngine.Cancel(painted);
            GameObject sprite = Rig.Make("sprite", Vector3.zero);
            SpriteRenderer spriteRenderer = sprite.AddComponentOfType<SpriteRenderer>();
            spriteRenderer.color = new Color(1F, 0.5F, 0.25F, 1F);
            TweenEngine.FadeTo(sprite, 0F, 1F);
            Rig.Step(0F);
            Rig.Step(0.5F);
            Rig.Step(0.1F);
            table.Same("FadeTo half way on a sprite", spriteRenderer.color, new Color(1F, 0.5F, 0.25F, 0.5F));
            TweenEngine.Cancel(sprite);

            int before = TweenEngine.usedBound;
            table.Bool("a null object: no descriptor", TweenEngine.MoveToX(null, 1F, 1F) == null, true);
            table.Int("and no slot taken", TweenEngine.usedBound, before);

            TweenDescriptor value = TweenEngine.TweenValue(cube, v => {}, 2F, 6F, 1F);
            table.Same("TweenValue: start", value.from, new Vector3(2F, 0F, 0F));
            table.Same("TweenValue: difference", value.delta, new Vector3(4F, 0F, 0F));
            table.Bool("TweenValue: started", value.started, true);
            TweenDescriptor sound = TweenEngine.PlaySoundAfter(null, new Vector3(1F, 2F, 3F), 0.25F);
            table.Bool("PlaySoundAfter runs on the holder", sound.target == TweenEngine.GetHolderObject().transform, true);
            table.Same("PlaySoundAfter: volume", sound.from.x, 0.25F);
            table.Same("PlaySoundAfter: position", sound.to, new Vector3(1F, 2F, 3F));
            Rig.Step(0.1F);
            table.Bool("PlaySoundAfter without a clip completes silently", sound.inUse, false);

            TweenGuiRect rect = new TweenGuiRect(new Rect(10F, 20F, 100F, 50F));
            TweenDescriptor slide = TweenEngine.MoveRectTo(rect, new Vector2(30F, 40F), 1F);
            table.Bool("a rectangle tween runs on the holder", slide.target == TweenEngine.GetHolderObject().transform, true);
            Rig.Step(0F);
            Rig.Step(0.5F);
            Rig.Step(0.1F);
            table.Same("MoveRectTo half way", rect.area, new Rect(20F, 30F, 100F, 50F));
            TweenEngine.Cancel(TweenEngine.GetHolderObject());

            // The other rectangle kinds, half way and at their end.
            TweenGuiRect turned = new TweenGuiRect(new Rect(10F, 20F, 100F, 50F));
            TweenEngine.ResizeRectTo(turned, new Vector2(200F, 150F), 1F);
            TweenEngine.FadeRectTo(turned, 0F, 1F);
            TweenEngine.MoveRectMarginTo(turned, new Vector2(4F, 8F), 1F);
            TweenDescriptor rotate = TweenEngine.RotateRectTo(turned, 90F, 1F);
            Rig.Step(0F);
            table.Bool("a rotation tween turns the rotation on", turned.rotationActive, true);
            table.Same("about the rectangle's centre", turned.rotationCenter, new Vector2(60F, 45F));
            Rig.Step(0.5F);
            Rig.Step(0.1F);
            table.Same("ResizeRectTo half way", turned.area, new Rect(10F, 20F, 150F, 100F));
            table.Same("FadeRectTo half way", turned.opacity, 0.5F);
            table.Bool("FadeRectTo turns the opacity on", turned.opacityActive, true);
            table.Same("MoveRectMarginTo half way", turned.marginOffset, new Vector2(2F, 4F));
            table.Same("RotateRectTo half way", turned.angle, 45F);
            Rig.Step(0.5F);
            table.Bool("a finished rotation is marked done", !rotate.inUse && turned.rotationDone, true);
            TweenGuiRect.guiColorTouched = false;
        }

        public static void Reports(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("reports", Vector3.zero);
            table.Bool("an odd pair list gives no table", TweenEngine.OptionsFromPairs(new object[] {"a"}) == null, true);
            table.Int("option MoveAlongPath with 6 points", TweenEngine.MoveAlongPath(cube, new Vector3[6], 1F, (Hashtable)null), -1);
            table.Int("and no slot taken", TweenEngine.usedBound, 0);
            TweenEngine.reportAsError = false;
            table.Int("with plain reports: 3 points", TweenEngine.MoveAlongPath(cube, new Vector3[3], 1F, (Hashtable)null), -1);
            TweenEngine.reportAsError = true;
        }

        public static void Messages(CheckTable table)
        {
            Rig.Fresh();
            GameObject receiver = Rig.Make("receiver", Vector3.zero);
            MessageProbe probe = receiver.AddComponentOfType<MessageProbe>();

            TweenEngine.TweenValueToMethod(receiver, "TakeValue", 0F, 10F, 1F);
            Rig.Step(0.5F);
            Rig.Step(0.2F);
            table.Near("a value sent by name", probe.lastValue, 5F, 1e-5F);
            table.Int("once per step", probe.values, 2);
            TweenEngine.Cancel(receiver);

            probe.values = 0;
            TweenEngine.TweenVectorValue(receiver, "TakeVector", Vector3.zero, new Vector3(2F, 4F, 6F), 1F, (Hashtable)null);
            Rig.Step(0.5F);
            Rig.Step(0.2F);
            table.Near("a vector sent by name", probe.lastVector, new Vector3(1F, 2F, 3F), 1e-5F);
            TweenEngine.Cancel(receiver);

            Hashtable passed = null;
            float stepped = float.NaN;
            Hashtable param = new Hashtable();
            Action<float, Hashtable> withTable = (v, p) => { stepped = v; passed = p; };
            TweenEngine.TweenValue(receiver, withTable, 1F, 3F, 1F, new object[] {TweenConstants.StepParamKey, param});
            Rig.Step(0.5F);
            Rig.Step(0.1F);
            table.Near("a value-and-table callback", stepped, 2F, 1e-5F);
            table.Bool("gets the step table", passed == param, true);
            TweenEngine.Cancel(receiver);

            probe.values = 0;
            TweenEngine.TweenValueToMethod(receiver, "TakeValue", 0F, 1F, 1F, new object[] {TweenConstants.StepReceiverKey, "no object"});
            Rig.Step(0.5F);
            table.Int("a receiver that is no object gets nothing", probe.values, 0);
            TweenEngine.Cancel(receiver);

            TweenEngine.CallAfter(receiver, 0.1F, "Finished", new object[] {TweenConstants.CompletionParamKey, "argument"});
            Rig.Step(0.2F);
            table.Equal("completion message with its argument", probe.finishedWith, "argument");
            TweenEngine.CallAfter(receiver, 0.1F, "FinishedPlain", (Hashtable)null);
            Rig.Step(0.2F);
            table.Int("completion messages", probe.finished, 2);
            GameObject other = Rig.Make("other receiver", Vector3.zero);
            MessageProbe otherProbe = other.AddComponentOfType<MessageProbe>();
            TweenEngine.CallAfter(0.1F, "FinishedPlain", new object[] {TweenConstants.CompletionReceiverKey, other});
            Rig.Step(0.2F);
            table.Int("completion to the named receiver", otherProbe.finished, 1);
            table.Bool("which is the message target", TweenEngine.messageTarget == other, true);

            int called = 0;
            TweenEngine.CallAfter(0.1F, () => called++, (Hashtable)null);
            Action<object> withArgument = o => called += (int)o;
            TweenEngine.CallAfter(0.1F, withArgument, new object[] {TweenConstants.CompletionParamKey, 10});
            Rig.Step(0.2F);
            table.Int("completion callbacks from the table", called, 11);

            // Neither a name nor a callback: a warning, and the tween still ends.
            Hashtable wrong = new Hashtable();
            wrong[TweenConstants.CompletionKey] = 42;
            int id = TweenEngine.StartTweenWithOptions(receiver, Vector3.zero, 0.1F, TweenKind.Value, wrong);
            Rig.Step(0.2F);
            table.Bool("a wrong completion entry still ends the tween", TweenEngine.HasActiveTween(id), false);
        }
    }
}
