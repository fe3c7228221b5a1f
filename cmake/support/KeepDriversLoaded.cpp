// Linked into the test executables that run under Xvfb. Mesa unloads its
// OpenGL driver when the last context goes; the leak checker then cannot
// name the driver and reports its allocations as leaks of an unknown module,
// which no suppression can match. Keeping every library loaded until the
// process ends lets tests/lsan.supp name the driver.

extern "C" int dlclose(void*) { return 0; }
