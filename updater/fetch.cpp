/*
 * Brings the archive to a local path, by copying a file or by downloading it over HTTP or HTTPS.
 * Both ways write through a QSaveFile, which keeps the data in a temporary file until commit, so a
 * failure before that leaves an archive already at the path as it was. Failures are thrown as
 * Failure of kind Fetch with a Russian reason. The file helpers clear errno just before the call
 * they check, so that a stale value is not taken for the cause.
 */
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

// Why a file could not be read or written: errno where the system set it,
// else what Qt knows of it.
QString fileReason(const QFileDevice& file, int error)
{
    // The errno reason comes first because it is more exact: a full disk is named as such, where
    // Qt reports only a write error.
    if (error != 0)
        return file.fileName() + QStringLiteral(": ") + systemReason(error);
    switch (file.error()) {
    case QFileDevice::ReadError:
        return file.fileName() + QStringLiteral(": ошибка чтения");
    case QFileDevice::WriteError:
        return file.fileName() + QStringLiteral(": ошибка записи");
    case QFileDevice::PermissionsError:
        return file.fileName() + QStringLiteral(": нет доступа");
    default:
        return file.fileName() + QStringLiteral(": файл не открывается");
    }
}

// What the server answered, when it was no file.
QString statusReason(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("Сервер требует входа (HTTP 401).");
    case 403:
        return QStringLiteral("Сервер запретил доступ к файлу (HTTP 403).");
    case 404:
    case 410:
        return QStringLiteral("Файл на сервере не найден (HTTP %1).").arg(status);
    case 407:
        return QStringLiteral("Прокси-сервер требует входа (HTTP 407).");
    case 503:
        return QStringLiteral("Сервер временно недоступен (HTTP 503).");
    default:
        // Codes without a case of their own: 502 is told as a server error, while 204 or 302 is
        // told as a code that came in place of the file.
        if (status >= 500)
            return QStringLiteral("Ошибка на сервере (HTTP %1).").arg(status);
        return QStringLiteral("Сервер ответил кодом %1 вместо файла.").arg(status);
    }
}

// Why the download failed, in Russian (Qt's own texts are English).
QString networkReason(const QNetworkReply& reply)
{
    // Zero when no HTTP response arrived, since an unset attribute converts to 0; the status > 0
    // tests below rely on this.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Сервер %1 отказал в соединении.").arg(reply.url().host());
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Сервер закрыл соединение до конца передачи.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Сервер %1 не найден.").arg(reply.url().host());
    case QNetworkReply::TimeoutError:
    // Qt's transfer timeout aborts the reply, which can show up as a cancelled operation, so both
    // codes mean a silent server. The abort after a failed write looks the same, which is why
    // getInetFile checks its write error before calling this.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Сервер не отвечает.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Не удалось установить защищённое соединение с сервером.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Сеть недоступна.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Слишком много перенаправлений.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Сервер перенаправил загрузку на незащищённый адрес.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Прокси-сервер недоступен.");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Прокси-сервер требует входа.");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return status > 0 ? statusReason(status) : QStringLiteral("Ошибка протокола HTTP.");
    default:
        return status > 0 ? statusReason(status)
                          : QStringLiteral("Ошибка сети (код %1).").arg(int(reply.error()));
    }
}

// Writes all of `bytes`; false with the reason in `error` when the disk does
// not take them (Qt's own text is empty of meaning there, errno is not).
bool writeAll(QSaveFile& file, const char* bytes, qint64 size, QString& error)
{
    errno = 0;
    // A short write counts as a failure too.
    if (file.write(bytes, size) == size)
        return true;
    error = fileReason(file, errno);
    return false;
}

// Opens, and fails with the reason.
void openOrFail(QFileDevice& file, QIODevice::OpenMode mode)
{
    errno = 0;
    if (!file.open(mode))
        fail(fileReason(file, errno));
}

void commitOrFail(QSaveFile& file)
{
    // Commit can fail even when the writes seemed to succeed, as buffered data is flushed and the
    // temporary file renamed only here.
    errno = 0;
    if (!file.commit())
        fail(fileReason(file, errno));
}

// The length the final response announced. After redirects Qt may keep the
// earlier responses' values in front of it ("0, 200428").
std::optional<qint64> announcedLength(const QNetworkReply& reply)
{
    const QByteArray raw = reply.rawHeader("Content-Length");
    if (raw.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The last value belongs to the final response: "0, 200428" gives 200428. Text that is no
    // number counts as no length announced.
    const qint64 length = raw.split(',').last().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

// False means only that there is no such file at the source, and the target is then untouched.
// Once the file is found, any trouble is thrown instead.
bool getNetFile(const QString& source, const QString& archive, const Progress& progress)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    openOrFail(in, QIODevice::ReadOnly);
    QSaveFile out(archive);
    openOrFail(out, QIODevice::WriteOnly);
    progress.begin(in.size());
    qint64 done = 0;
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            fail(fileReason(in, errno));
        // Zero bytes is the end of the file; errors were negative and have been thrown above.
        if (n == 0)
            break;
        QString error;
        if (!writeAll(out, buffer.constData(), n, error))
            fail(error);
        done += n;
        progress.at(done);
    }
    commitOrFail(out);
    return true;
}

// Blocks until the download ends, running a local event loop meanwhile. A null manager makes the
// function use one of its own for this call.
void getInetFile(const QString& address, const QString& archive, const Progress& progress,
                 QNetworkAccessManager* manager)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        fail(QStringLiteral("Неверный адрес: ") + address);

    // Declared before the reply so that it is destroyed after it.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!manager) {
        own = std::make_unique<QNetworkAccessManager>();
        manager = own.get();
    }
    QSaveFile file(archive);
    // Opened before the request is sent, so a target that cannot be written fails without any
    // network traffic.
    openOrFail(file, QIODevice::WriteOnly);

    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http; that ends in InsecureRedirectError.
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
        // An aborted reply is closed, yet the last call of take below still comes here.
        if (!reply->isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        // After the first write error nothing more is written, so the file gets no gap and the
        // first reason is kept.
        if (bytes.isEmpty() || !writeError.isEmpty() ||
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return;
        if (!writeAll(file, bytes.constData(), bytes.size(), writeError)) {
            // The abort makes the reply finish, which ends the event loop below.
            reply->abort();
            return;
        }
        received += bytes.size();
    };
    QObject::connect(reply.data(), &QNetworkReply::readyRead, take);
    // Qt reports an unknown total as -1, so -2 differs from it and the first signal begins the
    // progress. It is begun again whenever the total changes.
    qint64 announced = -2; // nothing begun yet
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, [&](qint64 done, qint64 total) {
        if (total != announced) {
            announced = total;
            progress.begin(total);
        }
        progress.at(done);
    });
    // A reply that has already finished does not signal it again, and the loop would wait forever.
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
    // Picks up bytes that are still buffered after the last readyRead.
    take();
    // Tested before the reply's error, which after the abort would blame the server for a local
    // disk failure.
    if (!writeError.isEmpty())
        fail(writeError);
    if (reply->error() != QNetworkReply::NoError)
        fail(networkReason(*reply));
    // Qt counts other success codes, such as 204, as no error, but take keeps only the body of a
    // 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        fail(statusReason(status));
    // Catches a body cut short: 200000 bytes received of 200428 announced fails here, before the
    // commit. Without an announced length there is nothing to compare.
    const std::optional<qint64> length = announcedLength(*reply);
    if (length && *length != received)
        fail(QStringLiteral("Получено %1 байт из %2.").arg(received).arg(*length));
    commitOrFail(file);
}

} // namespace updater
