#include "support/http_test_server.h"

#include <QBuffer>
#include <QImage>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Self-signed, issued to 127.0.0.1 and localhost, valid until 2126.
constexpr char certificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUWlwKbUtRtx6jx06seusFJMNJntowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwNjA2NTMwNFoYDzIxMjYxMTEy
MDY1MzA0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATqQGkrErVGmzSCf7Tl8uDlqfwHlhBbscehAP7gJ6geOQAN1MuzdFIS
XJWmyhdMAFvA0RQsklBv5y1eF4Tvgkqgo28wbTAdBgNVHQ4EFgQUEtmZTHDYMhpr
uoDDoW88UKTN0x8wHwYDVR0jBBgwFoAUEtmZTHDYMhpruoDDoW88UKTN0x8wDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDRwAwRAIgP3vvetmoJpjLpe0p3nsEZawebw7l/pmSsxjya3Y9Y1QCIDe6
a7U74MeHKGlAWnQ4T98FnH//AH9N7ryUs6YsM5F3
-----END CERTIFICATE-----
)";

constexpr char privateKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgeNL3aJUihQpSU8kI
Nuo+VC7/XFxzBbHbxvZ4rx6vAvqhRANCAATqQGkrErVGmzSCf7Tl8uDlqfwHlhBb
scehAP7gJ6geOQAN1MuzdFISXJWmyhdMAFvA0RQsklBv5y1eF4Tvgkqg
-----END PRIVATE KEY-----
)";

// A long body is written a block at a time, a few blocks ahead of the client at most.
constexpr qint64 streamBlock = 64 * 1024;
constexpr qint64 maxUnsent = 4 * streamBlock;

} // namespace

// One client connection: answers its requests one after another (keep-alive), each as the
// server's reply for its target says.
class HttpTestConnection final : public QObject {
public:
    HttpTestConnection(HttpTestServer &server, QTcpSocket *socket)
        : QObject(&server), server_(server), socket_(socket)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &HttpTestConnection::handleNext);
        connect(socket_, &QTcpSocket::bytesWritten, this, &HttpTestConnection::pump);
        connect(socket_, &QTcpSocket::disconnected, this, [this] { server_.forget(this); });
        drip_.setSingleShot(true);
        connect(&drip_, &QTimer::timeout, this, &HttpTestConnection::pump);
        handleNext();
    }

private:
    void handleNext()
    {
        input_.append(socket_->readAll());
        const qsizetype headEnd = input_.indexOf("\r\n\r\n");
        if (answering_ || headEnd < 0)
            return;
        const QByteArray head = input_.left(headEnd);
        input_.remove(0, headEnd + 4);
        const QString target = QString::fromLatin1(head.split(' ').value(1));
        server_.requested_.append(target);
        server_.lastRequests_.insert(target, head);
        answering_ = true;
        QTimer::singleShot(server_.latencyMs_, this, [this, target] { respond(target); });
    }

    void respond(const QString &target)
    {
        reply_ = server_.replies_.value(target, {.status = 404, .body = "not found"});
        if (reply_.length < 0)
            reply_.length = reply_.body.size();
        sent_ = 0;
        end_ = reply_.cut == HttpReply::Cut::None ? reply_.length : reply_.cutAfter;
        if (end_ < 0) {
            stop();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply_.status) + " Reply\r\n";
        if (!reply_.location.isEmpty())
            head += "Location: " + reply_.location + "\r\n";
        head += reply_.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                               : "Content-Length: " + QByteArray::number(reply_.length) + "\r\n";
        socket_->write(head + "\r\n");
        streaming_ = true;
        pump();
    }

    // Writes the body while the client reads it, then ends the answer as the reply says.
    void pump()
    {
        while (streaming_ && !drip_.isActive() && socket_->bytesToWrite() < maxUnsent) {
            if (sent_ >= end_) {
                streaming_ = false;
                stop();
                return;
            }
            const qint64 size = std::min(reply_.dripMs > 0 ? 1 : streamBlock, end_ - sent_);
            const QByteArray data = reply_.body.mid(sent_, size).leftJustified(size, 'x');
            socket_->write(reply_.chunked ? QByteArray::number(size, 16) + "\r\n" + data + "\r\n"
                                          : data);
            sent_ += size;
            if (reply_.dripMs > 0)
                drip_.start(reply_.dripMs);
        }
    }

    void stop()
    {
        switch (reply_.cut) {
        case HttpReply::Cut::None:
            if (reply_.chunked)
                socket_->write("0\r\n\r\n");
            answering_ = false;
            handleNext();
            return;
        case HttpReply::Cut::Close:
            socket_->disconnectFromHost();
            return;
        case HttpReply::Cut::Reset:
            // Gives the client time to read what was sent before the reset throws it away.
            socket_->flush();
            QTimer::singleShot(50, this, &HttpTestConnection::reset);
            return;
        case HttpReply::Cut::Stall:
            return;
        }
    }

    void reset()
    {
        const linger hardClose{1, 0};
        ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hardClose,
                     sizeof hardClose);
        socket_->abort();
        server_.forget(this);
    }

    HttpTestServer &server_;
    QTcpSocket *socket_;
    QByteArray input_;
    bool answering_ = false;
    bool streaming_ = false;
    HttpReply reply_;
    qint64 sent_ = 0;
    qint64 end_ = 0;
    QTimer drip_;
};

HttpTestServer::HttpTestServer(Transport transport)
    : scheme_(transport == Transport::Tls ? u"https"_s : u"http"_s)
{
    if (transport == Transport::Tls) {
        auto *server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec));
        server->setSslConfiguration(configuration);
        listener_ = server;
    } else {
        listener_ = new QTcpServer(this);
    }
    connect(listener_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = listener_->nextPendingConnection())
            connections_.insert(new HttpTestConnection(*this, socket));
    });
    if (!listener_->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpTestServer: cannot listen on 127.0.0.1: %s",
               qPrintable(listener_->errorString()));
}

QSslCertificate HttpTestServer::certificate()
{
    return QSslCertificate(QByteArray(certificatePem));
}

QByteArray HttpTestServer::picture(const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(width % 256, height % 256, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("HttpTestServer: cannot encode a %s picture", format);
    return bytes;
}

void HttpTestServer::forget(HttpTestConnection *connection)
{
    if (connections_.remove(connection))
        connection->deleteLater();
}
