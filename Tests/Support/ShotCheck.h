#pragma once
// The one picture writer of the GPU tests: a read-back (B, G, R, A bytes, rows from the top) saved
// as an RGB PNG so a person can look at what was drawn. Pictures go to $ORVANE_SHOT_FOLDER when it is
// set, else to a folder made for this process under the temporary folder (orvane-shots-<program>-…);
// the folder is kept after the program ends, and every saved path is printed.
#include <errno.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

// The folder pictures are saved in (made on the first call); empty when it cannot be made.
inline const std::filesystem::path& Shot_Folder()
{
    static const std::filesystem::path folder = []() -> std::filesystem::path {
        std::error_code error;
        if (const char* chosen = std::getenv("ORVANE_SHOT_FOLDER"); chosen != nullptr && *chosen != '\0') {
            std::filesystem::create_directories(chosen, error);
            return error ? std::filesystem::path() : std::filesystem::path(chosen);
        }
        const std::string program = program_invocation_short_name;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / ("orvane-shots-" + program + "-XXXXXX")).string();
        return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }();
    return folder;
}

// Writes width × height B, G, R, A pixels to `path` as an 8-bit RGB PNG; false when the pixels do
// not fill the picture or the file cannot be written.
inline bool Write_Png(const std::filesystem::path& path, const std::vector<uint8_t>& bgra, int width, int height)
{
    if (width <= 0 || height <= 0 || bgra.size() != static_cast<size_t>(width) * height * 4)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = &bgra[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3 + 0] = in[x * 4 + 2];
            row[static_cast<size_t>(x) * 3 + 1] = in[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = in[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

// Saves the read-back as <shot folder>/<name>.png and prints where; returns the path, or an empty
// one (with the reason printed) when nothing was written.
inline std::filesystem::path Save_Shot(const std::string& name, const std::vector<uint8_t>& bgra, int width, int height)
{
    const std::filesystem::path& folder = Shot_Folder();
    const std::filesystem::path path = folder / (name + ".png");
    if (folder.empty() || !Write_Png(path, bgra, width, height)) {
        std::cout << "picture " << name << " not saved (" << bgra.size() << " bytes for " << width << " x " << height
                  << ")" << std::endl;
        return {};
    }
    std::cout << "picture " << name << ": " << path.string() << std::endl;
    return path;
}

// Save_Shot named after the running test: <suite>.<test>-<n>.png, n counting the test's pictures.
inline std::filesystem::path Save_Test_Shot(const std::vector<uint8_t>& bgra, int width, int height)
{
    static std::string last;
    static int count = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    count = name == last ? count + 1 : 1;
    last = name;
    return Save_Shot(name + "-" + std::to_string(count), bgra, width, height);
}

// One pixel of a read-back as (R, G, B); (0, 0, 0) outside the picture.
struct ShotColour {
    int r = 0;
    int g = 0;
    int b = 0;
};
inline ShotColour Shot_Pixel(const std::vector<uint8_t>& bgra, int width, int height, int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height || bgra.size() != static_cast<size_t>(width) * height * 4)
        return {};
    const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
    return {p[2], p[1], p[0]};
}
// The rounded mean of a rectangle (x0, y0 inclusive, x1, y1 exclusive) as (R, G, B).
inline ShotColour Shot_Mean(const std::vector<uint8_t>& bgra, int width, int height, int x0, int y0, int x1, int y1)
{
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            const ShotColour c = Shot_Pixel(bgra, width, height, x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            ++count;
        }
    if (count == 0)
        return {};
    return {static_cast<int>((sum[0] + count / 2) / count), static_cast<int>((sum[1] + count / 2) / count),
            static_cast<int>((sum[2] + count / 2) / count)};
}
// Prints "<what>: read (r, g, b), computed (r, g, b)" and checks each channel within `tolerance`.
inline ::testing::AssertionResult Shot_Near(const ShotColour& read, const ShotColour& computed, int tolerance,
                                            const std::string& what)
{
    std::cout << what << ": read (" << read.r << ", " << read.g << ", " << read.b << "), computed (" << computed.r
              << ", " << computed.g << ", " << computed.b << ")" << std::endl;
    if (std::abs(read.r - computed.r) <= tolerance && std::abs(read.g - computed.g) <= tolerance &&
        std::abs(read.b - computed.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " differs by more than " << tolerance;
}
// Compares a read-back with an expected picture composed by the test: at most `budget` pixels may
// differ by more than `tolerance` in a channel. On a mismatch the expected picture is saved beside
// the read-back as <name>-expected.png.
inline ::testing::AssertionResult Shot_Matches(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                               int width, int height, int tolerance, size_t budget,
                                               const std::string& name)
{
    size_t differing = 0;
    if (actual.size() != expected.size())
        differing = static_cast<size_t>(width) * height;
    else
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(actual[i + c]) - int(expected[i + c])) > tolerance) {
                    ++differing;
                    break;
                }
    if (differing <= budget)
        return ::testing::AssertionSuccess();
    Save_Shot(name + "-expected", expected, width, height);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (budget " << budget << ")";
}

} // namespace Tests
