// One run's statistics; gameplay code raises most counters through statistic references.
public class RunStats
{
    public int[] countsA = new int[4];
    public int[] countsB = new int[3];
    public int[] countsC = new int[3];
    public float time;
    public int distance;
    public int depth;
    public int countA;
    public int countB;
    public int countC;
    public int reserved;
    public int bestChainTotal;
    public int bestMultiplier;
    public int countD;
    public int countE;
    public int counter54;
    public int counter55;
    public int sampledCounter;
    public int crashCount;
    public int counter11;
    public int peakValue;
    public int counter07;
    public int counter08;
    public int counter09;
    public int counter12;
    public int counter13;
    public int counter14;
    public int counter15;
    public int counter16;
    public int counter17;
    public int counter18;
    public int counter19;
    public int counter20;
    public int counter21;
    public int counter22;
    public int counter23;
    public int counter24;
    public int counter25;
    public int counter30;
    public int counter36;
    public int counter44;
    public int counter45;
    public int counter46;
    public int counter47;
    public int counter48;
    public int counter49;
    public int counter50;
    public int counter51;
    public int counter52;
    public int counter53;

    // Wrapping integer arithmetic, as the score has always been computed.
    public int ComputeScore()
    {
        LevelController level = LevelController.InstanceIfExists;
        int levelScore = level != null ? level.score : 0;
        return unchecked(distance + 10 * countA + 200 * countB + 1000 * countC + 2000 * countD + levelScore);
    }

    // The run counter a stat kind addresses; false for kinds with other storage.
    public bool TryGetCounter(int kind, out int value)
    {
        switch (kind)
        {
            case 7: value = counter07; return true;
            case 8: value = counter08; return true;
            case 9: value = counter09; return true;
            case 11: value = counter11; return true;
            case 12: value = counter12; return true;
            case 13: value = counter13; return true;
            case 14: value = counter14; return true;
            case 15: value = counter15; return true;
            case 16: value = counter16; return true;
            case 17: value = counter17; return true;
            case 18: value = counter18; return true;
            case 19: value = counter19; return true;
            case 20: value = counter20; return true;
            case 21: value = counter21; return true;
            case 22: value = counter22; return true;
            case 23: value = counter23; return true;
            case 24: value = counter24; return true;
            case 25: value = counter25; return true;
            case 30: value = counter30; return true;
            case 36: value = counter36; return true;
            case 44: value = counter44; return true;
            case 45: value = counter45; return true;
            case 46: value = counter46; return true;
            case 47: value = counter47; return true;
            case 48: value = counter48; return true;
            case 49: value = counter49; return true;
            case 50: value = counter50; return true;
            case 51: value = counter51; return true;
            case 52: value = counter52; return true;
            case 53: value = counter53; return true;
            case 54: value = counter54; return true;
            case 55: value = counter55; return true;
            default: value = 0; return false;
        }
    }

    public bool TrySetCounter(int kind, int value)
    {
        switch (kind)
        {
            case 7: counter07 = value; return true;
            case 8: counter08 = value; return true;
            case 9: counter09 = value; return true;
            case 11: counter11 = value; return true;
            case 12: counter12 = value; return true;
            case 13: counter13 = value; return true;
            case 14: counter14 = value; return true;
            case 15: counter15 = value; return true;
            case 16: counter16 = value; return true;
            case 17: counter17 = value; return true;
            case 18: counter18 = value; return true;
            case 19: counter19 = value; return true;
            case 20: counter20 = value; return true;
            case 21: counter21 = value; return true;
            case 22: counter22 = value; return true;
            case 23: counter23 = value; return true;
            case 24: counter24 = value; return true;
            case 25: counter25 = value; return true;
            case 30: counter30 = value; return true;
            case 36: counter36 = value; return true;
            case 44: counter44 = value; return true;
            case 45: counter45 = value; return true;
            case 46: counter46 = value; return true;
            case 47: counter47 = value; return true;
            case 48: counter48 = value; return true;
            case 49: counter49 = value; return true;
            case 50: counter50 = value; return true;
            case 51: counter51 = value; return true;
            case 52: counter52 = value; return true;
            case 53: counter53 = value; return true;
            case 54: counter54 = value; return true;
            case 55: counter55 = value; return true;
            default: return false;
        }
    }
}
