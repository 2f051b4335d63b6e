#include "support/http_test_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>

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

constexpr qint64 streamBlock = 64 * 1024;
constexpr qint64 maxUnsent = 4 * streamBlock;

QByteArray filler(qint64 size)
{
    return QByteArray(qsizetype(size), 'x');
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray contentTypeOf(const QString &target)
{
    const QString path = target.section(QLatin1Char('?'), 0, 0).toLower();
    if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (path.endsWith(QLatin1String(".gif")))
        return "image/gif";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".bmp")))
        return "image/bmp";
    return "text/html";
}

QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// LZW with a clear code before every second pixel, so the code width stays at three bits and
// no dictionary is needed. Large but valid.
QByteArray gifBytes(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    QByteArray out("GIF89a");
    auto put16 = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    put16(width);
    put16(height);
    out.append(char(0x81)); // global colour table of four entries
    out.append('\0');
    out.append('\0');
    const QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170),
                                 qRgb(255, 255, 255)};
    for (const QRgb colour : palette) {
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append(',');
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.append('\0');
    out.append('\2'); // minimum code size

    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    auto emitCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            packed.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    constexpr int clearCode = 4;
    constexpr int endCode = 5;
    int index = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++index) {
            if (index % 2 == 0)
                emitCode(clearCode);
            emitCode(qGray(image.pixel(x, y)) / 64);
        }
    }
    emitCode(endCode);
    if (bitCount > 0)
        packed.append(char(bits & 0xff));
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

} // namespace

// One client connection: reads requests one after another (keep-alive) and answers each as
// the server's rule for its target says.
class HttpTestConnection final : public QObject {
public:
    HttpTestConnection(HttpTestServer &server, QTcpSocket *socket)
        : QObject(&server), server_(server), socket_(socket)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &HttpTestConnection::onReadable);
        connect(socket_, &QTcpSocket::bytesWritten, this, &HttpTestConnection::pump);
        connect(socket_, &QTcpSocket::disconnected, this, [this] { server_.forget(this); });
        drip_.setParent(this);
        connect(&drip_, &QTimer::timeout, this, &HttpTestConnection::dripOne);
        onReadable();
    }

    ~HttpTestConnection() override
    {
        socket_->disconnect(this);
        socket_->abort();
    }

private:
    void onReadable()
    {
        input_.append(socket_->readAll());
        handleNext();
    }

    void handleNext()
    {
        if (answering_)
            return;
        const qsizetype headEnd = input_.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = input_.left(headEnd).split('\n');
        input_.remove(0, headEnd + 4);

        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QString target = QString::fromLatin1(requestLine.value(1));
        const QByteArray version = requestLine.value(2);
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                headers.insert(lines[i].left(colon).trimmed().toLower(),
                               lines[i].mid(colon + 1).trimmed());
        }
        input_.remove(0, headers.value("content-length").toLongLong());
        const QByteArray connection = headers.value("connection").toLower();
        closeAfter_ =
            connection == "close" || (version == "HTTP/1.0" && connection != "keep-alive");
        answering_ = true;
        server_.record(target, headers);

        if (server_.latencyMs_ > 0)
            QTimer::singleShot(server_.latencyMs_, this, [this, target] { respond(target); });
        else
            respond(target);
    }

    void respond(const QString &target)
    {
        const HttpTestServer::Rule rule = server_.ruleFor(target);
        const HttpTestServer::Content content = server_.contentFor(target);
        const QByteArray body = content.found ? content.bytes : filler(4096);
        const QByteArray type = contentTypeOf(target);
        using Kind = HttpTestServer::Kind;
        switch (rule.kind) {
        case Kind::Serve:
            if (!content.found) {
                answerStatus(404);
                return;
            }
            writeHead(200, {"Content-Type: " + type, contentLength(body.size())});
            socket_->write(body);
            endResponse();
            return;
        case Kind::Status:
            answerStatus(rule.status);
            return;
        case Kind::Reset:
            if (rule.amount < 0) {
                reset();
                return;
            }
            writeHead(200, {"Content-Type: " + type, "Transfer-Encoding: chunked"});
            socket_->write(chunk(filler(rule.amount)));
            socket_->flush();
            // Give the client time to read the bytes before the reset throws them away.
            QTimer::singleShot(50, this, &HttpTestConnection::reset);
            return;
        case Kind::StallBeforeHeaders:
            return;
        case Kind::StallAfterHeaders:
            writeHead(200, {"Content-Type: " + type, contentLength(body.size())});
            return;
        case Kind::ShortBody:
            writeHead(200, {"Content-Type: " + type, contentLength(body.size())});
            socket_->write(body.left(qsizetype(rule.amount)));
            socket_->disconnectFromHost();
            return;
        case Kind::ShortChunked:
            writeHead(200, {"Content-Type: " + type, "Transfer-Encoding: chunked"});
            socket_->write(chunk(body.left(qsizetype(rule.amount))));
            socket_->disconnectFromHost();
            return;
        case Kind::Redirect:
            writeHead(rule.status, {"Location: " + rule.location.toUtf8(), contentLength(0)});
            endResponse();
            return;
        case Kind::HugeLength:
            writeHead(200, {"Content-Type: " + type, contentLength(rule.amount)});
            streaming_ = Stream::Filler;
            streamLeft_ = rule.amount;
            pump();
            return;
        case Kind::EndlessChunked:
            writeHead(200, {"Content-Type: " + type, "Transfer-Encoding: chunked"});
            streaming_ = Stream::EndlessChunks;
            pump();
            return;
        case Kind::Chunked:
            writeHead(200, {"Content-Type: " + type, "Transfer-Encoding: chunked"});
            for (qsizetype at = 0; at < body.size(); at += 1000)
                socket_->write(chunk(body.mid(at, 1000)));
            socket_->write("0\r\n\r\n");
            endResponse();
            return;
        case Kind::Drip:
            writeHead(200, {"Content-Type: " + type, contentLength(body.size())});
            dripBytes_ = body;
            dripSent_ = 0;
            drip_.start(rule.intervalMs);
            return;
        }
    }

    static QByteArray contentLength(qint64 length)
    {
        return "Content-Length: " + QByteArray::number(length);
    }

    void writeHead(int status, const QList<QByteArray> &headers)
    {
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        for (const QByteArray &header : headers)
            head += header + "\r\n";
        head += closeAfter_ ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        socket_->write(head);
    }

    void answerStatus(int status)
    {
        const QByteArray body = "status " + QByteArray::number(status);
        writeHead(status, {"Content-Type: text/plain", contentLength(body.size())});
        socket_->write(body);
        endResponse();
    }

    void endResponse()
    {
        answering_ = false;
        if (closeAfter_)
            socket_->disconnectFromHost();
        else
            handleNext();
    }

    void reset()
    {
        const qintptr descriptor = socket_->socketDescriptor();
        if (descriptor >= 0) {
            const linger hardClose{1, 0};
            ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
        }
        socket_->abort();
        server_.forget(this);
    }

    // Keeps a few blocks queued while the client reads, so an endless body never piles up here.
    void pump()
    {
        while (streaming_ != Stream::None && socket_->bytesToWrite() < maxUnsent &&
               socket_->state() == QAbstractSocket::ConnectedState) {
            if (streaming_ == Stream::EndlessChunks) {
                socket_->write(chunk(filler(streamBlock)));
                continue;
            }
            const qint64 size = std::min(streamBlock, streamLeft_);
            socket_->write(filler(size));
            streamLeft_ -= size;
            if (streamLeft_ == 0) {
                streaming_ = Stream::None;
                endResponse();
            }
        }
    }

    void dripOne()
    {
        socket_->write(dripBytes_.mid(dripSent_++, 1));
        if (dripSent_ >= dripBytes_.size()) {
            drip_.stop();
            endResponse();
        }
    }

    enum class Stream { None, Filler, EndlessChunks };

    HttpTestServer &server_;
    QTcpSocket *socket_;
    QByteArray input_;
    bool answering_ = false;
    bool closeAfter_ = false;
    Stream streaming_ = Stream::None;
    qint64 streamLeft_ = 0;
    QTimer drip_;
    QByteArray dripBytes_;
    qsizetype dripSent_ = 0;
};

HttpTestServer::HttpTestServer(Transport transport, QObject *parent)
    : QObject(parent), transport_(transport)
{
    if (transport_ == Transport::Tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(QByteArray(privateKeyPem), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        listener_ = std::move(server);
    } else {
        listener_ = std::make_unique<QTcpServer>();
    }
    listener_->setMaxPendingConnections(1000);
    connect(listener_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpTestServer::acceptConnections);
    if (!listener_->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpTestServer: cannot listen on 127.0.0.1: %s",
               qPrintable(listener_->errorString()));
}

HttpTestServer::~HttpTestServer()
{
    listener_->close();
    const QSet<HttpTestConnection *> open = connections_;
    connections_.clear();
    qDeleteAll(open);
}

quint16 HttpTestServer::port() const
{
    return listener_->serverPort();
}

QString HttpTestServer::url(const QString &path) const
{
    const QString scheme =
        transport_ == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
    return scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) + path;
}

QSslCertificate HttpTestServer::certificate()
{
    return QSslCertificate(QByteArray(certificatePem));
}

void HttpTestServer::addFile(const QString &path, const QByteArray &bytes)
{
    files_.insert(path, bytes);
}

void HttpTestServer::serveFolder(const QString &folder)
{
    folder_ = QDir::cleanPath(folder);
}

void HttpTestServer::setLatency(int milliseconds)
{
    latencyMs_ = milliseconds;
}

void HttpTestServer::answerStatus(const QString &path, int status)
{
    rules_.insert(path, {Kind::Status, status, -1, 0, {}});
}

void HttpTestServer::resetConnection(const QString &path, qint64 afterBodyBytes)
{
    rules_.insert(path, {Kind::Reset, 200, afterBodyBytes, 0, {}});
}

void HttpTestServer::stallBeforeHeaders(const QString &path)
{
    rules_.insert(path, {Kind::StallBeforeHeaders, 200, -1, 0, {}});
}

void HttpTestServer::stallAfterHeaders(const QString &path)
{
    rules_.insert(path, {Kind::StallAfterHeaders, 200, -1, 0, {}});
}

void HttpTestServer::sendShortBody(const QString &path, qint64 sentBytes)
{
    rules_.insert(path, {Kind::ShortBody, 200, sentBytes, 0, {}});
}

void HttpTestServer::sendShortChunked(const QString &path, qint64 sentBytes)
{
    rules_.insert(path, {Kind::ShortChunked, 200, sentBytes, 0, {}});
}

void HttpTestServer::redirect(const QString &path, const QString &location, int status)
{
    rules_.insert(path, {Kind::Redirect, status, -1, 0, location});
}

void HttpTestServer::announceHugeLength(const QString &path, qint64 length)
{
    rules_.insert(path, {Kind::HugeLength, 200, length, 0, {}});
}

void HttpTestServer::sendEndlessChunked(const QString &path)
{
    rules_.insert(path, {Kind::EndlessChunked, 200, -1, 0, {}});
}

void HttpTestServer::sendChunked(const QString &path)
{
    rules_.insert(path, {Kind::Chunked, 200, -1, 0, {}});
}

void HttpTestServer::drip(const QString &path, int intervalMs)
{
    rules_.insert(path, {Kind::Drip, 200, -1, intervalMs, {}});
}

QByteArray HttpTestServer::lastHeader(const QString &path, const QByteArray &name) const
{
    return lastHeaders_.value(path).value(name.toLower());
}

QByteArray HttpTestServer::picture(const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / std::max(1, width - 1), (y * 7) % 256, 128));
    }
    if (qstricmp(format, "GIF") == 0)
        return gifBytes(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("HttpTestServer: cannot encode a %s picture", format);
    return bytes;
}

void HttpTestServer::acceptConnections()
{
    while (QTcpSocket *socket = listener_->nextPendingConnection())
        connections_.insert(new HttpTestConnection(*this, socket));
}

void HttpTestServer::forget(HttpTestConnection *connection)
{
    if (connections_.remove(connection))
        connection->deleteLater();
}

void HttpTestServer::record(const QString &target, QHash<QByteArray, QByteArray> headers)
{
    requested_.append(target);
    lastHeaders_.insert(target, std::move(headers));
}

HttpTestServer::Rule HttpTestServer::ruleFor(const QString &target) const
{
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    return rules_.value(target, rules_.value(path));
}

HttpTestServer::Content HttpTestServer::contentFor(const QString &target) const
{
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    for (const QString &candidate : {target, path}) {
        const auto file = files_.constFind(candidate);
        if (file != files_.cend())
            return {true, file.value()};
    }
    if (folder_.isEmpty())
        return {};
    const QString local =
        QDir::cleanPath(folder_ + QLatin1Char('/') + QUrl::fromPercentEncoding(path.toLatin1()));
    if (!local.startsWith(folder_ + QLatin1Char('/')))
        return {};
    QFile file(local);
    if (!QFileInfo(local).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return {true, file.readAll()};
}
