#pragma once
#include <QtGui/qopengl.h>  // GL/gl.h with the extension header Qt uses

#include <cstdint>
#include <string>

namespace tarvok {

class Picture;

// Loads a BMP file as a new mipmapped RGB texture in modulate mode and leaves it bound. A file that
// cannot be loaded shows the reader's box and "Unable to load " + path, then ends the program with
// exit code 1. Without an open window the file is still read, but no texture is made (the name is
// 0). Returns true.
bool LoadTextureFile(const std::string& path, GLuint& texture);

// Uploads a 24-bit picture as an RGB texture (linear filters, modulate): square pictures whose side
// is not a multiple of 10 go straight to level 0 in TexFormatRgb, all others through the mipmap
// builder. A texture name of 0 gets a new name. The picture is left as it was. A picture without
// pixels (or not 24-bit) shows "Invalid Bitmap" and ends the program with exit code 1.
void TextureFromBitmap(const Picture& bitmap, GLuint& texture);

// Uploads red, green, blue from a 24-bit picture with alpha from the stored bytes of an 8-bit picture
// of at least the same size, by the same rule in TexFormatRgba. Returns true.
bool AlphaTextureFromBitmaps(const Picture& colour, const Picture& alpha, GLuint& texture);

// A new black size × size texture in TexFormatRgb with linear filters, as a render target.
void CreateEmptyTexture(std::int32_t size, GLuint& texture);

// Wrap mode of the bound 2D texture on both axes. GL_CLAMP asks for clamp-to-edge and falls back to
// GL_CLAMP when the driver rejects it.
void SetTextureWrap(GLenum mode);

// Reads the frame being drawn (the back buffer) into a ViewWidth × ViewHeight 24-bit picture,
// upright; of a framebuffer smaller than the view only its own pixels (the rest stays black).
void FrameToBitmap(Picture& bitmap);

}  // namespace tarvok
