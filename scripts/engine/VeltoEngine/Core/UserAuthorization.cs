using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Capture devices a script asks permission for.
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2,
    }

    public sealed partial class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();
    }
}
