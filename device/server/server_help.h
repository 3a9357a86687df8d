/*
 * Holds the server's whole help text as one compile-time string, ready to print without formatting
 * or set-up. None of it is derived from the code that does the work: the source forms, the 9600
 * baud default and the variable names are written out by hand, so a change in source_text or
 * server_log has to be repeated here.
 */
#pragma once

// What `VX310E --help` prints (and its manual page shows).

namespace vx310 {

// Adjacent literals join into one string, so each printed line needs its own \n.
inline constexpr const char* kServerHelp =
    "usage: VX310E [--help | --version]\n"
    "\n"
    "The recorder's device server: serves the four-channel recorder's shared\n"
    "command block from a source of samples. The device library starts it when\n"
    "a program opens the recorder; it is not meant to be started by hand,\n"
    "although it may be, to watch what it does.\n"
    "\n"
    "Options:\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Sources:\n"
    "  sim, sim:SEED               simulated plant signals (the default)\n"
    "  sim:SEED:events             the same with electrical events of known shape\n"
    "  serial:DEVICE[@BAUD]        an ADC board that sends one line of four\n"
    "                              numbers per sample (9600 baud by default)\n"
    "  replay:FILE                 a recording, played back at its own rate\n"
    "\n"
    "Environment:\n"
    "  VX310E_SOURCE     the source; else the first setting line of VX310E.conf\n"
    "                    beside the server (\"source = TEXT\"); else sim\n"
    "  VX310_BLOCK_NAME  the name of the shared command block\n"
    "  VX310E_VERBOSE    when set, a server started by a program writes its\n"
    "                    routine lines too\n";

}  // namespace vx310
