using VeltoEngine;

// Passes four one-argument messages on to a target object, each behind its own switch: the interface
// kit's press and hover changes under their own names (so a label can pass its presses to its control),
// and two value messages as one.
public class MessageForwarder : MonoBehaviour
{
    public GameObject target;
    public bool forwardFirst;
    public bool forwardSecond;
    public bool forwardThird;
    public bool forwardFourth;

    public const string FirstMessage = "OnPressChange";
    public const string SecondMessage = "OnHoverChange";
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

    public void OnPressChange(bool value)
    {
        Forward(forwardFirst, FirstMessage, value);
    }

    public void OnHoverChange(bool value)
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
