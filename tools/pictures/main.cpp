// Writes the program's pictures into a folder: regenbogen.bmp, Orion-Nebel.bmp and spark2.bmp.
#include <cstdio>
#include <string>

#include "pictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_pictures FOLDER\n", stderr);
        return 2;
    }
    // The slash is added even after one already given, and the folder must exist, since opening a
    // file does not create it.
    const std::string folder = std::string(argv[1]) + "/";
    const struct {
        const char* name;
        tarvok::Picture picture;
    } outputs[] = {
        {"regenbogen.bmp", pictures::PaintRainbow()},
        {"Orion-Nebel.bmp", pictures::PaintNebula()},
        {"spark2.bmp", pictures::PaintSpark()},
    };
    // All three pictures are painted by now; the first failed write ends the run, leaving earlier
    // files in place.
    for (const auto& output : outputs) {
        if (!pictures::WriteBmp(output.picture, folder + output.name)) {
            std::fprintf(stderr, "make_pictures: cannot write %s%s\n", folder.c_str(), output.name);
            return 1;
        }
    }
    return 0;
}
