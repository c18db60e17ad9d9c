using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // A controller with a pooled sound template, a listener and one category of short generated clips.
    public class KitScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public AudioKitController kit;
        public GameObject template;
        public SoundCategory fx;

        public KitScene()
        {
            GameObject listener = New("listener");
            listener.AddComponentOfType<AudioListener>();
            template = New("sound template");
            // Inactive while it is put together: a fresh source would try to play on awake.
            template.SetActive(false);
            template.AddComponentOfType<AudioSource>().playOnAwake = false;
            template.AddComponentOfType<AudioObject>();
            template.AddComponentOfType<PooledObject>();
            template.SetActive(true);
            GameObject host = New("kit");
            host.SetActive(false);
            kit = host.AddComponentOfType<AudioKitController>();
            kit.soundTemplate = template;
            host.SetActive(true);
            fx = AudioKitController.CreateCategory("fx");
            AudioKitController.kitTime = 10.0;
        }

        public GameObject New(string name)
        {
            GameObject made1 = new GameObject(name);
            made.Add(made1);
            return made1;
        }

        public SoundItem Item(string id, int variants, float seconds)
        {
            SoundItem item = AudioKitController.CreateClipItem(fx, Clip(id + "0", seconds), id);
            for (int i = 1; i < variants; i++)
            {
                SoundVariant more = new SoundVariant();
                more.clip = Clip(id + i, seconds);
                ArrayUtil.Append(ref item.variants, more);
            }
            return item;
        }

        public static AudioClip Clip(string name, float seconds)
        {
            int samples = (int)(seconds * 8000F);
            AudioClip clip = AudioClip.Create(name, samples, 1, 8000, false, false);
            return clip;
        }

        public void Clear()
        {
            foreach (AudioObject playing in BehaviourRegistry.GetAll<AudioObject>())
            {
                if (playing != null)
                    Object.DestroyImmediate(playing.gameObject);
            }
            foreach (GameObject one in made)
            {
                if (one != null)
                    Object.DestroyImmediate(one);
            }
            AudioKitController.musicHolder.Reset();
            AudioKitController.trackListRunning = false;
        }
    }

    public static class KitSceneChecks
    {
        public static void PlayPath(CheckTable table)
        {
            KitScene scene = new KitScene();
            SoundItem tap = scene.Item("tap", 1, 1F);
            AudioObject first = AudioKitController.StartSound("tap");
            table.Bool("a start plays", first != null && first.IsSounding(), true);
            table.Equal("the object is named by its clip", first.gameObject.name, "Sound tap0");
            table.Equal("and keeps its ID", first.soundId, "tap");
            AudioKitController.kitTime += 0.05;
            table.Bool("0.05 s later: throttled", AudioKitController.StartSound("tap") == null, true);
            table.Bool("a scheduled start is never throttled",
                       AudioKitController.ScheduleSound("tap", AudioSettings.dspTime + 1.0, Vector3.zero, null, 1F, 0F) != null,
                       true);
            tap.minInterval = 0F;
            table.Bool("minInterval 0: it plays", AudioKitController.StartSound("tap") != null, true);
            table.Bool("an unknown ID plays nothing", AudioKitController.StartSound("none") == null, true);
            table.Bool("a request volume of 0 plays nothing", AudioKitController.StartSound("tap", 0F, 0F, 0F) == null, true);

            // Pitch and the heard volume curve through a category tree.
            SoundItem up = scene.Item("up", 1, 1F);
            float[] shifts = { 12F, -12F, 0F };
            float[] pitches = { 2F, 0.5F, 1F };
            for (int i = 0; i < shifts.Length; i++)
            {
                up.variants[0].semitoneShift = shifts[i];
                up.lastStartTime = -1.0;
                table.Near("semitones " + shifts[i], AudioKitController.StartSound("up").pitch, pitches[i], 1e-6F);
            }
            SoundCategory parent = AudioKitController.CreateCategory("parent");
            parent.volume = 0.5F;
            scene.fx.volume = 0.5F;
            scene.fx.parentName = "parent";
            up.lastStartTime = -1.0;
            AudioObject heard = AudioKitController.StartSound("up");
            table.Near("0.5 under 0.5: source volume 0.25^1.6", heard.primarySource.volume, 0.1088F, 1e-4F);
            scene.fx.volume = 1F;
            table.Near("a category change reaches the playing object", heard.primarySource.volume,
                       (float)Math.Pow(0.5, 1.6), 1e-5F);
            AudioKitController.SetMasterVolume(0F);
            up.lastStartTime = -1.0;
            table.Bool("master volume 0 plays nothing", AudioKitController.StartSound("up") == null, true);
            AudioKitController.SetMasterVolume(1F);
            AudioKitController.StopEverything(0F);
            table.Int("StopEverything leaves nothing playing", AudioKitController.FindActiveObjects(false).Length, 0);
            table.Bool("StopSound of a known silent ID: false", AudioKitController.StopSound("up"), false);
            scene.Clear();
        }

        private static AudioObject[] StartLimited(KitScene scene, string id, int count)
        {
            SoundItem item = scene.Item(id, 1, 5F);
            item.minInterval = 0F;
            item.instanceLimit = 2;
            AudioObject[] started = new AudioObject[count];
            for (int i = 0; i < count; i++)
            {
                started[i] = AudioKitController.StartSound(id);
                AudioKitController.kitTime += 1.0;
            }
            return started;
        }

        private static string Fading(AudioObject[] objects)
        {
            string text = "";
            foreach (AudioObject one in objects)
            {
                one.Tick(0.01);
                text += !one.IsSounding() ? "x" : one.IsFadingOut ? "f" : "p";
            }
            return text;
        }

        public static void InstanceLimit(CheckTable table)
        {
            KitScene scene = new KitScene();
            AudioObject[] two = StartLimited(scene, "a", 2);
            AudioObject third = AudioKitController.StartSound("a");
            table.Equal("two playing: a third fades the older out", Fading(two) + Fading(new[] { third }), "fpp");
            table.Bool("over 0.2 s", Math.Abs(two[0].primarySource.volume - Math.Pow(1 - 0.01 / 0.2, 1.6)) < 1e-4, true);

            // Three playing, one of them fading: the oldest of all stops at once.
            AudioKitController.kitTime += 1.0;
            AudioObject fourth = AudioKitController.StartSound("a");
            table.Equal("three playing: the oldest stops at once", Fading(two) + Fading(new[] { third, fourth }), "xppp");

            AudioObject[] pair = StartLimited(scene, "b", 2);
            pair[0].Stop(0.5F);
            Fading(pair);
            AudioObject next = AudioKitController.StartSound("b");
            table.Equal("the older already fading: the other fades", Fading(pair) + Fading(new[] { next }), "ffp");

            AudioObject[] both = StartLimited(scene, "c", 2);
            both[0].Stop(0.5F);
            both[1].Stop(0.5F);
            Fading(both);
            AudioObject last = AudioKitController.StartSound("c");
            table.Equal("both fading: none stopped, the new one plays", Fading(both) + Fading(new[] { last }), "ffp");
            scene.Clear();
        }

        public static void Pooling(CheckTable table)
        {
            KitScene scene = new KitScene();
            SoundItem tick = scene.Item("tick", 1, 5F);
            tick.minInterval = 0F;
            AudioObject[] started = new AudioObject[11];
            for (int i = 0; i < started.Length; i++)
                started[i] = AudioKitController.StartSound("tick");
            table.Bool("the tenth sound is pooled", started[9].GetComponent<PooledObject>() != null, true);
            // Its copy of the pool's component is destroyed at the frame's end; it belongs to no pool.
            PooledObject copied = started[10].GetComponent<PooledObject>();
            table.Bool("the eleventh is an unpooled copy", copied == null || copied.pool == null, true);
            PooledReference<AudioObject> held = new PooledReference<AudioObject>(started[0]);
            started[0].Stop(0F);
            started[0].Tick(0.02);
            table.Bool("an ended sound goes back to its pool", started[0].GetComponent<PooledObject>().inPool, true);
            AudioObject again = null;
            for (int i = 0; i < 11 && again != started[0]; i++)
                again = AudioKitController.StartSound("tick");
            table.Bool("and is handed out again", again == started[0], true);
            table.Int("with useCount 2", again.GetComponent<PooledObject>().useCount, 2);
            table.Bool("an older reference returns none", held.Get() == null, true);
            table.Bool("the reused object plays", again.IsSounding() && again.soundId == "tick", true);
            scene.Clear();
        }

        public static void Holding(CheckTable table)
        {
            KitScene scene = new KitScene();
            scene.Item("hum", 1, 5F);
            AudioObject hum = AudioKitController.StartSound("hum");
            hum.Tick(0.01);
            hum.Hold(0.5F);
            table.Bool("IsHeld(true) at once", hum.IsHeld(true), true);
            table.Bool("IsHeld(false) not yet", hum.IsHeld(false), false);
            hum.Tick(0.25);
            table.Bool("half way: still fading", hum.IsHeld(false), false);
            hum.Tick(0.26);
            hum.FinishHoldFade();
            table.Bool("after 0.5 s: held", hum.IsHeld(false), true);
            table.Bool("and silent", hum.IsSounding(), false);
            hum.Tick(1.0);
            table.Bool("a held object is not retired", !hum.idle, true);
            hum.Resume(0F);
            table.Bool("resumed: playing again", hum.IsSounding() && !hum.IsHeld(true), true);
            table.Near("at full volume", hum.primarySource.volume, 1F, 1e-6F);
            hum.Hold(0F);
            hum.Stop(2F);
            table.Bool("a 2 s stop of a held object stops at once", hum.IsSounding(), false);

            // A scheduled start keeps the delay it had left when it was held.
            SoundItem later = scene.Item("later", 1, 1F);
            double start = AudioSettings.dspTime + 2.0;
            AudioObject waiting = AudioKitController.ScheduleSound("later", start, Vector3.zero, null, 1F, 0F);
            table.Near("scheduled 2 s ahead", (float)(waiting.scheduledDspTime - start), 0F, 1e-6F);
            waiting.Hold(0F);
            table.Near("held: pushed out of reach", (float)(waiting.scheduledDspTime / 1e9), 9F, 1e-6F);
            waiting.Resume(0F);
            double left = waiting.scheduledDspTime - AudioSettings.dspTime;
            table.Bool("resumed: the remaining 2 s count from now (" + left + ")", left > 1.9 && left <= 2.0, true);
            table.Bool("the item's throttle ignores scheduled starts", later.lastStartTime > 0.0, true);
            scene.Clear();
        }

        public static void Music(CheckTable table)
        {
            KitScene scene = new KitScene();
            for (int i = 0; i < 8; i++)
                scene.Item("track" + i, 1, 30F);
            AudioKitController kit = scene.kit;
            kit.musicFadeTime = 2F;
            AudioObject first = AudioKitController.StartMusic("track0");
            table.Bool("no music before: no fade-in", first != null && !first.IsFadingIn, true);
            table.Int("the music holds its channel from one-shots", first.primarySource.priority, 0);
            AudioObject second = AudioKitController.StartMusic("track1");
            first.Tick(0.01);
            table.Bool("the new music fades in", second.IsFadingIn, true);
            table.Bool("the old fades out", first.IsFadingOut, true);
            first.Tick(1.0);
            table.Near("half way down", first.primarySource.volume, (float)Math.Pow(0.5 - 0.005, 1.6), 2e-3F);
            table.Bool("the current music is the new", AudioKitController.CurrentMusicObject() == second, true);
            AudioKitController.MusicOn = false;
            table.Bool("music off holds it", second.IsHeld(true) && !second.IsSounding(), true);
            table.Bool("and starts nothing", AudioKitController.StartMusic("track2") == null, true);
            AudioKitController.ResumeEverything(0F);
            table.Bool("ResumeEverything leaves it held", second.IsHeld(true), true);
            AudioKitController.MusicOn = true;
            table.Bool("music on resumes it", second.IsSounding(), true);
            table.Bool("EndMusic", AudioKitController.EndMusic(0F) && AudioKitController.CurrentMusicObject() == null, true);
            second.Tick(0.02);
            table.Int("ended, its sources have their own priority again", second.primarySource.priority, 128);

            kit.musicFadeTime = 0F;
            kit.trackList = new[] { "track0", "track1", "track2" };
            foreach (SoundCategory category in kit.categories)
                foreach (SoundItem item in category.items)
                    item.minInterval = 0F;
            AudioKitController.StartTrackList();
            string order = "" + AudioKitController.trackHistory[AudioKitController.trackHistory.Count - 1];
            for (int i = 0; i < 3; i++)
            {
                AudioObject playing = AudioKitController.CurrentMusicObject();
                if (playing == null)
                    break;
                playing.Stop(0F);
                playing.Tick(0.02);
                if (AudioKitController.IsTrackListRunning())
                    order += AudioKitController.trackHistory[AudioKitController.trackHistory.Count - 1];
            }
            table.Equal("sequential, not looping: 0, 1, 2", order, "012");
            table.Bool("then the list stops", AudioKitController.IsTrackListRunning(), false);

            kit.trackList = new string[8];
            for (int i = 0; i < 8; i++)
                kit.trackList[i] = "track" + i;
            kit.shuffleTrackList = true;
            kit.loopTrackList = true;
            AudioKitController.trackHistory.Clear();
            bool repeated = false;
            for (int step = 0; step < 60; step++)
            {
                List<int> history = AudioKitController.trackHistory;
                int next = kit.NextTrackIndex();
                for (int k = Math.Max(0, history.Count - 6); k < history.Count; k++)
                    repeated |= history[k] == next;
                history.Add(next);
            }
            table.Bool("shuffled looping list of 8: none of the 6 most recent", repeated, false);
            kit.loopTrackList = false;
            AudioKitController.trackHistory.Clear();
            HashSet<int> seen = new HashSet<int>();
            for (int step = 0; step < 8; step++)
            {
                int next = kit.NextTrackIndex();
                seen.Add(next);
                AudioKitController.trackHistory.Add(next);
            }
            table.Bool("shuffled once: every track, then none", seen.Count == 8 && kit.NextTrackIndex() == -1, true);
            kit.shuffleTrackList = false;
            kit.loopTrackList = true;
            AudioKitController.trackHistory.Clear();
            AudioKitController.trackHistory.Add(0);
            table.Int("looping, previous after the first: the last", kit.PreviousTrackIndex(), 7);
            scene.Clear();
        }

        public static void Director(CheckTable table)
        {
            PlayerPrefs.DeleteKey(GameDirectorKeys.Music);
            PlayerPrefs.DeleteKey(GameDirectorKeys.Sound);
            KitScene scene = new KitScene();
            GameDirector director = scene.New("director").AddComponentOfType<GameDirector>();
            table.Int("empty preferences: music key made as 1", PlayerPrefs.GetInt(GameDirectorKeys.Music, -1), 1);
            table.Int("and the sound key", PlayerPrefs.GetInt(GameDirectorKeys.Sound, -1), 1);
            table.Bool("both switches on", director.musicOn && director.soundOn, true);
            PlayerPrefs.SetInt(GameDirectorKeys.Music, 2);
            director.LoadSwitches();
            table.Bool("a stored 2 reads as off", director.musicOn, false);
            PlayerPrefs.SetInt(GameDirectorKeys.Music, 1);
            director.LoadSwitches();

            scene.Item("jump", 1, 1F);
            scene.Item("LevelMusic", 1, 30F);
            SoundCategory gameplay = AudioKitController.CreateCategory("Gameplay");
            AudioKitController.CreateClipItem(gameplay, KitScene.Clip("step", 5F), "step");
            AudioObject jump = director.PlaySound("jump", 1F, null, 0F);
            table.Bool("PlaySound plays in front of the listener", jump != null && jump.transform.parent == scene.kit.transform,
                       true);
            GameObject anchor = scene.New("anchor");
            AudioObject step = director.PlaySound("step", 1F, anchor.transform, 0F);
            table.Bool("with a parent the sound follows it", step != null && step.transform.parent == anchor.transform, true);
            director.SetSoundOn(false);
            table.Bool("sound off: nothing plays", director.PlaySound("jump", 1F, null, 0F) == null, true);
            table.Int("and the preference is 0", PlayerPrefs.GetInt(GameDirectorKeys.Sound, -1), 0);
            director.SetSoundOn(true);

            director.SetGameplaySoundsHeld(true);
            table.Bool("a pause holds the in-game category", step.IsHeld(true), true);
            table.Bool("not the others", jump.IsHeld(true), false);
            director.SetGameplaySoundsHeld(false);
            table.Bool("and resumes it", step.IsHeld(true) || !step.IsSounding(), false);

            GameStateController states = scene.New("states").AddComponentOfType<GameStateController>();
            states.state = GameState.Menu;
            Player.RaiseLandingResolved(true);
            table.Bool("outside a run the level music waits", director.musicStarted, false);
            states.state = GameState.Playing;
            TutorialController tutorial = scene.New("tutorial").AddComponentOfType<TutorialController>();
            tutorial.blockRunOver = true;
            Player.RaiseLandingResolved(true);
            table.Bool("the hold-start flag keeps it waiting", director.musicStarted, false);
            tutorial.blockRunOver = false;
            Player.RaiseLandingResolved(true);
            AudioObject music = AudioKitController.CurrentMusicObject();
            table.Bool("a run starts the level music once", director.musicStarted && music != null &&
                       music.soundId == "LevelMusic", true);
            director.SetMusicOn(false);
            table.Bool("music off in state 5 leaves the music alone", AudioKitController.CurrentMusicObject() == music, true);
            states.state = GameState.Screen6;
            director.SetMusicOn(false);
            table.Bool("the run's mission pause leaves it alone too", AudioKitController.CurrentMusicObject() == music, true);
            states.state = GameState.Menu;
            AudioKitController.kitTime += 1.0;
            director.SetMusicOn(false);
            table.Bool("in the menu it ends the music", AudioKitController.CurrentMusicObject(), false);
            director.SetMusicOn(true);
            table.Bool("on again: the music restarts", AudioKitController.CurrentMusicObject() != null, true);
            director.ApplyMasterVolume(0.5F);
            table.Near("ApplyMasterVolume", AudioKitController.GetMasterVolume(), 0.5F, 0F);
            director.ApplyMasterVolume(1F);
            director.GatherPooledSounds();
            table.Bool("pooled sounds gathered under the director", jump.transform.parent == director.transform, true);
            PlayerPrefs.SetInt(GameDirectorKeys.Sound, 1);
            PlayerPrefs.SetInt(GameDirectorKeys.Music, 1);
            scene.Clear();
        }
    }

    public static class GameDirectorKeys
    {
        public const string Music = "MusicOn";
        public const string Sound = "SoundOn";
    }
}

namespace GameChecks
{
    public static class BlenderChecks
    {
        private static AudioLoopLayer Layer(KitScene scene, string name)
        {
            GameObject holder = scene.New(name);
            AudioSource source = holder.AddComponentOfType<AudioSource>();
            source.playOnAwake = false;
            source.clip = KitScene.Clip(name, 1F);
            source.loop = true;
            AudioLoopLayer layer = new AudioLoopLayer();
            layer.sources = new[] { source };
            layer.layerVolume = 1F;
            layer.applyPitch = true;
            return layer;
        }

        private static string Weights(AudioLoopBlender blender)
        {
            string text = "";
            foreach (AudioLoopLayer layer in blender.layers)
                text += (text.Length > 0 ? " " : "") + layer.targetVolume.ToString("0.##") +
                        (layer.sources[0].isPlaying ? "+" : "-");
            return text;
        }

        public static void Blender(CheckTable table)
        {
            KitScene scene = new KitScene();
            GameDirector director = scene.New("director").AddComponentOfType<GameDirector>();
            director.soundOn = true;
            AudioLoopBlender blender = scene.New("blender").AddComponentOfType<AudioLoopBlender>();
            blender.layers = new[] { Layer(scene, "low"), Layer(scene, "mid"), Layer(scene, "high") };
            blender.active = true;
            float[] positions = { 0F, 0.25F, 0.5F, 1F, 2F };
            string[] weights = { "1+ 0- -1-", "0.5+ 0.5+ -0.5-", "0- 1+ 0-", "-1- 0- 1+", "-1- 0- 1+" };
            for (int i = 0; i < positions.Length; i++)
            {
                blender.SetInputs(positions[i], 0.5F);
                table.Equal("position " + positions[i], Weights(blender), weights[i]);
            }
            table.Near("load 0.5: pitch half way up", blender.layers[2].sources[0].pitch, 1.3F, 1e-6F);
            blender.SetInputs(1F, 0.125F);
            table.Near("the load is rounded to hundredths, halves to even", blender.layers[2].pitch, 0.7F + 1.2F * 0.12F, 1e-6F);

            blender.layers = new[] { Layer(scene, "solo") };
            blender.SetInputs(0.8F, 1F);
            table.Equal("one layer weighs 1 everywhere", Weights(blender), "1+");
            director.soundOn = false;
            blender.SetInputs(0.8F, 1F);
            table.Equal("sound off: silent and stopped", Weights(blender), "0-");
            director.soundOn = true;
            blender.active = false;
            blender.SetInputs(0.8F, 1F);
            table.Equal("inactive: silent", Weights(blender), "0-");

            GameObject muffled = scene.New("muffle");
            muffled.AddComponentOfType<AudioSource>().playOnAwake = false;
            SlowMotionMuffle muffle = muffled.AddComponentOfType<SlowMotionMuffle>();
            muffle.filter = muffled.AddComponentOfType<AudioLowPassFilter>();
            muffle.cutoffRange = new MinMaxFloat(500F, 20000F);
            GameStateController states = scene.New("states").AddComponentOfType<GameStateController>();
            states.state = GameState.Playing;
            muffle.Apply(0.99F);
            table.Bool("time scale 0.99: off", muffle.filter.enabled, false);
            muffle.Apply(0.98F);
            table.Bool("0.98 while playing: on", muffle.filter.enabled, true);
            table.Near("cutoff by the time scale", muffle.filter.cutoffFrequency, 500F + 19500F * 0.98F, 0.01F);
            states.state = GameState.Paused;
            muffle.Apply(0.5F);
            table.Bool("outside state 5: off", muffle.filter.enabled, false);
            scene.Clear();
        }
    }
}
