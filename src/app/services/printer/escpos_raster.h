#pragma once
// One GS v 0 raster command being filled: a white bitmap of `width` × `height` dots, 8 dots a byte,
// the leftmost dot in the most significant bit, rows from the top. The command can hold at most
// 65,535 bytes a row and 65,535 rows.

#include <QByteArray>

class EscPosRaster {
public:
    static constexpr int kMaxRows = 65535;
    static constexpr int kMaxBytesPerRow = 65535;

    // Both sizes must be at least 1 and within the command's limits.
    EscPosRaster(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    void setBlack(int x, int y)
    {
        bits_[y * bytesPerRow_ + (x >> 3)] |= static_cast<unsigned char>(0x80u >> (x & 7));
    }
    // The dots along the outer edge.
    void drawFrame();
    // The whole command, header included; the raster is empty afterwards.
    QByteArray takeCommand();

private:
    int width_;
    int height_;
    int bytesPerRow_;
    QByteArray command_;
    unsigned char* bits_;
};
