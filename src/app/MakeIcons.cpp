// Writes the game's icon as PNG files at the sizes a desktop asks for, into the hicolor
// layout under the folder given: DIR/<size>x<size>/apps/org.lapline.Lapline.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/GameIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lapline_icons DIR\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::string s = std::to_string(size);
        std::filesystem::path dir = std::filesystem::path(argv[1]) / (s + "x" + s) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!lap::writePng((dir / "org.lapline.Lapline.png").string(), lap::drawGameIcon(size)))
            return 1;
    }
    return 0;
}
