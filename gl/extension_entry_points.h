#pragma once
#include <functional>

namespace tarvok {

using GlProc = void (*)();

// Address of a GL entry point by name; null when the driver does not offer it.
using GlProcLookup = std::function<GlProc(const char* name)>;

// Fills the four extension entry points of GlWindow in the order glActiveTextureARB,
// glMultiTexCoord2fARB, glLockArraysEXT, glUnlockArraysEXT. A missing one shows a box with the
// caption "Fehler"; the second of a pair only when the first one was found.
void FetchEntryPoints(const GlProcLookup& lookup);

}  // namespace tarvok
