#pragma once

#include <QString>
#include <QWidget>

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

    // Empty `reasoning` hides the section. `live`: the model still reasons, so the end stays in view
    // unless the reader scrolled up; `running`: the run goes on, so the end stays in view when the
    // text's height changes.
    void display(const QString& reasoning, bool open, bool live, bool running);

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
    QString m_shown; // the reasoning the text field holds
    bool m_running = false;
};
