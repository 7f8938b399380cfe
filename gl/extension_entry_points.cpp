/*
 * Looks up the multitexture and compiled-vertex-array functions by name and stores them in
 * GlWindow, with a message box for what is missing.
 */
#include "gl/extension_entry_points.h"

#include "gl/gl_messages.h"
#include "gl/gl_window.h"

namespace tarvok {
namespace {

template <typename Fn>
Fn Find(const GlProcLookup& lookup, const char* name)
{
    // The cast gives the plain address its real signature; null stays null.
    return reinterpret_cast<Fn>(lookup(name));
}

}  // namespace

void FetchEntryPoints(const GlProcLookup& lookup)
{
    constexpr const char* kCaption = "Fehler";
    GlWindow.ActiveTextureProc = Find<ActiveTextureFn>(lookup, "glActiveTextureARB");
    // The box only informs: the pointer stays null and the other lookups go on.
    if (!GlWindow.ActiveTextureProc) GlMessageBox(kCaption, "Multitexturing wird nicht unterstützt");
    GlWindow.MultiTexCoord2fProc = Find<MultiTexCoord2fFn>(lookup, "glMultiTexCoord2fARB");
    // With the first function missing, its own box has already been shown.
    if (GlWindow.ActiveTextureProc && !GlWindow.MultiTexCoord2fProc) {
        GlMessageBox(kCaption, "Kann \"glMultiTexCoord2fARB\" nicht laden");
    }
    GlWindow.LockArraysProc = Find<LockArraysFn>(lookup, "glLockArraysEXT");
    if (!GlWindow.LockArraysProc) GlMessageBox(kCaption, "Compiled Vertex Arrays werden nicht unterstützt");
    GlWindow.UnlockArraysProc = Find<UnlockArraysFn>(lookup, "glUnlockArraysEXT");
    if (GlWindow.LockArraysProc && !GlWindow.UnlockArraysProc) {
        GlMessageBox(kCaption, "Kann \"glUnlockArraysEXT\" nicht laden");
    }
}

}  // namespace tarvok
