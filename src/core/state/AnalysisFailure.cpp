#include "state/AnalysisFailure.h"

#include "state/AnalysisRun.h"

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

// Ollama's words for a model it does not have: "model 'x' not found" or "model \"x\" not found,
// try pulling it first".
bool namesMissingModel(const QString& words)
{
    return words.contains(u"model"_s, Qt::CaseInsensitive)
        && words.contains(u"not found"_s, Qt::CaseInsensitive);
}

} // namespace

QString AnalysisFailure::message()
{
    return tr("AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。");
}

QString AnalysisFailure::midwayMessage()
{
    return tr("回答在中途中断，以上内容不完整。");
}

QString AnalysisFailure::cause(
    const StreamError& error, const AnalysisRun& run, std::chrono::milliseconds idleTimeout)
{
    const QUrl& server = run.server;
    const bool textCame = !run.answer.isEmpty() || !run.reasoning.isEmpty();
    const QString model = quoted(run.model);
    switch (error.kind) {
    case StreamError::Kind::BadAddress:
        return tr("Ollama 服务器地址无效，请在设置中检查。");
    case StreamError::Kind::ConnectionRefused:
        return tr("%1 没有回应（模型 %2）：连接被拒绝，这个地址上没有运行 Ollama。请启动 "
                  "Ollama，或在设置中改正服务器地址。")
            .arg(address(server), model);
    case StreamError::Kind::HostNotFound:
        return tr("找不到服务器 %1：这个名称无法解析。").arg(server.host());
    case StreamError::Kind::Timeout: {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idleTimeout).count();
        if (textCame) {
            return tr("模型服务器 %1 秒没有进展，已放弃。").arg(seconds);
        }
        return tr("%1 在 %2 秒内没有送来任何内容（模型 "
                  "%3），已放弃。模型可能仍在载入，可以稍后重试；否则请检查服务器。")
            .arg(address(server))
            .arg(seconds)
            .arg(model);
    }
    case StreamError::Kind::Certificate:
        return tr("服务器证书未通过验证：%1").arg(quoted(error.detail));
    case StreamError::Kind::HttpStatus:
        if (error.httpStatus == 404 && namesMissingModel(error.detail)) {
            return tr(
                "%1 上没有模型 %2。请在设置中换用服务器上已有的模型，或在服务器上拉取它：ollama pull %2")
                .arg(address(server), model);
        }
        if (!error.detail.isEmpty()) {
            return tr("服务器返回 HTTP %1：%2").arg(error.httpStatus).arg(quoted(error.detail));
        }
        if (error.httpStatus == 404) {
            return tr("%1 返回 HTTP 404（模型 %2）：这个地址上的服务不是 Ollama。请在设置中检查服务器地址。")
                .arg(address(server), model);
        }
        return tr("%1 返回 HTTP %2（模型 %3）：服务器出错了。请稍后重试，或查看服务器的日志。")
            .arg(address(server))
            .arg(error.httpStatus)
            .arg(model);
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

QString AnalysisFailure::chatCause(
    const StreamError& error, const AnalysisRun& run, std::chrono::milliseconds idleTimeout)
{
    if (error.kind == StreamError::Kind::HttpStatus && error.httpStatus == 404
        && !namesMissingModel(error.detail)) {
        return tr("%1 没有对话接口（/api/chat）：这个 Ollama 版本过旧，或这个地址上的服务不是 "
                  "Ollama。请升级 Ollama，或在设置中检查服务器地址。")
            .arg(address(run.server));
    }
    return cause(error, run, idleTimeout);
}
