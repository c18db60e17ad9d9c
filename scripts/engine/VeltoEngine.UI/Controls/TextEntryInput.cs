using System.Collections;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Focus, keys, the device keyboard, pointer selection and the clipboard. With an on-screen
    // keyboard the keyboard's text is taken over every frame; otherwise queued key events edit the
    // text and the field draws its own caret.
    public partial class TextEntryField : IPointerClickHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                                          IUpdateSelectedHandler, ISubmitHandler, ICanvasElement
    {
        private const int kRawKeyDown = 4;
        private EventAction m_CaretRebuildListener;
        private EventAction m_RefreshListener;

        public static string clipboard
        {
            get
            {
                TextEditor editor = new TextEditor();
                editor.PasteText();
                return editor.content.text;
            }
            set
            {
                TextEditor editor = new TextEditor();
                editor.content = new GUIContent(value);
                editor.SelectWhole();
                editor.CopyText();
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_StoredText == null)
                m_StoredText = string.Empty;
            m_VisibleStart = 0;
            m_VisibleEnd = m_StoredText.Length;
            if (m_TextLabel != null)
            {
                if (m_CaretRebuildListener == null)
                {
                    m_CaretRebuildListener = RequestCaretRebuild;
                    m_RefreshListener = RefreshLabel;
                }
                m_TextLabel.AddGeometryStaleListener(m_CaretRebuildListener);
                m_TextLabel.AddGeometryStaleListener(m_RefreshListener);
            }
            RefreshLabel();
        }

        protected override void OnDisable()
        {
            EndEditing();
            if (m_TextLabel != null && m_CaretRebuildListener != null)
            {
                m_TextLabel.RemoveGeometryStaleListener(m_CaretRebuildListener);
                m_TextLabel.RemoveGeometryStaleListener(m_RefreshListener);
            }
            CanvasRebuildQueue.Dequeue(this);
            base.OnDisable();
        }

        public virtual void RunRebuild(RebuildStage stage)
        {
            if (stage == RebuildStage.FinalBeforeRender)
                RebuildCaretGeometry();
        }

        public Transform ElementTransform { get { return transform; } }

        public override void HandleSelect(BaseEventData eventData)
        {
            base.HandleSelect(eventData);
            BeginEditing();
        }

        public override void HandleDeselect(BaseEventData eventData)
        {
            EndEditing();
            base.HandleDeselect(eventData);
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.pointerButton == PointerButton.Primary)
                BeginEditing();
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            if (IsOperational() && AcceptsInteraction() && !m_Editing)
                m_ActivatePending = true;
        }

        // After the first press of an edit the field keeps its hover look.
        protected override void ShowState(VisualState state, bool instant)
        {
            if (m_PressLatched)
                state = VisualState.Hovered;
            else if (state == VisualState.Held)
                m_PressLatched = true;
            base.ShowState(state, instant);
        }

        private bool CanDragSelect(PointerEventData eventData)
        {
            return IsOperational() && AcceptsInteraction() && eventData.pointerButton == PointerButton.Primary &&
                   m_TextLabel != null && s_DeviceKeyboard == null;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDragSelect(eventData))
                return;
            // No enabled center (a press delivered by code): the field is not selected by it.
            UIEventCenter center = UIEventCenter.ActiveInstance;
            if (center != null)
                center.SetSelection(gameObject, eventData);
            bool wasEditing = m_Editing;
            base.HandlePointerDown(eventData);
            if (KeyboardSupported && (s_DeviceKeyboard == null || !s_DeviceKeyboard.active))
            {
                HandleSelect(eventData);
                return;
            }
            if (wasEditing)
            {
                int p = CharacterAtLocalPoint(ScreenToLabelSpace(eventData.screenPosition)) + m_VisibleStart;
                anchorPos = p;
                caretPos = p;
            }
            RefreshLabel();
            eventData.Consume();
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (CanDragSelect(eventData))
                m_DragSelecting = true;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!CanDragSelect(eventData))
                return;
            RectTransform labelRect = m_TextLabel.ownRectTransform;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalOnRect(labelRect, eventData.screenPosition, eventData.pressCamera, out local);
            caretPos = CharacterAtLocalPoint(local) + m_VisibleStart;
            RequestCaretRebuild();
            m_DragOutside = !RectTransformUtility.RectangleContainsScreenPoint(labelRect, eventData.screenPosition,
                                                                                eventData.pressCamera);
            if (m_DragOutside && m_DragRoutine == null)
                m_DragRoutine = StartCoroutine(DragOutsideLabel(eventData));
            eventData.Consume();
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (CanDragSelect(eventData))
                m_DragSelecting = false;
        }

        private IEnumerator DragOutsideLabel(PointerEventData eventData)
        {
            while (m_DragSelecting && m_DragOutside)
            {
                Vector2 local;
                RectTransformUtility.ScreenPointToLocalOnRect(m_TextLabel.ownRectTransform, eventData.screenPosition,
                                                              eventData.pressCamera, out local);
                Rect rect = m_TextLabel.ownRectTransform.rect;
                if (spansLines)
                {
                    if (local.y > rect.y + rect.height)
                        StepUp(true);
                    else if (local.y < rect.y)
                        StepDown(true);
                }
                else
                {
                    if (local.x < rect.x)
                        StepLeft(true, false);
                    else if (local.x > rect.x + rect.width)
                        StepRight(true, false);
                }
                RefreshLabel();
                yield return new WaitForSeconds(spansLines ? 0.1F : 0.05F);
            }
            m_DragRoutine = null;
        }

        public virtual void HandleUpdateSelected(BaseEventData eventData)
        {
            if (m_ActivatePending)
            {
                BeginEditing();
                m_ActivatePending = false;
                return;
            }
            if (!m_Editing)
                return;
            bool consumed = false;
            string typed = string.Empty;
            while (Event.PopEvent(m_PendingEvent))
            {
                if (m_PendingEvent.rawType != (EventType)kRawKeyDown)
                    continue;
                consumed = true;
                if (IsTypedTextUnit(m_PendingEvent))
                {
                    typed += m_PendingEvent.character;
                    continue;
                }
                if (typed.Length > 0)
                {
                    TypeRow(typed);
                    typed = string.Empty;
                }
                if (HandleKey(m_PendingEvent) == KeyOutcome.EndEditing)
                {
                    EndEditing();
                    break;
                }
            }
            if (typed.Length > 0)
                TypeRow(typed);
            if (consumed)
                RefreshLabel();
            eventData.Consume();
        }

        // Typed text (the window's text input, an input script's text line) comes as key events without
        // a key code, one per UTF-16 unit. The units of a row of them go in together: a character that
        // spans units, or that the window hands over in two events, goes in whole or not at all.
        private static bool IsTypedTextUnit(Event keyEvent)
        {
            char c = keyEvent.character;
            return (int)keyEvent.keyCode == 0 && keyEvent.modifiers == EventModifiers.None && c > 31 && c != 127;
        }

        // Where an on-screen keyboard takes the typing, its text is the field's (LateUpdate), as for
        // the characters of single keys.
        private void TypeRow(string typed)
        {
            if (!KeyboardSupported)
                InsertText(typed, true);
        }

        // For callers that deliver key events themselves: edits, but neither ends editing nor redraws.
        public KeyOutcome FeedKeyEvent(Event keyEvent)
        {
            return HandleKey(keyEvent);
        }

        protected KeyOutcome HandleKey(Event keyEvent)
        {
            int platform = (int)Application.platform;
            int flags = (int)keyEvent.modifiers;
            bool command = platform == 0 || platform == 1 || platform == 3 ? (flags & 8) != 0 : (flags & 2) != 0;
            bool shift = (flags & 1) != 0;
            bool hidden = m_InputKind == TextInputKind.Hidden;
            switch ((int)keyEvent.keyCode)
            {
                case 8: EraseBefore(); return KeyOutcome.KeepEditing;
                case 127: EraseAfter(); return KeyOutcome.KeepEditing;
                case 278: JumpToStart(shift); return KeyOutcome.KeepEditing;
                case 279: JumpToEnd(shift); return KeyOutcome.KeepEditing;
                case 97:
                    if (command)
                    {
                        SelectEverything();
                        return KeyOutcome.KeepEditing;
                    }
                    break;
                case 99:
                    if (command)
                    {
                        // Hidden input is never copied out.
                        if (!hidden)
                            clipboard = SelectedText;
                        return KeyOutcome.KeepEditing;
                    }
                    break;
                case 118:
                    if (command)
                    {
                        TypeText(clipboard);
                        return KeyOutcome.KeepEditing;
                    }
                    break;
                case 120:
                    if (command)
                    {
                        if (!hidden)
                        {
                            clipboard = SelectedText;
                            EraseSelection();
                        }
                        return KeyOutcome.KeepEditing;
                    }
                    break;
                case 276: StepLeft(shift, command); return KeyOutcome.KeepEditing;
                case 275: StepRight(shift, command); return KeyOutcome.KeepEditing;
                case 273: StepUp(shift); return KeyOutcome.KeepEditing;
                case 274: StepDown(shift); return KeyOutcome.KeepEditing;
                case 13:
                case 271:
                    if (m_LineMode != LineMode.MultiLineEnterBreaks)
                        return KeyOutcome.EndEditing;
                    break;
                case 27:
                    m_Abandoned = true;
                    return KeyOutcome.EndEditing;
            }
            char c = keyEvent.character;
            if (!spansLines && c == '\t')
                return KeyOutcome.KeepEditing;
            if (c == '\r' || c == (char)3)
                c = '\n';
            if (IsDisplayableChar(c))
                TypeCharacter(c);
            if (c == 0 && CompositionText.Length > 0)
                RefreshLabel();
            return KeyOutcome.KeepEditing;
        }

        private bool IsDisplayableChar(char c)
        {
            if (c == 127)
                return false;
            if (c == '\t' || c == '\n')
                return true;
            Font font = m_TextLabel != null ? m_TextLabel.fontAsset : null;
            return font != null && font.HasCharacter(c);
        }

        private void BeginEditing()
        {
            if (m_Editing || m_TextLabel == null || m_TextLabel.fontAsset == null)
                return;
            if (!IsOperational() || !AcceptsInteraction())
                return;
            if (KeyboardSupported)
            {
                TouchScreenKeyboard.hideInput = hideDeviceInputBox;
                TouchScreenKeyboardType layout = (TouchScreenKeyboardType)m_KeyboardLayout;
                if (m_InputKind == TextInputKind.Hidden)
                    s_DeviceKeyboard = TouchScreenKeyboard.Show(m_StoredText, layout, false, spansLines, true, false, string.Empty);
                else
                    s_DeviceKeyboard = TouchScreenKeyboard.Show(m_StoredText, layout, m_InputKind == TextInputKind.Corrected,
                                                                spansLines, false, false, string.Empty);
            }
            else
            {
                Input.imeCompositionMode = IMECompositionMode.On;
                SelectEverything();
            }
            m_Editing = true;
            m_TextBeforeEdit = enteredText;
            m_Abandoned = false;
            ShowCaretNow();
            RefreshLabel();
        }

        private void EndEditing()
        {
            if (!m_Editing)
                return;
            m_Editing = false;
            m_PressLatched = false;
            m_PendingHigh = (char)0;
            if (m_TextLabel != null && IsOperational() && AcceptsInteraction())
            {
                if (m_Abandoned)
                    enteredText = m_TextBeforeEdit;
                if (s_DeviceKeyboard != null)
                {
                    s_DeviceKeyboard.active = false;
                    s_DeviceKeyboard = null;
                }
                m_AnchorIndex = 0;
                m_CaretIndex = 0;
                RaiseEditEnded();
                Input.imeCompositionMode = IMECompositionMode.Auto;
            }
            // A field disabled while editing still gives the keyboard back: left open, it would keep
            // every field from pointer selection.
            if (s_DeviceKeyboard != null)
            {
                s_DeviceKeyboard.active = false;
                s_DeviceKeyboard = null;
            }
            // The text at the start of the edit is not kept beyond it.
            m_TextBeforeEdit = string.Empty;
            RequestCaretRebuild();
        }

        protected virtual void LateUpdate()
        {
            if (!KeyboardSupported || !m_Editing)
                return;
            AlignCaretRect();
            if (s_DeviceKeyboard == null || !s_DeviceKeyboard.active)
            {
                if (s_DeviceKeyboard != null && s_DeviceKeyboard.wasCanceled)
                    m_Abandoned = true;
                HandleDeselect(null);
                return;
            }
            string keyboardText = s_DeviceKeyboard.text ?? string.Empty;
            // Typed on from the text: what goes on a character the limit left out is left out too.
            if (m_StoredText != keyboardText && keyboardText.StartsWith(m_StoredText, System.StringComparison.Ordinal))
            {
                int start = m_StoredText.Length;
                int taken = m_LeftOut.TakeContinuation(m_StoredText, start, keyboardText.Substring(start));
                if (taken > 0)
                {
                    keyboardText = keyboardText.Remove(start, taken);
                    if (keyboardText == m_StoredText)
                        s_DeviceKeyboard.text = m_StoredText;
                }
            }
            else if (m_StoredText != keyboardText)
            {
                m_LeftOut.Forget();
            }
            if (m_StoredText != keyboardText)
            {
                string held = m_StoredText;
                m_StoredText = string.Empty;
                for (int i = 0; i < keyboardText.Length; i++)
                {
                    if (PairAt(keyboardText, i))
                    {
                        char high = Filtered(m_StoredText, m_StoredText.Length, keyboardText[i]);
                        char low = Filtered(m_StoredText + high, m_StoredText.Length + 1, keyboardText[i + 1]);
                        if (char.IsHighSurrogate(high) && char.IsLowSurrogate(low))
                            m_StoredText += new string(new[] {high, low});
                        i++;
                        continue;
                    }
                    char c = keyboardText[i];
                    if (c == '\r' || c == (char)3)
                        c = '\n';
                    c = Filtered(m_StoredText, m_StoredText.Length, c);
                    if (m_LineMode == LineMode.MultiLineEnterCommits && c == '\n')
                    {
                        s_DeviceKeyboard.text = m_StoredText;
                        HandleDeselect(null);
                        return;
                    }
                    // A lone surrogate is no character.
                    if (c != 0 && !char.IsSurrogate(c))
                        m_StoredText += c;
                }
                // The cut keeps every character whole.
                if (m_MaxLength > 0 && m_StoredText.Length > m_MaxLength)
                {
                    string whole = m_StoredText;
                    m_StoredText = m_StoredText.Substring(0, TextElements.Cut(m_StoredText, m_MaxLength, held));
                    m_LeftOut.Note(m_StoredText, m_StoredText.Length, whole.Substring(m_StoredText.Length));
                }
                int length = m_StoredText.Length;
                m_CaretIndex = length;
                m_AnchorIndex = length;
                if (m_StoredText != (s_DeviceKeyboard.text ?? string.Empty))
                    s_DeviceKeyboard.text = m_StoredText;
                RaiseTextChangedAndRefresh();
            }
            if (s_DeviceKeyboard != null && s_DeviceKeyboard.done)
            {
                if (s_DeviceKeyboard.wasCanceled)
                    m_Abandoned = true;
                HandleDeselect(null);
            }
        }
    }
}
