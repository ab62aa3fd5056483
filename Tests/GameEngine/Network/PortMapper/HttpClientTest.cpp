/*
 * Pins the URL rules, the request text, the parsing of answers and the socket exchange of the HTTP
 * client. The first three tests call pure functions on text. The later ones send a GET to the fake
 * server over the system's sockets, or to scripted sockets under a fake clock, and read the error
 * text to see which step gave up. The exchange leaves the raw answer in a string, and the parser
 * is run on it separately, so an exchange can succeed with an answer that does not parse.
 */
#include "GameEngine/Network/PortMapper/HttpClient.h"
#include "Tests/GameEngine/Network/Sockets/GuardCount.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeHttpServer.h"
#include "Tests/Support/FakeSockets.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Local = 0x7F000001;

// A new fixture is built for each test, so a stop flag set in one test does not reach the next.
class HttpClientTest : public testing::Test {
protected:
    // One exchange with the fake server: its success, the error text and the answer.
    bool exchange(const std::string& url, uint32_t timeoutMs, std::string& error)
    {
        HttpUrl parsed;
        // EXPECT, not ASSERT: an ASSERT needs a function returning void, and this one hands back
        // the exchange's result.
        EXPECT_TRUE(parseHttpUrl(url, parsed)) << url;
        const PortMapperIo io{Os::systemSocketFactory(), Os::systemClock()};
        return httpExchange(io, Local, parsed, buildGetRequest(parsed), answer, timeoutMs, stop, &error);
    }

    Tests::FakeHttpServer server;
    std::atomic<bool> stop{false};
    std::string answer;
};

TEST_F(HttpClientTest, UrlsFollowTheStrictRules)
{
    // Ports 0 and 65536 lie just outside the accepted range 1 to 65535, and a colon without a
    // number is refused instead of meaning port 80.
    for (const char* refused : {"http://user@h/", "http://[::1]/", "http://h:0/", "http://h:65536/", "http://", "", " ",
                                "http://h st/", "http://h_st/", "ftp://h/", "http://:80/", "http://h:/"}) {
        HttpUrl url;
        EXPECT_FALSE(parseHttpUrl(refused, url)) << refused;
    }
    HttpUrl url;
    // The scheme is matched without regard to case, while the host keeps its spelling. A missing
    // port becomes 80 and a missing path "/".
    ASSERT_TRUE(parseHttpUrl("HTTP://Host", url));
    EXPECT_EQ(url.host, "Host");
    EXPECT_EQ(url.port, 80);
    EXPECT_EQ(url.path, "/");
    ASSERT_TRUE(parseHttpUrl("http://10.0.0.1:65535/a?b=/c", url));
    EXPECT_EQ(url.port, 65535);
    EXPECT_EQ(url.path, "/a?b=/c");
    EXPECT_FALSE(parseHttpUrl("http://h/" + std::string(600, 'a'), url));
}

TEST_F(HttpClientTest, ReferencesResolveAgainstTheBase)
{
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    // An empty expectation means no URL results. In the first case the slash inside the base's
    // query must not count: cutting at the last slash of the whole text would leave
    // "/root/dev.xml?x=/" as the directory. A relative result carries its port even when it is 80,
    // while an absolute reference comes back exactly as written.
    const Case cases[] = {
        {"http://10.0.0.1:5000/root/dev.xml?x=/y", "desc/igd.xml", "http://10.0.0.1:5000/root/desc/igd.xml"},
        {"http://h/a/b.xml", " /ctl/IPConn \r\n", "http://h:80/ctl/IPConn"},
        {"http://h/a/b.xml", "HTTP://A/B", "HTTP://A/B"},
        {"http://h/a/b.xml", "ftp://x", ""},
        {"http://h/a/b.xml", "http://bad host/", ""},
        {"not a url", "desc.xml", ""},
        {"http://h/a/b.xml", "with blank", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveUrl(c.base, c.reference), c.expected) << c.base << " + " << c.reference;

    HttpUrl url;
    ASSERT_TRUE(parseHttpUrl("http://gw/desc.xml", url));
    EXPECT_EQ(hostPortText(url), "gw:80");
    EXPECT_EQ(buildGetRequest(url), "GET /desc.xml HTTP/1.1\r\nHost: gw:80\r\nConnection: close\r\n\r\n");
    // The length 4 counts the bytes of "<b/>", and the quoted action joins service type and action
    // name with "#".
    EXPECT_EQ(buildPostRequest(url, "urn:svc:1", "GetX", "<b/>"),
              "POST /desc.xml HTTP/1.1\r\nHost: gw:80\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
              "SOAPAction: \"urn:svc:1#GetX\"\r\nContent-Length: 4\r\nConnection: close\r\n\r\n<b/>");
}

TEST_F(HttpClientTest, AnswersParseByTheirDelimiting)
{
    // An answer may parse and still not be complete: with neither a length nor chunks, only the
    // close of the connection tells its end.
    struct Case {
        std::string text;
        bool parses;
        bool complete;
        int status;
        std::string body;
    };
    // Chunk sizes are hexadecimal and may carry an extension: "5;x=1" gives "hello", the next
    // chunk adds "!", and the trailer stays out of the body. Where both a length and chunks are
    // given, the chunks win: the five bytes "0\r\n\r\n" would fill Content-Length 5 exactly, yet
    // the body is empty.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\ntransfer-encoding:  Chunked \r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\nTrailer: t\r\n\r\n",
         true, true, 200, "hello!"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000\r\n", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", true, true, 200, "abc"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\nabc", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\nabc", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", true, true, 200, ""},
        {"http/1.0 404 Not Found\r\n\r\nmissing", true, false, 404, "missing"},
        {"HTTP/1.1 200 OK\nContent-Length: 2\n\nok", true, true, 200, "ok"},
        {"HTTP/1.1 20 OK\r\n\r\n", false, false, 0, ""},
        {"HTTP/2 200 OK\r\n\r\n", false, false, 0, ""},
        {"HTTP/1.1 200 OK\r\nServer: x\r\n", false, false, 0, ""},
    };
    for (const Case& c : cases) {
        HttpResponse response;
        EXPECT_EQ(parseHttpResponse(c.text, response), c.parses) << c.text;
        // For a refused text the remaining columns are only fillers, so they are not compared.
        if (!c.parses)
            continue;
        EXPECT_EQ(response.complete, c.complete) << c.text;
        EXPECT_EQ(response.status, c.status) << c.text;
        EXPECT_EQ(response.body, c.body) << c.text;
    }
    HttpResponse response;
    // 19 bytes of head and 65536 of body make 65555, which is refused for size; the same form with
    // a short body parses.
    EXPECT_FALSE(parseHttpResponse("HTTP/1.1 200 OK\r\n\r\n" + std::string(65536, 'a'), response));
    EXPECT_EQ(trimSpace(" \t\r\nx y\r\n"), "x y");
}

TEST_F(HttpClientTest, ReadsOnUntilTheAnswerIsCompleteOrTheServerCloses)
{
    std::string error;
    // Complete in pieces while the server keeps the connection: the exchange ends on the last chunk.
    server.setScript(
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", "c\r\n", "0\r\n\r\n"}, 30, false});
    // The chunk "abc" is split between two pieces, so the end can only be found over all the text
    // received so far.
    ASSERT_TRUE(exchange(server.url("/desc.xml"), 2000, error)) << error;
    HttpResponse response;
    ASSERT_TRUE(parseHttpResponse(answer, response));
    EXPECT_EQ(response.body, "abc");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /desc.xml HTTP/1.1\r\nHost: 127.0.0.3:" + std::to_string(server.port()) +
                                        "\r\nConnection: close\r\n\r\n");

    // The last chunk never comes, the server closes: the exchange succeeds, the answer stays unreadable.
    server.setScript({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"}, 0, true});
    ASSERT_TRUE(exchange(server.url("/"), 2000, error)) << error;
    EXPECT_FALSE(parseHttpResponse(answer, response));

    // Without a length or chunks the answer ends only at the close.
    server.setScript({{"HTTP/1.1 200 OK\r\n\r\nbody"}, 0, true});
    ASSERT_TRUE(exchange(server.url("/"), 2000, error)) << error;
    ASSERT_TRUE(parseHttpResponse(answer, response));
    EXPECT_EQ(response.body, "body");
    server.setScript({{"HTTP/1.1 200 OK\r\n\r\nbody"}, 0, false});
    // The same bytes as before, but the connection stays open. Since part of an answer has arrived
    // at the deadline, the error differs from that of a silent server.
    EXPECT_FALSE(exchange(server.url("/"), 300, error));
    EXPECT_EQ(error, "answer cut short");
}

TEST_F(HttpClientTest, FailuresNameTheirStep)
{
    std::string error;
    server.setScript({{"HTTP/1.1 200 OK\r\n\r\n" + std::string(70000, 'a')}, 0, true});
    EXPECT_FALSE(exchange(server.url("/"), 2000, error));
    EXPECT_EQ(error, "answer too large");

    server.setScript({{}, 0, false});
    EXPECT_FALSE(exchange(server.url("/"), 300, error));
    EXPECT_EQ(error, "no answer within the time");

    // The URL itself is well formed; address zero is turned down at the resolving step.
    EXPECT_FALSE(exchange("http://0.0.0.0:80/", 300, error));
    EXPECT_EQ(error, "host name not resolved");

    EXPECT_FALSE(exchange("http://127.0.0.4:1/", 300, error));
    EXPECT_EQ(error, "connection refused");

    // The loopback guard covers stream connects as it covers datagrams.
    const uint64_t refusals = Os::loopbackGuardRefusals();
    EXPECT_FALSE(exchange("http://192.0.2.1:80/", 300, error));
    EXPECT_EQ(error, "connection refused");
    EXPECT_EQ(Os::loopbackGuardRefusals(), refusals + 1);
    ++Tests::deliberateGuardRefusals;
}

TEST_F(HttpClientTest, AStopOrTheDeadlineEndsEachWait)
{
    Tests::FakeClock clock;
    Tests::FakeSocketFactory sockets;
    const PortMapperIo io{sockets, clock};
    HttpUrl url;
    ASSERT_TRUE(parseHttpUrl("http://127.0.0.9/", url));
    std::string error;
    // Queues one socket for the next exchange and gives its ownership to the factory. The returned
    // pointer is for setting up the socket before that exchange runs. Each idle wait moves the
    // fake clock, so time-outs pass without real waiting.
    auto streamSocket = [&](int connectError) {
        auto socket = std::make_unique<Tests::FakeStreamSocket>();
        socket->connectError = connectError;
        socket->idleWait = [&clock](uint32_t milliseconds) { clock.advanceMilliseconds(milliseconds); };
        Tests::FakeStreamSocket* raw = socket.get();
        sockets.nextStreams.push_back(std::move(socket));
        return raw;
    };

    // A connect under way that never completes meets the deadline; with the stop flag set it ends at once.
    Tests::FakeStreamSocket* pending = streamSocket(Os::SocketErrorWouldBlock);
    pending->pendingErrorCode = Os::SocketErrorConnectionRefused;
    EXPECT_FALSE(httpExchange(io, Local, url, "GET", answer, 500, stop, &error));
    EXPECT_EQ(error, "connection refused"); // writable at once here, with the refusal pending

    streamSocket(Os::SocketErrorNone);
    EXPECT_FALSE(httpExchange(io, Local, url, "GET", answer, 500, stop, &error));
    EXPECT_EQ(error, "no answer within the time");
    // The refused connect used no time, so all 500 ms belong to this silent exchange.
    EXPECT_EQ(clock.multimediaTimeMs(), 500u);

    Tests::FakeStreamSocket* cut = streamSocket(Os::SocketErrorNone);
    cut->incoming.push_back("HTTP/1.1 200 OK\r\n");
    // With the flag set, the 60000 ms allowance is not used: the clock still reads 500 afterwards.
    stop.store(true);
    EXPECT_FALSE(httpExchange(io, Local, url, "GET", answer, 60000, stop, &error));
    EXPECT_EQ(error, "answer cut short");
    EXPECT_EQ(clock.multimediaTimeMs(), 500u);

    // No socket is queued any more, so the exchange fails before there is anything to wait on.
    EXPECT_FALSE(httpExchange(io, Local, url, "GET", answer, 500, stop, &error));
    EXPECT_EQ(error, "no socket");
}

} // namespace
