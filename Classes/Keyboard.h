#pragma once
// The on-screen keyboard: one KeyboardDelegate owns a single-line text field in a toolbar and a
// multi-line text view with its own toolbar, shows them above the system keyboard and reports
// active, done, cancelled, the text and the covered area. Here the system keyboard is a stand-in
// that tests drive: typing, the done and cancel items, the return key and the keyboard's frame
// notifications. Main thread only.
#include <memory>
#include <string>

#include "Host/app/Views.h"

// One editing control or toolbar: what the shell sets on it.
struct KeyboardControl
{
    std::string text;
    std::string placeholder;
    Rect frame;
    bool hidden = false;
    bool firstResponder = false;
    int keyboardType = 0;
    int autocorrectionType = 0;
    int appearance = 0;
    bool secure = false;
    int returnKeyType = 0; // 0 default, 9 done
    bool inSuperview = false;
};

class KeyboardDelegate
{
public:
    // Creates the singleton; a second call is a programming error (assertion).
    static void Initialize();
    // The singleton, made on demand.
    static KeyboardDelegate* Instance();
    // The singleton or null.
    static KeyboardDelegate* InstanceIfExists();
    static void StartReorientation();
    static void FinishReorientation();
    // The hide-input request of the script API.
    static void SetHideInputRequest(bool hide);
    static bool GetHideInputRequest();
    // Runs the deferred showUI (the main run loop's next turn).
    static void RunDeferred();
    // Drops the singleton and the process-wide request (tests).
    static void DestroyForTests();

    KeyboardDelegate();

    // flags: bits 0..7 multiline, 8..15 secure.
    void Show(const char* text, const char* placeholder, int keyboardType, int autocorrectionType,
              int appearance, int flags);
    void ShowUI();
    void Hide();
    bool TextFieldShouldReturn();
    void TextInputDone();
    void TextInputCancel();
    std::string GetText() const;
    void SetText(const std::string& text);
    void ShouldHideInput(bool hide);
    void UpdateInputHidden();
    void PositionInput(const Rect& keyboard, float x, float y);
    Rect QueryArea() const;

    // The system keyboard's notifications, with its end frame in engine-view points.
    void KeyboardDidShow(const Rect& endFrame);
    void KeyboardWillHide();
    void KeyboardDidChangeFrame(const Rect& endFrame);
    // The user types into the control taking input.
    void TypeText(const std::string& text);

    bool Active() const { return _active; }
    bool Done() const { return _done; }
    bool Canceled() const { return _canceled; }
    bool Multiline() const { return multiline; }
    const KeyboardControl& TextView() const { return textView; }
    const KeyboardControl& TextField() const { return textField; }
    const KeyboardControl& EditView() const { return *editView; }

private:
    KeyboardControl textView;
    KeyboardControl textField;
    KeyboardControl* inputView = nullptr;
    KeyboardControl* editView = nullptr;
    KeyboardControl viewToolbar;
    KeyboardControl fieldToolbar;
    Rect _area;
    std::string initialText;
    int keyboardType = 0;
    bool multiline = false;
    bool rotating = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
    bool _showPending = false;
};

// The engine side of the script keyboard (TouchScreenKeyboard): one record per script object.
struct KeyboardBackendRecord
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};
void KeyboardBackendCreate(KeyboardBackendRecord& record, const char* text, int keyboardType,
                           bool autocorrection, bool multiline, bool secure, bool alert,
                           const char* placeholder);
bool KeyboardBackendIsActive();
bool KeyboardBackendIsDone();
bool KeyboardBackendWasCanceled();
void KeyboardBackendSetActive(const KeyboardBackendRecord& record, bool active);
std::string KeyboardBackendGetText();
void KeyboardBackendSetText(const char* text);
// The covered area in the main display's rendering pixels (x is always 0).
void KeyboardBackendGetArea(int& x, int& y, int& width, int& height);
// A key typed while the keyboard takes input: a character is added to its text, backspace takes
// the last character as a reader sees it off (a whole emoji sequence, flag or letter with its
// marks), return adds a line break to a multi-line text and ends a single-line one.
void KeyboardBackendTypeCharacter(char c);
// Typed text (UTF-8 without control characters) added whole to the text of the keyboard taking input.
void KeyboardBackendTypeText(const std::string& utf8);
// A new level hides the keyboard.
void HideKeyboardIfShown();
