#include "service/StartupJson.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

// Records compare doubles with ==, which takes -0 for 0: the two readers must agree to the bit.
bool sameBits(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || std::bit_cast<quint64>(*a) == std::bit_cast<quint64>(*b));
}

bool sameBits(const Startup& a, const Startup& b)
{
    return sameBits(a.revenue.mrr, b.revenue.mrr) && sameBits(a.revenue.last30Days, b.revenue.last30Days)
        && sameBits(a.revenue.total, b.revenue.total) && sameBits(a.growth30d, b.growth30d)
        && sameBits(a.askingPrice, b.askingPrice) && sameBits(a.growthMRR30d, b.growthMRR30d)
        && sameBits(a.multiple, b.multiple);
}

bool sameBits(const TrustMRRResponse& a, const TrustMRRResponse& b)
{
    for (qsizetype i = 0; i < a.data.size(); ++i) {
        if (!sameBits(a.data.at(i), b.data.at(i))) {
            return false;
        }
    }
    return true;
}

bool sameBits(const SingleResponse& a, const SingleResponse& b)
{
    return sameBits(a.data, b.data);
}

template<class T>
bool same(const DecodeResult<T>& a, const DecodeResult<T>& b)
{
    if (a.ok() != b.ok()) {
        return false;
    }
    if (!a.ok()) {
        return a.error() == b.error();
    }
    return a.value() == b.value() && sameBits(a.value(), b.value());
}

// Whichever reader the decoder picks, the result is the one QJsonDocument gives.
template<class T>
void compareReaders(RoutedDecode<T> (*decode)(const QByteArray&, JsonRoute), const QByteArray& body)
{
    const RoutedDecode<T> preferred = decode(body, JsonRoute::Tokens);
    const RoutedDecode<T> document = decode(body, JsonRoute::Document);
    if (document.route != JsonRoute::Document || !same(preferred.result, document.result)) {
        __builtin_trap();
    }
}

} // namespace

// Every decoder must answer any byte sequence with a value or a located error, never a crash, and
// the same one through the token reader as through QJsonDocument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(body);
    const DecodeResult<SingleResponse> single = decodeSingleResponse(body);
    const DecodeResult<Startup> bare = decodeStartup(body);

    if (page.ok()) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is checked.
        const TrustMRRResponse copy = page.value();
        if (!(copy == page.value()) || qHash(copy) != qHash(page.value())) {
            __builtin_trap();
        }
    } else if (page.error().message.isEmpty()) {
        __builtin_trap();
    }
    if (single.ok()) {
        (void)qHash(single.value());
    }
    if (!bare.ok() && bare.error().toString().isEmpty()) {
        __builtin_trap();
    }

    compareReaders<TrustMRRResponse>(&decodeTrustMRRResponse, body);
    compareReaders<SingleResponse>(&decodeSingleResponse, body);
    compareReaders<Startup>(&decodeStartup, body);
    return 0;
}
