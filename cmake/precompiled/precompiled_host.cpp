// Nothing to compile: the library exists to hold its precompiled header.
