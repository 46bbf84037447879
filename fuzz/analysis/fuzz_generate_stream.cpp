// Random bytes cut into random reads: the chunks and errors drawn from the stream must be the same
// as when the same bytes arrive in one read, or one byte at a time; and every line must read the
// same as with Qt's JSON parser alone. Taken as an HTTP answer, the body must not depend on the
// cuts either.
#include "analysis/GenerateLine.h"
#include "analysis/HttpResponseReader.h"
#include "analysis/LineSplitter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

std::optional<GenerateLine> referenceParse(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(line).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (const QJsonValue response = object.value(QLatin1StringView("response")); response.isString())
        return GenerateLine {GenerateLine::Kind::Chunk, response.toString()};
    if (const QJsonValue error = object.value(QLatin1StringView("error")); error.isString())
        return GenerateLine {GenerateLine::Kind::Error, error.toString()};
    return std::nullopt;
}

QList<GenerateLine> extract(const QByteArray& stream, const QList<qsizetype>& cuts)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        splitter.feed(QByteArrayView(stream).sliced(from, cut - from), lines);
        from = cut;
    }
    splitter.feed(QByteArrayView(stream).sliced(from), lines);
    if (std::optional<QByteArray> last = splitter.finish())
        lines.append(*last);

    QList<GenerateLine> found;
    for (const QByteArray& line : std::as_const(lines)) {
        if (line.isEmpty())
            std::abort();
        for (const char byte : line) {
            if (byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f')
                std::abort();
        }
        std::optional<GenerateLine> parsed = parseGenerateLine(line);
        if (parsed != referenceParse(line))
            std::abort();
        if (parsed)
            found.append(*parsed);
    }
    return found;
}

// The same bytes taken as an HTTP answer: framing must not depend on the cuts either.
QByteArray readHttp(const QByteArray& stream, const QList<qsizetype>& cuts)
{
    HttpResponseReader reader;
    QByteArray body;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reader.feed(QByteArrayView(stream).sliced(from, cut - from), body);
        from = cut;
    }
    reader.feed(QByteArrayView(stream).sliced(from), body);
    return body + char('0' + reader.isComplete()) + char('0' + reader.hasFailed())
        + char('0' + reader.closeEndsBody()) + QByteArray::number(reader.statusCode());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const size_t cutCount = provider.ConsumeIntegralInRange<size_t>(0, 16);
    QList<size_t> cutSeeds;
    for (size_t i = 0; i < cutCount; ++i)
        cutSeeds.append(provider.ConsumeIntegral<uint16_t>());
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), static_cast<qsizetype>(rest.size()));

    QList<qsizetype> cuts;
    for (const size_t seed : std::as_const(cutSeeds))
        cuts.append(static_cast<qsizetype>(seed % (rest.size() + 1)));
    std::sort(cuts.begin(), cuts.end());

    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < stream.size(); ++i)
        everyByte.append(i);

    // The line as a whole, too, whatever bytes it holds.
    if (parseGenerateLine(stream) != referenceParse(stream))
        std::abort();

    const QList<GenerateLine> whole = extract(stream, {});
    if (extract(stream, cuts) != whole || extract(stream, everyByte) != whole)
        std::abort();

    const QByteArray http = readHttp(stream, {});
    if (readHttp(stream, cuts) != http || readHttp(stream, everyByte) != http)
        std::abort();
    return 0;
}
