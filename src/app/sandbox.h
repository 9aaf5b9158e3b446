#pragma once

// The program's promise that it stores nothing and talks to no one, kept by the kernel: through
// Landlock, Linux's unprivileged self-sandboxing, the program gives up for the rest of its life
// whatever it never needs, so that a fault turned into control of the process gains little.
//
// - No file or folder is created, written, truncated, renamed, linked or removed anywhere; the one
//   exception is writing to /dev/null.
// - Files are read only where the system, the desktop's settings, fonts and themes, and the program
//   itself live (sandbox.cpp lists the places and who reads each); programs run only from /usr.
// - No TCP bind or connect, but to the X server the display names when that is reached over TCP.
// - No signal to a process outside the sandbox; other processes' private /proc entries are closed
//   (Landlock's own rule for ptrace).
//
// Each rule needs the kernel's Landlock ABI that introduced it: ABI 1 (Linux 5.13) the files and
// programs, 2 renaming and linking between folders, 3 truncation, 4 TCP, 5 device ioctls, 6
// signals, 7 the audit log of denials after an exec. The program takes what the running kernel
// offers and runs as before on one without Landlock.
class Sandbox {
public:
    // The newest ABI these rules know; a newer kernel gets them.
    static constexpr int newestAbi = 7;

    // The running kernel's Landlock ABI version, 0 when it has no Landlock or has it switched off.
    static int kernelAbi();

    // Restricts the calling thread, the threads it starts afterwards and the processes they start,
    // for the rest of their lives, to the rules of the lower of `abi` and the kernel's ABI. Threads
    // already running stay free: call it before any starts. Returns the ABI whose rules were
    // applied, 0 when none were (no Landlock), and then nothing has changed. Never fails otherwise.
    static int restrictProcess(int abi = newestAbi);
};
