/*
 * Plays a web server for the update tests inside their own thread, so requests are read and
 * answers sent only while the test runs the event loop. A new socket is read until its request
 * head is complete; the script then supplies the answer, which is sent or held for releaseHeld().
 * An endless body is fed on as the socket drains, until the client leaves.
 */
#include "tests/update/test_http_server.h"

#include <gtest/gtest.h>

namespace virelo::testing {
namespace {

constexpr qsizetype kChunk = 16 * 1024;
const char* const kRequestBuffer = "virelo_request";

QByteArray Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

TestHttpServer::TestHttpServer(Script script) : script_(std::move(script)) {
    // Port 0 lets the system pick a free one, which base() reads back. A constructor cannot use
    // ASSERT, which returns from the function.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0)) << server_.errorString().toStdString();
    connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

QString TestHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

quint16 TestHttpServer::ClosedPort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The number has to be read before close(), since a server that is not listening reports port
    // 0.
    quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The socket is still emitting its signal here, so it is deleted later from the event
        // loop. Held answers keep a QPointer that turns null then.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket) {
    // A request may arrive in pieces, so the bytes are kept on the socket until the blank line
    // that ends the head. The answered mark limits a connection to one answer.
    QByteArray request = socket->property(kRequestBuffer).toByteArray() + socket->readAll();
    socket->setProperty(kRequestBuffer, request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    paths_.push_back(requestLine.size() > 1 ? requestLine[1] : QByteArray());
    // The path was stored just above, so requests() already counts this request and the first one
    // gets number 1.
    Answer reply = script_(requests());
    if (reply.hold) {
        held_.emplace_back(socket, reply);
    } else {
        answer(socket, reply);
    }
}

void TestHttpServer::releaseHeld() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& [socket, reply] : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            answer(socket, reply);
    }
}

void TestHttpServer::answer(QTcpSocket* socket, const Answer& reply) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + Reason(reply.status) +
                      "\r\nContent-Type: text/html\r\n";
    for (const QByteArray& line : reply.headers)
        head += line + "\r\n";
    // Without a length the client can take only the closing of the connection as the end of the
    // body.
    if (!reply.endless)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    if (!reply.endless) {
        // Closes only after the bytes still queued have been written.
        socket->disconnectFromHost();
        return;
    }
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { stream(socket); });
    // Connected for endless answers only, so ordinary closings are not counted.
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedByClient_; });
    stream(socket);
}

void TestHttpServer::stream(QTcpSocket* socket) {
    // Keeps a little queued: more follows each time the reader takes some.
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kChunk)
        return;
    // At most 16 KiB were waiting, so no more than 32 KiB are queued after this.
    QByteArray chunk(kChunk, 'x');
    socket->write(chunk);
    streamed_ += chunk.size();
}

}  // namespace virelo::testing
