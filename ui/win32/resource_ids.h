#pragma once

// The window's resource ids, shared by the .rc files that make them (texts.rc and
// packaging/windows/pcmconvert.rc) and by the code that loads them; windres reads this too.
#define kProgramIconId 1
#define kAboutTextId 101
#define kFileListTextId 102
