#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QTextEdit;
class QToolButton;

// The model's reasoning above the answer, kept apart from it: a toggle that opens and closes it, and
// the text, which grows as it comes and scrolls within a height of its own.
class ReasoningSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReasoningSection)

public:
    explicit ReasoningSection(QWidget* parent = nullptr);
    ~ReasoningSection() override;

    // Empty `reasoning` hides the section. While `source` stays the same, the text only grows at
    // its end (see InsightCardController::View). `live`: the model still reasons, so the end stays
    // in view unless the reader scrolled up; `running`: the run goes on, so the end stays in view
    // when the text's height changes.
    void display(const QString& reasoning, quint64 source, bool open, bool live, bool running);

    // What comes last in the tab chain within the section.
    QWidget* lastFocusable() const;

signals:
    // The reader opened (true) or closed the reasoning.
    void choiceMade(bool open);
    void heightChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void fitHeight();
    void updateColours();

    QToolButton* m_toggle = nullptr;
    QTextEdit* m_text = nullptr;
    // What the text field holds: the first characters of the reasoning from this source. No copy
    // of the text: holding one would make the run copy all of it to append its next piece.
    quint64 m_source = 0;
    qsizetype m_shownLength = 0;
    bool m_running = false;
    std::optional<bool> m_iconOpen; // the state the toggle's icon shows
};
