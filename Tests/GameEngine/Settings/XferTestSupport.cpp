/*
 * Turns a thrown transfer status into a return value that tests can compare, and copies whole
 * files to and from byte vectors; an exception of another type passes through statusOf uncaught.
 */
#include "XferTestSupport.h"

#include "Tests/Support/FileText.h"

#include <fstream>

int32_t statusOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (XferStatus status) {
        return status;
    }
    return 0;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string text = Tests::readFileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
