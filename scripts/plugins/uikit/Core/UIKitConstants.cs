// The toolkit's fixed texts, shared by every caller and by the game's content.
public static class UIKitConstants
{
    // Between the bytes of a bit string; also the text measured in place of an empty text.
    public const string BitsSeparator = "-";

    // Runs of line breaks and tabs become one space in cleaned text.
    public const string CleanTextPattern = "[\\r\\n\\t]+";
    public const string CleanTextReplacement = " ";
    // The bool property GameExtensions.SetChildProperty writes.
    public const string ChildPropertyName = "enabled";
    // Name prefix of the object a scene singleton creates.
    public const string SingletonObjectPrefix = "(singleton) ";

    // The localisation table's texts.
    public const string LanguagePreferenceKey = "Language";
    public const string DefaultLanguage = "English";
    public const string TableResourceName = "Localization";
    public const string HeaderKey = "KEY";
    public const string VariantSuffix = "_Mobile";
    public const string CommentPrefix = "//";
    // Backslash and 'n', two characters: one line break in a table text.
    public const string LineBreakEscape = "\\n";
    public const string LanguageChangedMessage = "OnLanguageChanged";

    // The widget spine, the draw batch, the panel and the scale root.
    public const string WidgetLooksFixedText = ": a plain widget has no material, texture or shader to set";
    public const string WidgetLayerWarning = "Widget moved to its panel's layer";
    public const string BatchObjectName = "_UIDrawBatch";
    public const string BatchNamePrefix = "[UIKit] ";
    public const string BatchDefaultMeshName = "Mesh";
    public const string BatchBadBuffersError = "UIDrawBatch: not a whole number of quads with one uv and colour each, vertex count ";
    public const string BatchTooManyVerticesError = "UIDrawBatch: too many vertices for one batch (65000 or more): ";
    public const string BatchNoClipVariantError = "UIDrawBatch: no shader variant for this many clip levels: ";
    public const string BatchNoShaderError = "UIDrawBatch: no shader to draw with: ";
    public const string BatchTiltedClipWarning = "UIDrawBatch: clipping under a rotation that is not about the view axis";
    public const string DefaultShaderName = "UIKit/Colored";
    public const string LegacyTextShaderName = "UIKit/Text (Legacy)";
    public const string TextShaderName = "UIKit/Text";
    public const string HiddenShaderPrefix = "Hidden/";
    public const string SoftClipShaderSuffix = " (SoftClip)";
    public const string MaskClipShaderSuffix = " (TextureClip)";
    public const string ShaderLevelSeparator = " ";
    public const string ClipRangeProperty = "_ClipRange";
    public const string ClipArgsProperty = "_ClipArgs";
    public const string ClipMaskProperty = "_ClipTex";
    public const string ClipSharpnessProperty = "_ClipSharpness";
    public const string HalfTexelDeviceName = "Direct3D";
    // The kit's class prefix, also the first layer name a new UI hierarchy tries.
    public const string KitClassPrefix = "UI";
    public const string SecondUILayerName = "UIKit";
    public const string RootName2D = "UI Root";
    public const string RootName3D = "UI Root (3D)";
    public const string RootPixelCameraWarning = "UIScaleRoot: disabled the UIOrthoPixelCamera below it, which would fight it over the camera size";
    public const string RootBroadcastWithoutArgumentError = "UIScaleRoot: broadcast without an argument: ";

    // The UI camera's notifications, its screen-change broadcast and its default axes.
    public const string HoverNotification = "OnHoverChange";
    public const string PressNotification = "OnPressChange";
    public const string SelectNotification = "OnSelectChange";
    public const string ClickNotification = "OnTap";
    public const string DoubleClickNotification = "OnDoubleTap";
    public const string DragStartNotification = "OnDragBegin";
    public const string DragNotification = "OnDragMove";
    public const string DragOverNotification = "OnDragEnter";
    public const string DragOutNotification = "OnDragLeave";
    public const string DragEndNotification = "OnDragFinish";
    public const string DropNotification = "OnDropOnto";
    public const string KeyNotification = "OnKeyInput";
    public const string ScrollNotification = "OnScrollWheel";
    public const string TooltipNotification = "OnTooltipShow";
    public const string SubmitNotification = "OnSubmitKey";
    public const string ScreenChangedBroadcast = "OnScreenResize";
    public const string ScrollAxisName = "Mouse ScrollWheel";
    public const string VerticalAxisName = "Vertical";
    public const string HorizontalAxisName = "Horizontal";

    // Property tweens, springs, member references and links.
    public const string TweenBeginFailedText = "Unable to add ";
    public const string TweenBeginOnText = " to ";
    public const string TweenNoObjectText = ": there is no object to tween";
    public const string VolumeTweenNoSourceError = "UIVolumeTween needs an AudioSource to work with: ";
    public static readonly string[] InvokableMessages = { "Start", "Update", "LateUpdate" };
    public const string InvokeRefusedError = "Refused to call '";
    public const string InvokeRefusedOnText = "' by name: only the kit's frame messages can be called, on ";
    public const string MemberSeparator = ".";
    public const string MemberUnnamedSuffix = " (none)";
    public const string MemberNullText = "null";
    public const string MemberConvertFailedText = "Unable to convert ";
    public const string MemberConvertToText = " to ";
    public const string MarkerTag = "EditorOnly";

    // The kit tools, the atlas and the image widgets.
    public const string EffectsVolumeKey = "Sound";
    public const string PathSeparator = "/";
    public const string HierarchySeparator = "/";
    public const string MissingObjectShort = "Null";
    public const string MissingObjectLong = "[null]";
    public const string EngineNamespacePrefix = "VeltoEngine.";
    public const string TemporaryFileSuffix = ".tmp";
    public const string VolumeStoreError = "UIKitTools: could not store the effects volume: ";
    public const string SavedFileRefused = "UIKitTools: refused the file name \"";
    public const string SavedFileRefusedReason = "\": saved files are single names in the persistent data folder";
    public const string SaveBytesError = "UIKitTools: could not save \"";
    public const string LoadBytesError = "UIKitTools: could not read \"";
    public const string SpriteRecordDefaultName = "Sprite";
    public const string LegacySpriteDefaultName = "Legacy Sprite";
    public const string PremultipliedShaderMarker = "Premultiplied";
    public const string ImageShaderName = "UIKit/Textured";
    public const string AtlasRedirectCycleError = "UISpriteAtlas: refused the redirect, it would lead back to ";
    public const string AtlasRedirectLoopError = "UISpriteAtlas: the stored redirect chain loops; answered by ";

    // Text markup: switch-on and switch-off styles (bold, italic, underline, strike-through, ignore
    // colour), subscript and superscript on and off, and the link end.
    public static readonly string[] MarkupStyleOnCodes = { "[b]", "[i]", "[u]", "[s]", "[c]" };
    public static readonly string[] MarkupStyleOffCodes = { "[/b]", "[/i]", "[/u]", "[/s]", "[/c]" };
    public static readonly string[] MarkupBaselineOnCodes = { "[sub]", "[sup]" };
    public static readonly string[] MarkupBaselineOffCodes = { "[/sub]", "[/sup]", "[/url]" };
    public const string MarkupLinkStart = "[url=";
    // Measured when a text is empty; also the byte-group separator of FormatBits.
    public const string EmptyTextPlaceholder = BitsSeparator;
    // Its closing parenthesis sets the baseline of a dynamic font.
    public const string AscentProbeText = "(A)";
    public const string PackedGlyphShaderMarker = "Packed";
    public const string FontReplacementCycleError = "UIKitFont: refused the replacement, it would lead back to ";
    public const string FontReplacementLoopError = "UIKitFont: the stored replacement chain loops; answered by ";
    // A word of a label starts after a space or line break and ends at one of these.
    public static readonly char[] WordStartSeparators = { ' ', '\n' };
    public static readonly char[] WordEndSeparators = { ' ', '\n', ',', '.' };
    public const string MarkupCodeClose = "]";
    public const string MarkupLinkEnd = "[/url]";
    // The text input field.
    public const string KeyboardSentinel = "|";
    public const string InputMinus = "-";
    public const string InputPoint = ".";
    public const string InputApostrophe = "'";
    public const string PasswordMask = "*";
    public const string PasswordMaskFallback = "x";
    public const string InputEscapedNewLine = "\\n";
    public const string InputPlatformReplaced = "\\b";
    public const string InputPlatformReplacement = "\b";
    public const string InputCaretName = "Input Caret";
    public const string InputHighlightName = "Input Highlight";
    public const string InputJustifiedWarning = "UITextInput: a text field cannot be justified; its label is aligned left";
    // Joins the lines a text log shows.
    public const string LogLineSeparator = "\n";

    // Message names from scene data: the notifications scene data may always send, the engine's own
    // messages that it never may, and the texts of a refusal.
    public static readonly string[] DataMessagesAllowed = {
        "OnHoverChange", "OnPressChange", "OnSelectChange", "OnTap", "OnDoubleTap", "OnDragBegin", "OnDragMove",
        "OnDragEnter", "OnDragLeave", "OnDragFinish", "OnDropOnto", "OnKeyInput", "OnScrollWheel", "OnSubmitKey", SwitchLegacyFunction,
        PickerLegacyMessage };
    public static readonly string[] EngineMessages = {
        "Awake", "Start", "Update", "LateUpdate", "FixedUpdate", "OnEnable", "OnDisable", "OnDestroy", "OnGUI",
        "OnValidate", "Reset", "OnApplicationQuit", "OnApplicationPause", "OnApplicationFocus", "OnLevelWasLoaded" };
    public const string DataMessageRefusedError = "Refused to send the message '";
    public const string DataMessageRefusedFromText = "' from ";
    public const string DataMessageRefusedReason = ": message names from scene data must be registered with UIKitTools.AllowDataMessage";
    public const string DataMessageNotAllowedError = "UIKitTools: cannot allow the message '";
    public const string DataMessageEngineText = "': it is empty or one of the engine's own messages";
    // Older notification method name of an on-off switch, and the debug overlay's texts.
    public const string SwitchLegacyFunction = "OnActivate";
    public const string DebugOverlayObjectName = "_UIDebugOverlay";
    public const string DebugOverlaySeparator = ", ";
    public const string DebugOverlayHoverPrefix = "Last Hit: ";
    public const string QuoteCharacter = "\"";
    // How a label shows the value of a progress control.
    public const string ProgressNumberFormat = "0.00";
    public const string PercentSuffix = "%";
    public const string NoCameraForLayerWarning = "UIGeometryMath: no UI camera draws the layer ";
    public const string SnapNeedsScrollerWarning = "UIScrollSnapToChild needs a UIDragScroller on its object or above it";
    public const string SnapPagingNeedsTableWarning = "UIScrollSnapToChild: paging needs a sorted table layout; centring the nearest item";
    public const string CameraDraggerNeedsRootError = ": UICameraDragger needs a boundsRoot to keep the camera inside; disabled";
    // The option picker's older notification method, its popup's object name and its warnings.
    public const string PickerLegacyMessage = "OnSelectionChange";
    public const string PickerPopupName = "Option Popup";
    public const string PickerNoMarkerWarning = ": the option popup closes; its atlas has no marker sprite '";
    // Preference keys of saved choices: the prefix before an object's name when no key is set.
    public const string ChoiceKeyPrefix = "UIChoice.";
    public const string ChoiceStoreError = "UIChoicePersister could not store the choice under '";
    public const string ChoiceNotAnOptionWarning = "UIChoicePersister: the saved choice under '";
    public const string ChoiceNotANumberWarning = "UIChoicePersister: the saved state under '";
}
