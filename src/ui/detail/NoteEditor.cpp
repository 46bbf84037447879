#include "detail/NoteEditor.h"

#include "common/Theme.h"
#include "library/AnalysisLibrary.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int minimumLines = 3;
constexpr int maximumLines = 14;

} // namespace

NoteEditor::NoteEditor(AnalysisLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_title(new QLabel(this))
    , m_field(new QPlainTextEdit(this))
    , m_status(new QLabel(this))
{
    setObjectName(u"noteEditor"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_title->setObjectName(u"noteTitle"_s);
    m_title->setFont(Theme::font(Theme::Font::Headline));
    m_title->setContentsMargins(4, 0, 0, 0);
    m_field->setObjectName(u"noteField"_s);
    m_field->setTabChangesFocus(true);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->installEventFilter(this);
    m_status->setObjectName(u"noteStatus"_s);
    m_status->setFont(Theme::font(Theme::Font::Caption));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();
    layout->addWidget(m_title);
    layout->addWidget(m_field);
    layout->addWidget(m_status);
    m_title->setBuddy(m_field);
    retranslate();

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &NoteEditor::save);
    connect(m_field, &QPlainTextEdit::textChanged, this, &NoteEditor::edited);
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &NoteEditor::fitHeight);
    connect(&m_library, &AnalysisLibrary::noteChanged, this, &NoteEditor::takeNote);
    // Queued: both may come from within a save or a read of this editor's own.
    connect(&m_library, &AnalysisLibrary::opened, this, &NoteEditor::libraryWorks, Qt::QueuedConnection);
    connect(
        &m_library, &AnalysisLibrary::savingResumed, this, &NoteEditor::libraryWorks, Qt::QueuedConnection);
    updateColours();
    fitHeight();
}

NoteEditor::~NoteEditor()
{
    save();
}

QString NoteEditor::text() const
{
    return m_field->toPlainText();
}

void NoteEditor::setStartup(const Startup& startup)
{
    if (m_record && m_record->slug == startup.slug) {
        m_record = startup;
        return;
    }
    save();
    m_record = startup;
    m_dirty = false;
    m_saveTimer.stop();
    readNote();
}

void NoteEditor::readNote()
{
    m_status->hide();
    const LibraryResult<std::optional<LibraryEntry>> entry = m_library.entry(m_record->slug);
    const QString note = entry.ok() && entry.value() ? entry.value()->note : QString();
    m_showing = true;
    m_field->setPlainText(note);
    m_showing = false;
    m_readFailed = !entry.ok();
    if (m_readFailed) {
        m_status->setText(tr("未能读取笔记：%1").arg(entry.error().message));
        m_status->show();
    }
}

void NoteEditor::libraryWorks()
{
    if (m_dirty) {
        save();
    } else if (m_readFailed && m_record) {
        readNote();
    }
}

void NoteEditor::edited()
{
    if (m_showing || !m_record) {
        return;
    }
    m_dirty = true;
    m_saveTimer.start();
}

bool NoteEditor::save()
{
    m_saveTimer.stop();
    if (!m_dirty || !m_record) {
        return true;
    }
    const LibraryStatus saved = m_library.setNote(*m_record, m_field->toPlainText());
    if (!saved.ok()) {
        m_status->setText(tr("笔记尚未保存：%1 内容仍在这里，稍后会自动再试。").arg(saved.error().message));
        m_status->show();
        // Tried again while the field is left alone too.
        m_saveTimer.start(retryMs);
        return false;
    }
    m_dirty = false;
    m_readFailed = false;
    m_status->hide();
    return true;
}

void NoteEditor::takeNote(const QString& slug, const QString& note)
{
    // Another window's edit of this note, unless this one has its own on the way.
    if (!m_record || slug != m_record->slug || m_dirty || note == m_field->toPlainText()) {
        return;
    }
    m_showing = true;
    m_field->setPlainText(note);
    m_showing = false;
}

bool NoteEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        save();
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditor::fitHeight()
{
    // As tall as its text, between a few lines and a screenful; longer notes scroll inside.
    const QFontMetrics metrics(m_field->font());
    const int lines
        = std::clamp(int(std::ceil(m_field->document()->size().height())), minimumLines, maximumLines);
    const QMargins margins = m_field->contentsMargins();
    const int height = lines * metrics.lineSpacing() + margins.top() + margins.bottom()
        + int(2 * m_field->document()->documentMargin());
    if (height != m_field->height()) {
        m_field->setFixedHeight(height);
    }
}

void NoteEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::FontChange) {
        fitHeight();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void NoteEditor::updateColours()
{
    Theme::setPaletteColor(m_status, QPalette::WindowText, Theme::color(Theme::Color::Orange, palette()));
}

void NoteEditor::retranslate()
{
    m_title->setText(tr("笔记"));
    m_field->setAccessibleName(tr("笔记"));
    m_field->setPlaceholderText(tr("写下你对这个项目的看法、待核实的数字或下一步…"));
}
