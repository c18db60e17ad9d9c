using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The clip player, the on-off switches and their followers, the trigger-played animations and
    // tweens and the debug overlay. Time is stepped by hand so each end falls on a known step.
    public static class PlaybackChecks
    {
        private static readonly List<string> fired = new List<string>();

        private static string Take()
        {
            string text = string.Join(", ", fired.ToArray());
            fired.Clear();
            return text;
        }

        // An object whose clip "slide" moves it from x = 0 to x = 1 in one second.
        private static Animation Slider(string name)
        {
            GameObject go = UIScene.Object(name, null);
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0F, 0F, 1F, 1F));
            Animation anim = go.AddComponentOfType<Animation>();
            anim.AddClip(clip, "slide");
            return anim;
        }

        private static float X(Animation anim)
        {
            return anim.transform.localPosition.x;
        }

        public static void ClipPlayer(CheckTable table)
        {
            fired.Clear();
            Animation anim = Slider("clip");
            UIClipPlayer p = UIClipPlayer.Play(anim, "slide", PlayDirection.Forward);
            table.Bool("a player is attached and enabled", p != null && p.enabled, true);
            table.Bool("the animation component is handed to the player", anim.enabled, false);
            UICallbackBinding.Append(p.finishedCallbacks, () => fired.Add("finished " + p.lastDirection));
            p.Step(0.5F);
            table.Near("half a second forward", X(anim), 0.5F, 1e-4F);
            p.Step(0F);
            table.Near("a zero step changes nothing", X(anim), 0.5F, 1e-4F);
            table.Equal("and reports nothing", Take(), "");
            p.Step(0.6F);
            table.Equal("the end reports once: x, callbacks, player enabled",
                        X(anim) + " " + Take() + " " + p.enabled, "1 finished 1 False");
            p.Step(0.1F);
            table.Equal("a stopped player reports no more", Take(), "");

            p.Play("slide", PlayDirection.Toggle);
            table.Int("Toggle after a forward play plays backward", p.lastDirection, -1);
            p.Step(0.25F);
            table.Near("from the clip's end", X(anim), 0.75F, 1e-4F);
            p.Step(1F);
            table.Equal("backward to the start", X(anim) + " " + Take(), "0 finished -1");

            // Deactivation after the chosen direction; the finished callbacks are the caller's each time.
            object[,] rules = {
                { PlayDirection.Backward, DeactivateRule.DeactivateAfterBackward, false },
                { PlayDirection.Forward, DeactivateRule.DeactivateAfterBackward, true },
                { PlayDirection.Forward, DeactivateRule.DeactivateAfterForward, false },
                { PlayDirection.Backward, DeactivateRule.StayActive, true },
            };
            for (int i = 0; i < rules.GetLength(0); i++)
            {
                Animation a = Slider("rule " + i);
                UIClipPlayer r = UIClipPlayer.Play(a, "slide", (PlayDirection)rules[i, 0],
                                                   InactiveTargetRule.SkipWhenInactive, (DeactivateRule)rules[i, 1]);
                r.Step(2F);
                table.Bool(rules[i, 1] + " after a " + rules[i, 0] + " play: active", a.gameObject.activeSelf,
                           (bool)rules[i, 2]);
            }

            // Inactive targets.
            Animation hidden = Slider("hidden");
            hidden.gameObject.SetActive(false);
            table.Bool("inactive, SkipWhenInactive: no player",
                       UIClipPlayer.Play(hidden, "slide", PlayDirection.Forward) == null, true);
            UIClipPlayer shown = UIClipPlayer.Play(hidden, "slide", PlayDirection.Forward,
                                                   InactiveTargetRule.ActivateThenPlay, DeactivateRule.StayActive);
            table.Equal("inactive, ActivateThenPlay: active and playing",
                        hidden.gameObject.activeSelf + " " + (shown != null && shown.enabled), "True True");

            // A loop of two plays: the finished callback starts the next one, which reports again.
            Animation loop = Slider("loop");
            UIClipPlayer lp = UIClipPlayer.Play(loop, "slide", PlayDirection.Forward);
            UICallbackBinding.Append(lp.finishedCallbacks, () => {
                fired.Add("end " + lp.lastDirection);
                if (lp.lastDirection == 1)
                    lp.Play("slide", PlayDirection.Backward);
            });
            lp.Step(1.5F);
            lp.Step(1.5F);
            table.Equal("a play started by its own finished callback reports again", Take(), "end 1, end -1");
            UIScene.Clear();
        }

        private static UIOnOffSwitch Switch(string name, int group, bool startsOn)
        {
            GameObject go = UIScene.Object(name, null);
            UIOnOffSwitch s = go.AddComponentOfType<UIOnOffSwitch>();
            s.group = group;
            s.startsOn = startsOn;
            UICallbackBinding.Append(s.changedCallbacks, () => fired.Add(name + "=" + UIOnOffSwitch.activeSender.value));
            return s;
        }

        public static void Switches(CheckTable table)
        {
            fired.Clear();
            UIOnOffSwitch.allSwitches.ResetCount();
            UIOnOffSwitch a = Switch("a", 2, true);
            UIOnOffSwitch b = Switch("b", 2, false);
            UIOnOffSwitch c = Switch("c", 2, false);
            table.Equal("nothing fires before start", Take(), "");
            a.Start();
            b.Start();
            c.Start();
            table.Equal("each fires once at start with its start state", Take(), "a=True, b=False, c=False");
            b.OnTap();
            table.Equal("turning b on first turns a off, then fires b", Take(), "a=False, b=True");
            b.OnTap();
            table.Equal("tapping the switch that is on leaves it on", b.value + " " + Take(), "True ");
            b.allowAllOff = true;
            b.OnTap();
            table.Equal("with allowAllOff it switches off", b.value + " " + Take(), "False b=False");
            b.allowAllOff = false;
            c.value = true;
            table.Equal("FindOnInGroup", UIOnOffSwitch.FindOnInGroup(2).name, "c");
            c.enabled = false;
            table.Bool("a disabled switch is not found", UIOnOffSwitch.FindOnInGroup(2) == null, true);
            c.enabled = true;
            Take();

            // A value set before start only changes the start state.
            UIOnOffSwitch d = Switch("d", 0, false);
            d.value = true;
            table.Equal("set before start: start state, value, callbacks", d.startsOn + " " + d.value + " " + Take(),
                        "True True ");
            d.Start();
            table.Equal("then start fires once", Take(), "d=True");

            // A switch changed by another switch's callbacks fires none of its own.
            UIOnOffSwitch e = Switch("e", 0, false);
            e.Start();
            Take();
            UICallbackBinding.Append(d.changedCallbacks, () => e.value = !e.value);
            d.OnTap();
            table.Equal("e changed inside d's callbacks: state, callbacks", e.value + " " + Take(), "True d=False");

            // The indicator: faded when live, set at once otherwise.
            GameObject ind = UIScene.Quad(UIScene.Panel("switches", 0), "tick", 0, UIScene.Look("tick")).gameObject;
            e.indicatorWidget = ind.GetComponent<UIWidget>();
            e.value = false;
            UIAlphaTween fade = ind.GetComponent<UIAlphaTween>();
            table.Equal("a live switch fades its indicator over 0.15 s",
                        (fade != null) + " " + (fade ? fade.duration : 0F) + " " + (fade ? fade.to : -1F), "True 0.15 0");
            e.switchesInstantly = true;
            e.value = true;
            table.Same("an instant switch sets the alpha at once", e.indicatorWidget.opacity, 1F);

            // Followers: the lists follow the start state; a disabled follower does not catch up.
            UIOnOffSwitch f = Switch("f", 0, true);
            GameObject onPage = UIScene.Object("on page", null);
            GameObject offPage = UIScene.Object("off page", null);
            UISwitchActivator act = f.gameObject.AddComponentOfType<UISwitchActivator>();
            act.activateWhenOn.Add(onPage);
            act.activateWhenOff.Add(offPage);
            UISwitchEnabler en = f.gameObject.AddComponentOfType<UISwitchEnabler>();
            UIKeyFocusNode onBehaviour = onPage.AddComponentOfType<UIKeyFocusNode>();
            en.enableWhenOff.Add(onBehaviour);
            act.Awake();
            en.Awake();
            f.Start();
            table.Equal("after a start that is on: on page, off page, off-list behaviour",
                        onPage.activeSelf + " " + offPage.activeSelf + " " + onBehaviour.enabled, "True False False");
            act.enabled = false;
            f.value = false;
            table.Equal("a disabled activator ignores the change", onPage.activeSelf + " " + offPage.activeSelf,
                        "True False");
            act.enabled = true;
            table.Equal("and does not catch up when enabled", onPage.activeSelf + " " + offPage.activeSelf,
                        "True False");
            table.Bool("the enabler followed", onBehaviour.enabled, true);
            UIScene.Clear();
            UIOnOffSwitch.allSwitches.ResetCount();
            UIKeyFocusNode.registry.ResetCount();
            fired.Clear();
        }

        private static UIScaleTween Tween(GameObject go, int group, float duration)
        {
            UIScaleTween t = go.AddComponentOfType<UIScaleTween>();
            t.group = group;
            t.duration = duration;
            t.from = Vector3.one;
            t.to = new Vector3(2F, 2F, 2F);
            t.enabled = false;
            return t;
        }

        // Enough tween steps of the host's frame time to end a tween of the given length.
        private static void RunTweens(UIPropertyTween[] tweens, int steps)
        {
            for (int s = 0; s < steps; s++)
            {
                for (int i = 0; i < tweens.Length; i++)
                {
                    if (tweens[i].enabled)
                        tweens[i].Update();
                }
            }
        }

        public static void TweenTriggers(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            fired.Clear();
            int steps = (int)(0.2F / UIUnscaledClock.frameDelta) + 3;
            table.Bool("the host's frames move the interface clock", UIUnscaledClock.frameDelta > 0F, true);

            GameObject owner = UIScene.Object("tweened", null);
            UIScaleTween t1 = Tween(owner, 0, 0.1F);
            UIScaleTween t2 = Tween(owner, 0, 0.2F);
            UIScaleTween other = Tween(owner, 1, 0.1F);
            GameObject button = UIScene.Object("trigger", null);
            UITweenTrigger trig = button.AddComponentOfType<UITweenTrigger>();
            trig.tweenOwner = owner;
            trig.deactivateAfter = 1;
            trig.Start();
            UICallbackBinding.Append(trig.finishedCallbacks, () => fired.Add("done"));
            trig.OnTap();
            table.Equal("group 0 plays, group 1 not: enabled", t1.enabled + " " + t2.enabled + " " + other.enabled,
                        "True True False");
            RunTweens(new UIPropertyTween[] { t1 }, steps);
            table.Equal("the first tween ending fires nothing", Take(), "");
            trig.Update();
            table.Bool("still active while a tween runs", owner.activeSelf, true);
            RunTweens(new UIPropertyTween[] { t2 }, steps);
            table.Equal("the second ending fires once", Take(), "done");
            trig.Update();
            table.Bool("forward end with deactivateAfter 1: deactivated", owner.activeSelf, false);

            owner.SetActive(true);
            trig.Play(false);
            RunTweens(new UIPropertyTween[] { t1, t2 }, steps);
            trig.Update();
            table.Equal("backward end: active, finished once", owner.activeSelf + " " + Take(), "True done");
            owner.transform.localScale = new Vector3(3F, 3F, 3F);
            trig.Update();
            table.Bool("the backward tweens are forgotten", owner.activeSelf, true);

            owner.SetActive(false);
            trig.whenInactive = 0;
            trig.OnTap();
            table.Bool("an inactive target with whenInactive 0 is not played", owner.activeSelf, false);
            trig.whenInactive = 1;
            trig.OnTap();
            table.Equal("with whenInactive 1 it is activated and played", owner.activeSelf + " " + t1.enabled,
                        "True True");

            trig.runDirection = PlayDirection.Backward;
            trig.OnTap();
            table.Equal("runDirection Backward plays a forward event backward", t1.direction + " " + t2.direction,
                        "-1 -1");

            GameObject bare = UIScene.Object("bare", null);
            trig.tweenOwner = bare;
            trig.OnTap();
            table.Bool("a target without tweens is deactivated at once", bare.activeSelf, false);

            // A two-way hover trigger plays its clip forward on enter, backward on leave, once each.
            Animation anim = PlaybackClip("hovered");
            UIAnimationTrigger at = button.AddComponentOfType<UIAnimationTrigger>();
            at.animationTarget = anim;
            at.clipToPlay = "slide";
            at.firesOn = InteractionTrigger.Hover;
            at.Start();
            at.OnHoverChange(true);
            UIClipPlayer p = anim.GetComponent<UIClipPlayer>();
            p.Step(0.25F);
            at.OnHoverChange(true);
            string enter = p.lastDirection + " " + anim.transform.localPosition.x;
            at.OnHoverChange(false);
            table.Equal("hover: forward, a second enter does not restart, leave plays backward",
                        enter + " " + p.lastDirection, "1 0.25 -1");
            at.firesOn = InteractionTrigger.Press;
            UICamera.pointerId = -2;
            at.OnPressChange(true);
            table.Int("a right-button press plays nothing", p.lastDirection, -1);
            UICamera.pointerId = -1;
            at.firesOn = InteractionTrigger.Tap;
            at.runDirection = PlayDirection.Backward;
            at.OnTap();
            table.Int("a tap with runDirection Backward plays backward", p.lastDirection, -1);

            // A sound trigger on a button that is not interactive stays silent.
            UISoundTrigger snd = button.AddComponentOfType<UISoundTrigger>();
            table.Bool("a sound trigger without a button can play", snd.canPlay, true);
            button.AddComponentOfType<UIPushButton>();
            table.Bool("on a button that is not interactive it cannot", snd.canPlay, false);
            UIScene.Clear();
        }

        private static Animation PlaybackClip(string name)
        {
            return Slider(name);
        }

        public static void Overlay(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            table.Bool("the host runs as a playing game", Application.isPlaying, true);
            UIDebugOverlay.ClearLines();
            for (int i = 0; i < 25; i++)
                UIDebugOverlay.LogLine("line " + i);
            table.Equal("25 lines keep the last 21", UIDebugOverlay.lines.Count + " " + UIDebugOverlay.lines[0] + " " +
                        UIDebugOverlay.lines[20], "21 line 4 line 24");
            table.Bool("logging creates the overlay", UIDebugOverlay.instance != null, true);
            GameObject root = UIScene.Object("menu", null);
            GameObject hovered = UIScene.Object("\"play\"", root);
            UICamera.hoverTarget = hovered;
            UIDebugOverlay.showHoverPath = true;
            table.Bool("with lines logged no hover path", UIDebugOverlay.HoverText() == null, true);
            UIDebugOverlay.ClearLines();
            table.Equal("without lines: the hover path, quotes removed", UIDebugOverlay.HoverText(),
                        UIKitConstants.DebugOverlayHoverPrefix + "menu/play");
            UIDebugOverlay.Log("a", 1, null);
            table.Equal("Log joins the values", UIDebugOverlay.lines[0], "a, 1, null");
            UIDebugOverlay.ClearLines();
            UIDebugOverlay.showHoverPath = false;
            UICamera cam = InputChecks.MakeCamera();
            cam.showDebugOverlay = true;
            cam.Start();
            table.Equal("the event-handling camera's switch reaches the overlay",
                        cam.isEventHandler + " " + UIDebugOverlay.showHoverPath, "True True");
            UIDebugOverlay.showHoverPath = false;
            BehaviourChecks.RestoreKeys();
            UIScene.Clear();
            BehaviourChecks.ResetCamera();
        }
    }
}
