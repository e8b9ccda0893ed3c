// The C++ of the data files that the generators read as well (ui/layout_metrics.def and the
// like): include it just before such a file, and ui/shared_constants_end.h just after, so that
// the macros stay out of every other file.
#define PCM_NUMBER(name, value) inline constexpr int name = value;
#define PCM_TEXT(name, value) inline constexpr char name[] = value;
#define PCM_TEXTS(name, ...) inline constexpr const char* name[] = {__VA_ARGS__};
