using System;

namespace VeltoEngine
{
    public enum TouchScreenKeyboardType
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    }

    public enum iPhoneKeyboardType
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
        EmailAddress = 7,
    }

    // One text entry on the system's on-screen keyboard (the shell's stand-in here).
    public partial class TouchScreenKeyboard
    {
        internal TouchScreenKeyboard(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments = new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = (uint)keyboardType;
            arguments.autocorrection = autocorrection ? 1u : 0u;
            arguments.multiline = multiline ? 1u : 0u;
            arguments.secure = secure ? 1u : 0u;
            arguments.alert = alert ? 1u : 0u;
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        // The platform identifiers with an on-screen keyboard (this device is 8), while the device
        // runs with it.
        public static bool supportedOnPlatform
        {
            get { return SupportedOn((int)Application.platform) && Internal_HasOnScreenKeyboard(); }
        }

        internal static bool SupportedOn(int platform)
        {
            return platform == 8 || platform == 11 || platform == 21 || platform == 22 || platform == 23;
        }

        public static TouchScreenKeyboard Show(string text)
        {
            return Show(text, TouchScreenKeyboardType.Default, true, false, false, false, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType)
        {
            return Show(text, keyboardType, true, false, false, false, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType, bool autocorrection)
        {
            return Show(text, keyboardType, autocorrection, false, false, false, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline)
        {
            return Show(text, keyboardType, autocorrection, multiline, false, false, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure)
        {
            return Show(text, keyboardType, autocorrection, multiline, secure, false, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert)
        {
            return Show(text, keyboardType, autocorrection, multiline, secure, alert, string.Empty);
        }

        public static TouchScreenKeyboard Show(string text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }
    }

    // The older keyboard class over the same native keyboard.
    public partial class iPhoneKeyboard
    {
        internal iPhoneKeyboard(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            iPhoneKeyboard_InternalConstructorHelperArguments arguments = new iPhoneKeyboard_InternalConstructorHelperArguments();
            arguments.text = text;
            arguments.textPlaceholder = textPlaceholder;
            arguments.keyboardType = (uint)keyboardType;
            arguments.autocorrection = autocorrection ? 1u : 0u;
            arguments.multiline = multiline ? 1u : 0u;
            arguments.secure = secure ? 1u : 0u;
            arguments.alert = alert ? 1u : 0u;
            iPhoneKeyboard_InternalConstructorHelper(arguments);
        }

        ~iPhoneKeyboard()
        {
            Destroy();
        }

        public static iPhoneKeyboard Show(string text)
        {
            return Show(text, iPhoneKeyboardType.Default, true, false, false, false, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType)
        {
            return Show(text, keyboardType, true, false, false, false, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType, bool autocorrection)
        {
            return Show(text, keyboardType, autocorrection, false, false, false, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline)
        {
            return Show(text, keyboardType, autocorrection, multiline, false, false, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure)
        {
            return Show(text, keyboardType, autocorrection, multiline, secure, false, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert)
        {
            return Show(text, keyboardType, autocorrection, multiline, secure, alert, string.Empty);
        }

        public static iPhoneKeyboard Show(string text, iPhoneKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new iPhoneKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }
    }
}
