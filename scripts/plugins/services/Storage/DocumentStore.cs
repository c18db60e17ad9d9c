using System;
using System.Collections.Generic;
using System.IO;
using VeltoEngine;

// Named files in one documents folder: the cloud folder when the cloud document store is
// available, else the persistent data folder.
public static class DocumentStore
{
    public static LocalDocumentFolder folder;

    static DocumentStore()
    {
        if (CloudPrefs.documentStoreAvailable)
            folder = new CloudDocumentFolder(iCloudBinding.DocumentsDirectory());
        else
            folder = new LocalDocumentFolder(Application.persistentDataPath);
    }

    public static bool exists(string name)
    {
        return folder.exists(name);
    }

    public static bool delete(string name)
    {
        return folder.delete(name);
    }

    public static bool writeText(string name, string text)
    {
        return folder.writeText(name, text);
    }

    public static bool writeBytes(string name, byte[] bytes)
    {
        return folder.writeBytes(name, bytes);
    }

    public static string readText(string name)
    {
        return folder.readText(name);
    }

    public static byte[] readBytes(string name)
    {
        return folder.readBytes(name);
    }

    public static string[] listFiles()
    {
        return folder.listFiles();
    }
}

public class LocalDocumentFolder
{
    // Content goes to this name beside the file, then is renamed over it.
    internal const string kTemporarySuffix = ".velto-partial";

    public string directory;

    public LocalDocumentFolder(string directory)
    {
        this.directory = directory;
        removeLeftovers(directory);
    }

    // An interrupted write leaves only its temporary file; the document itself is whole.
    internal static void removeLeftovers(string directory)
    {
        try
        {
            if (string.IsNullOrEmpty(directory) || !Directory.Exists(directory))
                return;
            foreach (string path in Directory.GetFiles(directory, "*" + kTemporarySuffix))
                File.Delete(path);
        }
        catch (Exception e)
        {
            Debug.LogError("Could not remove unfinished writes in " + directory + ": " + e.Message);
        }
    }

    // Names come from scripts and from other devices: one plain component, never a path.
    protected string pathOf(string name)
    {
        if (!iCloudBinding.IsPlainFileName(name) || name.EndsWith(kTemporarySuffix, StringComparison.Ordinal))
        {
            Debug.LogError("The document name \"" + name + "\" is not a plain file name in " + directory + "; the request is refused.");
            return null;
        }
        return Path.Combine(directory, name);
    }

    public bool exists(string name)
    {
        string path = pathOf(name);
        return path != null && File.Exists(path);
    }

    public bool delete(string name)
    {
        string path = pathOf(name);
        if (path == null)
            return false;
        File.Delete(path);
        return true;
    }

    public virtual bool writeText(string name, string text)
    {
        string path = pathOf(name);
        return path != null && writeFile(path, System.Text.Encoding.UTF8.GetBytes(text ?? ""));
    }

    public virtual bool writeBytes(string name, byte[] bytes)
    {
        string path = pathOf(name);
        if (path != null && bytes == null)
            throw new ArgumentNullException("bytes");
        return path != null && writeFile(path, bytes);
    }

    public string readText(string name)
    {
        string path = pathOf(name);
        return path != null && File.Exists(path) ? File.ReadAllText(path) : null;
    }

    public byte[] readBytes(string name)
    {
        string path = pathOf(name);
        return path != null && File.Exists(path) ? File.ReadAllBytes(path) : null;
    }

    public string[] listFiles()
    {
        List<string> files = new List<string>();
        foreach (string path in Directory.GetFiles(directory))
        {
            if (!path.EndsWith(kTemporarySuffix, StringComparison.Ordinal))
                files.Add(path);
        }
        return files.ToArray();
    }

    // The old file stays whole until the new content is complete on disk. Errors are logged with
    // the path and reach the caller.
    internal static bool writeFile(string path, byte[] bytes)
    {
        string temporary = path + kTemporarySuffix;
        try
        {
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
            return true;
        }
        catch (Exception e)
        {
            Debug.LogError("Could not write " + path + ": " + e.Message);
            try
            {
                if (File.Exists(temporary))
                    File.Delete(temporary);
            }
            catch (Exception)
            {
            }
            throw;
        }
    }
}

// New documents are written to the persistent data folder and handed to the cloud; documents
// already in the cloud folder are overwritten there.
public class CloudDocumentFolder : LocalDocumentFolder
{
    public CloudDocumentFolder(string directory) : base(directory)
    {
        removeLeftovers(Application.persistentDataPath);
    }

    public override bool writeText(string name, string text)
    {
        if (pathOf(name) == null)
            return false;
        if (exists(name))
            return base.writeText(name, text);
        return writeFile(Path.Combine(Application.persistentDataPath, name), System.Text.Encoding.UTF8.GetBytes(text ?? "")) &&
               iCloudBinding.AddFile(name);
    }

    public override bool writeBytes(string name, byte[] bytes)
    {
        if (pathOf(name) == null)
            return false;
        if (exists(name))
            return base.writeBytes(name, bytes);
        if (bytes == null)
            throw new ArgumentNullException("bytes");
        return writeFile(Path.Combine(Application.persistentDataPath, name), bytes) && iCloudBinding.AddFile(name);
    }
}
