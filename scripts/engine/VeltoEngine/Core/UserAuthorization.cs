namespace VeltoEngine
{
    // Capture devices a script asks permission for.
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2,
    }
}
