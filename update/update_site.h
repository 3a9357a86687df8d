#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "common/status.h"

namespace virelo {

// The site that publishes the program's version: a base address
// "http(s)://host[:port][/folder]". It is taken, in this order, from the
// environment variable VIRELO_UPDATE_URL, from the line
// "sito_aggiornamenti = ADDRESS" of the settings file "Virelo_update.txt"
// in the program's folder, or from the build's default (an https address).
// The program only reads that file; it never writes it.
constexpr const char* kUpdateSiteVariable = "VIRELO_UPDATE_URL";
constexpr const char* kUpdateSettingsFileName = "Virelo_update.txt";
constexpr const char* kUpdateSiteKey = "sito_aggiornamenti";

class UpdateSite {
  public:
    // The site of an address, or a failure that says why not: only http
    // and https addresses with a host, without user, query or fragment.
    static Result<UpdateSite> FromAddress(const QString& address);

    const QUrl& base() const { return base_; }
    // The page that sets the version cookie: "/virelo/index.htm" on the site.
    QUrl updatePage() const { return withPath(QStringLiteral("/virelo/index.htm")); }
    // The page to download the program from: "/virelo/" on the site.
    QUrl downloadPage() const { return withPath(QStringLiteral("/virelo/")); }

  private:
    explicit UpdateSite(QUrl base) : base_(std::move(base)) {}
    QUrl withPath(const QString& path) const;

    QUrl base_;
};

// The address built in when neither the variable nor the file names one.
QString DefaultUpdateSiteAddress();

// The update site for the program's folder, or nothing with a message for
// the user (an address that cannot be used, a settings file that cannot be
// read), naming where the address came from.
struct UpdateSiteSetting {
    std::optional<UpdateSite> site;
    QString error;
};
UpdateSiteSetting ReadUpdateSite(const QString& programFolder);

}  // namespace virelo
