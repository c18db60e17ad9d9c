using VeltoEngine;

// Passes four one-argument messages on to a target object, each behind its own switch.
public class MessageForwarder : MonoBehaviour
{
    public GameObject target;
    public bool forwardFirst;
    public bool forwardSecond;
    public bool forwardThird;
    public bool forwardFourth;

    public const string FirstMessage = "OnForwardedTap";
    public const string SecondMessage = "OnForwardedRelease";
    public const string ThirdMessage = "OnForwardedValue";

    private void Forward(bool on, string message, object value)
    {
        if (!on)
            return;
        if (target == null)
        {
            Debug.LogError("MessageForwarder " + name + ": no target to forward " + message + " to");
            return;
        }
        target.SendMessage(message, value, SendMessageOptions.RequireReceiver);
    }

    public void OnTap(GameObject value)
    {
        Forward(forwardFirst, FirstMessage, value);
    }

    public void OnRelease(GameObject value)
    {
        Forward(forwardSecond, SecondMessage, value);
    }

    public void OnValueChanged(float value)
    {
        Forward(forwardThird, ThirdMessage, value);
    }

    public void OnValueChosen(float value)
    {
        Forward(forwardFourth, ThirdMessage, value);
    }
}
