#include "updater/fetch.h"

#include "updater/failure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopedPointer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace updater
{

namespace
{

constexpr qint64 chunkSize = 1 << 16;
// A download that receives nothing for this long is given up.
constexpr int stallMs = 60000;

[[noreturn]] void fail(const QString& reason)
{
    throw Failure(Failure::Fetch, reason);
}

// Writes all of `bytes`; false with the reason in `error` when the disk does
// not take them (Qt's own text is empty of meaning there, errno is not).
bool writeAll(QSaveFile& file, const char* bytes, qint64 size, QString& error)
{
    errno = 0;
    if (file.write(bytes, size) == size)
        return true;
    error = file.fileName() + QStringLiteral(": ") +
            (errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString());
    return false;
}

// The length the final response announced. After redirects Qt may keep the
// earlier responses' values in front of it ("0, 200428").
std::optional<qint64> announcedLength(const QNetworkReply& reply)
{
    const QByteArray raw = reply.rawHeader("Content-Length");
    if (raw.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 length = raw.split(',').last().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

bool getNetFile(const QString& source, const QString& archive, const Progress& progress)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(source + QStringLiteral(": ") + in.errorString());
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        fail(archive + QStringLiteral(": ") + out.errorString());
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            fail(source + QStringLiteral(": ") + in.errorString());
        if (n == 0)
            break;
        QString error;
        if (!writeAll(out, buffer.constData(), n, error))
            fail(error);
        done += n;
        if (progress)
            progress(done, total);
    }
    if (!out.commit())
        fail(archive + QStringLiteral(": ") + out.errorString());
    return true;
}

void getInetFile(const QString& address, const QString& archive, const Progress& progress,
                 QNetworkAccessManager* manager)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        fail(QStringLiteral("Неверный адрес: ") + address);

    std::unique_ptr<QNetworkAccessManager> own;
    if (!manager) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }
    QSaveFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        fail(archive + QStringLiteral(": ") + file.errorString());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    // The body as it was sent, so that its length is the announced one.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(stallMs);
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(manager->get(request));

    qint64 received = 0;
    QString writeError;
    // Only the body of a 200 is the archive; redirects' and errors' bodies
    // are read and dropped.
    auto take = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty() || !writeError.isEmpty() ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        if (!writeAll(file, bytes.constData(), bytes.size(), writeError)) {
            reply->abort();
            return;
        }
        received += bytes.size();
    };
    QObject::connect(reply.data(), &QNetworkReply::readyRead, take);
    if (progress)
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, progress);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!reply->isFinished()) {
        // The program is ending (its event loops were told to quit).
        reply->abort();
        fail(QStringLiteral("Загрузка прервана."));
    }
    take();
    if (!writeError.isEmpty())
        fail(writeError);
    if (reply->error() != QNetworkReply::NoError)
        fail(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        fail(QStringLiteral("HTTP %1 %2")
                 .arg(status)
                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                 .trimmed());
    const std::optional<qint64> length = announcedLength(*reply);
    if (length && *length != received)
        fail(QStringLiteral("Получено %1 байт из %2.").arg(received).arg(*length));
    if (!file.commit())
        fail(archive + QStringLiteral(": ") + file.errorString());
}

} // namespace updater
