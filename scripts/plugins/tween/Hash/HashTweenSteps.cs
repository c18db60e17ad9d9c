using VeltoEngine;

// Apply steps of the value, colour, audio, clip-play and look kinds: each eases its current slot
// from the start and end slots at the current progress; at progress exactly 1 the end is exact.
public partial class HashTweenComponent
{
    public void StepFloatValue()
    {
        floatSlots[2] = easeFunction(floatSlots[0], floatSlots[1], progress);
        options[HashTweenTexts.UpdateParam] = progress == 1F ? floatSlots[1] : floatSlots[2];
    }

    public void StepVector2Value()
    {
        vector2Slots[2].x = easeFunction(vector2Slots[0].x, vector2Slots[1].x, progress);
        vector2Slots[2].y = easeFunction(vector2Slots[0].y, vector2Slots[1].y, progress);
        options[HashTweenTexts.UpdateParam] = progress == 1F ? vector2Slots[1] : vector2Slots[2];
    }

    public void StepVector3Value()
    {
        vector3Slots[2].x = easeFunction(vector3Slots[0].x, vector3Slots[1].x, progress);
        vector3Slots[2].y = easeFunction(vector3Slots[0].y, vector3Slots[1].y, progress);
        vector3Slots[2].z = easeFunction(vector3Slots[0].z, vector3Slots[1].z, progress);
        options[HashTweenTexts.UpdateParam] = progress == 1F ? vector3Slots[1] : vector3Slots[2];
    }

    public void StepColorValue()
    {
        EaseColorRow(0);
        options[HashTweenTexts.UpdateParam] = progress == 1F ? colorSlots[0, 1] : colorSlots[0, 2];
    }

    public void StepRectValue()
    {
        Rect start = rectSlots[0];
        Rect end = rectSlots[1];
        rectSlots[2].x = easeFunction(start.x, end.x, progress);
        rectSlots[2].y = easeFunction(start.y, end.y, progress);
        rectSlots[2].width = easeFunction(start.width, end.width, progress);
        rectSlots[2].height = easeFunction(start.height, end.height, progress);
        options[HashTweenTexts.UpdateParam] = progress == 1F ? rectSlots[1] : rectSlots[2];
    }

    void EaseColorRow(int row)
    {
        Color start = colorSlots[row, 0];
        Color end = colorSlots[row, 1];
        colorSlots[row, 2].r = easeFunction(start.r, end.r, progress);
        colorSlots[row, 2].g = easeFunction(start.g, end.g, progress);
        colorSlots[row, 2].b = easeFunction(start.b, end.b, progress);
        colorSlots[row, 2].a = easeFunction(start.a, end.a, progress);
    }

    public void StepColorKind()
    {
        int rows = colorSlots.GetLength(0);
        for (int i = 0; i < rows; i++)
            EaseColorRow(i);
        WriteColorRows(2);
        if (progress == 1F)
            WriteColorRows(1);
    }

    // Writes one column of the rows to the first colour target the object has.
    void WriteColorRows(int column)
    {
        GUITexture texture = (GUITexture)GetComponent(typeof(GUITexture));
        if (texture != null)
        {
            texture.color = colorSlots[0, column];
            return;
        }
        GUIText text = (GUIText)GetComponent(typeof(GUIText));
        if (text != null)
        {
            text.material.color = colorSlots[0, column];
            return;
        }
        Renderer shown = renderer;
        if (shown != null)
        {
            // Rows were made per material; a renderer that lost materials since gets the rows it still has.
            Material[] materials = shown.materials;
            string property = colorPropertyKind.ToString();
            int rows = Mathf.Min(colorSlots.GetLength(0), materials.Length);
            for (int i = 0; i < rows; i++)
                materials[i].SetColor(property, colorSlots[i, column]);
            return;
        }
        Light lamp = light;
        if (lamp != null)
            lamp.color = colorSlots[0, column];
    }

    public void StepAudioKind()
    {
        vector2Slots[2].x = easeFunction(vector2Slots[0].x, vector2Slots[1].x, progress);
        vector2Slots[2].y = easeFunction(vector2Slots[0].y, vector2Slots[1].y, progress);
        targetAudio.volume = vector2Slots[2].x;
        targetAudio.pitch = vector2Slots[2].y;
        if (progress == 1F)
        {
            targetAudio.volume = vector2Slots[1].x;
            targetAudio.pitch = vector2Slots[1].y;
        }
    }

    // The clip plays when a run begins; the tween only measures its time.
    public void StepClipPlay()
    {
    }

    public void StepLook()
    {
        vector3Slots[2].x = easeFunction(vector3Slots[0].x, vector3Slots[1].x, progress);
        vector3Slots[2].y = easeFunction(vector3Slots[0].y, vector3Slots[1].y, progress);
        vector3Slots[2].z = easeFunction(vector3Slots[0].z, vector3Slots[1].z, progress);
        if (useLocalSpace)
            transform.localRotation = Quaternion.Euler(vector3Slots[2]);
        else
            transform.rotation = Quaternion.Euler(vector3Slots[2]);
    }
}
