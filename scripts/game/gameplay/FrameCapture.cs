#if VELTO_DEV_MENU
using System;
using System.Globalization;
using System.IO;
using VeltoEngine;

// Numbered screenshots of every frame at a fixed capture rate, for assembling video. Frames go to a
// folder under the sandbox's Documents (where screenshots are written); only a folder this tool made
// (it carries the marker file) is ever emptied.
public class FrameCapture : SceneSingleton<FrameCapture>
{
    public const string MarkerFile = ".frame-capture";
    private const string NumberedFolder = "{0}{1}{2}";
    private const string SuffixedFolder = "{0}{1}";
    private const string NumberSeparator = " ";
    private const string FrameFile = "frame{0:D5}.png";
    private const string SingleShotFolder = "Screenshots";
    private const string SingleShotFile = "shot{0}.png";

    public string folderName = "Capture";
    public string folderSuffix = "";
    public string outputFolder;
    public bool uniqueFolder;
    public int captureFrameRate = 25;
    public int superSize = 1;
    public int antiAliasing = 8;
    public bool capturing;
    public int frameIndex;

    // Folder names are relative to it, as screenshot names are.
    public static string Root
    {
        get { return Application.persistentDataPath; }
    }

    private void Awake()
    {
        Instance = this;
    }

    private void Start()
    {
        QualitySettings.antiAliasing = antiAliasing;
        Application.targetFrameRate = captureFrameRate;
        Time.captureFramerate = captureFrameRate;
        outputFolder = PrepareOutputFolder();
        frameIndex = 0;
        if (outputFolder == null)
            capturing = false;
    }

    private void Update()
    {
        if (capturing)
            CaptureFrame();
    }

    // The plain folder when it is free, else the first free numbered one; without uniqueFolder the
    // suffixed folder, emptied first when this tool made it. Null (logged) when no folder can be used.
    public string PrepareOutputFolder()
    {
        string name = folderName;
        string path = Under(name);
        if (path == null)
            return null;
        try
        {
            if (uniqueFolder)
            {
                for (int n = 1; Directory.Exists(path); n++)
                {
                    name = string.Format(CultureInfo.InvariantCulture, NumberedFolder, folderName, NumberSeparator, n);
                    path = Under(name);
                }
            }
            else
            {
                name = string.Format(CultureInfo.InvariantCulture, SuffixedFolder, folderName, folderSuffix);
                path = Under(name);
                if (path == null)
                    return null;
                if (Directory.Exists(path))
                {
                    if (!File.Exists(Path.Combine(path, MarkerFile)))
                    {
                        Debug.LogError("FrameCapture " + this.name + ": " + path +
                                       " exists and was not made by the frame capture; it is left alone");
                        return null;
                    }
                    Directory.Delete(path, true);
                }
            }
            Directory.CreateDirectory(path);
            WriteMarker(path);
            return name;
        }
        catch (Exception error)
        {
            Debug.LogError("FrameCapture " + this.name + ": could not prepare " + path + ": " + error.Message);
            return null;
        }
    }

    public void CaptureFrame()
    {
        if (outputFolder == null)
            return;
        string file = string.Format(CultureInfo.InvariantCulture, FrameFile, frameIndex);
        Application.CaptureScreenshot(outputFolder + "/" + file, superSize);
        frameIndex++;
    }

    public void CaptureSingleShot()
    {
        string folder = Under(SingleShotFolder);
        if (folder == null)
            return;
        try
        {
            if (!Directory.Exists(folder))
                Directory.CreateDirectory(folder);
        }
        catch (Exception error)
        {
            Debug.LogError("FrameCapture " + name + ": could not create " + folder + ": " + error.Message);
            return;
        }
        string file = string.Format(CultureInfo.InvariantCulture, SingleShotFile, Time.frameCount);
        Application.CaptureScreenshot(SingleShotFolder + "/" + file, superSize);
    }

    public void RestoreDeviceSettings()
    {
        DeviceSetup setup = DeviceSetup.Instance;
        if (setup == null || setup.activeProfile == null)
        {
            Debug.LogError("FrameCapture " + name + ": no device profile to restore the frame rate from");
            return;
        }
        Time.captureFramerate = setup.activeProfile.targetFrameRate;
        Application.targetFrameRate = setup.activeProfile.targetFrameRate;
        QualitySettings.antiAliasing = setup.activeProfile.antiAliasing;
    }

    // A folder name from scene data resolves under Root only: empty, absolute and parent-folder names
    // are refused (logged), so a capture can never reach outside the sandbox.
    public string Under(string folder)
    {
        if (string.IsNullOrEmpty(Root))
        {
            Debug.LogError("FrameCapture " + name + ": the sandbox has no Documents folder to capture into");
            return null;
        }
        if (!IsPlainFolderName(folder))
        {
            Debug.LogError("FrameCapture " + name + ": the folder name '" + folder +
                           "' is refused: it must be a relative name without '..'");
            return null;
        }
        return Path.Combine(Root, folder);
    }

    public static bool IsPlainFolderName(string folder)
    {
        if (string.IsNullOrEmpty(folder) || folder.Trim().Length == 0 || Path.IsPathRooted(folder) ||
            folder.IndexOf('\\') >= 0 || folder.IndexOf('\0') >= 0)
            return false;
        foreach (string part in folder.Split('/'))
        {
            if (part == "..")
                return false;
        }
        return true;
    }

    private static void WriteMarker(string folder)
    {
        string marker = Path.Combine(folder, MarkerFile);
        string temporary = marker + ".tmp";
        File.WriteAllText(temporary, string.Empty);
        File.Move(temporary, marker);
    }
}
#endif
