// Conversions between red, green, blue and hue, saturation, brightness, all
// as floats in [0, 1], shared by the colour sliders, the HSV picker and the
// colour wheel. Hue 0 is red, 1/3 green, 2/3 blue; a hue of 1 is red again.
#ifndef QVHSVCOLOR_H
#define QVHSVCOLOR_H

// A hue outside [0, 1) is taken as 0; saturation 0 gives the grey of `v`.
// Always writes all three results.
void HSVToRGB(float h, float s, float v, float* r, float* g, float* b);

// Grey and black give hue 0 and saturation 0; the hue lies in [0, 1).
void RGBToHSV(float r, float g, float b, float* h, float* s, float* v);

#endif
