#include "gl/textures.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/picture.h"
#include "gl/bmp_file.h"
#include "gl/gl_messages.h"
#include "gl/gl_window.h"

namespace tarvok {
namespace {

constexpr const char* kCaption = "Loading Textures";

[[noreturn]] void EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(1);
}

[[noreturn]] void InvalidBitmap()
{
    GlMessageBox(kCaption, "Invalid Bitmap");
    EndProgram();
}

void BindName(GLuint& texture)
{
    if (texture == 0) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void LinearModulate()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// Square pictures whose side is not a multiple of 10 go to level 0 as they are; all others through
// the mipmap builder, which also scales sides that are not powers of two.
bool DirectUpload(std::int32_t width, std::int32_t height)
{
    return width == height && width % 10 != 0;
}

}  // namespace

bool LoadTextureFile(const std::string& path, GLuint& texture)
{
    const std::optional<BmpPicture> picture = LoadBmpFile(path);
    if (!picture) {
        GlMessageBox(kCaption, "Unable to load " + path);
        EndProgram();
    }
    texture = 0;
    // Without a window the texture calls have no effect; the mipmap builder would even fail on the
    // missing context.
    if (GlWindow.RenderContext == nullptr) return true;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The reader's rows carry no fill bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, picture->width, picture->height, GL_RGB, GL_UNSIGNED_BYTE, picture->rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

void TextureFromBitmap(const Picture& bitmap, GLuint& texture)
{
    if (bitmap.Bits() == nullptr || bitmap.BitsPerPixel() != 24) InvalidBitmap();
    BindName(texture);
    LinearModulate();
    // The picture's blue-green-red rows, padded to 4 bytes, are read as they stand.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    if (DirectUpload(width, height)) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GlWindow.TexFormatRgb), width, height, 0, GL_BGR, GL_UNSIGNED_BYTE,
                     bitmap.Bits());
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_BGR, GL_UNSIGNED_BYTE, bitmap.Bits());
    }
}

bool AlphaTextureFromBitmaps(const Picture& colour, const Picture& alpha, GLuint& texture)
{
    const std::int32_t width = colour.Width();
    const std::int32_t height = colour.Height();
    if (colour.Bits() == nullptr || colour.BitsPerPixel() != 24 || alpha.BitsPerPixel() != 8 || alpha.Width() < width ||
        alpha.Height() < height) {
        InvalidBitmap();
    }
    // Red, green, blue, alpha per texel, rows bottom-up like the pictures'.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::size_t at = 0;
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::uint8_t* source = colour.ScanLine(y);
        const std::uint8_t* mask = alpha.ScanLine(y);
        for (std::int32_t x = 0; x < width; ++x, at += 4) {
            texels[at] = source[3 * x + 2];
            texels[at + 1] = source[3 * x + 1];
            texels[at + 2] = source[3 * x];
            texels[at + 3] = mask[x];
        }
    }
    BindName(texture);
    LinearModulate();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (DirectUpload(width, height)) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GlWindow.TexFormatRgba), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    return true;
}

void CreateEmptyTexture(std::int32_t size, GLuint& texture)
{
    const std::vector<std::uint8_t> zeros(Picture::RowBytesFor(size, 24) * static_cast<std::size_t>(size > 0 ? size : 0));
    texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GlWindow.TexFormatRgb), size, size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 zeros.empty() ? nullptr : zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void SetTextureWrap(GLenum mode)
{
    if (mode == GL_CLAMP) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
        // Old drivers without clamp-to-edge reject the value; they get plain clamping.
        if (glGetError() == GL_INVALID_ENUM) {
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP));
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP));
        }
        return;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(mode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(mode));
}

void FrameToBitmap(Picture& bitmap)
{
    bitmap.SetSize(GlWindow.ViewWidth > 0 ? GlWindow.ViewWidth : 0, GlWindow.ViewHeight > 0 ? GlWindow.ViewHeight : 0);
    bitmap.SetBitsPerPixel(24);
    if (bitmap.Bits() == nullptr || GlWindow.RenderContext == nullptr) return;
    // Only pixels the framebuffer has are read: GL's reads outside it are undefined. Where the
    // window system made the window smaller than the view, the rest of the picture stays black.
    const GLsizei width = std::min(GlWindow.ViewWidth, GlWindow.FramebufferWidth);
    const GLsizei height = std::min(GlWindow.ViewHeight, GlWindow.FramebufferHeight);
    if (width <= 0 || height <= 0) return;
    // The picture's rows are padded to 4 bytes, GL's pack alignment of 4 matches them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, width < GlWindow.ViewWidth ? GlWindow.ViewWidth : 0);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, bitmap.Bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

}  // namespace tarvok
