// One delivery of a raised tween-engine event.
public class LTEvent
{
    public int eventId;
    public object payload;

    public LTEvent(int eventId, object payload)
    {
        this.eventId = eventId;
        this.payload = payload;
    }
}
