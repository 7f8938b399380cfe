/*
 * Switches 2D texturing on two multitexture units; ActiveTextureProc must be non-null before any
 * call.
 */
#include "gfx/texture_units.h"

#include "gl/gl_window.h"

namespace tarvok {
namespace {

void SetTexturing(bool on)
{
    if (on) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void SetBothUnits(bool unit0, bool unit1)
{
    // GL keeps the texturing switch per unit, so each unit is made active before its switch is
    // set.
    SelectTextureUnit0();
    SetTexturing(unit0);
    SelectTextureUnit1();
    SetTexturing(unit1);
    SelectTextureUnit0();
}

}  // namespace

void TexturesOff() { SetBothUnits(false, false); }
void TextureUnit0Only() { SetBothUnits(true, false); }
void TexturesBoth() { SetBothUnits(true, true); }

void SelectTextureUnit0() { GlWindow.ActiveTextureProc(GL_TEXTURE0_ARB); }
void SelectTextureUnit1() { GlWindow.ActiveTextureProc(GL_TEXTURE1_ARB); }

}  // namespace tarvok
