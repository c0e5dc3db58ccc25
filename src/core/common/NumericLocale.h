namespace Sobrela {

#pragma once

// The C library's numeric conventions (LC_NUMERIC) for every program that
// links the core. Creating the Qt application object sets the C library's
// locale from the environment, LC_NUMERIC included; under a locale with a
// decimal comma (pt_BR.UTF-8) strtod and printf then read and write "1,5",
// and a library that exchanges numbers as text in C form (the database
// client reading DECIMAL values) reads 19.90 as 19. Numbers shown to the user
// go through QLocale, which does not depend on this setting.
namespace NumericLocale {

// Sets LC_NUMERIC back to "C". Call it right after the application object is
// created, before anything else runs.
void pin();

// Whether LC_NUMERIC is "C" (or "POSIX") now.
bool isPinned();

} // namespace NumericLocale

} // namespace Sobrela
