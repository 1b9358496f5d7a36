/*
 * Lays out a GS v 0 command in a single zero-filled buffer: an eight-byte header followed by the
 * bitmap that setBlack writes into through bits_.
 */
#include "services/printer/escpos_raster.h"

#include <cassert>
#include <utility>

namespace {
constexpr int kHeaderSize = 8;
}

EscPosRaster::EscPosRaster(int width, int height)
    : width_(width), height_(height), bytesPerRow_((width + 7) / 8)
{
    assert(width >= 1 && height >= 1 && bytesPerRow_ <= kMaxBytesPerRow && height <= kMaxRows);
    command_ = QByteArray(kHeaderSize + qsizetype(bytesPerRow_) * height, '\0');
    char* header = command_.data();
    header[0] = 0x1D;
    header[1] = 0x76;
    header[2] = 0x30;
    header[3] = 0x00;
    // Row bytes and row count are written low byte first: width 384 gives 48 bytes a row
    // (header[4] = 48, header[5] = 0), and 300 rows give 44 and 1.
    header[4] = static_cast<char>(bytesPerRow_ % 256);
    header[5] = static_cast<char>(bytesPerRow_ / 256);
    header[6] = static_cast<char>(height % 256);
    header[7] = static_cast<char>(height / 256);
    bits_ = reinterpret_cast<unsigned char*>(command_.data() + kHeaderSize);
}

void EscPosRaster::drawFrame()
{
    for (int x = 0; x < width_; ++x) {
        setBlack(x, 0);
        setBlack(x, height_ - 1);
    }
    for (int y = 0; y < height_; ++y) {
        setBlack(0, y);
        setBlack(width_ - 1, y);
    }
}

QByteArray EscPosRaster::takeCommand()
{
    // Clearing the sizes and pointer keeps drawFrame from touching the moved-out buffer.
    bits_ = nullptr;
    width_ = height_ = 0;
    return std::move(command_);
}
