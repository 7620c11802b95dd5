#pragma once

// Integer rectangle in image pixels (origin top-left, y downwards). All zero
// means "no region". The trackers of both analysis plug-ins take their regions
// in this form.
struct ROI_int
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ROI_int &o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const ROI_int &o) const { return !(*this == o); }
};
