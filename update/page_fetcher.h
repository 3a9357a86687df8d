#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

class QNetworkReply;

namespace virelo {

// What one GET of the update page brought back.
struct FetchResult {
    bool ok = false;         // the server answered with a 2xx status
    int httpStatus = 0;      // 0 when no answer came
    std::string cookieText;  // the page's cookies (PageCookieText); empty unless ok
    qint64 bodyBytes = 0;    // bytes of the page read
    bool capped = false;     // the page was longer than kMaxBodyBytes; the rest was not read
    QString error;           // why it failed, empty when ok
};

// Fetches one page at a time over HTTP(S), asynchronously, never from a
// cache. Cookies are neither sent nor stored, TLS errors are never ignored, redirects are
// followed only when they do not go from https to http (at most five), and
// no more than kMaxBodyBytes of a page are read: a longer or endless answer
// is cut there and the connection dropped.
class PageFetcher {
  public:
    static constexpr qint64 kMaxBodyBytes = 256 * 1024;
    // A fetch that moves no byte for this long fails by itself; callers
    // with a deadline of their own abort sooner.
    static constexpr int kStallTimeoutMs = 40'000;

    explicit PageFetcher(QByteArray userAgent);
    ~PageFetcher();
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    // Starts a GET of url (a running fetch is aborted first). done is called
    // once, from the event loop, unless abort() or the destructor comes first.
    void fetch(const QUrl& url, std::function<void(const FetchResult&)> done);
    // Ends the running fetch, if any, without calling its done.
    void abort();
    bool running() const { return reply_ != nullptr; }

  private:
    void readBody();
    void complete();
    // Forgets the reply and drops its connection, leaving done_ to the caller.
    void release();

    QByteArray userAgent_;
    QNetworkAccessManager manager_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QObject> guard_;  // the context of the reply's connections
    QByteArray body_;
    bool capped_ = false;
    std::function<void(const FetchResult&)> done_;
};

}  // namespace virelo
