#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <array>

// A position in a JSON document, built on the stack as a decoder descends; rendered only on failure.
struct JsonPath
{
    const JsonPath* parent = nullptr;
    QLatin1StringView key;
    qsizetype index = -1;

    JsonPath child(QLatin1StringView name) const { return JsonPath {this, name, -1}; }
    JsonPath element(qsizetype position) const { return JsonPath {this, {}, position}; }

    QString toString() const
    {
        QString prefix = parent ? parent->toString() : QString();
        if (index >= 0) {
            return prefix + u'[' + QString::number(index) + u']';
        }
        if (key.isEmpty()) {
            return prefix;
        }
        return prefix.isEmpty() ? QString(key) : prefix + u'.' + key;
    }

    // Unambiguous form for lookups: \x01 before each key, \x02 before each index.
    QByteArray lookupKey() const
    {
        // Built from the root without recursion: one allocation for the whole path.
        // The decoder's paths are a few levels deep.
        std::array<const JsonPath*, 16> chain {};
        std::size_t depth = 0;
        for (const JsonPath* at = this; at && depth < chain.size(); at = at->parent) {
            chain.at(depth++) = at;
        }
        QByteArray found;
        found.reserve(64);
        while (depth > 0) {
            const JsonPath* at = chain.at(--depth);
            if (at->index >= 0) {
                found += '\x02';
                found += QByteArray::number(at->index);
            } else if (!at->key.isEmpty()) {
                found += '\x01';
                found += QByteArrayView(at->key.data(), at->key.size());
            }
        }
        return found;
    }
};
