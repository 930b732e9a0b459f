// runkit_use.cpp -- the run tests' project writer and headless runner, shared here.
#include "../run/runkit.cpp"
