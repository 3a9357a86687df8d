// Where the update site comes from and which addresses are accepted.

#include "update/update_site.h"

#include <gtest/gtest.h>

#include <QDir>
#include <fstream>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(UpdateSiteTest, BuildsThePagesOnTheSiteAddress) {
    struct Case {
        QString address;
        QString updatePage;
        QString downloadPage;
    };
    const Case cases[] = {
        {"https://www.virelo.example", "https://www.virelo.example/virelo/index.htm",
         "https://www.virelo.example/virelo/"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123/virelo/index.htm",
         "http://127.0.0.1:8123/virelo/"},
        {"  https://host.example/site/ ", "https://host.example/site/virelo/index.htm",
         "https://host.example/site/virelo/"},
        {"HTTPS://Host.Example", "https://host.example/virelo/index.htm",
         "https://host.example/virelo/"},
    };
    for (const Case& c : cases) {
        Result<UpdateSite> site = UpdateSite::FromAddress(c.address);
        ASSERT_TRUE(site.ok()) << c.address.toStdString() << ": " << site.message();
        EXPECT_EQ(site.value().updatePage().toString(), c.updatePage);
        EXPECT_EQ(site.value().downloadPage().toString(), c.downloadPage);
    }
}

TEST(UpdateSiteTest, RefusesAddressesThatAreNotAPlainWebSite) {
    for (QString address :
         {"", "www.virelo.example", "ftp://www.virelo.example", "file:///etc/passwd",
          "javascript:alert(1)", "https://", "https://user:secret@www.virelo.example",
          "https://www.virelo.example/?next=evil", "https://www.virelo.example/#top",
          "http://[::1"}) {
        Result<UpdateSite> site = UpdateSite::FromAddress(address);
        EXPECT_FALSE(site.ok()) << address.toStdString();
        EXPECT_FALSE(site.message().empty()) << address.toStdString();
    }
}

TEST(UpdateSiteTest, TheVariableWinsOverTheFileWhichWinsOverTheDefault) {
    TempFolder folder;
    QString home = QString::fromStdString(folder.path());
    ScopedEnv noVariable(kUpdateSiteVariable, std::nullopt);

    UpdateSiteSetting setting = ReadUpdateSite(home);
    ASSERT_TRUE(setting.site) << setting.error.toStdString();
    EXPECT_EQ(setting.site->base().toString(), DefaultUpdateSiteAddress());
    EXPECT_EQ(setting.site->base().scheme(), "https");

    // A file without the line leaves the default.
    WriteFile(folder / kUpdateSettingsFileName, "# nothing set here\r\nother = 1\r\n");
    EXPECT_EQ(ReadUpdateSite(home).site->base().toString(), DefaultUpdateSiteAddress());

    WriteFile(folder / kUpdateSettingsFileName,
              "# Virelo\r\n  sito_aggiornamenti =  https://mirror.example/virelo-files  \r\n");
    setting = ReadUpdateSite(home);
    ASSERT_TRUE(setting.site) << setting.error.toStdString();
    EXPECT_EQ(setting.site->updatePage().toString(),
              "https://mirror.example/virelo-files/virelo/index.htm");

    ScopedEnv variable(kUpdateSiteVariable, QByteArray("http://127.0.0.1:8123"));
    setting = ReadUpdateSite(home);
    ASSERT_TRUE(setting.site) << setting.error.toStdString();
    EXPECT_EQ(setting.site->updatePage().toString(), "http://127.0.0.1:8123/virelo/index.htm");
}

TEST(UpdateSiteTest, AnUnusableSettingIsReportedWithWhereItCameFrom) {
    TempFolder folder;
    QString home = QString::fromStdString(folder.path());
    ScopedEnv noVariable(kUpdateSiteVariable, std::nullopt);

    WriteFile(folder / kUpdateSettingsFileName, "sito_aggiornamenti = ftp://files.example\n");
    UpdateSiteSetting setting = ReadUpdateSite(home);
    EXPECT_FALSE(setting.site);
    EXPECT_TRUE(setting.error.contains("ftp://files.example"));
    EXPECT_TRUE(setting.error.contains(QString::fromStdString(folder / kUpdateSettingsFileName)));

    {
        ScopedEnv variable(kUpdateSiteVariable, QByteArray("127.0.0.1:8123"));
        setting = ReadUpdateSite(home);
        EXPECT_FALSE(setting.site);
        EXPECT_TRUE(setting.error.contains(kUpdateSiteVariable));
    }

    // A settings "file" that cannot be read.
    std::remove((folder / kUpdateSettingsFileName).c_str());
    ASSERT_TRUE(QDir(home).mkdir(kUpdateSettingsFileName));
    setting = ReadUpdateSite(home);
    EXPECT_FALSE(setting.site);
    EXPECT_TRUE(setting.error.contains(kUpdateSettingsFileName));
}

}  // namespace
}  // namespace virelo
