// One frame of an animated GIF made into its bytes (graphic control block,
// image descriptor with its own palette, LZW data), apart from the file:
// each frame's compression stands on its own, so frames can be compressed
// on several threads and their bytes written in order.
#pragma once

#include <cstdint>
#include <vector>

typedef struct GifFileType GifFileType;

namespace gaugeview {

struct GifFrame {
    int x0 = 0, y0 = 0, w = 0, h = 0;   // the changed rectangle, before enlarging
    int delay = 0;                      // hundredths of a second
    std::vector<std::uint32_t> pixels;  // the rectangle's, row by row, as 0xRRGGBB
};

class GifFrameEncoder {
public:
    // Frames whose pixels are shown as scale x scale blocks.
    explicit GifFrameEncoder(int scale);
    ~GifFrameEncoder();
    GifFrameEncoder(const GifFrameEncoder&) = delete;
    GifFrameEncoder& operator=(const GifFrameEncoder&) = delete;

    // The frame's bytes as they go into the file; throws std::bad_alloc
    // when giflib runs out of memory.
    std::vector<std::uint8_t> encode(const GifFrame& frame);

private:
    static int collect(GifFileType* gif, const std::uint8_t* bytes, int length);

    int scale_;
    GifFileType* gif_ = nullptr;  // writes into out_, never into a file
    std::vector<std::uint8_t> out_;
    // A frame's indexes before and after enlarging, kept from frame to
    // frame rather than allocated afresh for each.
    std::vector<std::uint8_t> firstIndexes_;
    std::vector<std::uint8_t> indexes_;
};

}  // namespace gaugeview
