using System.Collections.Generic;
using VeltoEngine;

// The level pieces that find each other: rope anchors and ride segments, in registration order.
public class PieceRegistry : SceneSingleton<PieceRegistry>
{
    public List<BridgeRope> ropes = new List<BridgeRope>();
    public List<RideSegment> rideSegments = new List<RideSegment>();
}
