// Fetching the update page from a real HTTP server on the loopback address.

#include "update/page_fetcher.h"

#include <gtest/gtest.h>

#include "tests/support/event_pump.h"
#include "tests/update/test_http_server.h"

namespace virelo {
namespace {

using testing::PumpUntil;
using testing::TestHttpServer;
using Answer = TestHttpServer::Answer;

// Turns the callback into a return value by running the event loop, which the test server needs as
// well to accept and answer. The result stays empty if no answer comes in time.
std::optional<FetchResult> Fetch(PageFetcher& fetcher, const QString& url) {
    std::optional<FetchResult> result;
    int calls = 0;
    fetcher.fetch(QUrl(url), [&](const FetchResult& r) {
        result = r;
        ++calls;
    });
    EXPECT_TRUE(PumpUntil([&] { return calls > 0; })) << "no answer from " << url.toStdString();
    // The callback must come exactly once, and the fetcher must be idle again after it.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fetcher.running());
    return result;
}

TEST(PageFetcherTest, ReadsTheCookiesOfEverySetCookieHeaderAndOfThePageScript) {
    TestHttpServer server([](int) {
        Answer answer;
        answer.headers = {"Set-Cookie: lang=it; Path=/", "Set-Cookie: ver=1.2; Path=/virelo"};
        answer.body = "<script>document.cookie = \"ver=1.3\";</script>";
        return answer;
    });
    PageFetcher fetcher("Virelo/1.2.0");
    std::optional<FetchResult> result = Fetch(fetcher, server.base() + "/virelo/index.htm");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(result->httpStatus, 200);
    // The script runs after the headers in the merge: its ver=1.3 replaces the 1.2 of the header
    // but keeps the place after lang. The Path attributes are left out.
    EXPECT_EQ(result->cookieText, "lang=it; ver=1.3");
    EXPECT_EQ(server.paths(), std::vector<QByteArray>{"/virelo/index.htm"});
}

TEST(PageFetcherTest, AnErrorStatusOrNoServerGivesNoCookie) {
    TestHttpServer server([](int) {
        Answer answer;
        answer.status = 404;
        // The error answer does carry a cookie, so an empty cookie text shows that it was dropped
        // because of the status.
        answer.headers = {"Set-Cookie: ver=9.9"};
        return answer;
    });
    PageFetcher fetcher("Virelo/1.2.0");
    std::optional<FetchResult> missing = Fetch(fetcher, server.base() + "/virelo/index.htm");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok);
    EXPECT_EQ(missing->httpStatus, 404);
    EXPECT_EQ(missing->cookieText, "");

    // With no server there is no status line to read, so the status stays 0 and only the error
    // text tells what happened.
    std::optional<FetchResult> refused = Fetch(
        fetcher,
        QStringLiteral("http://127.0.0.1:%1/virelo/index.htm").arg(TestHttpServer::ClosedPort()));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->httpStatus, 0);
    EXPECT_FALSE(refused->error.isEmpty());
}

TEST(PageFetcherTest, FollowsARedirectOnTheSameSite) {
    TestHttpServer server([](int request) {
        Answer answer;
        // Requests are numbered from 1, so only the first is redirected. The cookie comes with the
        // second answer, which proves that the new page was really read.
        if (request == 1) {
            answer.status = 302;
            answer.headers = {"Location: /virelo/new.htm"};
        } else {
            answer.headers = {"Set-Cookie: ver=1.3"};
        }
        return answer;
    });
    PageFetcher fetcher("Virelo/1.2.0");
    std::optional<FetchResult> result = Fetch(fetcher, server.base() + "/virelo/index.htm");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(result->cookieText, "ver=1.3");
    EXPECT_EQ(server.paths(), (std::vector<QByteArray>{"/virelo/index.htm", "/virelo/new.htm"}));
}

TEST(PageFetcherTest, AnEndlessPageIsCutAtTheCapAndItsConnectionDropped) {
    TestHttpServer server([](int) {
        Answer answer;
        answer.headers = {"Set-Cookie: ver=1.3"};
        // The script stands at the very start of the body, ahead of the filler, so it is read
        // before the cut.
        answer.body = "<script>document.cookie = \"lang=it\";</script>";
        answer.endless = true;
        return answer;
    });
    PageFetcher fetcher("Virelo/1.2.0");
    std::optional<FetchResult> result = Fetch(fetcher, server.base() + "/virelo/index.htm");
    ASSERT_TRUE(result);
    // Reaching the cap still counts as success: what was read up to it is used, and capped tells
    // that the rest was left.
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_TRUE(result->capped);
    EXPECT_EQ(result->bodyBytes, PageFetcher::kMaxBodyBytes);
    EXPECT_EQ(result->cookieText, "ver=1.3; lang=it");
    // The server learns of the closed connection through its own socket events, later than the
    // fetcher's callback, so the loop has to run on.
    EXPECT_TRUE(PumpUntil([&] { return server.closedByClient() == 1; }));
    // The server stopped with the reader, whatever the sockets had buffered.
    EXPECT_LT(server.streamedBytes(), 64 * 1024 * 1024);
}

}  // namespace
}  // namespace virelo
