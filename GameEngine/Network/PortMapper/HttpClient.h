#pragma once
// The bottom layer of the port mapper: non-blocking IPv4 sockets bound to the local address, a wait
// on one socket with a deadline and a stop flag, host resolution, a strict parser of http URLs with
// the resolution of relative references, GET and POST requests, one request-and-answer exchange over
// a fresh TCP connection, and the parser of HTTP/1.x answers.
//
// Plain text only: no TLS, proxy, redirects or keep-alive. Runs on the port mapper's worker. Deadlines
// are values of the 32-bit millisecond timer (Os::Clock::multimediaTimeMs), compared by difference.
// Every wait is cut into slices of at most 100 ms so a stop request ends it quickly. Answers are
// bounded to 64 KiB.

#include "Platform/Os/Clock.h"
#include "Platform/Os/DatagramSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The sockets and the clock the port mapper's protocol code uses.
struct PortMapperIo {
    Os::SocketFactory& sockets;
    const Os::Clock& clock;
};

inline constexpr std::size_t HttpUrlMaxLength = 512;
inline constexpr std::size_t HttpHostMaxLength = 253;
inline constexpr std::size_t HttpAnswerMaxBytes = 65536;
inline constexpr uint32_t HttpContentLengthMax = 65536;
inline constexpr std::size_t HttpReceiveBytes = 4096;
inline constexpr uint32_t SocketWaitSliceMs = 100;

struct HttpUrl {
    std::string host; // letters, digits, "-" and "." only; 1 to 253 characters
    uint16_t port = 80;
    std::string path = "/"; // begins with "/"; includes any query
};

struct HttpResponse {
    int32_t status = 0;
    std::string body;
    bool complete = false; // delimited by Content-Length or the last chunk, not by the end of the text
};

// An IPv4 socket address from a host-order address and port.
Os::SocketAddress ipv4SocketAddress(uint32_t hostOrderAddress, uint16_t port);

// A socket of the kind of `socket` (UDP datagrams or a TCP stream) bound to the local IPv4 address
// (host order) with port 0, non-blocking. False when a step fails; `socket` then holds whatever was
// created (or nothing) and closes it when released.
bool openBoundSocket(Os::SocketFactory& sockets, uint32_t localAddress, std::unique_ptr<Os::DatagramSocket>& socket);
bool openBoundSocket(Os::SocketFactory& sockets, uint32_t localAddress, std::unique_ptr<Os::StreamSocket>& socket);

// Waits until the socket is readable (or writable), the deadline has passed (less than 1 ms left)
// or the stop flag is set, reading the clock at least every 100 ms. True only when it became ready.
bool waitForSocket(Os::Socket& socket, Os::SocketWait direction, uint32_t deadlineMs, const std::atomic<bool>& stop,
                   const Os::Clock& clock);

// The IPv4 address (host order) of the URL's host: dotted text converts directly, a name goes to the
// resolver. 0 when it cannot be resolved.
uint32_t resolveUrlHost(const HttpUrl& url);

// "http://host[:port][/path]": at most 512 characters, scheme in any ASCII case, only characters
// 33 to 126, no user information, no IPv6 literal, port 1 to 65535. False (and `url` unspecified)
// when the text breaks a rule.
bool parseHttpUrl(std::string_view text, HttpUrl& url);
// The absolute http URL of `reference` seen from `base`; empty when there is none (another scheme,
// an unreadable base or result).
std::string resolveUrl(std::string_view base, std::string_view reference);
// "host:port", the port always written.
std::string hostPortText(const HttpUrl& url);

std::string buildGetRequest(const HttpUrl& url);
std::string buildPostRequest(const HttpUrl& url, std::string_view serviceType, std::string_view action,
                             std::string_view body);

// One request and its answer over a new connection from the local address (host order), with one
// deadline (the time-out from just before the connect) for connecting, sending and receiving. True
// when the server closed the connection or a complete answer arrived; `answer` keeps what was
// received either way. On failure `error` (when given) gets one of "host name not resolved",
// "no socket", "connection refused", "no connection within the time", "request not sent",
// "answer too large", "answer cut short" or "no answer within the time".
bool httpExchange(const PortMapperIo& io, uint32_t localAddress, const HttpUrl& url, std::string_view request,
                  std::string& answer, uint32_t timeoutMs, const std::atomic<bool>& stop, std::string* error);

// An HTTP/1.0 or 1.1 answer with a three-digit status: chunked, Content-Length (at most 65536) or
// running to the end of the text. False when the text is not (yet) an acceptable answer.
bool parseHttpResponse(std::string_view text, HttpResponse& response);

// ASCII capitals folded to small letters; other bytes unchanged.
char lowerAscii(char c);
// True when the text begins with the prefix, ASCII case ignored.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The text without leading and trailing blanks, tabs, CR and LF.
std::string trimSpace(std::string_view text);
