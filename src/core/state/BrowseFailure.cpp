#include "state/BrowseFailure.h"

#include "service/TrustMRRService.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace BrowseFailure {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BrowseFailure", text);
}

// "请 30 秒后再试" / "请 2 分钟后再试"; "请稍后再试" without a known wait.
QString retryHint(const std::optional<std::chrono::seconds>& wait)
{
    if (!wait) {
        return tr("请稍后再试");
    }
    const qint64 seconds = wait->count();
    if (seconds < 120) {
        return tr("请 %1 秒后再试").arg(std::max<qint64>(seconds, 1));
    }
    return tr("请 %1 分钟后再试").arg((seconds + 59) / 60);
}

QString statusCause(const FetchError& error)
{
    QString line;
    switch (error.status) {
    case 401:
    case 403:
        line = tr("API Key 被拒绝（HTTP %1）").arg(error.status);
        break;
    case 429:
        line = tr("请求过于频繁（HTTP 429），%1").arg(retryHint(error.retryAfter));
        break;
    default:
        // A bare status number says no more than the message above it.
        if (!error.retryAfter && error.serverText.isEmpty()) {
            return {};
        }
        line = error.retryAfter
            ? tr("服务器返回 HTTP %1，%2").arg(QString::number(error.status), retryHint(error.retryAfter))
            : tr("服务器返回 HTTP %1").arg(error.status);
        break;
    }
    // The server's own words go last: they may say more than the status.
    return error.serverText.isEmpty() ? line : tr("%1：%2").arg(line, error.serverText);
}

} // namespace

QString cause(const FetchError& error)
{
    switch (error.kind) {
    case FetchError::Kind::BadUrl:
        return tr("服务器地址无效");
    case FetchError::Kind::InsecureUrl:
        return tr("API Key 只经 https 发往 %1，请改用 https 地址").arg(error.host);
    case FetchError::Kind::InvalidKey:
        return tr("API Key 含有换行等控制字符，无法发送");
    case FetchError::Kind::HostNotFound:
        return tr("无法解析服务器名称 %1").arg(error.host);
    case FetchError::Kind::ConnectionRefused:
        return tr("服务器 %1 拒绝连接").arg(error.host);
    case FetchError::Kind::Tls:
        return tr("与 %1 的安全连接失败：证书无效或不受信任").arg(error.host);
    case FetchError::Kind::Transport:
        return tr("与 %1 的网络连接中断").arg(error.host);
    case FetchError::Kind::Timeout:
        return tr("服务器 %1 响应超时").arg(error.host);
    case FetchError::Kind::BadStatus:
        return error.status > 0 ? statusCause(error) : tr("服务器的回答不是 HTTP 响应");
    case FetchError::Kind::TooLarge:
        return tr("服务器返回的数据过大（超过 %1 MB）")
            .arg(TrustMRRService::maxResponseBytes / (qint64(1024) * 1024));
    case FetchError::Kind::Decoding:
        return tr("服务器返回的数据格式无法识别");
    case FetchError::Kind::RedirectRefused:
        return tr("服务器把请求转往其他网站，为保护 API Key 已拒绝");
    case FetchError::Kind::BadSlug: // the lookup's own message says it
    case FetchError::Kind::Cancelled:
        break;
    }
    return {};
}

QString withCause(const QString& message, const FetchError& error)
{
    const QString line = cause(error);
    return line.isEmpty() ? message : message + u'\n' + line;
}

} // namespace BrowseFailure
