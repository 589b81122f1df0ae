// Caches that font, text-layout, drawing and Unicode libraries keep for the
// life of the process are not leaks of ours. Built into the sanitized
// programs, so they end with status 0 when nothing of ours leaked, and any
// leak of our own still fails them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n";
}

// The list of suppressions used is no news at every exit.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
