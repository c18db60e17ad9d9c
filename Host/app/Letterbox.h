#pragma once
// Where a window shows a frame of another shape: centred at the frame's aspect, the rest of the
// window left as a border.

// The part of a windowWidth x windowHeight window that shows a frameWidth x frameHeight frame, x
// from the left and y from either edge; the whole window when either size is empty.
inline void LetterboxRect(double frameWidth, double frameHeight, int windowWidth, int windowHeight, int& x,
                          int& y, int& width, int& height)
{
    x = y = 0;
    width = windowWidth;
    height = windowHeight;
    if (!(frameWidth > 0.0) || !(frameHeight > 0.0) || windowWidth < 1 || windowHeight < 1)
        return;
    // The side that limits takes the window's size; the other rounds to the nearest pixel.
    if (frameWidth * windowHeight > frameHeight * windowWidth)
        height = int(double(windowWidth) * frameHeight / frameWidth + 0.5);
    else
        width = int(double(windowHeight) * frameWidth / frameHeight + 0.5);
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    x = (windowWidth - width) / 2;
    y = (windowHeight - height) / 2;
}
