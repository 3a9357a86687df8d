#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <vector>

namespace virelo::testing {

// A small HTTP/1.1 server on the loopback address, on a free port, run by
// the test's own event loop. Each request gets the answer the script gives
// for its number (1, 2, ...); every answer closes its connection.
class TestHttpServer : public QObject {
  public:
    struct Answer {
        int status = 200;
        QList<QByteArray> headers;  // whole lines, "Set-Cookie: ver=1.3"
        QByteArray body = "<html><body>Virelo</body></html>";
        bool hold = false;     // answered only by releaseHeld()
        bool endless = false;  // the body never ends (no length; streamed while read)
    };
    using Script = std::function<Answer(int request)>;

    explicit TestHttpServer(Script script);

    // "http://127.0.0.1:PORT"
    QString base() const;
    // Requests received so far, and their paths.
    int requests() const { return static_cast<int>(paths_.size()); }
    const std::vector<QByteArray>& paths() const { return paths_; }
    // Sends the held answers.
    void releaseHeld();
    // Bytes of endless bodies written, and whether their readers went away.
    qint64 streamedBytes() const { return streamed_; }
    int closedByClient() const { return closedByClient_; }

    // A loopback port on which nothing listens.
    static quint16 ClosedPort();

  private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Answer& answer);
    void stream(QTcpSocket* socket);

    Script script_;
    QTcpServer server_;
    std::vector<QByteArray> paths_;
    std::vector<std::pair<QPointer<QTcpSocket>, Answer>> held_;
    qint64 streamed_ = 0;
    int closedByClient_ = 0;
};

}  // namespace virelo::testing
