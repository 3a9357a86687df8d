/*
 * Finds the base address of the update site and builds page addresses from it. ReadUpdateSite
 * takes the first source that names an address and remembers in where which one it was;
 * FromAddress then checks the address the same way whatever its source. A bad address is reported
 * with its source, and no later source is tried in its place.
 */
#include "update/update_site.h"

#include <QFile>

#include "common/build_info.h"

namespace virelo {
namespace {

// The settings file is a few lines; anything beyond this is not read.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

QString Invalid(const QString& address, const QString& where, const QString& why) {
    return QStringLiteral("Indirizzo del sito degli aggiornamenti non valido (%1): \"%2\" - %3")
        .arg(where, address, why);
}

// The value of the update site's line, if the file has one.
std::optional<QString> SiteLine(const QByteArray& content) {
    for (const QByteArray& raw : content.split('\n')) {
        QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        // The key must match exactly, case included, and the first line that has it wins.
        if (line.left(equals).trimmed() == kUpdateSiteKey)
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

}  // namespace

Result<UpdateSite> UpdateSite::FromAddress(const QString& address) {
    // StrictMode makes a malformed address invalid instead of letting Qt mend it.
    QUrl url(address.trimmed(), QUrl::StrictMode);
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return Status::Failure("serve un indirizzo http:// o https:// con il nome del server");
    }
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return Status::Failure("l'indirizzo non può contenere utente, parametri o frammenti");
    }
    QString path = url.path();
    // withPath appends a path that starts with "/", so the base must not end in one: "/app//"
    // becomes "/app" and gives "/app/virelo/", and a lone "/" becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return UpdateSite(url);
}

QUrl UpdateSite::withPath(const QString& path) const {
    QUrl page = base_;
    page.setPath(base_.path() + path);
    return page;
}

QString DefaultUpdateSiteAddress() {
    return QString::fromUtf8(build::kDefaultUpdateSite);
}

UpdateSiteSetting ReadUpdateSite(const QString& programFolder) {
    QString address;
    QString where;
    // An empty variable counts as unset; any other value means the file is not looked at.
    if (QString variable = qEnvironmentVariable(kUpdateSiteVariable); !variable.isEmpty()) {
        address = variable;
        where = QString::fromLatin1(kUpdateSiteVariable);
    } else {
        QString path = programFolder + QLatin1Char('/') + QLatin1String(kUpdateSettingsFileName);
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                return {std::nullopt, QStringLiteral("Impossibile leggere il file %1: %2")
                                          .arg(path, file.errorString())};
            }
            if (std::optional<QString> line = SiteLine(file.read(kMaxSettingsBytes))) {
                // A line with the key but no value also sets where, so it ends in the error
                // message and not in the default address.
                address = *line;
                where = path;
            }
        }
    }
    if (where.isEmpty()) {
        address = DefaultUpdateSiteAddress();
        where = QStringLiteral("indirizzo predefinito");
    }
    Result<UpdateSite> site = UpdateSite::FromAddress(address);
    if (!site.ok())
        return {std::nullopt, Invalid(address, where, QString::fromStdString(site.message()))};
    return {std::move(site.value()), {}};
}

}  // namespace virelo
