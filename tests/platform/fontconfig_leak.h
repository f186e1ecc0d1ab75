// Lets LeakSanitizer pass over fontconfig's own start-up leak: parsing the
// system's configuration files loses a few hundred bytes once per process,
// inside the library, whatever the caller does. Include in exactly one file
// of a test binary that opens fonts.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
