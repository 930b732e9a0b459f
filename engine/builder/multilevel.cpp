// multilevel.cpp -- the multi-project runner (stand-alone play). Not built
// yet: returns at once.
#include "builder/multilevel.h"

void multilevel_run(void) {}
