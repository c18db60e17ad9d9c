// Thirty-two integer slots.
[System.Serializable]
public class SlotRecord
{
    public int[] slots = new int[32];
}
