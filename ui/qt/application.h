#pragma once

#include <QString>

// What every window of the program needs before the first one is made: the application title
// (it captions every error report), the font substitution for the layouts' font, the icon and
// the busy cursor of the conversion engine.
void InitApplication();

QString ApplicationTitle();

// Called before the application is made. A screen between whole device pixel ratios (120
// pixels per inch is 1.25) takes the whole one below and the rest as its pixels per inch: a
// layout is then scaled once, to whole pixels, where a ratio of 1.25 would round each value a
// second time.
void UseWholeDevicePixelRatios();
