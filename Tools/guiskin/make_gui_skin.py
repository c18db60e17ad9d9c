#!/usr/bin/env python3
"""Writes the built-in game skin's records: the generated images of the skin (and the warning icon
of the permission dialog) and the GUISkin behaviour "GameSkin/GameSkin.guiskin" with its label,
button, box and window styles.

Run from the source root; it replaces the part of "content/velto default resources.records"
between the "game skin begins" and "game skin ends" markers (appending it the first time).
Every image is a 12 x 12 RGBA32 square: a one-texel outline and a flat fill, the top three rows a
little lighter, so that the nine slices of a 4-texel border keep a crisp frame."""
import os
import sys

SIZE = 12
RECORDS = os.path.join("content", "velto default resources.records")
BEGIN = "# game skin begins (made by Tools/guiskin/make_gui_skin.py; do not edit)\n"
END = "# game skin ends\n"

# name, local id, outline, fill (RGBA)
IMAGES = [
    ("GameSkin/box.png", 11001, (30, 30, 36, 255), (60, 60, 72, 220)),
    ("GameSkin/button active.png", 11002, (20, 20, 24, 255), (70, 90, 130, 255)),
    ("GameSkin/button hover.png", 11003, (30, 30, 36, 255), (120, 130, 150, 255)),
    ("GameSkin/button.png", 11006, (30, 30, 36, 255), (96, 100, 112, 255)),
    ("GameSkin/window on.png", 11022, (20, 20, 24, 255), (64, 72, 100, 240)),
    ("GameSkin/window.png", 11023, (30, 30, 36, 255), (56, 58, 66, 235)),
    # The permission dialog's icon.
    ("WarningSign.psd", 10411, (110, 80, 0, 255), (240, 190, 40, 255)),
]


def pixels(outline, fill):
    data = []
    for y in range(SIZE):
        for x in range(SIZE):
            if x in (0, SIZE - 1) or y in (0, SIZE - 1):
                data.extend(outline)
            elif y <= 3:
                data.extend(min(255, c + 16) if i < 3 else c for i, c in enumerate(fill))
            else:
                data.extend(fill)
    return data


def texture_record(name, local_id, outline, fill):
    data = pixels(outline, fill)
    rows = []
    for start in range(0, len(data), 32):
        rows.append("        " + ", ".join(str(v) for v in data[start:start + 32]))
    return (
        f"Texture2D {local_id} {{\n"
        f'    m_Name = "{name}"\n'
        f"    m_Width = {SIZE}\n    m_Height = {SIZE}\n    m_CompleteImageSize = {len(data)}\n"
        "    m_TextureFormat = 4\n    m_MipMap = false\n    m_ImageCount = 1\n    m_TextureDimension = 2\n"
        "    m_TextureSettings = { m_FilterMode = 0, m_Aniso = 1, m_MipBias = 0, m_WrapMode = 1 }\n"
        '    "image data" = [\n' + ",\n".join(rows) + "]\n}\n"
    )


def state(background, text):
    ref = f"@{background}" if background else "null"
    r, g, b, a = text
    return f"{{ m_Background = {ref}, m_TextColor = {{ r = {r}, g = {g}, b = {b}, a = {a} }} }}"


def offset(left, right, top, bottom):
    return f"{{ m_Left = {left}, m_Right = {right}, m_Top = {top}, m_Bottom = {bottom} }}"


def style(name, normal=None, hover=None, active=None, on_normal=None, border=(0, 0, 0, 0),
          padding=(0, 0, 0, 0), alignment=0, word_wrap=False, clipping=0, text=(0.9, 0.9, 0.9, 1)):
    fields = [
        f'm_Name = "{name}"',
        f"m_Normal = {state(normal, text)}",
        f"m_Hover = {state(hover, text)}",
        f"m_Active = {state(active, text)}",
        f"m_OnNormal = {state(on_normal, text)}",
        f"m_Border = {offset(*border)}",
        f"m_Padding = {offset(*padding)}",
        f"m_Alignment = {alignment}",
        f"m_WordWrap = {'true' if word_wrap else 'false'}",
        f"m_TextClipping = {clipping}",
    ]
    return "{\n        " + "\n        ".join(fields) + "\n    }"


def skin_record():
    return (
        "MonoScript 12001 {\n"
        '    m_Name = "GUISkin"\n    m_ClassName = "GUISkin"\n    m_Namespace = "VeltoEngine"\n'
        '    m_AssemblyName = "VeltoEngine.dll"\n}\n'
        "MonoBehaviour 11000 {\n"
        "    m_Enabled = 1\n    m_Script = @12001\n"
        '    m_Name = "GameSkin"\n'
        "    m_box = " + style("box", normal=11001, border=(4, 4, 4, 4), padding=(4, 4, 4, 4),
                               alignment=1) + "\n"
        "    m_button = " + style("button", normal=11006, hover=11003, active=11002, on_normal=11002,
                                  border=(4, 4, 4, 4), padding=(6, 6, 3, 3), alignment=4, clipping=1) + "\n"
        "    m_label = " + style("label", padding=(3, 3, 3, 3), word_wrap=True) + "\n"
        "    m_window = " + style("window", normal=11023, on_normal=11022, border=(6, 6, 6, 6),
                                  padding=(8, 8, 3, 8), alignment=1) + "\n"
        "}\n"
    )


def main():
    part = BEGIN
    part += "# The game skin's images and the skin: a box, a button with hover and active states, a\n"
    part += "# label and a window whose focused frame is bluer; the permission dialog's warning icon.\n"
    for name, local_id, outline, fill in IMAGES:
        part += texture_record(name, local_id, outline, fill)
    part += skin_record()
    part += END
    with open(RECORDS, encoding="utf-8") as f:
        text = f.read()
    if BEGIN in text:
        start = text.index(BEGIN)
        end = text.index(END, start) + len(END)
        text = text[:start] + part + text[end:]
    else:
        text = text.rstrip("\n") + "\n\n" + part
    tmp = RECORDS + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, RECORDS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
