#pragma once

namespace tarvok {

// Two-unit texturing through the multitexture entry point the GL window looked up. The first
// three set 2D texturing on unit 0, then on unit 1, and leave unit 0 active.
void TexturesOff();       // both units off
void TextureUnit0Only();  // unit 0 on, unit 1 off
void TexturesBoth();      // both units on

// Make one unit active; what is switched on stays as it is.
void SelectTextureUnit0();
void SelectTextureUnit1();

}  // namespace tarvok
