/*
 * Runs one GET at a time and gathers the body as it arrives, until the reply finishes or the size
 * cap is passed. Both paths meet in complete(), which builds the result and calls done. A null
 * reply_ means that no fetch is running, and the handlers check it because a read can itself
 * complete the fetch.
 */
#include "update/page_fetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "update/version_cookie.h"

namespace virelo {
namespace {

constexpr int kMaxRedirects = 5;

}  // namespace

PageFetcher::PageFetcher(QByteArray userAgent) : userAgent_(std::move(userAgent)) {}

PageFetcher::~PageFetcher() {
    abort();
}

void PageFetcher::fetch(const QUrl& url, std::function<void(const FetchResult&)> done) {
    abort();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Always the page as it is now: no cache of ours, and none on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(kStallTimeoutMs);

    body_.clear();
    capped_ = false;
    done_ = std::move(done);
    guard_ = std::make_unique<QObject>();
    reply_ = manager_.get(request);
    // Bounds what Qt holds unread, so a fast server cannot fill memory ahead of readBody().
    reply_->setReadBufferSize(64 * 1024);
    QObject::connect(reply_, &QNetworkReply::readyRead, guard_.get(), [this] { readBody(); });
    QObject::connect(reply_, &QNetworkReply::finished, guard_.get(), [this] { complete(); });
}

void PageFetcher::abort() {
    done_ = nullptr;
    release();
}

void PageFetcher::release() {
    if (reply_ == nullptr)
        return;
    // reply_ is cleared and the connections are cut before abort(), because abort() emits finished
    // at once and would run complete() again. deleteLater() is needed since this may run inside
    // one of the reply's own signals.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    guard_.reset();
    reply->abort();
    reply->deleteLater();
}

void PageFetcher::readBody() {
    if (reply_ == nullptr || capped_)
        return;
    // One byte more than the cap is asked for, to tell a page of exactly 262144 bytes, which is
    // whole, from a longer one, which is cut back to that size and marked capped.
    QByteArray chunk = reply_->read(kMaxBodyBytes - body_.size() + 1);
    body_ += chunk;
    if (body_.size() > kMaxBodyBytes) {
        body_.truncate(kMaxBodyBytes);
        capped_ = true;
        // What was read is the page as far as it is used; the rest is never
        // downloaded.
        complete();
    }
}

void PageFetcher::complete() {
    if (reply_ == nullptr)
        return;
    if (!capped_)
        readBody();
    if (reply_ == nullptr)
        return;  // the last read reached the cap and completed the fetch
    FetchResult result;
    result.httpStatus = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A capped page counts as answered whatever the reply's error state, so a capped page with
    // status 404 fails as "HTTP 404" and not with Qt's own text.
    bool answered = capped_ || reply_->error() == QNetworkReply::NoError;
    result.ok = answered && result.httpStatus >= 200 && result.httpStatus < 300;
    result.bodyBytes = body_.size();
    result.capped = capped_;
    if (result.ok) {
        QByteArray header = reply_->rawHeader("Set-Cookie");
        result.cookieText = PageCookieText(std::string_view(header.constData(), header.size()),
                                           std::string_view(body_.constData(), body_.size()));
    } else if (!answered) {
        result.error = reply_->errorString();
    } else {
        result.error = QStringLiteral("HTTP %1").arg(result.httpStatus);
    }
    body_.clear();
    std::function<void(const FetchResult&)> done = std::move(done_);
    done_ = nullptr;
    release();
    // Last: done may start the next fetch.
    if (done)
        done(result);
}

}  // namespace virelo
