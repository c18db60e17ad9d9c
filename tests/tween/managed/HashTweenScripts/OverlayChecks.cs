using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    public static class OverlayChecks
    {
        public static void Run(CheckTable table)
        {
            Hash.SetFadeOverlayDepth(5);
            Hash.SwapFadeOverlayTexture(null);
            table.Bool("nothing before an overlay", Hash.screenFadeObject == null, true);

            // No graphics device here: the overlay goes without a texture (the Player run draws one).
            GameObject overlay = Hash.CreateFadeOverlay(null);
            HashRig.Keep(overlay);
            table.Bool("made", overlay != null, true);
            table.Bool("kept", Hash.screenFadeObject == overlay, true);
            table.Bool("second is refused", Hash.CreateFadeOverlay(null, 3) == null, true);
            table.Same("centred at the default depth", overlay.transform.position, new Vector3(0.5F, 0.5F, 999999F));
            GUITexture shown = overlay.guiTexture;
            table.Same("starts invisible", shown.color, new Color(0.5F, 0.5F, 0.5F, 0F));

            Hash.SetFadeOverlayDepth(7);
            table.Same("depth moved", overlay.transform.position, new Vector3(0.5F, 0.5F, 7F));

            Hash.ScreenFadeTo(1F, 0.5F);
            Hash fade = HashRig.Newest(overlay);
            table.Bool("fade launched on the overlay", fade != null, true);
            HashRig.Start(fade);
            HashRig.RunFrames(fade, 100);
            table.Same("faded in", shown.color, new Color(0.5F, 0.5F, 0.5F, 1F));
        }

        public static void FadeWithoutOverlay(CheckTable table)
        {
            Hash.ScreenFadeTo(1F, 0.5F);
            Hash.ScreenFadeFrom(Hash.MakeOptions("amount", 1F));
            table.Int("nothing launched", Hash.CountTweens(), 0);
        }
    }
}
