// The automatic and manual update checks against a real HTTP server on the
// loopback address, on a clock moved by the test.

#include "update/update_check.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>

#include "common/wait_window.h"
#include "tests/support/event_pump.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/update/fake_wake_timer.h"
#include "tests/update/test_http_server.h"
#include "update/update_messages.h"

namespace virelo {
namespace {

using testing::FakeWakeTimer;
using testing::PumpUntil;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::TestHttpServer;
using Answer = TestHttpServer::Answer;

// The text is written out in full instead of taken from update_text, so a change of its wording
// fails the tests.
const QString kConnection = QStringLiteral(
    "Problemi con il collegamento al server: verifica la connessione ad internet e riprova");

Answer WithCookie(const QByteArray& setCookie) {
    Answer answer;
    answer.headers = {"Set-Cookie: " + setCookie};
    return answer;
}

Answer Plain() {
    return Answer{};
}

class UpdateCheckTest : public ::testing::Test {
  protected:
    // What the user saw, in order: messages, pages opened, the program's end.
    QStringList events;

    // The variable takes precedence over the settings file, so one left in the environment would
    // send the checks to another site.
    void SetUp() override { qunsetenv(kUpdateSiteVariable); }

    // A check of installed version 1.2.0 against the site at base, given in
    // the settings file of the program's folder.
    void makeCheck(const QString& base) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the check is made. Opening it again in a later round replaces the old address.
        std::ofstream(folder / kUpdateSettingsFileName)
            << "sito_aggiornamenti = " << base.toStdString() << "\n";
        check = std::make_unique<UpdateCheck>(dialogs, QString::fromStdString(folder.path()),
                                              QStringLiteral("1.2.0"), &wait);
        check->setWakeTimer(&timer);
        // The flag is read at each call, so a test can make the browser fail after the check has
        // been set up.
        check->setPageOpener([this](const QUrl& url) {
            events << "open " + url.toString();
            return browserWorks;
        });
        QObject::connect(check.get(), &UpdateCheck::finished, [this] {
            events << QStringLiteral("finished");
            // The please-wait window must already be hidden when finished is emitted.
            EXPECT_FALSE(wait.isVisible());
        });
        QObject::connect(check.get(), &UpdateCheck::programMustEnd,
                         [this] { events << QStringLiteral("end"); });
    }

    // Starts the automatic check; the please-wait window is up while it runs.
    void start() {
        // Tests measure elapsed time from here, as the fake clock does not start at zero.
        startMs = timer.nowMs();
        check->runAutomatic();
        ASSERT_TRUE(check->running());
        EXPECT_TRUE(wait.isVisible());
    }

    bool waitForRequests(const TestHttpServer& server, int count) {
        // Returns once the server has read the request, which can be before the check has handled
        // the answer.
        return PumpUntil([&] { return server.requests() >= count; });
    }

    bool waitForEnd() {
        return PumpUntil([&] { return !check->running(); });
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    WaitWindow wait;
    FakeWakeTimer timer;
    bool browserWorks = true;
    int64_t startMs = 0;
    std::unique_ptr<UpdateCheck> check;
};

TEST_F(UpdateCheckTest, ANewerVersionIsToldThenTheDownloadPageOpensThenTheProgramEnds) {
    TestHttpServer server([](int) { return WithCookie("ver=1.3; Path=/"); });
    makeCheck(server.base());
    check->setWakeTimer(nullptr);  // the program's own timers: the first try finds it
    check->runAutomatic();
    EXPECT_TRUE(wait.isVisible());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(dialogs.messages(), QStringList{update_text::NewerVersion("1.3")});
    EXPECT_EQ(dialogs.messages()[0],
              QString::fromUtf8("E' disponibile una versione più aggiornata del programma "
                                "(Versione 1.3), adesso il programma sarà chiuso e verrà aperto "
                                "un browser da dove puoi scaricare l'aggiornamento, dopo riavvia "
                                "il programma"));
    // The order matters: the page is opened before the check reports its end, and the program is
    // told to end last. The page opened is the folder, while the version was read from index.htm
    // in it.
    EXPECT_EQ(events, (QStringList{"open " + server.base() + "/virelo/", "finished", "end"}));
    EXPECT_EQ(server.paths(), std::vector<QByteArray>{"/virelo/index.htm"});
    EXPECT_FALSE(wait.isVisible());
}

TEST_F(UpdateCheckTest, TheSameOrAnOlderVersionIsUpToDate) {
    // The installed version is 1.2.0. A published 1.2 lacks the third number and still must not
    // count as newer.
    for (QByteArray published : {"1.2", "1.2.0", "1.1", "0.9"}) {
        TestHttpServer server([&](int) { return WithCookie("ver=" + published); });
        // Each round has a server on its own port, so the records are emptied and makeCheck()
        // writes the new address and replaces the check.
        events.clear();
        dialogs = ScriptedDialogs();
        makeCheck(server.base());
        start();
        ASSERT_TRUE(waitForEnd());
        // The message names the version published on the site, not the installed one, even when it
        // is older: 0.9 gives "Ver.0.9".
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QString::fromUtf8("Il tuo programma è già aggiornato all'ultima "
                                                "versione disponibile -> Ver.") +
                              published});
        EXPECT_EQ(events, QStringList{"finished"}) << published.toStdString();
    }
}

TEST_F(UpdateCheckTest, VersionsCompareAsWholeNumbersAndCookiesAreDecoded) {
    struct Case {
        Answer answer;
        QString published;
    };
    // Here the equals sign itself is encoded, so the cookie has no name until %3D is decoded. In
    // the second case below, decoding gives info=ver=1.3&lang=it, and the version has to be found
    // inside another cookie's value.
    Answer script;
    script.body = "<script>document.cookie = 'ver%3D1.3';</script>";
    const Case cases[] = {
        {WithCookie("ver=1.10"), "1.10"},  // 1.10 is newer than 1.2
        {WithCookie("info=ver%3D1.3%26lang%3Dit"), "1.3"},
        {script, "1.3"},
    };
    for (const Case& c : cases) {
        TestHttpServer server([&](int) { return c.answer; });
        events.clear();
        dialogs = ScriptedDialogs();
        makeCheck(server.base());
        start();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(dialogs.messages(), QStringList{update_text::NewerVersion(c.published)});
        EXPECT_EQ(events, (QStringList{"open " + server.base() + "/virelo/", "finished", "end"}));
    }
}

TEST_F(UpdateCheckTest, ACookieSetOnlyOnTheFourthTryIsFoundFifteenSecondsIn) {
    TestHttpServer server(
        [](int request) { return request < 4 ? Plain() : WithCookie("ver=1.3"); });
    makeCheck(server.base());
    start();
    for (int request = 1; request <= 3; ++request) {
        // Waiting for the request keeps the clock from running ahead of the server. If its answer
        // is still on the way when the 5 s pass, the try that fell due starts as soon as that
        // answer is handled, so the count comes out the same.
        ASSERT_TRUE(waitForRequests(server, request));
        EXPECT_TRUE(check->running());
        EXPECT_TRUE(wait.isVisible());
        timer.advanceMs(5000);
    }
    ASSERT_TRUE(waitForEnd());
    // Tries start at 0, 5, 10 and 15 s. The fourth answer needs no more fake time, so the clock
    // stands where the third advance left it.
    EXPECT_EQ(timer.nowMs() - startMs, 15000);
    EXPECT_EQ(server.requests(), 4);
    EXPECT_EQ(dialogs.messages(), QStringList{update_text::NewerVersion("1.3")});
    EXPECT_EQ(events.last(), "end");
}

TEST_F(UpdateCheckTest, NoCookieWithinTheLimitGivesTheConnectionMessageAfterSevenTries) {
    TestHttpServer server([](int) { return Plain(); });
    makeCheck(server.base());
    start();
    // Six advances of 5 s lead to the limit of 30 s. With the try made at once, that is seven
    // tries.
    for (int request = 1; request <= 6; ++request) {
        ASSERT_TRUE(waitForRequests(server, request));
        timer.advanceMs(5000);
    }
    // At the limit: the last try.
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requests(), 7);
    // The last answer ends the check by itself, so the further 5 s allowed for a slow one are not
    // used.
    EXPECT_EQ(timer.nowMs() - startMs, 30000);
    EXPECT_EQ(dialogs.messages(), QStringList{kConnection});
    EXPECT_EQ(events, QStringList{"finished"});
}

TEST_F(UpdateCheckTest, ARefusedPortEndsWithTheConnectionMessage) {
    makeCheck(QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::ClosedPort()));
    start();
    // One jump is enough, because the fake timer runs each wake-up that falls due on the way at
    // its own time.
    timer.advanceMs(30000);
    // The last try is refused at once: the check ends without the extra 5 s.
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(timer.nowMs() - startMs, 30000);
    EXPECT_EQ(dialogs.messages(), QStringList{kConnection});
    EXPECT_EQ(events, QStringList{"finished"});
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersIsDroppedFiveSecondsAfterTheLimit) {
    TestHttpServer server([](int) {
        Answer held;
        held.hold = true;
        return held;
    });
    makeCheck(server.base());
    start();
    ASSERT_TRUE(waitForRequests(server, 1));
    // The limit is 30 s and a try still open then gets 5 s more, so the check ends at 35000 ms and
    // is still running 1 ms earlier.
    timer.advanceMs(34999);
    EXPECT_TRUE(check->running());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    timer.advanceMs(1);
    // No pumping is needed: the last wake-up runs inside advanceMs() and ends the check there.
    EXPECT_FALSE(check->running());
    EXPECT_EQ(dialogs.messages(), QStringList{kConnection});
    EXPECT_EQ(server.requests(), 1);  // one try at a time, never a second beside it
}

TEST_F(UpdateCheckTest, TheEventLoopServesTheWindowWhileTheServerTakesTenSeconds) {
    TestHttpServer server([](int) {
        Answer held = WithCookie("ver=1.2");
        held.hold = true;
        return held;
    });
    makeCheck(server.base());
    start();
    ASSERT_TRUE(waitForRequests(server, 1));

    bool served = false;
    // A timer of 0 ms fires only when control returns to the event loop, so it would not be served
    // if the check blocked while waiting.
    QTimer::singleShot(0, [&] { served = true; });
    ASSERT_TRUE(PumpUntil([&] { return served; }));
    EXPECT_TRUE(check->running());

    // The polls at 5 and 10 s fall due while the first try is open and start no second one. The
    // answer then brings the cookie, so nothing follows it and the count stays at 1.
    timer.advanceMs(5000);
    timer.advanceMs(5000);
    server.releaseHeld();  // the answer after 10 s
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QString::fromUtf8("Il tuo programma è già aggiornato all'ultima "
                                            "versione disponibile -> Ver.1.2")});
}

TEST_F(UpdateCheckTest, ACookieWithoutAReadableVersionEndsTheCheckQuietly) {
    // The last case ends in the letters ver=9.9, so a search for "ver=" anywhere in the text would
    // wrongly find a version. The whole name has to match.
    for (QByteArray cookie : {"lang=it", "ver=abc", "server=9.9"}) {
        TestHttpServer server([&](int) { return WithCookie(cookie); });
        events.clear();
        dialogs = ScriptedDialogs();
        makeCheck(server.base());
        start();
        ASSERT_TRUE(waitForEnd());
        EXPECT_TRUE(dialogs.messages().isEmpty()) << cookie.toStdString();
        EXPECT_EQ(events, QStringList{"finished"});
        // Finding a cookie ends the wait even when it holds no version, so there is no second try
        // and no connection message.
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST_F(UpdateCheckTest, ACheckAlreadyRunningIsNotStartedAgain) {
    TestHttpServer server([](int) {
        Answer held = WithCookie("ver=1.2");
        held.hold = true;
        return held;
    });
    makeCheck(server.base());
    start();
    // The second call must leave the running check alone: a restart would show up below as another
    // request, message or finished event.
    check->runAutomatic();
    ASSERT_TRUE(waitForRequests(server, 1));
    server.releaseHeld();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(events, QStringList{"finished"});
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(UpdateCheckTest, ABrowserThatCannotBeOpenedIsToldWithTheAddress) {
    TestHttpServer server([](int) { return WithCookie("ver=2.0"); });
    browserWorks = false;
    makeCheck(server.base());
    start();
    ASSERT_TRUE(waitForEnd());
    QString page = server.base() + "/virelo/";
    EXPECT_EQ(dialogs.messages(),
              (QStringList{update_text::NewerVersion("2.0"), update_text::NoBrowser(page)}));
    EXPECT_TRUE(dialogs.messages()[1].contains(page));
    // The address is recorded before the opener reports failure. The program still ends, and the
    // second message gives the user the address to open by hand.
    EXPECT_EQ(events, (QStringList{"open " + page, "finished", "end"}));
}

TEST_F(UpdateCheckTest, TheManualCheckOnlyOpensTheDownloadPage) {
    TestHttpServer server([](int) { return WithCookie("ver=9.9"); });
    makeCheck(server.base());
    check->runManual();
    EXPECT_FALSE(check->running());
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(events, QStringList{"open " + server.base() + "/virelo/"});
    EXPECT_TRUE(dialogs.shown().empty());
    // The manual check does not ask the site for its version, so even the 9.9 offered here goes
    // unread.
    EXPECT_EQ(server.requests(), 0);

    // The same check is used again, and this time the failing opener leads to the message with the
    // address.
    browserWorks = false;
    check->runManual();
    EXPECT_EQ(dialogs.messages(), QStringList{update_text::NoBrowser(server.base() + "/virelo/")});
}

TEST_F(UpdateCheckTest, TheStartUpQuestionRunsTheCheckOnYesOnly) {
    TestHttpServer server([](int) { return WithCookie("ver=1.2"); });
    makeCheck(server.base());
    const QString title = QStringLiteral("Virelo - Ver. 1.2.0 - titolo ");

    dialogs.answerNo();
    // The return value tells whether a check was started.
    EXPECT_FALSE(check->offerAtStartUp(title));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const ScriptedDialogs::Shown& question = dialogs.shown()[0];
    EXPECT_EQ(question.kind, ScriptedDialogs::Shown::Kind::Question);
    EXPECT_EQ(question.text,
              QString::fromUtf8("Controllo se ci sono aggiornamenti del programma Virelo? Per "
                                "l'operazione occorre essere collegati ad Internet ed impiegherà "
                                "alcuni secondi.."));
    EXPECT_EQ(question.icon, BoxIcon::Information);
    EXPECT_EQ(question.defaultAnswer, DefaultAnswer::No);
    EXPECT_EQ(question.title, title);
    EXPECT_FALSE(wait.isVisible());

    dialogs.answerYes();
    EXPECT_TRUE(check->offerAtStartUp(title));
    // The check is already under way when the call returns, before the event loop has run.
    EXPECT_TRUE(wait.isVisible());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requests(), 1);
    // Questions are kept in shown() but not in messages(), so the one message is the result of the
    // check.
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(UpdateCheckTest, AnUnusableSiteIsReportedAndNothingRuns) {
    // The address is well formed but not a web one. The message repeats it, so the user can find
    // the wrong setting.
    makeCheck(QStringLiteral("ftp://files.example"));
    check->runAutomatic();
    EXPECT_FALSE(check->running());
    EXPECT_FALSE(wait.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains("ftp://files.example"));
    check->runManual();
    // The manual check reports the bad site too, each time it is asked. Neither way opens a page
    // or emits finished.
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(UpdateCheckTest, TheSiteVariableOverridesTheSettingsFile) {
    TestHttpServer server([](int) { return WithCookie("ver=1.2"); });
    makeCheck(QStringLiteral("https://unused.example"));
    // Set only after the check was made, so this also shows that the site is looked up when the
    // check runs, not when it is built.
    ScopedEnv variable(kUpdateSiteVariable, server.base().toUtf8());
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(UpdateCheckTest, ACheckDestroyedWhileWaitingLeavesNothingBehind) {
    TestHttpServer server([](int) {
        Answer held = WithCookie("ver=1.3");
        held.hold = true;
        return held;
    });
    makeCheck(server.base());
    start();
    ASSERT_TRUE(waitForRequests(server, 1));
    // Destroyed with its request still open and a wake-up still set, the check must withdraw both.
    check.reset();
    server.releaseHeld();
    // Goes well past the 35 s at which the wait would have ended, so a wake-up left in the timer
    // would run here.
    timer.advanceMs(60000);
    bool served = false;
    // A full turn of the event loop gives a late network answer the chance to arrive before the
    // records are checked.
    QTimer::singleShot(0, [&] { served = true; });
    ASSERT_TRUE(PumpUntil([&] { return served; }));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

}  // namespace
}  // namespace virelo
