using System;
using ScriptChecks;

namespace GameChecks
{
    // The game scripts' check groups, each a table of what script code computed against what is expected.
    public static class GameChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Easing": HelperChecks.Easing(table); break;
                case "Helpers": HelperChecks.Helpers(table); break;
                case "Xml": HelperChecks.Xml(table); break;
                case "Ranges": RangeChecks.Ranges(table); break;
                case "PersistentSingleton": SingletonChecks.Persistent(table); break;
                case "SceneSingleton": SingletonChecks.Scene(table); break;
                case "KitSingleton": SingletonChecks.Kit(table); break;
                case "Registry": KitChecks.Registry(table); break;
                case "Arrays": KitChecks.Arrays(table); break;
                case "Clock": KitChecks.Clock(table); break;
                case "Fader": KitChecks.Fader(table); break;
                case "Grid": GridChecks.Grid(table); break;
                case "QuadPool": QuadChecks.Pool(table); break;
                case "QuadMembership": QuadChecks.Membership(table); break;
                case "QuadPlacing": QuadChecks.Placing(table); break;
                case "QuadDrawOrder": QuadChecks.DrawOrder(table); break;
                case "QuadAnimation": QuadChecks.Animation(table); break;
                case "QuadCommit": QuadChecks.Commit(table); break;
                case "GrowListTypes": GrowListTypeChecks.Types(table); break;
                case "Preset": PresetChecks.Preset(table); break;
                case "SoundLibrary": AudioKitChecks.Library(table); break;
                case "SoundCategories": AudioKitChecks.Categories(table); break;
                case "KitClock": AudioKitChecks.KitClock(table); break;
                case "Pool": AudioKitChecks.Pool(table); break;
                case "PlayPath": KitSceneChecks.PlayPath(table); break;
                case "InstanceLimit": KitSceneChecks.InstanceLimit(table); break;
                case "Pooling": KitSceneChecks.Pooling(table); break;
                case "Holding": KitSceneChecks.Holding(table); break;
                case "Music": KitSceneChecks.Music(table); break;
                case "Director": KitSceneChecks.Director(table); break;
                case "Blender": BlenderChecks.Blender(table); break;
                case "EffectFactors": EffectChecks.Factors(table); break;
                case "EffectTracks": EffectChecks.Tracks(table); break;
                case "EffectSteps": EffectChecks.Steps(table); break;
                case "Pages": EffectChecks.Pages(table); break;
                case "UntargetedStep": EffectChecks.Untargeted(table); break;
                case "Interface": InterfaceChecks.Interface(table); break;
                case "Dialog": DialogChecks.Dialog(table); break;
                case "PopupPool": DialogChecks.Pool(table); break;
                case "PopupHiding": PopupChecks.Hiding(table); break;
                case "PopupLayout": PopupChecks.Layout(table); break;
                case "PopupPlacing": PopupChecks.Placing(table); break;
                case "Tiers": ScreenChecks.Tiers(table); break;
                case "Counters": ScreenChecks.Counters(table); break;
                case "Rows": RowChecks.Rows(table); break;
                case "Goals": RowChecks.Goals(table); break;
                case "StatRefs": StatsChecks.StatRefs(table); break;
                case "Chains": StatsChecks.Chains(table); break;
                case "Runs": StatsChecks.Runs(table); break;
                case "Slots": StatsChecks.Slots(table); break;
                case "RecordBytes": RecordChecks.Bytes(table); break;
                case "RecordBadMessages": RecordChecks.BadMessages(table); break;
                case "RecordReadRules": RecordChecks.ReadRules(table); break;
                case "RecordTextForm": RecordChecks.TextForm(table); break;
                case "RecordWriteFile": RecordChecks.WriteFile(table); break;
                case "RecordReadFile": RecordChecks.ReadFile(table); break;
                case "ProfileNames": ProfileChecks.Names(table); break;
                case "ProfileFirstStart": ProfileChecks.FirstStart(table); break;
                case "ProfileCloudMerge": ProfileChecks.CloudMerge(table); break;
                case "ProfileCopies": ProfileChecks.Copies(table); break;
                case "ProfileReads": ProfileChecks.Reads(table); break;
                case "ProfileApply": ProfileChecks.Apply(table); break;
                case "Shop": ShopChecks.Shop(table); break;
                case "DeviceProfiles": ShopChecks.Devices(table); break;
                case "Share": ShopChecks.Share(table); break;
                case "Bootstrap": BootstrapChecks.Bootstrap(table); break;
                case "Track": GroundChecks.Track(table); break;
                case "TrackCapacity": GroundChecks.TrackCapacity(table); break;
                case "GroundQueries": GroundChecks.Queries(table); break;
                case "GroundPoints": GroundChecks.Points(table); break;
                case "TerrainStyles": GroundChecks.Styles(table); break;
                case "DeviceFallback": DeviceChecks.Fallback(table); break;
                case "CameraViews": CameraChecks.Views(table); break;
                case "StripLayout": CameraChecks.Strip(table); break;
                case "StripWithoutPiece": CameraChecks.StripWithoutPiece(table); break;
                case "BlurRates": CameraChecks.BlurRates(table); break;
                case "LevelBits": LevelBitsChecks.Behaviours(table); break;
                case "SpriteFrames": SpriteChecks.Frames(table); break;
                case "DropShadows": SpriteChecks.Shadows(table); break;
                case "SpriteWithoutBatches": SpriteChecks.WithoutBatches(table); break;
                case "DeviceSetup": DeviceChecks.Profiles(table); break;
                case "GroundChunks": GroundBuildChecks.Chunks(table); break;
                case "GroundPitDip": GroundBuildChecks.PitDip(table); break;
                case "GroundChunkProfile": GroundBuildChecks.ChunkProfile(table); break;
                case "GroundChunkCount": GroundBuildChecks.ChunkCount(table); break;
                case "GroundGeneration": GroundBuildChecks.Generation(table); break;
                case "GroundPatterns": GroundBuildChecks.Patterns(table); break;
                case "GroundNoPieces": GroundBuildChecks.NoPieces(table); break;
                case "GroundSnapping": GroundBuildChecks.Snapping(table); break;
                case "GroundConforming": GroundBuildChecks.Conforming(table); break;
                case "RideCatalogue": RideChecks.Catalogue(table); break;
                case "RideTints": RideChecks.Tints(table); break;
                case "RideBoost": RideChecks.Boost(table); break;
                case "RideMeter": RideChecks.Meter(table); break;
                case "RideFlips": RideChecks.Flips(table); break;
                case "RideLandings": RideChecks.Landings(table); break;
                case "RideJumps": RideChecks.Jumps(table); break;
                case "RidePlayerFrames": RideChecks.PlayerFrames(table); break;
                case "RideSurface": RideChecks.Surface(table); break;
                case "RideRailEnds": RideChecks.RailEnds(table); break;
                case "RideContacts": RideChecks.Contacts(table); break;
                case "MeshRibbon": RibbonChecks.Ribbon(table); break;
                case "MeshTrail": RibbonChecks.Trail(table); break;
                case "LightningStroke": RibbonChecks.Lightning(table); break;
                case "ParticleFieldTiles": FieldChecks.Field(table); break;
                case "EffectBehaviours": FieldChecks.Behaviours(table); break;
                case "SkyDays": SkyChecks.Day(table); break;
                case "SkyWeather": SkyChecks.Weather(table); break;
                case "SkyLightning": SkyChecks.Lightning(table); break;
                case "SkyLook": SkyChecks.Look(table); break;
                case "SpawnRules": SpawnChecks.Rules(table); break;
                case "SpawnOneShot": SpawnChecks.OneShot(table); break;
                case "SpawnPools": SpawnChecks.Pools(table); break;
                case "SpawnZones": SpawnChecks.Zones(table); break;
                case "Spawner": SpawnChecks.Spawner(table); break;
                case "SpawnFiring": SpawnChecks.Firing(table); break;
                case "SpawnExclusions": SpawnChecks.Exclusions(table); break;
                case "SpawnMaskBits": SpawnChecks.MaskBits(table); break;
                case "SpawnBadRules": SpawnChecks.BadRules(table); break;
                case "SpawnPatterns": SpawnChecks.Patterns(table); break;
                case "RopeBridges": PieceChecks.Ropes(table); break;
                case "RideSegments": PieceChecks.Rides(table); break;
                case "BreakableProps": PropChecks.Props(table); break;
                case "FlashEffects": PropChecks.Flashes(table); break;
                case "Collectables": PropChecks.Collectables(table); break;
                case "PlayFeed": PlayScreenChecks.Feed(table); break;
                case "PlayCountdown": PlayScreenChecks.Countdown(table); break;
                case "PlayLevelEnd": PlayScreenChecks.LevelEnd(table); break;
                case "PlayMarkers": PlayScreenChecks.Markers(table); break;
                case "PlayScreenBits": PlayScreenChecks.ScreenBits(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }
    }
}
