/*
 * Holds the card's version bar, a line about library failures, and an undo row that follows a
 * delete. display() fills the bar and the line from the card state; the arrows, delete and undo
 * act on StartupVersions, held by reference and expected to outlive the section, and heightChanged
 * asks the card to lay out again. After a delete the undo row stays for undoVisibleMs, then
 * StartupVersions forgets the deleted version, after which it can no longer be undone. Every
 * change to a part's visibility goes through updateVisibility, which hides the section when
 * nothing shows.
 */
#include "detail/card/VersionsSection.h"

#include "common/DateText.h"
#include "common/Theme.h"
#include "detail/card/CaptionLabel.h"
#include "detail/card/VersionBar.h"
#include "state/StartupVersions.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VersionsSection::VersionsSection(StartupVersions& versions, QWidget* parent)
    : QWidget(parent)
    , m_versions(versions)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_bar = new VersionBar(this);
    layout->addWidget(m_bar);
    m_libraryLine = new CaptionLabel(u"libraryLine"_s, this);
    layout->addWidget(m_libraryLine);
    m_undoRow = new QWidget(this);
    m_undoRow->setObjectName(u"undoRow"_s);
    auto* undoLayout = new QHBoxLayout(m_undoRow);
    undoLayout->setContentsMargins(0, 0, 0, 0);
    undoLayout->setSpacing(6);
    m_undoLabel = new CaptionLabel(u"undoLabel"_s, m_undoRow);
    // No wrapping, so the message and its undo button stay on one line.
    m_undoLabel->setWordWrap(false);
    m_undoButton = new QPushButton(m_undoRow);
    m_undoButton->setObjectName(u"undoButton"_s);
    m_undoButton->setFlat(true);
    m_undoButton->setFont(Theme::font(Theme::Font::Caption));
    m_undoButton->setCursor(Qt::PointingHandCursor);
    undoLayout->addWidget(m_undoLabel);
    undoLayout->addWidget(m_undoButton);
    undoLayout->addStretch();
    layout->addWidget(m_undoRow);
    retranslate();
    // Every part starts hidden; updateVisibility at the end then hides the section too.
    m_bar->hide();
    m_libraryLine->hide();
    m_undoRow->hide();

    // Single shot, and started again by each showUndo, so each new message gets the full time.
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(undoVisibleMs);
    connect(&m_undoTimer, &QTimer::timeout, this, [this] {
        // The deleted version is let go before the row hides, so an undo can no longer reach it.
        m_versions.forgetDeleted();
        m_undoRow->hide();
        updateVisibility();
    });
    // +1 goes towards older because the index counts from the newest.
    connect(m_bar, &VersionBar::olderClicked, this, [this] { step(+1); });
    connect(m_bar, &VersionBar::newerClicked, this, [this] { step(-1); });
    connect(m_bar, &VersionBar::deleteClicked, this, &VersionsSection::deleteShown);
    connect(m_undoButton, &QPushButton::clicked, this, &VersionsSection::undoDelete);
    updateColours();
    updateVisibility();
}

VersionsSection::~VersionsSection() = default;

void VersionsSection::display(const InsightCardState::Shown& show, const std::optional<AnalysisRun>& run,
    qsizetype index, qsizetype count)
{
    m_bar->setVisible(show.versionBar);
    // Without a shown bar and a run, the bar keeps its last contents.
    if (show.versionBar && run) {
        m_bar->setPosition(index, count);
        m_bar->setDeletable(show.deleteButton);
        m_bar->setMark(show.mark);
        QStringList parts;
        // A run with no valid start time, model "m" and no saved id gets the two parts "m" and the
        // unsaved word, joined by " · ".
        if (run->startedAt.isValid()) {
            parts.append(DateText::minutes(run->startedAt));
        }
        if (!run->model.isEmpty()) {
            parts.append(run->model);
        }
        if (!run->savedId) {
            parts.append(tr("未保存"));
        }
        m_bar->setDescription(parts.join(u" · "_s));
    }
    // The unsaved note takes the line over the library's read failure; an empty read failure hides
    // the line.
    if (show.notSavedLine && run) {
        m_libraryLine->setText(
            tr("%1这份分析仍在这里，可以复制；能写入时会自动保存。").arg(run->saveFailure));
    } else {
        m_libraryLine->setText(m_versions.readFailure());
    }
    m_libraryLine->setVisible(!m_libraryLine->text().isEmpty());
    updateVisibility();
}

void VersionsSection::step(int towardsOlder)
{
    // Read before the step, since the step can change which of the bar's buttons are enabled.
    const bool barHadFocus = m_bar->isAncestorOf(QApplication::focusWidget());
    // No step taken: height and focus stay as they were.
    if (!m_versions.step(towardsOlder)) {
        return;
    }
    emit heightChanged();
    // At either end the pressed arrow gives way: the keyboard stays on the bar.
    QWidget* pressed = towardsOlder > 0 ? m_bar->olderButton() : m_bar->newerButton();
    QWidget* other = towardsOlder > 0 ? m_bar->newerButton() : m_bar->olderButton();
    if (barHadFocus && !pressed->isEnabled() && other->isEnabled()) {
        other->setFocus(Qt::TabFocusReason);
    }
}

void VersionsSection::deleteShown()
{
    const std::optional<LibraryResult<AnalysisVersion>> deleted = m_versions.deleteShown();
    // Nothing was there to delete, so nothing is shown.
    if (!deleted) {
        return;
    }
    if (!deleted->ok()) {
        // A failed delete shows its message with no undo button; the timer still runs and clears
        // the row.
        showUndo(tr("未能删除：%1").arg(deleted->error().message), false);
        return;
    }
    // The card now stands on the next older version, else on the newer one.
    // Named to the second, with its model: two versions may share their minute.
    const AnalysisVersion& gone = deleted->value();
    QStringList name;
    if (gone.createdAt.isValid()) {
        name.append(gone.createdAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    }
    if (!gone.settings.model.isEmpty()) {
        name.append(gone.settings.model);
    }
    // For example a version made by "m" reads as its local time to the second, then " · m"; with
    // neither time nor model the plain message is used.
    showUndo(name.isEmpty() ? tr("已删除这个版本") : tr("已删除 %1 的版本").arg(name.join(u" · "_s)), true);
    emit heightChanged();
    // Focus goes to the undo button so a keyboard user can undo at once.
    m_undoButton->setFocus(Qt::OtherFocusReason);
}

void VersionsSection::undoDelete()
{
    const std::optional<LibraryStatus> undone = m_versions.undo();
    if (!undone) {
        return;
    }
    if (!undone->ok()) {
        // A failed restore keeps the undo button offered, as long as StartupVersions still can
        // undo.
        showUndo(tr("未能恢复：%1").arg(undone->error().message), true);
        return;
    }
    // Stopped so the timeout cannot forget a version that is back.
    m_undoTimer.stop();
    m_undoRow->hide();
    updateVisibility();
    emit heightChanged();
    // Focus lands on the restored version's delete button; with the bar hidden the card is asked
    // to place it.
    if (m_bar->isVisible()) {
        m_bar->deleteButton()->setFocus(Qt::OtherFocusReason);
    } else {
        emit focusWanted();
    }
}

void VersionsSection::showUndo(const QString& text, bool canUndo)
{
    m_undoLabel->setText(text);
    // The button shows only when asked for and StartupVersions still has something to undo.
    m_undoButton->setVisible(canUndo && m_versions.canUndo());
    m_undoRow->show();
    updateVisibility();
    m_undoTimer.start();
}

void VersionsSection::updateVisibility()
{
    // Hidden as a whole when it has nothing to show, so that it takes no space in the card.
    setVisible(m_bar->isVisibleTo(this) || m_libraryLine->isVisibleTo(this) || m_undoRow->isVisibleTo(this));
}

void VersionsSection::updateColours()
{
    const QPalette& p = palette();
    Theme::setPaletteColor(m_undoLabel, QPalette::WindowText, Theme::color(Theme::Color::Secondary, p));
    Theme::setPaletteColor(m_libraryLine, QPalette::WindowText, Theme::color(Theme::Color::Orange, p));
    Theme::setPaletteColor(m_undoButton, QPalette::ButtonText, Theme::color(Theme::Color::Blue, p));
}

void VersionsSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
    QWidget::changeEvent(event);
}

void VersionsSection::retranslate()
{
    // Only the button's word is redone; messages set by showUndo stay as they were written.
    m_undoButton->setText(tr("撤销"));
}
