#include "state/AnalysisFailure.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxQuoted = 200;

// Text from the server on one line: no control or direction characters (they could reorder the
// words around it), runs of blanks as one, and not longer than a line of the card.
QString quoted(const QString& text)
{
    QString line;
    line.reserve(std::min(text.size(), maxQuoted + 1));
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        const bool blank = c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format;
        if (blank) {
            if (!line.isEmpty() && !line.endsWith(u' ')) {
                line.append(u' ');
            }
        } else {
            line.append(c);
        }
        if (line.size() > maxQuoted) {
            line.truncate(maxQuoted);
            return line.trimmed() + u'…';
        }
    }
    return line.trimmed();
}

QString address(const QUrl& server)
{
    return server.port() < 0 ? server.host() : server.host() + u':' + QString::number(server.port());
}

} // namespace

QString AnalysisFailure::message()
{
    return tr("AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。");
}

QString AnalysisFailure::cause(
    const StreamError& error, const QUrl& server, std::chrono::milliseconds idleTimeout)
{
    switch (error.kind) {
    case StreamError::Kind::BadAddress:
        return tr("Ollama 服务器地址无效，请在设置中检查。");
    case StreamError::Kind::ConnectionRefused:
        return tr("无法连接 %1：连接被拒绝，Ollama 可能没有运行。").arg(address(server));
    case StreamError::Kind::HostNotFound:
        return tr("找不到服务器 %1：这个名称无法解析。").arg(server.host());
    case StreamError::Kind::Timeout:
        return tr("模型服务器 %1 秒没有进展，已放弃。")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(idleTimeout).count());
    case StreamError::Kind::Certificate:
        return tr("服务器证书未通过验证：%1").arg(quoted(error.detail));
    case StreamError::Kind::HttpStatus:
        if (error.detail.isEmpty()) {
            return tr("服务器返回 HTTP %1。").arg(error.httpStatus);
        }
        return tr("服务器返回 HTTP %1：%2").arg(error.httpStatus).arg(quoted(error.detail));
    case StreamError::Kind::ServerError:
        return tr("模型报告错误：%1").arg(quoted(error.detail));
    case StreamError::Kind::TooLarge:
        return tr("模型服务器发送的数据过大，已停止接收。");
    case StreamError::Kind::ConnectionLost:
        return tr("与模型服务器的连接在回答完成前中断。");
    case StreamError::Kind::NotHttp:
        return tr("%1 的回答不是 Ollama 的格式，请检查服务器地址。").arg(address(server));
    case StreamError::Kind::Network:
        break;
    }
    return tr("网络错误：%1").arg(quoted(error.message));
}
