using System;
using VeltoEngine;

// Looped and one-shot sounds for the player's contact status: every entry that answers the status plays.
public class ContactSounds : MonoBehaviour
{
    [Serializable]
    public class ContactSoundEntry
    {
        public AudioLoopBlender loop;
        public ContactSoundRef secondarySound;
        public ContactSoundRef statusSound;
        public int status;
    }

    public ContactSoundEntry[] entries = new ContactSoundEntry[0];
    public Player player;
    public Transform playerTransform;

    public void Awake()
    {
        player = Player.Instance;
        playerTransform = player != null ? player.transform : null;
    }

    public void OnEnable()
    {
        Player.StatusCue += OnStatusCue;
        Player.SecondaryCue += OnSecondaryCue;
    }

    public void OnDisable()
    {
        Player.StatusCue -= OnStatusCue;
        Player.SecondaryCue -= OnSecondaryCue;
    }

    private void PlayAll(bool status)
    {
        GameDirector director = GameDirector.Instance;
        if (player == null || director == null)
            return;
        foreach (ContactSoundEntry entry in entries)
        {
            if (entry == null || entry.status != player.contactStatus)
                continue;
            ContactSoundRef sound = status ? entry.statusSound : entry.secondarySound;
            if (sound != null && sound.HasId)
                director.PlaySound(sound.id, 1F, playerTransform, 0F);
        }
    }

    public void OnStatusCue()
    {
        PlayAll(true);
    }

    public void OnSecondaryCue()
    {
        PlayAll(false);
    }

    public void Update()
    {
        if (Time.timeScale <= 0F || player == null)
            return;
        float tilt = (float)((double)player.tilt + 0.5);
        foreach (ContactSoundEntry entry in entries)
        {
            if (entry == null || entry.loop == null)
                continue;
            entry.loop.active = entry.status == player.contactStatus;
            entry.loop.SetInputs(tilt, player.normalizedSpeed);
        }
    }
}
