#include "Classes/Keyboard.h"

#include <algorithm>
#include <vector>

#include "Classes/DeviceIdentification.h"
#include "Classes/DisplayManager.h"
#include "Classes/TouchInput.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Host/app/Utf8.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/TextElements.h"

namespace
{
std::unique_ptr<KeyboardDelegate> s_Instance;
bool s_HideInputRequest = false;
bool s_HideInputChanged = false;

const float kToolbarHeight = 48.0f;
const float kTextFieldHeight = 30.0f;
// The text field leaves room for the done and cancel items.
const float kTextFieldInset = 54.0f + 100.0f;

void ReportAssertion(const char* text)
{
    LogMessage(text, 0, __FILE__, __LINE__, 1);
}

float EngineViewHeight()
{
    const VeltoView* view = GetAppVeltoView();
    return view != nullptr ? view->GetBounds().height : 0.0f;
}

void QueryKeyboardArea(float* x, float* y, float* width, float* height)
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    const Rect area = keyboard != nullptr ? keyboard->QueryArea() : Rect();
    *x = area.x;
    *y = area.y;
    *width = area.width;
    *height = area.height;
}

// The byte length of text without its last character as a reader sees it (an extended grapheme
// cluster: an emoji family, a flag, a letter with its marks, a Hangul syllable of jamo), by the
// boundaries the text fields step and erase by. A byte that starts no well-formed sequence is a
// character of its own.
size_t WithoutLastCharacter(const std::string& text)
{
    std::vector<uint16_t> units;
    std::vector<size_t> startOfUnit; // the byte each UTF-16 unit starts at, then the text's end
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = host::Utf8SequenceLength(text.data(), text.size(), i);
        const size_t before = units.size();
        host::AppendUtf8AsUtf16(text.data() + i, length == 0 ? 1 : length, units);
        startOfUnit.insert(startOfUnit.end(), units.size() - before, i);
        i += length == 0 ? 1 : length;
    }
    startOfUnit.push_back(text.size());
    return startOfUnit[core::PreviousTextElement(units.data(), units.size(), units.size())];
}

Rect Union(const Rect& a, const Rect& b)
{
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    return MakeRect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

void KeyboardDelegate::Initialize()
{
    if (s_Instance)
    {
        ReportAssertion("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_Instance.reset(new KeyboardDelegate());
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (!s_Instance)
        s_Instance.reset(new KeyboardDelegate());
    return s_Instance.get();
}

KeyboardDelegate* KeyboardDelegate::InstanceIfExists()
{
    return s_Instance.get();
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Instance && s_Instance->_active)
        s_Instance->rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (!s_Instance || !s_Instance->_active)
        return;
    s_Instance->rotating = false;
    // Resigning and taking the first responder again lays the keyboard out anew.
    if (s_Instance->inputView != nullptr)
    {
        s_Instance->inputView->firstResponder = false;
        s_Instance->inputView->firstResponder = true;
    }
}

void KeyboardDelegate::SetHideInputRequest(bool hide)
{
    s_HideInputRequest = hide;
    s_HideInputChanged = true;
    if (s_Instance && s_Instance->_active)
        s_Instance->UpdateInputHidden();
}

bool KeyboardDelegate::GetHideInputRequest()
{
    return s_HideInputRequest;
}

void KeyboardDelegate::RunDeferred()
{
    if (s_Instance && s_Instance->_showPending)
    {
        s_Instance->_showPending = false;
        s_Instance->ShowUI();
    }
}

void KeyboardDelegate::DestroyForTests()
{
    if (s_Instance)
        ResetViewTouchProcessing(&s_Instance->fieldToolbar);
    s_Instance.reset();
    s_HideInputRequest = false;
    s_HideInputChanged = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (s_Instance)
        ReportAssertion("You can have only one instance of KeyboardDelegate");
    textView.hidden = true;
    textField.frame = MakeRect(0.0f, 0.0f, 0.0f, kTextFieldHeight);
    viewToolbar.frame = MakeRect(0.0f, 0.0f, 0.0f, kToolbarHeight);
    fieldToolbar.frame = MakeRect(0.0f, 0.0f, 0.0f, kToolbarHeight);
    fieldToolbar.hidden = true;
    editView = &fieldToolbar;
    // The input bar's touches never reach the touch table.
    SetViewTouchProcessing(&fieldToolbar, 0);
    SetKeyboardAreaQuery(&QueryKeyboardArea);
}

void KeyboardDelegate::Show(const char* text, const char* placeholder, int type, int autocorrectionType,
                            int appearance, int flags)
{
    if (_active)
        Hide();
    initialText = text != nullptr ? text : "";
    multiline = (flags & 0xFF) != 0;
    const bool secure = ((flags >> 8) & 0xFF) != 0;
    keyboardType = type;
    KeyboardControl& control = multiline ? textView : textField;
    control.text = initialText;
    control.keyboardType = type;
    control.autocorrectionType = autocorrectionType;
    control.secure = secure;
    control.appearance = appearance;
    if (!multiline)
        textField.placeholder = placeholder != nullptr ? placeholder : "";
    inputView = &control;
    editView = multiline ? &viewToolbar : &fieldToolbar;
    ShouldHideInput(s_HideInputRequest);
    _done = _canceled = false;
    _active = true;
    // After the current frame, as the main run loop would run it.
    _showPending = true;
}

void KeyboardDelegate::ShowUI()
{
    editView->inSuperview = true;
    inputView->firstResponder = true;
}

void KeyboardDelegate::Hide()
{
    KeyboardWillHide();
    if (inputView != nullptr)
        inputView->firstResponder = false;
    editView->inSuperview = false;
    _showPending = false;
    _done = true;
}

bool KeyboardDelegate::TextFieldShouldReturn()
{
    Hide();
    return true;
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    _canceled = true;
    Hide();
}

std::string KeyboardDelegate::GetText() const
{
    if (_canceled)
        return initialText;
    return multiline ? textView.text : textField.text;
}

void KeyboardDelegate::SetText(const std::string& text)
{
    (multiline ? textView : textField).text = text;
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // Number, phone and name-phone pads keep their input visible.
    _inputHidden = hide && (keyboardType == 0 || keyboardType == 1 || keyboardType == 2 ||
                            keyboardType == 3 || keyboardType == 7);
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (s_HideInputChanged)
    {
        ShouldHideInput(s_HideInputRequest);
        s_HideInputChanged = false;
    }
    textField.returnKeyType = _inputHidden ? 9 : 0;
    if (rotating)
        return;
    if (multiline)
        viewToolbar.hidden = _inputHidden;
    editView->hidden = _inputHidden;
}

void KeyboardDelegate::PositionInput(const Rect& keyboard, float x, float y)
{
    if (multiline)
    {
        const float height = DeviceDPI() > 300.0f ? 75.0f : 100.0f;
        textView.frame = MakeRect(0.0f, y - height, keyboard.width, height);
    }
    else
    {
        // No status bar over the engine view on this host.
        const float statusBar = 0.0f;
        fieldToolbar.frame = MakeRect(0.0f, y - kToolbarHeight - statusBar, keyboard.width, kToolbarHeight);
        textField.frame = MakeRect(inputView->frame.x, inputView->frame.y, keyboard.width - kTextFieldInset,
                                   inputView->frame.height);
    }
    _area = MakeRect(x, y, keyboard.width, keyboard.height);
    UpdateInputHidden();
}

Rect KeyboardDelegate::QueryArea() const
{
    if (editView->hidden)
        return _area;
    return Union(_area, editView->frame);
}

void KeyboardDelegate::KeyboardDidShow(const Rect& endFrame)
{
    if (inputView == nullptr)
        return;
    PositionInput(endFrame, endFrame.x, endFrame.y);
    _active = true;
}

void KeyboardDelegate::KeyboardWillHide()
{
    _area = Rect();
    editView->hidden = true;
    _active = false;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const Rect& endFrame)
{
    _active = true;
    if (endFrame.y >= EngineViewHeight())
    {
        // Off the bottom of the view: the input ends without done.
        _active = false;
        editView->hidden = true;
        return;
    }
    PositionInput(endFrame, endFrame.x, endFrame.y);
}

void KeyboardDelegate::TypeText(const std::string& text)
{
    if (inputView != nullptr)
        inputView->text = text;
}

void KeyboardBackendTypeCharacter(char c)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    if (keyboard == nullptr || !keyboard->Active())
        return;
    std::string text = keyboard->GetText();
    if (c == '\b')
        text.resize(WithoutLastCharacter(text));
    else if (c == '\n' && !keyboard->Multiline())
    {
        keyboard->TextFieldShouldReturn();
        return;
    }
    else
        text += c;
    keyboard->TypeText(text);
}

void KeyboardBackendTypeText(const std::string& utf8)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    if (keyboard == nullptr || !keyboard->Active() || utf8.empty())
        return;
    keyboard->TypeText(keyboard->GetText() + utf8);
}

void KeyboardBackendCreate(KeyboardBackendRecord& record, const char* text, int keyboardType,
                           bool autocorrection, bool multiline, bool secure, bool alert,
                           const char* placeholder)
{
    record.keyboardType = keyboardType;
    record.placeholder = placeholder != nullptr ? placeholder : "";
    record.autocorrection = autocorrection;
    record.multiline = multiline;
    record.secure = secure;
    record.alert = alert;
    KeyboardDelegate::Instance()->Show(text, record.placeholder.c_str(), keyboardType, autocorrection ? 0 : 1,
                                       alert ? 1 : 0, (multiline ? 1 : 0) | (secure ? 0x100 : 0));
}

bool KeyboardBackendIsActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->Active();
}

bool KeyboardBackendIsDone()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->Done();
}

bool KeyboardBackendWasCanceled()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr && keyboard->Canceled();
}

void KeyboardBackendSetActive(const KeyboardBackendRecord& record, bool active)
{
    if (active)
    {
        KeyboardDelegate::Instance()->Show("", record.placeholder.c_str(), record.keyboardType,
                                           record.autocorrection ? 0 : 1, record.alert ? 1 : 0,
                                           (record.multiline ? 1 : 0) | (record.secure ? 0x100 : 0));
    }
    else if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
        keyboard->Hide();
}

std::string KeyboardBackendGetText()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    return keyboard != nullptr ? keyboard->GetText() : std::string();
}

void KeyboardBackendSetText(const char* text)
{
    KeyboardDelegate::Instance()->SetText(text != nullptr ? text : "");
}

void KeyboardBackendGetArea(int& x, int& y, int& width, int& height)
{
    x = y = width = height = 0;
    if (KeyboardDelegate::InstanceIfExists() != nullptr)
        KeyboardAreaInRenderingPixels(&x, &y, &width, &height);
}

void HideKeyboardIfShown()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
    if (keyboard != nullptr && keyboard->Active())
        keyboard->Hide();
}
