/*
 * Runs a private PulseAudio daemon and, on request, a parec process that records what is played
 * into its null sink. Starting builds a temporary folder, an environment that points into it and a
 * Unix socket, then polls with pactl until the daemon answers. The methods that start something
 * report failure as a text and success as an empty string. Recording needs a started daemon, since
 * the recorder reaches it through the same socket. Stopping ends the recorder, the daemon and the
 * folder, in that order, and the destructor does the same.
 */
#include "tests/wavanalyser/sound_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "tests/support/event_pump.h"

namespace virelo::testing {
namespace {

// The child dies with the test process, so that no daemon is ever left.
void DieWithParent(QProcess& process) {
    // The modifier runs in the child between fork and exec, so it has to be set before start().
    // The kernel ties this signal to the thread that started the child, not only to the process.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks politely first and kills only after five seconds. A null pointer is accepted, so stopping
// twice, or stopping what was not started, does nothing.
void End(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

}  // namespace

SoundServer::~SoundServer() {
    stop();
}

std::string SoundServer::start() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString control = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (daemon.isEmpty() || control.isEmpty())
        return "pulseaudio or pactl is not installed (scripts/install-deps.sh installs them)";
    folder_ = std::make_unique<TempFolder>();
    const QString root = QString::fromStdString(folder_->path());
    for (const char* sub : {"runtime", "state", "config"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // address() is built from this path, so it is of use only after start() has come this far.
    socket_ = root + QStringLiteral("/runtime/native");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), root + QStringLiteral("/state"));
    // Values inherited from the caller's session could lead to another sound server or session
    // bus, so they are removed from the copy.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    daemon_ = std::make_unique<QProcess>();
    DieWithParent(*daemon_);
    daemon_->setProcessEnvironment(environment);
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    daemon_->setStandardOutputFile(root + QStringLiteral("/daemon.log"));
    // -n: no default modules; the null sink without rewinds plays in real
    // time (with rewinds it stalls for a second and more between writes).
    daemon_->start(
        daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                 QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                 QStringLiteral("--system=no"), QStringLiteral("--no-cpu-limit"),
                 QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                 QStringLiteral("--log-target=stderr"),
                 QStringLiteral("--load=module-null-sink sink_name=%1 norewinds=1").arg(sinkName()),
                 QStringLiteral("--load=module-native-protocol-unix socket=%1 "
                                "auth-anonymous=1")
                     .arg(socket_)});
    if (!daemon_->waitForStarted(5000))
        return "pulseaudio did not start: " + daemon_->errorString().toStdString();

    auto answers = [&] {
        // The socket file alone does not show that the daemon is ready. Once it exists, pactl must
        // also connect and exit with 0.
        if (daemon_->state() == QProcess::NotRunning || !QFileInfo::exists(socket_))
            return false;
        QProcess info;
        info.start(control, {QStringLiteral("--server=") + address(), QStringLiteral("info")});
        return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    };
    if (!PumpUntil(answers, 15000) || daemon_->state() == QProcess::NotRunning) {
        // The log is read before stop(), which gives up the folder that holds it.
        QFile log(root + QStringLiteral("/daemon.log"));
        log.open(QIODevice::ReadOnly);
        const std::string why = "pulseaudio did not answer: " + log.readAll().toStdString();
        stop();
        return why;
    }
    return {};
}

std::string SoundServer::startRecording(const std::string& path, int rate) {
    const QString recorder = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (recorder.isEmpty())
        return "parec is not installed";
    recorder_ = std::make_unique<QProcess>();
    DieWithParent(*recorder_);
    // With --raw, parec writes bare samples to its standard output, so the file has no WAV header.
    recorder_->setStandardOutputFile(QString::fromStdString(path));
    recorder_->start(
        recorder, {QStringLiteral("--server=") + address(),
                   QStringLiteral("--device=%1.monitor").arg(sinkName()), QStringLiteral("--raw"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                   QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!recorder_->waitForStarted(5000))
        return "parec did not start: " + recorder_->errorString().toStdString();
    return {};
}

void SoundServer::stopRecording() {
    End(recorder_);
}

void SoundServer::stop() {
    // The recorder is a client of the daemon and goes first; the folder goes last because the
    // daemon's socket and log are in it.
    End(recorder_);
    End(daemon_);
    folder_.reset();
}

}  // namespace virelo::testing
