// Ends what ui/shared_constants.h began.
#undef PCM_NUMBER
#undef PCM_TEXT
#undef PCM_TEXTS
