#pragma once

#include <QString>

// What every window of the program needs before the first one is made: the application title
// (it captions every error report), the font substitution for the layouts' font, the icon and
// the busy cursor of the conversion engine.
void InitApplication();

QString ApplicationTitle();
