#pragma once

#include <QString>

#include <utility>
#include <variant>

// Where and why a body could not be decoded, e.g. path "data[3].revenue.mrr", message "expected a number".
// For tests and diagnostics; never shown to users.
struct DecodeError
{
    QString path;
    QString message;

    QString toString() const { return path.isEmpty() ? message : path + u": " + message; }

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

template<class T>
class DecodeResult
{
public:
    static DecodeResult success(T value) { return DecodeResult(std::in_place_index<0>, std::move(value)); }
    static DecodeResult failure(DecodeError error)
    {
        return DecodeResult(std::in_place_index<1>, std::move(error));
    }

    bool ok() const { return m_result.index() == 0; }
    const T& value() const { return std::get<0>(m_result); }
    const DecodeError& error() const { return std::get<1>(m_result); }

private:
    template<std::size_t Index, class Arg>
    DecodeResult(std::in_place_index_t<Index> index, Arg&& arg)
        : m_result(index, std::forward<Arg>(arg))
    { }

    std::variant<T, DecodeError> m_result;
};
