#pragma once
// Registers the canvas UI classes (CanvasRenderer, CanvasGroup, RectTransform, Canvas) and puts
// their two script calls (Canvas.SendWillRenderCanvases, RectTransform.SendReapplyDrivenProperties)
// in place. The player installs GetCanvasLoopHooks() into its loop slots.
void RegisterCanvasClasses();

// The script calls by themselves (tests).
void InvokeSendWillRenderCanvases();
