/*
 * Joins the wait schedule, the wake timer and the page fetcher: each wake-up and each finished
 * fetch is fed to the schedule, and apply() carries out the step it returns, until an outcome
 * leads to conclude(). There the timer and the fetch are stopped and, if a cookie was found, the
 * published version is compared with the installed one to choose the message, if any. The manual
 * way skips all this and opens the download page directly.
 */
#include "update/update_check.h"

#include <QDesktopServices>

#include "common/dialogs.h"
#include "common/wait_window.h"
#include "update/update_decision.h"
#include "update/update_messages.h"

namespace virelo {

UpdateCheck::UpdateCheck(Dialogs& dialogs, QString programFolder, QString installedVersion,
                         WaitWindow* wait, QObject* parent)
    : QObject(parent),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      installedVersion_(std::move(installedVersion)),
      wait_(wait),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      ownTimer_(clock_),
      timer_(&ownTimer_),
      fetcher_(QByteArrayLiteral("Virelo/") + installedVersion_.toUtf8()) {}

UpdateCheck::~UpdateCheck() {
    // The pending callbacks capture this, and the timer may be one handed in from outside, so both
    // are stopped here.
    timer_->cancel();
    fetcher_.abort();
}

void UpdateCheck::setPageOpener(PageOpener opener) {
    opener_ = std::move(opener);
}

void UpdateCheck::setWakeTimer(WakeTimer* timer) {
    // A swap during a check would leave its wake-up pending on the old timer, where cancel() no
    // longer reaches it.
    if (running_)
        return;
    timer_ = timer != nullptr ? timer : &ownTimer_;
}

bool UpdateCheck::offerAtStartUp(const QString& title) {
    if (dialogs_.askYesNo(update_text::StartUpQuestion(), BoxIcon::Information, DefaultAnswer::No,
                          title)) {
        runAutomatic();
    }
    // A yes alone does not give true: without a usable site setting no check starts.
    return running_;
}

void UpdateCheck::runAutomatic() {
    if (running_)
        return;
    UpdateSiteSetting setting = ReadUpdateSite(programFolder_);
    if (!setting.site) {
        dialogs_.inform(setting.error, BoxIcon::Exclamation);
        return;
    }
    site_ = std::move(setting.site);
    cookieText_.clear();
    running_ = true;
    if (wait_)
        wait_->showWaiting();
    apply(cookieWait_.start(timer().nowMs()));
}

void UpdateCheck::runManual() {
    // The setting stays local, so a check in progress keeps its own site_.
    UpdateSiteSetting setting = ReadUpdateSite(programFolder_);
    if (!setting.site) {
        dialogs_.inform(setting.error, BoxIcon::Exclamation);
        return;
    }
    openDownloadPage(*setting.site);
}

void UpdateCheck::apply(const CookieWait::Step& step) {
    if (step.abortTry)
        fetcher_.abort();
    if (step.outcome != CookieWait::Outcome::Waiting) {
        conclude(step.outcome);
        return;
    }
    if (step.wakeAt) {
        timer().wakeAt(*step.wakeAt, [this] { apply(cookieWait_.wake(timer().nowMs())); });
    }
    if (step.startTry) {
        fetcher_.fetch(site_->updatePage(),
                       [this](const FetchResult& result) { tryEnded(result); });
    }
}

void UpdateCheck::tryEnded(const FetchResult& result) {
    // A 2xx page without cookies is treated like a failed fetch, so the schedule decides whether
    // to try again.
    bool found = result.ok && !result.cookieText.empty();
    if (found)
        cookieText_ = result.cookieText;
    apply(cookieWait_.tryEnded(timer().nowMs(), found));
}

void UpdateCheck::conclude(CookieWait::Outcome outcome) {
    timer().cancel();
    fetcher_.abort();
    if (wait_)
        wait_->hideWaiting();
    bool mustEnd = false;
    if (outcome == CookieWait::Outcome::TimedOut) {
        dialogs_.inform(update_text::ConnectionProblem());
    } else {
        UpdateDecision decision = DecideUpdate(cookieText_, installedVersion_.toStdString());
        QString published = QString::fromStdString(decision.published);
        switch (decision.verdict) {
            case UpdateVerdict::NoVersion:
                break;
            case UpdateVerdict::UpToDate:
                dialogs_.inform(update_text::UpToDate(published));
                break;
            case UpdateVerdict::Newer:
                dialogs_.inform(update_text::NewerVersion(published));
                openDownloadPage(*site_);
                // Set even when the browser could not be opened.
                mustEnd = true;
                break;
        }
    }
    // Cleared only after the messages, so runAutomatic() does nothing until they are dealt with,
    // but before finished(), whose receivers may then start a new check.
    running_ = false;
    emit finished();
    if (mustEnd)
        emit programMustEnd();
}

void UpdateCheck::openDownloadPage(const UpdateSite& site) {
    QUrl page = site.downloadPage();
    if (!opener_(page))
        dialogs_.inform(update_text::NoBrowser(page.toString()), BoxIcon::Exclamation);
}

}  // namespace virelo
