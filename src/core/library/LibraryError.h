#pragma once

#include <QMetaType>
#include <QString>

#include <utility>
#include <variant>

// Why the library could not do what it was asked. The message is for the user (it says what
// happened and what became of the data); the detail is SQLite's own text, for diagnostics.
struct LibraryError
{
    enum class Kind {
        NotWritable, // the folder or the file cannot be written (permissions, read-only file system)
        DiskFull, // no space left for the write
        Busy, // another process held the file for longer than the busy timeout
        ReadOnly, // the file was written by a newer version of the app and is only read
        Unavailable, // no library file could be opened at all
        Damaged, // the part of the file this needed is damaged
        NotFound, // no analysis with that id
        Invalid, // the call itself was wrong (an empty slug, a run ended as still running, ...)
        Failed, // anything else SQLite reports
    };

    Kind kind = Kind::Failed;
    QString message;
    QString detail;
};

Q_DECLARE_METATYPE(LibraryError)

// Success with a value, or a typed failure; never both, never half.
template<class T>
class LibraryResult
{
public:
    static LibraryResult success(T value) { return LibraryResult(std::in_place_index<0>, std::move(value)); }
    static LibraryResult failure(LibraryError error)
    {
        return LibraryResult(std::in_place_index<1>, std::move(error));
    }

    bool ok() const { return m_result.index() == 0; }
    const T& value() const& { return std::get<0>(m_result); }
    T& value() & { return std::get<0>(m_result); }
    // From a temporary result, the value itself: `for (… : library.entries().value())` stays valid.
    T value() && { return std::get<0>(std::move(m_result)); }
    const LibraryError& error() const { return std::get<1>(m_result); }

private:
    template<std::size_t Index, class Arg>
    LibraryResult(std::in_place_index_t<Index> index, Arg&& arg)
        : m_result(index, std::forward<Arg>(arg))
    { }

    std::variant<T, LibraryError> m_result;
};

// An operation that gives nothing back but success.
struct Done
{
};
using LibraryStatus = LibraryResult<Done>;
