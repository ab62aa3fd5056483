// Copies a 200 MB file of non-zero bytes and a 200 MB sparse file with copyOneFile and with the
// system's cp, in a folder of the build tree (not the temporary folder, which may live in memory),
// each into a fresh destination, and prints the throughput ratio cp time / our time for each (the
// goal is at least 0.8). The best of five runs counts on either side.
#include "Platform/Os/Processes.h"
#include "Tools/Setup/GameCopy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t FileBytes = 200ull * 1024 * 1024;
constexpr int Runs = 5;
constexpr double Goal = 0.8;

bool writeDataFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(1 + i * 31 % 251);
    bool written = true;
    for (std::uint64_t done = 0; written && done < FileBytes; done += block.size())
        written = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    return ::close(fd) == 0 && written;
}

// Data at the start, the middle and the end; the rest is holes.
bool writeSparseFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(FileBytes)) != 0)
        return false;
    const std::vector<char> block(1 << 20, 'x');
    bool written = true;
    for (const std::uint64_t at : {std::uint64_t{0}, FileBytes / 2, FileBytes - block.size()})
        written = written && ::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)) ==
                                 static_cast<ssize_t>(block.size());
    return ::close(fd) == 0 && written;
}

// The best time of `Runs` copies into a freshly removed destination, in seconds; negative on failure.
double bestSeconds(const fs::path& destination, const std::function<bool()>& copy)
{
    double best = -1;
    for (int run = 0; run < Runs; ++run) {
        std::error_code ignored;
        fs::remove(destination, ignored);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        if (!copy())
            return -1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

bool compare(const char* name, const fs::path& source, const fs::path& folder)
{
    const fs::path ours = folder / (std::string(name) + "-ours.big");
    const fs::path theirs = folder / (std::string(name) + "-cp.big");
    const double ourSeconds = bestSeconds(ours, [&] {
        orvsetup::CopyResult result;
        try {
            orvsetup::copyOneFile(source, ours, result);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "copyOneFile: %s\n", error.what());
            return false;
        }
        return true;
    });
    const double cpSeconds = bestSeconds(theirs, [&] {
        const std::optional<int> process = Os::spawnProcess("/bin/cp", {"cp", source.string(), theirs.string()});
        return process && Os::waitForProcess(*process) == 0;
    });
    if (ourSeconds <= 0 || cpSeconds <= 0) {
        std::printf("%s: the copy failed\n", name);
        return false;
    }
    const double ratio = cpSeconds / ourSeconds;
    std::printf("%-7s copyOneFile %.1f ms, cp %.1f ms, ratio (cp time / our time) %.2f, goal %.1f: %s\n", name,
                ourSeconds * 1000, cpSeconds * 1000, ratio, Goal, ratio >= Goal ? "met" : "NOT met");
    return ratio >= Goal;
}

} // namespace

int main()
{
    const fs::path folder = fs::path(Os::programFolder()) / "setup-copy-benchmark";
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path data = folder / "data.big", sparse = folder / "sparse.big";
    if (error || !writeDataFile(data) || !writeSparseFile(sparse)) {
        std::printf("cannot write the source files in %s\n", folder.c_str());
        return 1;
    }
    const bool dataMet = compare("data", data, folder);
    const bool sparseMet = compare("sparse", sparse, folder);
    fs::remove_all(folder, error);
    return dataMet && sparseMet ? 0 : 1;
}
