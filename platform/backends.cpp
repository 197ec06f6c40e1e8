/*
 * Keeps the active backends and the terminal restore hook, and ends the program either by
 * unwinding to a catch or on the spot.
 */
#include "platform/backends.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Backends active;
void (*terminalRestore)() = nullptr;
}  // namespace

void InstallBackends(const Backends& backends) { active = backends; }
Backends& ActiveBackends() { return active; }

void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

void EndOnSignal(int signal) { throw ProgramEnd{128 + signal, signal}; }

void SetTerminalRestore(void (*restore)()) { terminalRestore = restore; }

void RunTimeError(const char* what) {
  if (terminalRestore) terminalRestore();
  std::fprintf(stderr, "Run-time error: %s\n", what);
  // _Exit runs no destructors or exit handlers, so the terminal has to be given back before it.
  std::_Exit(2);
}

}  // namespace platform
