#include "service/ServiceErrors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ServiceErrors {

namespace {

// A plain-text body longer than this is a page, not a message.
constexpr qsizetype maxPlainTextBody = 1024;

QString oneCleanLine(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        // Control characters would garble the line; bidirectional controls could reorder the
        // message around the server's words.
        const bool control = ch.category() == QChar::Other_Control && !ch.isSpace();
        if (!control && ch.category() != QChar::Other_Format) {
            kept.append(ch);
        }
    }
    kept = kept.simplified();
    if (kept.size() > maxServerTextLength) {
        qsizetype cut = maxServerTextLength - 1;
        if (kept.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        kept = kept.left(cut) + u'…';
    }
    return kept;
}

QString jsonErrorText(const QJsonObject& object)
{
    const QJsonValue error = object.value("error"_L1);
    if (error.isString()) {
        return error.toString();
    }
    if (error.isObject() && error.toObject().value("message"_L1).isString()) {
        return error.toObject().value("message"_L1).toString();
    }
    const QJsonValue message = object.value("message"_L1);
    return message.isString() ? message.toString() : QString();
}

} // namespace

FetchError::Kind transportKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return FetchError::Kind::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return FetchError::Kind::ConnectionRefused;
    case QNetworkReply::SslHandshakeFailedError:
        return FetchError::Kind::Tls;
    // The stack's transfer timeout ends a request as cancelled.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return FetchError::Kind::Timeout;
    default:
        return FetchError::Kind::Transport;
    }
}

QString serverText(const QByteArray& body, const QByteArray& contentType)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        return document.isObject() ? oneCleanLine(jsonErrorText(document.object())) : QString();
    }
    const QByteArray type = contentType.trimmed().toLower();
    if ((type == "text/plain" || type.startsWith("text/plain;")) && body.size() <= maxPlainTextBody) {
        return oneCleanLine(QString::fromUtf8(body));
    }
    return {};
}

std::optional<std::chrono::seconds> retryAfter(const QByteArray& header, const QDateTime& now)
{
    const QByteArray value = header.trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    if (std::all_of(value.cbegin(), value.cend(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        bool ok = false;
        const qint64 seconds = value.toLongLong(&ok);
        return ok ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    }
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    QDateTime when
        = QLocale::c().toDateTime(QString::fromLatin1(value), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
    if (!when.isValid()) {
        return std::nullopt;
    }
    when.setTimeZone(QTimeZone::utc());
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(when)));
}

} // namespace ServiceErrors
