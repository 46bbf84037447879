// How fast a streamed generate answer reaches the consumer: our client against the official
// JavaScript client and against reading the same bytes without any parsing, all from one loopback
// server in one run.
#include "StreamServer.h"
#include "analysis/ChunkStream.h"
#include "analysis/OllamaManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 200'000;

// Pieces as a model writes them, already JSON-escaped.
const char* const pieces[] = {"###", " 1", ".", " 商业", "模式", "拆解", "\\n\\n", "它", "通过", "订阅",
    "赚钱", "，", "目标", "用户", "是", "独立", "开发者", "。", " The", " product", " sells", " a",
    " monthly", " plan", " to", " indie", " makers", ",", " and", " growth", " came", " from", " SEO", ".",
    "\\n", "- ", "**", "定价", "**", "：", "$", "9", "/month", " 增长", "率", " 12", "%"};

QByteArray generateLine(int index)
{
    const qint64 nanos = 123'456'789 + qint64(index) * 9'876'543;
    const QByteArray createdAt = "2025-06-01T12:" + QByteArray::number(10 + (nanos / 1'000'000'000) % 50)
        + ":" + QByteArray::number(10 + (nanos / 1'000'000'000) % 49) + "."
        + QByteArray::number(100'000'000 + nanos % 900'000'000) + "Z";
    return R"({"model":"gemma3:4b","created_at":")" + createdAt + R"(","response":")"
        + pieces[index % std::size(pieces)] + R"(","done":false})" + '\n';
}

QByteArray finalLine()
{
    QByteArray context;
    for (int i = 0; i < 2048; ++i)
        context += (i ? "," : "") + QByteArray::number((i * 7919) % 262'144);
    return R"({"model":"gemma3:4b","created_at":"2025-06-01T12:59:59.987654321Z","response":"","done":true,"done_reason":"stop","context":[)"
        + context
        + R"(],"total_duration":61234567890,"load_duration":12345678,"prompt_eval_count":512,"prompt_eval_duration":234567890,"eval_count":200000,"eval_duration":60987654321})"
        + '\n';
}

struct Payload
{
    QByteArray response; // head and chunked body, one HTTP chunk per line as the server flushes them
    qint64 bodyBytes = 0;
    int lines = 0;
};

Payload makePayload()
{
    Payload payload;
    payload.response = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nDate: Sun, 01 Jun 2025 "
                       "12:00:00 GMT\r\nTransfer-Encoding: chunked\r\n\r\n";
    const auto add = [&](const QByteArray& line) {
        payload.response += QByteArray::number(line.size(), 16) + "\r\n" + line + "\r\n";
        payload.bodyBytes += line.size();
        ++payload.lines;
    };
    for (int i = 0; i < lineCount; ++i)
        add(generateLine(i));
    add(finalLine());
    payload.response += "0\r\n\r\n";
    return payload;
}

struct Run
{
    double seconds = 0;
    qint64 count = 0; // bytes or chunks
};

// The floor: the bytes of the answer as they come off the socket, not even the HTTP framing parsed.
Run rawRun(quint16 port)
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    Run run;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        socket.write("POST /api/generate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/json\r\nContent-Length: 2\r\n\r\n{}");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { run.count += socket.readAll().size(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        run.count += socket.readAll().size();
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        loop.quit();
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    return run;
}

Run ourRun(OllamaManager& manager)
{
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<ChunkStream> stream = manager.generateStream(u"p"_s, u"gemma3:4b"_s);
    Run run;
    qint64 characters = 0;
    bool failed = false;
    QEventLoop loop;
    QObject::connect(stream.get(), &ChunkStream::chunkReceived, &loop, [&](const QString& chunk) {
        ++run.count;
        characters += chunk.size();
    });
    // The final line carries no text, only the statistics.
    QObject::connect(stream.get(), &ChunkStream::statisticsReceived, &loop, [&] { ++run.count; });
    QObject::connect(stream.get(), &ChunkStream::finished, &loop, [&] {
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        loop.quit();
    });
    QObject::connect(stream.get(), &ChunkStream::failed, &loop, [&](const StreamError& error) {
        std::fprintf(stderr, "our stream failed: %s\n", qPrintable(error.message));
        failed = true;
        loop.quit();
    });
    loop.exec();
    if (failed || characters == 0)
        run.count = 0;
    return run;
}

QList<Run> jsRuns(quint16 port, int runs)
{
    QProcess node;
    node.setWorkingDirectory(QStringLiteral(QUARNEL_BENCH_JS_DIR));
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(u"node"_s, {u"generate.mjs"_s, u"http://127.0.0.1:%1"_s.arg(port), QString::number(runs)});
    QList<Run> result;
    if (!node.waitForFinished(600'000) || node.exitCode() != 0) {
        std::fprintf(stderr, "the JavaScript client did not run (%s)\n", qPrintable(node.errorString()));
        return result;
    }
    for (const QByteArray& line : node.readAllStandardOutput().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty())
            result.append({object.value("seconds"_L1).toDouble(), object.value("chunks"_L1).toInteger()});
    }
    return result;
}

double rate(const Run& run)
{
    return run.seconds > 0 ? double(run.count) / run.seconds : 0;
}

Run best(const QList<Run>& runs)
{
    Run result;
    for (const Run& run : runs) {
        if (rate(run) > rate(result))
            result = run;
    }
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTextStream out(stdout);

    const Payload payload = makePayload();
    out << "payload: " << payload.lines << " lines, " << payload.bodyBytes << " body bytes, "
        << payload.response.size() << " bytes on the wire; best of " << rounds << " runs\n";
    out.flush();

    StreamServer server(payload.response);
    QUrl base(u"http://127.0.0.1"_s);
    base.setPort(server.port());

    QNetworkAccessManager network;
    OllamaManager manager(network);
    manager.setBaseUrl(base);

    QList<Run> raw;
    QList<Run> ours;
    for (int round = 0; round < rounds; ++round) {
        raw.append(rawRun(server.port()));
        ours.append(ourRun(manager));
        if (raw.last().count != payload.response.size() || ours.last().count != payload.lines) {
            std::fprintf(stderr, "incomplete run: %lld bytes, %lld chunks\n",
                static_cast<long long>(raw.last().count), static_cast<long long>(ours.last().count));
            return 1;
        }
    }
    const QList<Run> js = jsRuns(server.port(), rounds);
    for (const Run& run : js) {
        if (run.count != payload.lines) {
            std::fprintf(
                stderr, "the JavaScript client saw %lld chunks\n", static_cast<long long>(run.count));
            return 1;
        }
    }
    if (js.isEmpty())
        return 1;

    const Run bestRaw = best(raw);
    const Run bestOurs = best(ours);
    const Run bestJs = best(js);
    for (int round = 0; round < rounds; ++round) {
        out << "run " << round + 1 << ": raw " << raw[round].seconds * 1000 << " ms, ours "
            << ours[round].seconds * 1000 << " ms, js " << js.value(round).seconds * 1000 << " ms\n";
    }
    out << "stream_throughput: ours=" << qRound64(rate(bestOurs)) << " js_client=" << qRound64(rate(bestJs))
        << " raw=" << QString::number(rate(bestRaw) / 1e6, 'f', 1)
        << " ours_vs_js=" << QString::number(rate(bestOurs) / rate(bestJs), 'f', 2)
        << " ours_time_vs_raw=" << QString::number(bestOurs.seconds / bestRaw.seconds, 'f', 2) << '\n';
    return 0;
}
