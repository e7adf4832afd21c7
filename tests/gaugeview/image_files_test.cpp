// PNG pictures and animated GIFs as gaugeview writes them, read back
// through libpng and giflib.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gif_animation.h"
#include "image_reading.h"
#include "png_file.h"

namespace {

using host::Canvas;
using host::Colour;

// Writes canvases as PNG and GIF and reads them back through independent decoders, comparing size,
// storage form and pixels. PNG tests mostly encode to memory and check the bit depth as well as
// the colours. GIF tests hand frames to a GifAnimation in order, each with its delay, and call
// finish() before the file is read. What they expect follows from how the writer stores frames:
// only the changed rectangle, enlarged by the scale, with an unchanged frame merged into the one
// before. Files go to one folder per process, so each test uses its own file name.
std::string scratch(const std::string& name) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("gaugeview_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

TEST(PngFiles, HoldTheCanvasPixelForPixel) {
    // The canvas is 7 by 5 with its top left corner at (-3,2). Drawing uses those coordinates,
    // while the picture counts from (0,0).
    Canvas canvas(7, 5, -3, 2, Colour{1, 2, 3});
    canvas.fillRect(-3, 2, 1, 1, Colour{255, 0, 128});
    canvas.fillRect(3, 6, 1, 1, Colour{8, 8, 8});
    const std::string path = scratch("canvas.png");
    gaugeview::writePng(path, canvas);
    const reading::RgbImage image = reading::readPng(path);
    ASSERT_EQ(image.width, 7);
    ASSERT_EQ(image.height, 5);
    EXPECT_EQ(image.at(0, 0), (Colour{255, 0, 128}));
    // Canvas point (3,6) lands on (3 + 3, 6 - 2) = (6,4), the last pixel of the picture.
    EXPECT_EQ(image.at(6, 4), (Colour{8, 8, 8}));
    EXPECT_EQ(image.at(3, 2), (Colour{1, 2, 3}));
}

// A canvas of `colours` colours in stripes of varying width, so that runs,
// repeated rows and packed bytes split across pixels all occur.
Canvas stripes(int width, int height, int colours) {
    // Needs colours above 0, as it is used as a divisor below.
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Stripes are 1, 2 or 3 pixels wide depending on the row, and shift by one colour
            // every two rows. For x 5 and y 2: 5 / 3 + 2 / 2 = 2. The result stays below colours,
            // which is thus an upper limit on how many occur.
            const int n = (x / (1 + y % 3) + y / 2) % colours;
            // Different n give different colours: the lowest byte is 3n modulo 256, which repeats
            // only after 256 steps, and by then the middle byte has moved by 3. Large n can carry
            // into the top byte, which is not part of the colour.
            canvas.row(y)[x] = static_cast<std::uint32_t>(n * 0x010203 + (n % 7) * 0x230000);
        }
    return canvas;
}

void expectSamePixels(const Canvas& canvas, const reading::RgbImage& image) {
    // The sizes come first, since a smaller image would be read outside its pixels below. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.width, canvas.width());
    ASSERT_EQ(image.height, canvas.height());
    // Differences are counted, so a bad picture gives one failure and not one for each pixel.
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            wrong += image.at(x, y) != host::unpackColour(canvas.row(y)[x]);
    EXPECT_EQ(wrong, 0);
}

TEST(PngFiles, FewColoursArePaletteIndexesOfTheFewestBits) {
    // Palette indexes come in 1, 2, 4 or 8 bits, so each depth lasts up to 2, 4, 16 or 256
    // colours. Five colours would fit in 3 bits but take 4, and the pairs 2 and 3, 4 and 5, 16 and
    // 17 stand on either side of a step.
    const struct {
        int colours, depth;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& [colours, depth] : cases) {
        SCOPED_TRACE(colours);
        // At 1 bit, 37 pixels fill four bytes and 5 bits of a fifth.
        const Canvas canvas = stripes(37, 11, colours);  // 37 pixels fill no whole byte at 1, 2 or 4 bits
        const auto bytes = gaugeview::encodePng(canvas);
        EXPECT_TRUE(reading::isPalettePng(bytes));
        EXPECT_EQ(reading::bitDepthOfPng(bytes), depth);
        expectSamePixels(canvas, reading::readPng(bytes));
    }
}

TEST(PngFiles, MoreThan256ColoursAreTruecolour) {
    // Along the first row n runs from 0 to 256, so all 257 colours occur, one more than a palette
    // can hold.
    const Canvas canvas = stripes(300, 9, 257);
    const auto bytes = gaugeview::encodePng(canvas);
    EXPECT_FALSE(reading::isPalettePng(bytes));
    // Without a palette the depth counts bits per channel, not per pixel.
    EXPECT_EQ(reading::bitDepthOfPng(bytes), 8);
    expectSamePixels(canvas, reading::readPng(bytes));
    // A palette fills up part-way down: the colours before it are kept too.
    Canvas late(20, 40);
    // The upper 20 rows are all colour 5; below them every pixel has a colour of its own. The
    // 257th colour turns up in row 32 at x 15, after many rows have already been gone through.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            late.row(y)[x] = static_cast<std::uint32_t>(y >= 20 ? (y * 20 + x) * 97 : 5);
    const auto lateBytes = gaugeview::encodePng(late);
    EXPECT_FALSE(reading::isPalettePng(lateBytes));
    expectSamePixels(late, reading::readPng(lateBytes));
}

TEST(PngFiles, TheUnusedByteOfAPixelIsNoColour) {
    Canvas canvas(3, 1, 0, 0, Colour{9, 8, 7});
    // The lower three bytes are 9, 8 and 7, the same colour as its neighbours; just the top byte
    // differs.
    canvas.row(0)[1] = 0xFF090807u;
    const auto bytes = gaugeview::encodePng(canvas);
    EXPECT_EQ(reading::bitDepthOfPng(bytes), 1);  // one colour
    expectSamePixels(Canvas(3, 1, 0, 0, Colour{9, 8, 7}), reading::readPng(bytes));
}

TEST(PngFiles, AnEnlargedPictureIsTheScaledCanvasByteForByte) {
    for (const int colours : {2, 9, 40, 300}) {
        SCOPED_TRACE(colours);
        const Canvas canvas = stripes(13, 7, colours);
        for (const int scale : {2, 3, 5}) {
            const auto bytes = gaugeview::encodePng(canvas, scale);
            // The same bytes mean that enlarging inside the encoder changes neither the palette
            // order nor the compressed data, compared with scaling the canvas first.
            EXPECT_EQ(bytes, gaugeview::encodePng(canvas.scaled(scale)));
            // Equal bytes could still both be wrong, so the decoded pixels are checked as well.
            expectSamePixels(canvas.scaled(scale), reading::readPng(bytes));
        }
    }
}

TEST(PngFiles, AScaleBelowOneOrBeyondAnyPictureIsRefused) {
    const Canvas canvas(4, 4);
    EXPECT_THROW(gaugeview::encodePng(canvas, 0), std::invalid_argument);
    EXPECT_THROW(gaugeview::encodePng(canvas, -2), std::invalid_argument);
    // A scale of 1048576 would make each side of this 4 by 4 canvas 4194304 pixels long.
    EXPECT_THROW(gaugeview::encodePng(canvas, 1 << 20), std::invalid_argument);
}

TEST(PngFiles, AnUnwritablePathIsNamed) {
    const Canvas canvas(2, 2);
    try {
        gaugeview::writePng("/no/such/folder/x.png", canvas);
        // Reached only if nothing was thrown. The exception is caught by hand because its text is
        // checked, not just its type.
        FAIL();
    } catch (const gaugeview::OutputError& error) {
        EXPECT_NE(std::string(error.what()).find("/no/such/folder/x.png: cannot be written"),
                  std::string::npos);
    }
    // For a GIF the error already comes from the constructor, before any frame is added.
    EXPECT_THROW(gaugeview::GifAnimation("/no/such/folder/x.gif", 2, 2), gaugeview::OutputError);
}

TEST(GifFiles, StoreChangedRectanglesAndMergeRepeatedFrames) {
    const std::string path = scratch("frames.gif");
    {
        // The writer lives only in this block, so it is finished and gone before the file is read.
        gaugeview::GifAnimation gif(path, 10, 8);
        Canvas frame(10, 8, 0, 0, Colour{0, 0, 255});
        gif.addFrame(frame, 10);
        gif.addFrame(frame, 10);  // unchanged: the first frame shows longer
        frame.fillRect(3, 2, 2, 3, Colour{255, 255, 0});
        gif.addFrame(frame, 7);
        gif.finish();
        // Three frames were added, but the second equals the first and is not stored on its own.
        EXPECT_EQ(gif.framesWritten(), 2);
    }
    const reading::Gif gif = reading::readGif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 10);
    EXPECT_EQ(gif->SHeight, 8);
    ASSERT_EQ(gif->ImageCount, 2);
    // The merged frame shows for the sum of both delays, 10 + 10.
    EXPECT_EQ(reading::delayOf(gif.get(), 0), 20);
    EXPECT_EQ(reading::delayOf(gif.get(), 1), 7);
    const SavedImage& second = gif->SavedImages[1];
    // The second image holds only the rectangle that changed, at its place on the screen.
    EXPECT_EQ(second.ImageDesc.Left, 3);
    EXPECT_EQ(second.ImageDesc.Top, 2);
    EXPECT_EQ(second.ImageDesc.Width, 2);
    EXPECT_EQ(second.ImageDesc.Height, 3);
    const ColorMapObject* colours = second.ImageDesc.ColorMap;
    // The frame needs a colour table of its own, and the pointer is followed on the next line.
    ASSERT_NE(colours, nullptr);
    const GifColorType c = colours->Colors[second.RasterBits[0]];
    EXPECT_EQ((Colour{c.Red, c.Green, c.Blue}), (Colour{255, 255, 0}));
    const SavedImage& first = gif->SavedImages[0];
    const GifColorType b = first.ImageDesc.ColorMap->Colors[first.RasterBits[0]];
    EXPECT_EQ((Colour{b.Red, b.Green, b.Blue}), (Colour{0, 0, 255}));
}

TEST(GifFiles, EnlargeEachPixelToABlock) {
    const std::string path = scratch("scaled.gif");
    {
        // Width and height are given before enlarging; the last 3 is the scale, so the file's
        // screen is 12 by 9.
        gaugeview::GifAnimation gif(path, 4, 3, 3);
        Canvas frame(4, 3);
        gif.addFrame(frame, 10);
        frame.fillRect(1, 2, 1, 1, Colour{0, 255, 0});
        gif.addFrame(frame, 10);
        // Frames are passed in at the original size. One already enlarged to 12 by 9 is refused,
        // and it adds nothing: the file still ends up with two images.
        EXPECT_THROW(gif.addFrame(Canvas(12, 9), 10), std::invalid_argument);
        gif.finish();
    }
    const reading::Gif gif = reading::readGif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 12);
    EXPECT_EQ(gif->SHeight, 9);
    ASSERT_EQ(gif->ImageCount, 2);
    const GifImageDesc& changed = gif->SavedImages[1].ImageDesc;
    // The changed pixel (1,2) becomes a 3 by 3 block whose corner is (1 * 3, 2 * 3) = (3,6).
    EXPECT_EQ(changed.Left, 3);
    EXPECT_EQ(changed.Top, 6);
    EXPECT_EQ(changed.Width, 3);
    EXPECT_EQ(changed.Height, 3);
}

TEST(GifFiles, AnEnlargedFrameHoldsEachPixelAsABlock) {
    const std::string path = scratch("blocks.gif");
    const Canvas frame = stripes(5, 4, 7);
    {
        gaugeview::GifAnimation gif(path, 5, 4, 3);
        gif.addFrame(frame, 10);
        gif.finish();
    }
    const reading::Gif gif = reading::readGif(path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& image = gif->SavedImages[0];
    ASSERT_EQ(image.ImageDesc.Width, 15);
    ASSERT_EQ(image.ImageDesc.Height, 12);
    int wrong = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 15; ++x) {
            // The first image covers the whole screen, so y * 15 + x finds the pixel without
            // adding an offset.
            const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[y * 15 + x]];
            // Dividing by the scale leads back to the source pixel: x 7 belongs to column 7 / 3 =
            // 2.
            wrong += Colour{c.Red, c.Green, c.Blue} != host::unpackColour(frame.row(y / 3)[x / 3]);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(GifFiles, AChangeOnlyInTheUnusedByteOfPixelsIsNoNewFrame) {
    const std::string path = scratch("unused_byte.gif");
    {
        gaugeview::GifAnimation gif(path, 4, 4, 2);
        Canvas frame(4, 4, 0, 0, Colour{10, 20, 30});
        gif.addFrame(frame, 10);
        // Sets only the top byte of pixel (1,2), so this frame looks like the first and has to
        // merge with it.
        frame.row(2)[1] |= 0xFF000000u;
        gif.addFrame(frame, 10);
        frame.row(3)[3] = 0x00FFFFFFu;
        gif.addFrame(frame, 5);
        gif.finish();
        EXPECT_EQ(gif.framesWritten(), 2);
    }
    const reading::Gif gif = reading::readGif(path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 2);
    EXPECT_EQ(reading::delayOf(gif.get(), 0), 20);
    // Only pixel (3,3) changed in colour, at scale 2 a block at (6,6). If the top byte counted,
    // the rectangle could reach back to pixel (1,2).
    const GifImageDesc& changed = gif->SavedImages[1].ImageDesc;
    EXPECT_EQ(changed.Left, 6);
    EXPECT_EQ(changed.Top, 6);
    EXPECT_EQ(changed.Width, 2);
    EXPECT_EQ(changed.Height, 2);
}

// Frames are compressed while the next is drawn: a write that fails is
// still reported, by a later frame or by finish(), and names the file.
TEST(GifFiles, AFullDiskEndsInAnErrorThatNamesTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Stays empty if nothing is thrown, and then the search at the end fails.
    std::string message;
    try {
        gaugeview::GifAnimation gif("/dev/full", 64, 64, 2);
        // The try block takes in the constructor, every frame and finish(), because the failed
        // write may come to light in any of them.
        for (int n = 0; n < 50; ++n) gif.addFrame(stripes(64, 64, 200 + n), 10);
        gif.finish();
    } catch (const gaugeview::OutputError& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("/dev/full: cannot be written"), std::string::npos) << message;
}

// Frames are compressed on several threads at once: played back, the
// animation shows every frame in the order given, each for its own time.
TEST(GifFiles, ManyFramesPlayBackInTheirOrder) {
    const std::string path = scratch("order.gif");
    constexpr int width = 40, height = 30, scale = 2, count = 150;
    // Each frame is kept as a copy, since the one canvas is painted over again and again.
    std::vector<std::vector<std::uint32_t>> frames;  // each frame's pixels, row by row
    std::vector<int> delays;
    {
        gaugeview::GifAnimation gif(path, width, height, scale);
        Canvas frame(width, height);
        for (int n = 0; n < count; ++n) {
            // Rectangles of every size, from one pixel to the whole frame.
            const int w = n % 9 == 0 ? width : 1 + n % 13, h = n % 9 == 0 ? height : 1 + n % 7;
            // The remainders keep the rectangle inside the canvas. For n 10 it is 11 by 4 at x 70
            // % 30 = 10 and y 50 % 27 = 23, ending at row 27 of 30. Red equals n and n stays below
            // 150, so every frame brings a colour not drawn before.
            frame.fillRect((n * 7) % (width - w + 1), (n * 5) % (height - h + 1), w, h,
                           Colour{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(255 - n),
                                  static_cast<std::uint8_t>(n * 3)});
            frames.emplace_back();
            for (int y = 0; y < height; ++y)
                frames.back().insert(frames.back().end(), frame.row(y), frame.row(y) + width);
            delays.push_back(1 + n % 11);
            gif.addFrame(frame, delays.back());
        }
        gif.finish();
        // As each frame changes something, none is merged and the count must match exactly.
        EXPECT_EQ(gif.framesWritten(), count);
    }
    const reading::Gif gif = reading::readGif(path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, count);
    // The screen as a viewer would have it, 80 by 60 pixels, kept from one image to the next.
    std::vector<Colour> shown(static_cast<std::size_t>(width) * height * scale * scale);
    int wrongFrames = 0;
    for (int n = 0; n < count; ++n) {
        const SavedImage& image = gif->SavedImages[n];
        const GifImageDesc& at = image.ImageDesc;
        for (int y = 0; y < at.Height; ++y)
            for (int x = 0; x < at.Width; ++x) {
                const GifColorType c = at.ColorMap->Colors[image.RasterBits[y * at.Width + x]];
                // Each image is laid over what the earlier ones left, at its own offset. An image
                // out of order would leave wrong pixels behind.
                shown[static_cast<std::size_t>(at.Top + y) * width * scale + at.Left + x] =
                    Colour{c.Red, c.Green, c.Blue};
            }
        // A frame counts as right only if its delay matches too; the loops below stop at the first
        // difference.
        bool same = reading::delayOf(gif.get(), n) == delays[static_cast<std::size_t>(n)];
        for (int y = 0; y < height * scale && same; ++y)
            for (int x = 0; x < width * scale && same; ++x)
                same = shown[static_cast<std::size_t>(y) * width * scale + x] ==
                       host::unpackColour(frames[static_cast<std::size_t>(n)]
                                                [static_cast<std::size_t>(y / scale) * width + x / scale]);
        wrongFrames += !same;
    }
    EXPECT_EQ(wrongFrames, 0);
}

TEST(GifFiles, AFrameOfManyColoursIsReducedNotRefused) {
    const std::string path = scratch("many.gif");
    Canvas frame(32, 32);
    // Every one of the 1024 pixels gets a colour of its own, four times what a GIF colour table
    // can hold.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            frame.fillRect(x, y, 1, 1,
                           Colour{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 77});
    gaugeview::GifAnimation gif(path, 32, 32);
    gif.addFrame(frame, 5);
    // The writer is still alive when the file is read, so finish() alone has to complete it.
    gif.finish();
    const reading::Gif read = reading::readGif(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ImageCount, 1);
    const SavedImage& image = read->SavedImages[0];
    const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[31 * 32 + 31]];
    // The last pixel was (31 * 8, 31 * 8, 77), that is 248 in red and green. The tolerance of 24
    // allows for three steps of 8 lost in reducing the colours.
    EXPECT_NEAR(c.Red, 248, 24);
    EXPECT_NEAR(c.Green, 248, 24);
}

}  // namespace
