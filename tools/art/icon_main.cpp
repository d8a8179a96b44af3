// SPDX-License-Identifier: MIT
// tolvenar-icon ICONDIR
// Draws the application icon and writes tolvenar-SIZE.png for every size,
// tolvenar.svg and tolvenar.ico. Two runs give the same bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "icon.h"
#include "image_files.h"

int main(int argc, char** argv) {
    // Exactly one argument is accepted, and one that starts with '-' is refused so that an option
    // is never taken as the directory; usage errors exit with status 2.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tolvenar-icon ICONDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Empty bytes count as a failure as well, because EncodePngRgba returns an empty string when
    // it fails; every failure is reported and makes main stop with status 1.
    auto write = [&](const std::string& name, const std::string& bytes) {
        if (!bytes.empty() && art::WriteFile(dir + "/" + name, bytes)) return true;
        std::fprintf(stderr, "tolvenar-icon: cannot write %s/%s\n", dir.c_str(), name.c_str());
        return false;
    };
    std::vector<art::RgbaImage> icoImages;
    std::vector<std::string> icoPngs;
    for (int size : art::IconSizes()) {
        const art::RgbaImage img = art::RenderIcon(size);
        const std::string png = art::EncodePngRgba(img);
        if (!write("tolvenar-" + std::to_string(size) + ".png", png)) return 1;
        // Only sizes also listed by IcoSizes are kept, image and PNG together, so the two vectors
        // stay paired by index for EncodeIco; 128 is written only as a PNG.
        for (int s : art::IcoSizes()) {
            if (s != size) continue;
            icoImages.push_back(img);
            icoPngs.push_back(png);
        }
    }
    if (!write("tolvenar.svg", art::IconSvg())) return 1;
    if (!write("tolvenar.ico", art::EncodeIco(icoImages, icoPngs))) return 1;
    return 0;
}
