// Router answers and URLs from device descriptions: the HTTP answer parser, the URL parser and the
// resolution of a reference (the text after the first line feed) against a base (the first line)
// never crash or read past the text, and what they accept keeps their rules.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/PortMapper/HttpClient.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Fuzz::check;

void checkUrl(const HttpUrl& url)
{
    check(!url.host.empty() && url.host.size() <= HttpHostMaxLength);
    check(url.port != 0 && !url.path.empty() && url.path.front() == '/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    HttpResponse response;
    if (parseHttpResponse(text, response)) {
        check(response.status >= 0 && response.status <= 999);
        check(response.body.size() <= text.size());
    }

    HttpUrl url;
    if (parseHttpUrl(text, url)) {
        checkUrl(url);
        const std::string request = buildGetRequest(url);
        check(request.find(url.path) != std::string::npos);
    }

    const std::size_t split = text.find('\n');
    const std::string_view base = text.substr(0, split);
    const std::string_view reference = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    const std::string resolved = resolveUrl(base, reference);
    if (!resolved.empty()) {
        HttpUrl again;
        check(parseHttpUrl(resolved, again));
        checkUrl(again);
    }
    return 0;
}
