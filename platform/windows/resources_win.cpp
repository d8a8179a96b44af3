// SPDX-License-Identifier: MIT
// The pictures and sounds are the program's own resources (the generated
// tolvenar.rc): pictures as BITMAP resources, sounds as WAVE resources. A
// BITMAP resource is its file without the 14-byte file header, so the header
// is put back once per picture for the shared decoder.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "resources.h"

namespace {

std::vector<unsigned char> files[SPRITE_COUNT];

bool Locked(int id, const wchar_t* type, ResourceData& out) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(self, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    out.data = static_cast<const unsigned char*>(data);
    out.size = SizeofResource(self, found);
    return true;
}

void Put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; i++) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Get32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

bool AsBmpFile(const ResourceData& dib, std::vector<unsigned char>& file) {
    if (dib.size < sizeof(BITMAPINFOHEADER)) return false;
    const uint32_t headerSize = Get32(dib.data);
    const auto bits = static_cast<uint16_t>(dib.data[14] | dib.data[15] << 8);
    const uint32_t compression = Get32(dib.data + 16);
    uint32_t colours = Get32(dib.data + 32);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    uint32_t masks = 0;
    if (headerSize == sizeof(BITMAPINFOHEADER) && compression == BI_BITFIELDS) masks = 12;
    const uint32_t offset = 14 + headerSize + masks + colours * 4;
    file.resize(14 + dib.size);
    file[0] = 'B';
    file[1] = 'M';
    Put32(&file[2], static_cast<uint32_t>(file.size()));
    Put32(&file[6], 0);
    Put32(&file[10], offset);
    std::memcpy(&file[14], dib.data, dib.size);
    return true;
}

}  // namespace

bool ResourceBytes(int id, ResourceData& out) {
    const int slot = id - FIRST_BITMAP_ID;
    if (slot >= 0 && slot < SPRITE_COUNT) {
        std::vector<unsigned char>& file = files[slot];
        if (file.empty()) {
            ResourceData dib;
            if (!Locked(id, RT_BITMAP, dib) || !AsBmpFile(dib, file)) return false;
        }
        out.data = file.data();
        out.size = file.size();
        return true;
    }
    return Locked(id, L"WAVE", out);
}
