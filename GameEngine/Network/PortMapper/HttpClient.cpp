/*
 * Fetches small documents and posts SOAP actions over plain HTTP, one connection per exchange,
 * with a deadline and a stop flag. A URL is checked by parseHttpUrl, a request text is built from
 * its parts, and httpExchange sends that text and collects the raw answer, calling
 * parseHttpResponse after each piece to learn whether it is whole. The caller parses the finished
 * answer itself, since httpExchange hands back text and not a status. Lengths are capped
 * throughout, because the answers come from other devices on the network.
 */
#include "GameEngine/Network/PortMapper/HttpClient.h"

#include "GameEngine/Network/HostLookup.h"
#include "GameEngine/Network/NetAddress.h"

#include <algorithm>
#include <cstring>

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(text[i]) != lowerAscii(prefix[i]))
            return false;
    }
    return true;
}

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // With equal sizes the prefix is the whole text.
    return a.size() == b.size() && startsWithNoCase(a, b);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    c = lowerAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// 1 to `maxDigits` decimal digits and nothing else.
bool readDecimal(std::string_view digits, std::size_t maxDigits, uint64_t& value)
{
    if (digits.empty() || digits.size() > maxDigits)
        return false;
    // Nothing here checks for overflow, so `maxDigits` must keep the number within 64 bits; up to
    // 19 digits always fit. On a false return `value` may hold a partial number.
    value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

constexpr std::string_view HttpScheme = "http://";

template <typename SocketType>
bool bindLocal(SocketType& socket, uint32_t localAddress)
{
    return socket.bind(ipv4SocketAddress(localAddress, 0));
}

} // namespace

// Network byte order, highest byte first: 0xC0A80001 becomes 192.168.0.1. The port stays in host
// order.
Os::SocketAddress ipv4SocketAddress(uint32_t hostOrderAddress, uint16_t port)
{
    Os::SocketAddress address;
    address.family = Os::SocketFamily::IPv4;
    address.address[0] = uint8_t(hostOrderAddress >> 24);
    address.address[1] = uint8_t(hostOrderAddress >> 16);
    address.address[2] = uint8_t(hostOrderAddress >> 8);
    address.address[3] = uint8_t(hostOrderAddress);
    address.port = port;
    return address;
}

// Binds to port 0, so the system picks a free port, on the interface that owns `localAddress`.
// When only the bind fails, `socket` still holds the unbound socket, so go by the result and not
// by the pointer.
bool openBoundSocket(Os::SocketFactory& sockets, uint32_t localAddress, std::unique_ptr<Os::DatagramSocket>& socket)
{
    int error = Os::SocketErrorNone;
    socket = sockets.createDatagramSocket(Os::SocketFamily::IPv4, error);
    return socket != nullptr && bindLocal(*socket, localAddress);
}

bool openBoundSocket(Os::SocketFactory& sockets, uint32_t localAddress, std::unique_ptr<Os::StreamSocket>& socket)
{
    int error = Os::SocketErrorNone;
    socket = sockets.createStreamSocket(Os::SocketFamily::IPv4, error);
    return socket != nullptr && bindLocal(*socket, localAddress);
}

bool waitForSocket(Os::Socket& socket, Os::SocketWait direction, uint32_t deadlineMs, const std::atomic<bool>& stop,
                   const Os::Clock& clock)
{
    while (!stop.load()) {
        // The millisecond clock wraps at 2^32, so the time left is the signed difference and not a
        // comparison: with a deadline of 0x10 and a clock at 0xFFFFFFF0, 32 ms are left. This
        // holds for timeouts below 2^31 ms.
        const int32_t left = int32_t(deadlineMs - clock.multimediaTimeMs());
        if (left < 1)
            return false;
        // Waiting in slices bounds how long a raised `stop` goes unnoticed; a slice that times out
        // just goes round again until the deadline.
        switch (socket.waitReady(direction, std::min<uint32_t>(uint32_t(left), SocketWaitSliceMs))) {
        case Os::SocketReadiness::Ready: return true;
        case Os::SocketReadiness::Failed: return false;
        case Os::SocketReadiness::TimedOut: break;
        }
    }
    return false;
}

uint32_t resolveUrlHost(const HttpUrl& url)
{
    // An address in dotted form needs no name lookup, which could block. 0 means unresolved.
    if (const std::optional<NetAddress> dotted = parseNetAddress(url.host); dotted && dotted->family == NetFamilyIPv4)
        return ipv4Value(*dotted);
    if (url.host.empty() || url.host.size() > HttpHostMaxLength)
        return 0;
    const std::vector<NetAddress> found = lookupHostAddresses(url.host, NetFamilyIPv4);
    return found.empty() ? 0 : ipv4Value(found.front());
}

bool parseHttpUrl(std::string_view text, HttpUrl& url)
{
    if (text.size() > HttpUrlMaxLength || text.size() <= HttpScheme.size() || !startsWithNoCase(text, HttpScheme))
        return false;
    // Only printable ASCII without the space passes. The path is later copied into the request
    // line as it is, where a space or line break would end the line early or add headers.
    for (char c : text) {
        if (c < '!' || c > '~')
            return false;
    }
    const std::string_view rest = text.substr(HttpScheme.size());
    const std::size_t slash = rest.find('/');
    // Without a slash `slash` is npos and the authority is all the rest; the path then becomes
    // "/". User names and bracketed IPv6 hosts are refused.
    const std::string_view authority = rest.substr(0, slash);
    if (authority.empty() || authority.find('@') != std::string_view::npos ||
        authority.find('[') != std::string_view::npos)
        return false;
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    uint16_t port = 80;
    if (colon != std::string_view::npos) {
        uint64_t value = 0;
        // Leading zeros are accepted up to ten digits, so "0080" is port 80; an empty port after
        // the colon is refused.
        if (!readDecimal(authority.substr(colon + 1), 10, value) || value < 1 || value > 65535)
            return false;
        port = uint16_t(value);
    }
    if (host.empty() || host.size() > HttpHostMaxLength)
        return false;
    for (char c : host) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !isDigit(c) && c != '-' && c != '.')
            return false;
    }
    url.host = std::string(host);
    url.port = port;
    url.path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    return true;
}

std::string resolveUrl(std::string_view base, std::string_view reference)
{
    const std::string trimmed = trimSpace(reference);
    HttpUrl parsed;
    if (startsWithNoCase(trimmed, HttpScheme))
        return parseHttpUrl(trimmed, parsed) ? trimmed : std::string();
    // What is left with a "://" in it names another scheme, such as https, or carries a URL in its
    // query; neither is joined to the base.
    if (trimmed.size() >= 3 && trimmed.find("://") != std::string::npos)
        return {};
    HttpUrl baseUrl;
    if (!parseHttpUrl(base, baseUrl))
        return {};
    std::string path;
    if (!trimmed.empty() && trimmed.front() == '/') {
        path = trimmed;
    } else {
        // The query goes first, since a slash inside it would be taken for the last one of the
        // path. Base path "/a/b.xml?u=x/y" with reference "c.xml" gives "/a/" and then "/a/c.xml".
        std::string directory = baseUrl.path.substr(0, baseUrl.path.find('?'));
        directory.erase(directory.rfind('/') + 1); // the path begins with "/", so one is there
        path = directory + trimmed;
    }
    const std::string result = std::string(HttpScheme) + hostPortText(baseUrl) + path;
    return parseHttpUrl(result, parsed) ? result : std::string();
}

std::string hostPortText(const HttpUrl& url)
{
    return url.host + ":" + std::to_string(url.port);
}

std::string buildGetRequest(const HttpUrl& url)
{
    return "GET " + url.path + " HTTP/1.1\r\nHost: " + hostPortText(url) + "\r\nConnection: close\r\n\r\n";
}

std::string buildPostRequest(const HttpUrl& url, std::string_view serviceType, std::string_view action,
                             std::string_view body)
{
    std::string request = "POST " + url.path + " HTTP/1.1\r\nHost: " + hostPortText(url) +
                          "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"";
    request.append(serviceType).append("#").append(action).append("\"\r\nContent-Length: ");
    // Content-Length counts the bytes of `body`, which must therefore be appended unchanged after
    // the blank line.
    request.append(std::to_string(body.size())).append("\r\nConnection: close\r\n\r\n").append(body);
    return request;
}

bool httpExchange(const PortMapperIo& io, uint32_t localAddress, const HttpUrl& url, std::string_view request,
                  std::string& answer, uint32_t timeoutMs, const std::atomic<bool>& stop, std::string* error)
{
    auto fail = [error](const char* text) {
        if (error != nullptr)
            *error = text;
        return false;
    };
    if (error != nullptr)
        error->clear();
    const uint32_t address = resolveUrlHost(url);
    if (address == 0)
        return fail("host name not resolved");
    std::unique_ptr<Os::StreamSocket> socket;
    if (!openBoundSocket(io.sockets, localAddress, socket))
        return fail("no socket");

    // One deadline covers connecting, sending and receiving together. The name lookup above runs
    // before it starts and is not counted.
    const uint32_t deadline = io.clock.multimediaTimeMs() + timeoutMs;
    if (!socket->connect(ipv4SocketAddress(address, url.port))) {
        if (socket->lastError() != Os::SocketErrorWouldBlock)
            return fail("connection refused");
        // Writable means only that the connection attempt has ended, not that it succeeded;
        // pendingError below tells the two apart. A raised `stop` also ends the wait and gets the
        // same error text as a timeout.
        if (!waitForSocket(*socket, Os::SocketWait::Writable, deadline, stop, io.clock))
            return fail("no connection within the time");
        if (socket->pendingError() != Os::SocketErrorNone)
            return fail("connection refused");
    }

    // A send may take only part of the request, so the loop goes on from `sent`. A count of 0 is
    // treated as a failure, which keeps the loop from spinning.
    for (std::size_t sent = 0; sent < request.size();) {
        const int count = socket->send(reinterpret_cast<const uint8_t*>(request.data()) + sent, request.size() - sent);
        if (count > 0) {
            sent += std::size_t(count);
            continue;
        }
        if (count < 0 && socket->lastError() == Os::SocketErrorWouldBlock &&
            waitForSocket(*socket, Os::SocketWait::Writable, deadline, stop, io.clock))
            continue;
        return fail("request not sent");
    }

    answer.clear();
    uint8_t buffer[HttpReceiveBytes];
    for (;;) {
        if (answer.size() >= HttpAnswerMaxBytes)
            return fail("answer too large");
        const int count = socket->receive(buffer, sizeof(buffer));
        // The peer closed the connection. That counts as success even when the answer is empty or
        // cut off, because a body without a length ends just this way; the caller has to check
        // what it got.
        if (count == 0)
            return true;
        if (count < 0) {
            if (socket->lastError() == Os::SocketErrorWouldBlock &&
                waitForSocket(*socket, Os::SocketWait::Readable, deadline, stop, io.clock))
                continue;
            return fail(answer.empty() ? "no answer within the time" : "answer cut short");
        }
        answer.append(reinterpret_cast<const char*>(buffer), std::size_t(count));
        // The whole text is parsed again after each piece, as the parser keeps no state between
        // calls. Stopping at a complete answer spares waiting for a peer that leaves the
        // connection open; false may simply mean that more is to come.
        HttpResponse response;
        if (parseHttpResponse(answer, response) && response.complete)
            return true;
    }
}

bool parseHttpResponse(std::string_view text, HttpResponse& response)
{
    response = HttpResponse{};
    // 12 characters are the shortest usable start, "HTTP/1.1 200": nine up to the space, then the
    // three status digits read below.
    if (text.size() > HttpAnswerMaxBytes || text.size() < 12)
        return false;
    if (!startsWithNoCase(text, "HTTP/1.1 ") && !startsWithNoCase(text, "HTTP/1.0 "))
        return false;
    uint64_t status = 0;
    if (!readDecimal(text.substr(9, 3), 3, status))
        return false;

    std::size_t headerEnd = text.find("\r\n\r\n");
    std::size_t bodyStart = headerEnd + 4;
    if (headerEnd == std::string_view::npos) {
        headerEnd = text.find("\n\n");
        if (headerEnd == std::string_view::npos)
            return false;
        bodyStart = headerEnd + 2;
    }

    bool chunked = false;
    bool hasLength = false;
    uint64_t contentLength = 0;
    // Starts after the status line; without a line feed, npos + 1 is 0 and the loop is skipped.
    // `headerEnd` lies before the last header's line break, so the minimum ends that line there,
    // and the next start lies past `headerEnd`.
    for (std::size_t lineStart = text.find('\n') + 1; lineStart != 0 && lineStart < headerEnd;) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), headerEnd);
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (startsWithNoCase(line, "Content-Length:")) {
            const std::string value = trimSpace(line.substr(15));
            // The length limit backs up the answer cap: an answer is at most HttpAnswerMaxBytes in all
            // (refused above), so a body of more than 65536 bytes can never be complete and the
            // answer is refused below all the same. It keeps refusing such a length should the cap
            // ever grow.
            if (!readDecimal(value, 10, contentLength) || contentLength > HttpContentLengthMax)
                return false;
            hasLength = true;
        } else if (startsWithNoCase(line, "Transfer-Encoding:")) {
            chunked = equalsNoCase(trimSpace(line.substr(18)), "chunked");
        }
        lineStart = lineEnd + 1;
    }

    response.status = int32_t(status);
    // Chunked framing wins over a Content-Length, whose value is then ignored, though an
    // unreadable one has already refused the answer.
    if (chunked) {
        for (std::size_t position = bodyStart;;) {
            const std::size_t lineEnd = text.find('\n', position);
            if (lineEnd == std::string_view::npos)
                return false;
            std::string size = trimSpace(text.substr(position, lineEnd - position));
            // Drops a chunk extension: "1a;x=y" leaves "1a", a chunk of 26 bytes. Six hex digits
            // at most keep the size below 2^24, so it cannot overflow.
            size = trimSpace(std::string_view(size).substr(0, size.find(';')));
            if (size.empty() || size.size() > 6)
                return false;
            std::size_t chunkSize = 0;
            for (char c : size) {
                const int digit = hexValue(c);
                if (digit < 0)
                    return false;
                chunkSize = chunkSize * 16 + std::size_t(digit);
            }
            position = lineEnd + 1;
            // The zero chunk completes the body; trailer lines after it are not read.
            if (chunkSize == 0) {
                response.complete = true;
                return true;
            }
            // `position` is at most the text size, so the subtraction cannot wrap. A chunk still
            // arriving gives false, with the earlier chunks already in `response.body`.
            if (text.size() - position < chunkSize)
                return false;
            response.body.append(text.substr(position, chunkSize));
            position += chunkSize;
            if (position < text.size() && text[position] == '\r')
                ++position;
            if (position < text.size() && text[position] == '\n')
                ++position;
        }
    }
    if (hasLength) {
        // Too few bytes so far also give false; bytes beyond the announced length are left out of
        // the body.
        if (text.size() - bodyStart < contentLength)
            return false;
        response.body = std::string(text.substr(bodyStart, contentLength));
        response.complete = true;
        return true;
    }
    // Without framing only the end of the connection marks the end of the body, so `complete`
    // stays false although the parse succeeds.
    response.body = std::string(text.substr(bodyStart));
    return true;
}

std::string trimSpace(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}
