using System.Collections;
using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // What the field shows: the processed text in the window that follows the caret, the caret and
    // selection drawn by a renderer behind the label, the caret blink, and points to characters.
    // Label-space coordinates; generator positions are in font pixels and divided by the density.
    public partial class TextEntryField
    {
        private const string kCaretSuffix = " Caret";

        private float ppu { get { return m_TextLabel.pixelDensity; } }

        public bool SelectionInView
        {
            get
            {
                int a = anchorPos;
                int c = caretPos;
                return a >= m_VisibleStart && a <= m_VisibleEnd && c >= m_VisibleStart && c <= m_VisibleEnd;
            }
        }

        public void RefreshLabel()
        {
            if (m_TextLabel == null || m_TextLabel.fontAsset == null)
                return;
            string full = enteredText;
            string composition = CompositionText;
            if (composition.Length > 0)
            {
                int at = Mathf.Clamp(m_AnchorIndex, 0, full.Length);
                full = full.Substring(0, at) + composition + full.Substring(at);
            }
            string shown = m_InputKind == TextInputKind.Hidden ? new string(m_MaskCharacter, full.Length) : full;
            bool empty = string.IsNullOrEmpty(full);
            if (m_PlaceholderGraphic != null)
                m_PlaceholderGraphic.enabled = empty;
            if (!m_Editing)
            {
                m_VisibleStart = 0;
                m_VisibleEnd = m_StoredText.Length;
            }
            if (!empty)
            {
                Rect rect = m_TextLabel.ownRectTransform.rect;
                TextGenerationSettings settings = m_TextLabel.MakeTextSettings(rect.size);
                settings.generateOutOfBounds = true;
                layoutGenerator.Populate(shown, settings);
                ScrollVisibleRange(layoutGenerator, caretPos, ref m_VisibleStart, ref m_VisibleEnd);
                int start = Mathf.Clamp(m_VisibleStart, 0, shown.Length);
                int end = Mathf.Clamp(Mathf.Min(m_VisibleEnd, shown.Length), start, shown.Length);
                shown = shown.Substring(start, end - start);
                ShowCaretNow();
            }
            m_TextLabel.content = shown;
            RequestCaretRebuild();
        }

        // The label's rect in generator pixels, as the label passes it to the generator.
        private Vector2 GenerationExtents()
        {
            Vector2 size = m_TextLabel.ownRectTransform.rect.size;
            return size * ppu + new Vector2(TextGraphic.SizeEpsilon, TextGraphic.SizeEpsilon);
        }

        private void ScrollVisibleRange(TextGenerator generator, int caret, ref int start, ref int end)
        {
            int visible = generator.visibleCharacterCount;
            if (spansLines)
            {
                int lines = generator.lineCount;
                if (lines == 0)
                    return;
                int caretLine = LineOfCharacter(caret, generator);
                int budget = (int)GenerationExtents().y;
                if (end <= caret)
                {
                    end = EndOfLine(generator, caretLine);
                    for (int line = caretLine; line >= 0; line--)
                    {
                        budget -= LineHeight(generator, line);
                        if (budget < 0)
                            break;
                        start = FirstCharOfLine(generator, line);
                    }
                    return;
                }
                if (start > caret)
                    start = FirstCharOfLine(generator, caretLine);
                int first = LineOfCharacter(start, generator);
                int last = first;
                end = EndOfLine(generator, last);
                budget -= LineHeight(generator, last);
                while (true)
                {
                    if (last < lines - 1)
                    {
                        last++;
                        if (budget < LineHeight(generator, last))
                            break;
                        end = EndOfLine(generator, last);
                        budget -= LineHeight(generator, last);
                    }
                    else if (first > 0)
                    {
                        first--;
                        if (budget < LineHeight(generator, first))
                            break;
                        start = FirstCharOfLine(generator, first);
                        budget -= LineHeight(generator, first);
                    }
                    else
                    {
                        break;
                    }
                }
                return;
            }
            float width = GenerationExtents().x;
            if (end <= caret)
            {
                end = Mathf.Min(caret, visible);
                start = 0;
                for (int i = end; i >= 1; i--)
                {
                    width -= CharWidth(generator, i - 1);
                    if (width < 0F)
                    {
                        start = i;
                        break;
                    }
                }
                return;
            }
            if (start > caret)
                start = caret;
            end = visible;
            for (int i = start; i < visible; i++)
            {
                width -= CharWidth(generator, i);
                if (width < 0F)
                {
                    end = i;
                    break;
                }
            }
        }

        public void RequestCaretRebuild()
        {
            CanvasRebuildQueue.QueueGraphicRebuild(this);
        }

        public void ShowCaretNow()
        {
            if (!m_Editing)
                return;
            m_CaretShown = true;
            m_BlinkStart = Time.unscaledTime;
            EnsureBlinking();
        }

        public void EnsureBlinking()
        {
            if (!m_Editing)
                return;
            if (m_BlinkRate > 0F)
            {
                if (m_BlinkRoutine == null)
                    m_BlinkRoutine = StartCoroutine(Blink());
            }
            else
            {
                m_CaretShown = true;
            }
        }

        public bool caretShown { get { return m_CaretShown; } }

        // Each on or off phase lasts one period, 1 / blinkRate seconds of unscaled time.
        private IEnumerator Blink()
        {
            m_CaretShown = true;
            yield return null;
            while (m_Editing && m_BlinkRate > 0F)
            {
                double period = 1.0 / m_BlinkRate;
                if (m_BlinkStart + period < Time.unscaledTime)
                {
                    m_CaretShown = !m_CaretShown;
                    m_BlinkStart = Time.unscaledTime;
                    RebuildCaretGeometry();
                }
                yield return null;
            }
            m_BlinkRoutine = null;
        }

        public void RebuildCaretGeometry()
        {
            if (!hideDeviceInputBox)
                return;
            if (m_CaretRenderer == null && m_TextLabel != null)
            {
                GameObject caret = new GameObject(gameObject.name + kCaretSuffix);
                caret.hideFlags = (HideFlags)4;
                caret.transform.SetParent(m_TextLabel.transform.parent);
                caret.transform.SetAsFirstSibling();
                caret.layer = gameObject.layer;
                m_CaretRectTransform = caret.AddComponentOfType<RectTransform>();
                m_CaretRenderer = caret.AddComponentOfType<CanvasRenderer>();
                m_CaretRenderer.SetMaterial(Graphic.SharedDefaultMaterial, null);
                AlignCaretRect();
            }
            if (m_CaretRenderer == null)
                return;
            FillCaretGeometry(m_GeometryBuffer);
            if (m_GeometryBuffer.Count > 0)
                m_CaretRenderer.SubmitVertices(m_GeometryBuffer.ToArray(), m_GeometryBuffer.Count);
            else
                m_CaretRenderer.SubmitVertices(null, 0);
            m_GeometryBuffer.Clear();
        }

        public void AlignCaretRect()
        {
            if (m_TextLabel == null || m_CaretRectTransform == null)
                return;
            RectTransform label = m_TextLabel.ownRectTransform;
            RectTransform caret = m_CaretRectTransform;
            if (caret.localPosition != label.localPosition || caret.localRotation != label.localRotation ||
                caret.localScale != label.localScale || caret.anchorMin != label.anchorMin || caret.anchorMax != label.anchorMax ||
                caret.anchoredPosition != label.anchoredPosition || caret.sizeDelta != label.sizeDelta || caret.pivot != label.pivot)
            {
                caret.localPosition = label.localPosition;
                caret.localRotation = label.localRotation;
                caret.localScale = label.localScale;
                caret.anchorMin = label.anchorMin;
                caret.anchorMax = label.anchorMax;
                caret.anchoredPosition = label.anchoredPosition;
                caret.sizeDelta = label.sizeDelta;
                caret.pivot = label.pivot;
            }
        }

        // The caret quad or the selection quads for the current state; nothing while not editing.
        public void FillCaretGeometry(List<UIVertex> buffer)
        {
            if (!m_Editing || m_TextLabel == null)
                return;
            Rect rect = m_TextLabel.ownRectTransform.rect;
            Vector2 size = rect.size;
            Vector2 pivot = TextGraphic.AnchorPivot(m_TextLabel.anchor);
            Vector2 start = new Vector2(Mathf.Lerp(rect.x, rect.xMax, pivot.x), Mathf.Lerp(rect.y, rect.yMax, pivot.y));
            Vector2 offset = m_TextLabel.SnapPointToPixels(start) - start + Vector2.Scale(size, pivot);
            offset.x = offset.x - Mathf.Floor(0.5F + offset.x);
            offset.y = offset.y - Mathf.Floor(0.5F + offset.y);
            if (!HasSelection)
                EmitCaret(buffer, offset);
            else
                EmitSelection(buffer, offset);
        }

        private void PrepareCaretQuad()
        {
            m_CaretQuad = new UIVertex[4];
            for (int i = 0; i < 4; i++)
            {
                UIVertex vertex = UIVertex.baseVertex;
                vertex.color = m_TextLabel.baseColor;
                vertex.texCoord0 = Vector2.zero;
                m_CaretQuad[i] = vertex;
            }
        }

        private static float HeightAboveLine(int line, TextGenerator generator)
        {
            float height = 0F;
            for (int i = 0; i < line && i < generator.lineCount; i++)
                height += LineHeight(generator, i);
            return height;
        }

        private void EmitCaret(List<UIVertex> buffer, Vector2 offset)
        {
            if (!m_CaretShown)
                return;
            if (m_CaretQuad == null)
                PrepareCaretQuad();
            Rect rect = m_TextLabel.ownRectTransform.rect;
            float density = ppu;
            float width = 1F;
            float height = m_TextLabel.pointSize;
            int index = Mathf.Max(0, anchorPos - m_VisibleStart);
            TextGenerator g = m_TextLabel.drawGenerator;
            if (g == null)
                return;
            if (m_TextLabel.autoFit)
                height = g.fontSizeUsedForBestFit / density;
            float x = 0F;
            if (index < g.characterCount && (index < g.visibleCharacterCount + 1 || index == 0))
                x = CursorX(g, index);
            x = x / density;
            if (x > rect.xMax)
                x = rect.xMax;
            int line = LineOfCharacter(index, g);
            float y = rect.yMax - HeightAboveLine(line, g) / density;
            float[] xs = {x, x + width, x + width, x};
            float[] ys = {y - height, y - height, y, y};
            for (int i = 0; i < 4; i++)
            {
                UIVertex vertex = m_CaretQuad[i];
                vertex.position = new Vector3(xs[i] + offset.x, ys[i] + offset.y, 0F);
                m_CaretQuad[i] = vertex;
                buffer.Add(vertex);
            }
            float screenY = Screen.height - y;
            Input.compositionCursorPos = new Vector2(x, screenY);
        }

        private void EmitSelection(List<UIVertex> buffer, Vector2 offset)
        {
            Rect rect = m_TextLabel.ownRectTransform.rect;
            float density = ppu;
            int s = Mathf.Max(0, anchorPos - m_VisibleStart);
            int e = Mathf.Max(0, caretPos - m_VisibleStart);
            if (s > e)
            {
                int swap = s;
                s = e;
                e = swap;
            }
            e = e - 1;
            TextGenerator g = m_TextLabel.drawGenerator;
            int line = LineOfCharacter(s, g);
            float height = m_TextLabel.pointSize;
            if (m_TextLabel.autoFit)
                height = g.fontSizeUsedForBestFit / density;
            if (layoutGenerator.lineCount > 0)
                height = LineHeight(layoutGenerator, 0);
            if (m_TextLabel.autoFit)
                height = layoutGenerator.fontSizeUsedForBestFit;
            int lineEnd = EndOfLine(g, line);
            UIVertex template = UIVertex.baseVertex;
            template.texCoord0 = Vector2.zero;
            template.color = m_SelectionTint;
            int visible = g.visibleCharacterCount;
            for (int i = s; i <= e && i < visible; i++)
            {
                if (i + 1 != lineEnd && i != e)
                    continue;
                float top = rect.yMax - HeightAboveLine(line, g) / density;
                float left = CursorX(g, s) / density;
                float right = (CursorX(g, i) + CharWidth(g, i)) / density;
                float bottom = top - height / density;
                if (right > rect.xMax || right < rect.x)
                    right = rect.xMax;
                AddCorner(buffer, template, left, bottom, offset);
                AddCorner(buffer, template, right, bottom, offset);
                AddCorner(buffer, template, right, top, offset);
                AddCorner(buffer, template, left, top, offset);
                s = i + 1;
                line = line + 1;
                lineEnd = EndOfLine(g, line);
            }
        }

        private static void AddCorner(List<UIVertex> buffer, UIVertex template, float x, float y, Vector2 offset)
        {
            template.position = new Vector3(x + offset.x, y + offset.y, 0F);
            buffer.Add(template);
        }

        public Vector2 ScreenToLabelSpace(Vector2 screenPoint)
        {
            Canvas canvas = m_TextLabel.hostCanvas;
            if (canvas == null)
                return screenPoint;
            Transform label = m_TextLabel.transform;
            Vector3 local = Vector3.zero;
            if (canvas.renderMode == RenderMode.ScreenSpaceOverlay)
            {
                local = label.InverseTransformPoint(new Vector3(screenPoint.x, screenPoint.y, 0F));
            }
            else if (canvas.worldCamera != null)
            {
                Ray ray = canvas.worldCamera.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0F));
                Plane plane = new Plane(label.forward, label.position);
                float distance;
                plane.IntersectRay(ray, out distance);
                local = label.InverseTransformPoint(ray.PointAt(distance));
            }
            return new Vector2(local.x, local.y);
        }

        private int LineAtLocalPoint(Vector2 point, TextGenerator g)
        {
            if (!spansLines)
                return 0;
            float top = m_TextLabel.ownRectTransform.rect.yMax;
            if (point.y > top)
                return -1;
            float density = ppu;
            int count = g.lineCount;
            for (int i = 0; i < count; i++)
            {
                float h = LineHeight(g, i) / density;
                if (point.y <= top && point.y > top - h)
                    return i;
                top -= h;
            }
            return count;
        }

        // An index into the shown text; callers add visibleStart.
        public int CharacterAtLocalPoint(Vector2 point)
        {
            TextGenerator g = m_TextLabel.drawGenerator;
            if (g.lineCount == 0)
                return 0;
            int line = LineAtLocalPoint(point, g);
            if (line < 0)
                return 0;
            int visible = g.visibleCharacterCount;
            if (line >= g.lineCount)
                return visible;
            float density = ppu;
            int end = EndOfLine(g, line);
            for (int i = FirstCharOfLine(g, line); i < end && i < visible; i++)
            {
                float cx = CursorX(g, i) / density;
                float distLeft = point.x - cx;
                float distRight = cx + CharWidth(g, i) / density - point.x;
                if (distLeft < distRight)
                    return i;
            }
            return end;
        }
    }
}
