#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

struct FetchError
{
    enum class Kind {
        BadUrl, // no valid request URL from the base URL and the input
        BadSlug, // the slug cannot name a startup: empty, "." or ".."
        InsecureUrl, // plain http to a host other than this machine: the key would travel in clear
        InvalidKey, // the key cannot be sent in a header (control characters)
        HostNotFound, // the server's name does not resolve
        ConnectionRefused, // nothing accepts connections at the server's address
        Tls, // the secure connection failed: an untrusted or invalid certificate, or the handshake
        Transport, // reset, closed, proxy, ...
        Timeout, // no data for the idle timeout, or no complete answer by the deadline
        BadStatus, // anything but HTTP 200
        TooLarge, // the body is larger than the client keeps
        Decoding, // the body is not the expected JSON
        RedirectRefused, // a redirect to another origin
        Cancelled, // the client or its network manager went away before the answer
    };

    FetchError(Kind errorKind, QString text)
        : kind(errorKind)
        , message(std::move(text))
    { }

    Kind kind;
    QString message; // for tests and diagnostics, never for users
    // What a user may be told about the cause, where the response says it.
    int status = 0; // the HTTP status of a BadStatus answer
    QString serverText; // the server's own words about the error: one line, control characters removed
    std::optional<std::chrono::seconds> retryAfter; // the wait a 429 or 503 answer asks for
    QString host; // the server that was asked
};

template<class T>
class FetchResult
{
public:
    static FetchResult success(T value) { return FetchResult(std::in_place_index<0>, std::move(value)); }
    static FetchResult failure(FetchError error)
    {
        return FetchResult(std::in_place_index<1>, std::move(error));
    }
    static FetchResult failure(FetchError::Kind kind, QString message)
    {
        return failure(FetchError {kind, std::move(message)});
    }

    bool ok() const { return m_result.index() == 0; }
    const T& value() const { return std::get<0>(m_result); }
    const FetchError& error() const { return std::get<1>(m_result); }

private:
    template<std::size_t Index, class Arg>
    FetchResult(std::in_place_index_t<Index> index, Arg&& arg)
        : m_result(index, std::forward<Arg>(arg))
    { }

    std::variant<T, FetchError> m_result;
};
