#pragma once

#include "common/BidiIsolation.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

// Record texts and answers come from outside and may hold anything: a name of a million letters,
// a word or an address with no place to wrap. A label lays out every character it is given and
// is at least as wide as its longest word, so what a label shows is cut to a sensible length and
// given places to wrap first. Text that needs neither comes back as it was.
namespace LongText {

// Added where a text runs on with nowhere to wrap: it shows as nothing and lets a line end there.
inline constexpr char16_t wrapPoint = 0x200B;
inline constexpr char16_t ellipsis = 0x2026;

// The last grapheme boundary at or before `position`: a cut never splits a character.
inline qsizetype boundaryAtOrBefore(const QString& text, qsizetype position)
{
    if (position >= text.size()) {
        return text.size();
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(position);
    if (graphemes.isAtBoundary()) {
        return position;
    }
    return std::max<qsizetype>(0, graphemes.toPreviousBoundary());
}

// Whether `text` is longer than a label of `limit` characters shows.
inline bool isCut(const QString& text, qsizetype limit)
{
    return text.size() > limit;
}

// At most `limit` characters of `text` (UTF-16 units, never half a character), with an ellipsis
// where it was cut.
inline QString capped(const QString& text, qsizetype limit)
{
    if (!isCut(text, limit)) {
        return text;
    }
    return text.left(boundaryAtOrBefore(text, limit)) + QChar(ellipsis);
}

// The start and the end of `text`, at most `limit` characters in all, joined by an ellipsis: for
// an address, whose end tells as much as its start.
inline QString cappedInMiddle(const QString& text, qsizetype limit)
{
    if (!isCut(text, limit)) {
        return text;
    }
    const qsizetype head = boundaryAtOrBefore(text, limit / 2);
    qsizetype tail = text.size() - (limit - head);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(tail);
    if (!graphemes.isAtBoundary()) {
        tail = graphemes.toNextBoundary();
    }
    return text.left(head) + QChar(ellipsis) + text.mid(tail);
}

// `text` with a wrap point after every `longestRun` characters of a stretch that has nowhere to
// wrap (by the same line-breaking rules a label follows).
inline QString wrappable(const QString& text, qsizetype longestRun)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString result;
    qsizetype copied = 0;
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end != -1; end = lines.toNextBoundary()) {
        if (end - start > longestRun) {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
            graphemes.setPosition(start);
            qsizetype runStart = start;
            for (qsizetype at = graphemes.toNextBoundary(); at != -1 && at < end;
                 at = graphemes.toNextBoundary()) {
                if (at - runStart >= longestRun) {
                    result.append(QStringView(text).sliced(copied, at - copied));
                    result.append(QChar(wrapPoint));
                    copied = at;
                    runStart = at;
                }
            }
        }
        start = end;
    }
    if (copied == 0) {
        return text;
    }
    result.append(QStringView(text).sliced(copied));
    return result;
}

// What a label shows of `text`: cut at `limit`, wrappable after `longestRun` characters.
inline QString forLabel(const QString& text, qsizetype limit, qsizetype longestRun)
{
    return wrappable(capped(text, limit), longestRun);
}

// How much of a text a label shows, and how much its tooltip adds when that is not all.
struct Bounds
{
    qsizetype shown = 0;
    qsizetype longestRun = 0;
    qsizetype tooltip = 2000;
};

// Puts what `label` shows of a record's `text`, isolated as BidiIsolation says. A text cut short
// keeps more of itself in the label's tooltip and the whole of it in its context menu's "复制全文";
// otherwise the label's own menu is left as it was.
inline void setLabelText(QLabel& label, const QString& text, const Bounds& bounds)
{
    label.setText(BidiIsolation::isolate(forLabel(text, bounds.shown, bounds.longestRun)));
    static constexpr char copyName[] = "copyFullText";
    auto* copy = label.findChild<QAction*>(QLatin1StringView(copyName), Qt::FindDirectChildrenOnly);
    if (!isCut(text, bounds.shown)) {
        if (copy) {
            label.removeAction(copy);
            delete copy;
            label.setToolTip(QString());
            label.setContextMenuPolicy(Qt::DefaultContextMenu);
        }
        return;
    }
    label.setToolTip(Qt::convertFromPlainText(
        BidiIsolation::isolate(forLabel(text, bounds.tooltip, bounds.longestRun)), Qt::WhiteSpaceNormal));
    if (!copy) {
        copy = new QAction(QCoreApplication::translate("LongText", "复制全文"), &label);
        copy->setObjectName(QLatin1StringView(copyName));
        QObject::connect(copy, &QAction::triggered, copy,
            [copy] { QGuiApplication::clipboard()->setText(copy->data().toString()); });
        label.addAction(copy);
        label.setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    copy->setData(text);
}

} // namespace LongText
