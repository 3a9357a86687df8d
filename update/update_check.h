#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"
#include "update/cookie_wait.h"
#include "update/page_fetcher.h"
#include "update/update_site.h"
#include "update/wake_timer.h"

namespace virelo {

class Dialogs;
class WaitWindow;

// The update check of the "File" menu and of start-up.
//
// The automatic check shows the please-wait window and fetches the update
// page of the update site (UpdateSite) until the page gives a cookie: a try
// at once, then every 5 seconds up to 30 seconds and one last try after
// that (CookieWait), all on timers, so the windows stay usable. The cookie's
// "ver=" part is compared with the installed version (DecideUpdate):
// - no cookie in time: the connection message;
// - the same or an older version: the up-to-date message;
// - a newer one: the newer-version message, the download page opened in the
//   user's browser, then programMustEnd();
// - a cookie without a readable version: the check ends without a message.
// The please-wait window is hidden on every path, before any message. A
// check already running is not started again.
//
// The manual check only opens the download page.
class UpdateCheck : public QObject {
    Q_OBJECT
  public:
    // Opens an address in the user's browser; false when it cannot.
    using PageOpener = std::function<bool(const QUrl&)>;

    // installedVersion: the program's version text ("1.2.0"). wait may be
    // null (no please-wait window).
    UpdateCheck(Dialogs& dialogs, QString programFolder, QString installedVersion, WaitWindow* wait,
                QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Replaces the browser opener (QDesktopServices::openUrl by default).
    void setPageOpener(PageOpener opener);
    // Replaces the clock and timer of the wait (not owned); null gives back
    // the program's own. Set before a check starts.
    void setWakeTimer(WakeTimer* timer);

    // The start-up question, titled title; Yes runs the automatic check.
    // Returns whether a check is running afterwards.
    bool offerAtStartUp(const QString& title);
    // "Controlla aggiornamenti automatico".
    void runAutomatic();
    // "Controlla aggiornamenti manuale".
    void runManual();

    bool running() const { return running_; }

  signals:
    // The automatic check has ended, on any path (before programMustEnd).
    void finished();
    // A newer version exists, the user was told and the download page was
    // opened: the program is to end now, as "Fine" ends it.
    void programMustEnd();

  private:
    void apply(const CookieWait::Step& step);
    void tryEnded(const FetchResult& result);
    void conclude(CookieWait::Outcome outcome);
    void openDownloadPage(const UpdateSite& site);
    WakeTimer& timer() { return *timer_; }

    Dialogs& dialogs_;
    QString programFolder_;
    QString installedVersion_;
    QPointer<WaitWindow> wait_;
    PageOpener opener_;
    SteadyClock clock_;
    QtWakeTimer ownTimer_;
    WakeTimer* timer_;
    PageFetcher fetcher_;
    CookieWait cookieWait_;
    std::optional<UpdateSite> site_;
    std::string cookieText_;
    bool running_ = false;
};

}  // namespace virelo
