#pragma once

// The program's resources, shared by the .rc files and the code (windres reads this too).
#define kProgramIconId 1
#define kAboutTextId 101
#define kFileListTextId 102
