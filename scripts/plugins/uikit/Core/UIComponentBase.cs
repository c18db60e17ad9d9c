using VeltoEngine;

// The empty behaviour base of several toolkit controls and layouts.
public class UIComponentBase : MonoBehaviour
{
}
