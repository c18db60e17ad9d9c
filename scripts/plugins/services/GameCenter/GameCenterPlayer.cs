using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using VeltoEngine;
using Object = VeltoEngine.Object;

public class GameCenterPlayer
{
    public string playerId;
    public string alias;
    public string displayName;
    public bool isFriend;
    private string m_PhotoFilePath;

    public GameCenterPlayer(IDictionary<string, object> map)
    {
        playerId = GameCenterRecordFields.text(map, "playerId");
        alias = GameCenterRecordFields.text(map, "alias");
        displayName = GameCenterRecordFields.text(map, "displayName");
        isFriend = GameCenterRecordFields.flag(map, "isFriend");
    }

    public static List<GameCenterPlayer> parseList(string json)
    {
        return GameCenterRecordFields.parseList(json, map => new GameCenterPlayer(map));
    }

    // The bridge's photo file for this player. The id comes from the service, so only plain name
    // characters reach the file name: ":" is dropped, any other but [A-Za-z0-9_-] becomes "_".
    public string photoFilePath
    {
        get
        {
            if (m_PhotoFilePath == null)
                m_PhotoFilePath = Path.Combine(Application.persistentDataPath, photoFileName(playerId));
            return m_PhotoFilePath;
        }
    }

    public bool photoFileExists
    {
        get { return File.Exists(photoFilePath); }
    }

    public Texture2D photoTexture
    {
        get
        {
            if (!photoFileExists)
                return null;
            byte[] bytes;
            try
            {
                bytes = File.ReadAllBytes(photoFilePath);
            }
            catch (Exception error)
            {
                // A photo that cannot be read now is shown as none; the file stays for a later read.
                Debug.LogError("GameCenterPlayer: could not read the photo " + photoFilePath + ": " + error.Message);
                return null;
            }
            Texture2D texture = new Texture2D(0, 0);
            if (texture.LoadImage(bytes))
                return texture;
            Object.Destroy(texture);
            return null;
        }
    }

    // Byte by byte of the id's UTF-8 form, as the bridge names the file it writes.
    public static string photoFileName(string playerId)
    {
        StringBuilder name = new StringBuilder();
        foreach (byte b in Encoding.UTF8.GetBytes(playerId ?? ""))
        {
            char c = (char)b;
            if (c == ':')
                continue;
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
            name.Append(plain ? c : '_');
        }
        return name.Append(".png").ToString();
    }

    public override string ToString()
    {
        return string.Format("<Player> playerId: {0}, alias: {1}, displayName: {2}, isFriend: {3}", playerId, alias,
                             displayName, isFriend);
    }
}
