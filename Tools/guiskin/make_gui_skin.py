#!/usr/bin/env python3
"""Writes the built-in game skin's records: the generated images of the skin (and the warning icon
of the permission dialog) and the GUISkin behaviour "GameSkin/GameSkin.guiskin" with a style for
every control: box, button, toggle, label, text field and area, window, both sliders and their
thumbs, both scroll bars with their thumbs and (empty) step buttons, and the scroll view.

It replaces the part of "content/velto default resources.records" (beside this script's Tools
folder, from wherever it runs) between the "game skin begins" and "game skin ends" markers
(appending it the first time). It takes no arguments but --help.
Most images are a 12 x 12 RGBA32 square: a one-texel outline and a flat fill, the top three rows a
little lighter, so that the nine slices of a 4-texel border keep a crisp frame. A toggle's image
is its 12-texel box and a clear column that stretches under its text, an "on" box holds a light
mark; a slider track is a 4-texel bar across the middle of a clear square."""
import argparse
import os
import sys

SIZE = 12
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECORDS = os.path.join(SOURCE_ROOT, "content", "velto default resources.records")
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
    ("GameSkin/toggle.png", 11018, (30, 30, 36, 255), (96, 100, 112, 255), "toggle"),
    ("GameSkin/toggle hover.png", 11014, (30, 30, 36, 255), (120, 130, 150, 255), "toggle"),
    ("GameSkin/toggle active.png", 11013, (20, 20, 24, 255), (70, 90, 130, 255), "toggle"),
    ("GameSkin/toggle on.png", 11016, (30, 30, 36, 255), (96, 100, 112, 255), "toggle on"),
    ("GameSkin/toggle on hover.png", 11015, (30, 30, 36, 255), (120, 130, 150, 255), "toggle on"),
    ("GameSkin/toggle on active.png", 11017, (20, 20, 24, 255), (70, 90, 130, 255), "toggle on"),
    ("GameSkin/textfield.png", 11024, (30, 30, 36, 255), (200, 202, 208, 255)),
    ("GameSkin/textfield hover.png", 11026, (30, 30, 36, 255), (215, 218, 226, 255)),
    ("GameSkin/textfield on.png", 11025, (40, 60, 120, 255), (230, 232, 240, 255)),
    ("GameSkin/horizontalslider.png", 11009, (30, 30, 36, 255), (60, 60, 72, 255), "horizontal track"),
    ("GameSkin/verticalslider.png", 11021, (30, 30, 36, 255), (60, 60, 72, 255), "vertical track"),
    ("GameSkin/slider thumb.png", 11011, (30, 30, 36, 255), (170, 175, 190, 255)),
    ("GameSkin/slidert humb hover.png", 11012, (30, 30, 36, 255), (200, 205, 220, 255)),
    ("GameSkin/slider thumb active.png", 11010, (20, 20, 24, 255), (110, 140, 200, 255)),
    ("GameSkin/horizontal scrollbar.png", 11008, (30, 30, 36, 255), (44, 44, 52, 220)),
    ("GameSkin/horizontal scrollbar thumb.png", 11007, (30, 30, 36, 255), (120, 124, 136, 255)),
    ("GameSkin/vertical scrollbar.png", 11020, (30, 30, 36, 255), (44, 44, 52, 220)),
    ("GameSkin/vertical scrollbar thumb.png", 11019, (30, 30, 36, 255), (120, 124, 136, 255)),
    # The permission dialog's icon.
    ("WarningSign.psd", 10411, (110, 80, 0, 255), (240, 190, 40, 255)),
]


CLEAR = (0, 0, 0, 0)
MARK = (235, 240, 250, 255)
TOGGLE_WIDTH = SIZE + 2


def framed(x, y, width, height, outline, fill):
    if x in (0, width - 1) or y in (0, height - 1):
        return outline
    if y <= 3:
        return tuple(min(255, c + 16) if i < 3 else c for i, c in enumerate(fill))
    return fill


def texel(shape, x, y, outline, fill):
    if shape == "horizontal track":
        return framed(x, y - 4, SIZE, 4, outline, fill) if 4 <= y < 8 else CLEAR
    if shape == "vertical track":
        return framed(x - 4, y, 4, SIZE, outline, fill) if 4 <= x < 8 else CLEAR
    if shape in ("toggle", "toggle on"):
        if x >= SIZE:
            return CLEAR
        if shape == "toggle on" and 3 <= x < SIZE - 3 and 3 <= y < SIZE - 3:
            return MARK
    return framed(x, y, SIZE, SIZE, outline, fill)


def pixels(outline, fill, shape=None, width=SIZE):
    data = []
    for y in range(SIZE):
        for x in range(width):
            data.extend(texel(shape, x, y, outline, fill))
    return data


def texture_record(name, local_id, outline, fill, shape=None):
    width = TOGGLE_WIDTH if shape in ("toggle", "toggle on") else SIZE
    data = pixels(outline, fill, shape, width)
    rows = []
    for start in range(0, len(data), 32):
        rows.append("        " + ", ".join(str(v) for v in data[start:start + 32]))
    return (
        f"Texture2D {local_id} {{\n"
        f'    m_Name = "{name}"\n'
        f"    m_Width = {width}\n    m_Height = {SIZE}\n    m_CompleteImageSize = {len(data)}\n"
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
          padding=(0, 0, 0, 0), alignment=0, word_wrap=False, clipping=0, text=(0.9, 0.9, 0.9, 1),
          focused=None, on_hover=None, on_active=None, on_focused=None, margin=None, fixed=None,
          stretch=None):
    fields = [
        f'm_Name = "{name}"',
        f"m_Normal = {state(normal, text)}",
        f"m_Hover = {state(hover, text)}",
        f"m_Active = {state(active, text)}",
    ]
    if focused is not None:
        fields.append(f"m_Focused = {state(focused, text)}")
    fields.append(f"m_OnNormal = {state(on_normal, text)}")
    for field, background in (("m_OnHover", on_hover), ("m_OnActive", on_active), ("m_OnFocused", on_focused)):
        if background is not None:
            fields.append(f"{field} = {state(background, text)}")
    fields.append(f"m_Border = {offset(*border)}")
    if margin is not None:
        fields.append(f"m_Margin = {offset(*margin)}")
    fields += [
        f"m_Padding = {offset(*padding)}",
        f"m_Alignment = {alignment}",
        f"m_WordWrap = {'true' if word_wrap else 'false'}",
        f"m_TextClipping = {clipping}",
    ]
    if fixed is not None:
        fields += [f"m_FixedWidth = {fixed[0]}", f"m_FixedHeight = {fixed[1]}"]
    if stretch is not None:
        fields += [f"m_StretchWidth = {'true' if stretch[0] else 'false'}",
                   f"m_StretchHeight = {'true' if stretch[1] else 'false'}"]
    return "{\n        " + "\n        ".join(fields) + "\n    }"


DARK_TEXT = (0.1, 0.1, 0.12, 1)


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
        # The box at the left, the text right of it.
        "    m_toggle = " + style("toggle", normal=11018, hover=11014, active=11013, on_normal=11016,
                                  on_hover=11015, on_active=11017, border=(12, 1, 4, 4),
                                  padding=(16, 3, 2, 2), margin=(4, 4, 2, 2), clipping=1) + "\n"
        "    m_textField = " + style("textfield", normal=11024, hover=11026, active=11024, focused=11025,
                                     on_normal=11025, border=(4, 4, 4, 4), padding=(4, 4, 3, 3),
                                     margin=(4, 4, 2, 2), clipping=1, text=DARK_TEXT) + "\n"
        "    m_textArea = " + style("textarea", normal=11024, hover=11026, active=11024, focused=11025,
                                    on_normal=11025, border=(4, 4, 4, 4), padding=(4, 4, 3, 3),
                                    margin=(4, 4, 2, 2), word_wrap=True, clipping=1, text=DARK_TEXT) + "\n"
        "    m_horizontalSlider = " + style("horizontalslider", normal=11009, border=(4, 4, 0, 0),
                                            margin=(4, 4, 4, 4), fixed=(0, 12)) + "\n"
        "    m_horizontalSliderThumb = " + style("horizontalsliderthumb", normal=11011, hover=11012,
                                                 active=11010, border=(4, 4, 4, 4), fixed=(12, 12)) + "\n"
        "    m_verticalSlider = " + style("verticalslider", normal=11021, border=(0, 0, 4, 4),
                                          margin=(4, 4, 4, 4), fixed=(12, 0), stretch=(False, True)) + "\n"
        "    m_verticalSliderThumb = " + style("verticalsliderthumb", normal=11011, hover=11012,
                                               active=11010, border=(4, 4, 4, 4), fixed=(12, 12),
                                               stretch=(False, True)) + "\n"
        "    m_horizontalScrollbar = " + style("horizontalscrollbar", normal=11008, border=(4, 4, 4, 4),
                                               margin=(2, 2, 1, 2), padding=(1, 1, 1, 1), fixed=(0, 14)) + "\n"
        "    m_horizontalScrollbarThumb = " + style("horizontalscrollbarthumb", normal=11007,
                                                    border=(4, 4, 4, 4), padding=(6, 6, 0, 0),
                                                    fixed=(0, 12)) + "\n"
        "    m_horizontalScrollbarLeftButton = " + style("horizontalscrollbarleftbutton") + "\n"
        "    m_horizontalScrollbarRightButton = " + style("horizontalscrollbarrightbutton") + "\n"
        "    m_verticalScrollbar = " + style("verticalscrollbar", normal=11020, border=(4, 4, 4, 4),
                                             margin=(1, 2, 2, 2), padding=(1, 1, 1, 1), fixed=(14, 0),
                                             stretch=(False, True)) + "\n"
        "    m_verticalScrollbarThumb = " + style("verticalscrollbarthumb", normal=11019,
                                                  border=(4, 4, 4, 4), padding=(0, 0, 6, 6), fixed=(12, 0),
                                                  stretch=(False, True)) + "\n"
        "    m_verticalScrollbarUpButton = " + style("verticalscrollbarupbutton") + "\n"
        "    m_verticalScrollbarDownButton = " + style("verticalscrollbardownbutton") + "\n"
        "    m_ScrollView = " + style("scrollview", normal=11001, border=(4, 4, 4, 4),
                                      padding=(1, 1, 1, 1)) + "\n"
        "}\n"
    )


def main(argv):
    # A wrong command line (a stray word, an unknown option) ends with status 2 before anything is
    # written.
    argparse.ArgumentParser(
        prog="make_gui_skin.py",
        description="Rewrites the game skin's records in content/velto default resources.records.").parse_args(argv)
    part = BEGIN
    part += "# The game skin's images and the skin: a box, a button with hover and active states, a\n"
    part += "# label, a window whose focused frame is bluer, toggles, light text fields, slider tracks and\n"
    part += "# thumbs, scroll bars and a framed scroll view; the permission dialog's warning icon.\n"
    for image in IMAGES:
        part += texture_record(*image)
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
    sys.exit(main(sys.argv[1:]))
