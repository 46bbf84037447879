#pragma once

#include "detail/card/InsightCardState.h"
#include "state/AnalysisRun.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QToolButton;
class RunClock;

// The card's header: on the left, while the startup's own run streams, where it is and for how
// long, else copy and export of the analysis shown; on the right, regenerate or stop.
class CardHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardHeader)

public:
    // How long the copy button confirms a copy.
    static constexpr int copiedConfirmationMs = 2000;

    explicit CardHeader(QWidget* parent = nullptr);
    ~CardHeader() override;

    // `windowRun`: the window's run of the startup, shown or not.
    void display(const InsightCardState::Shown& show, const std::optional<AnalysisRun>& windowRun);
    // The copy button says for a while that the report was copied. Each press ends its own
    // confirmation; a later press does not extend an earlier one.
    void confirmCopy();

    QToolButton* stopButton() const { return m_stopButton; }
    QToolButton* regenerateButton() const { return m_regenerateButton; }
    QPushButton* copyButton() const { return m_copyButton; }

signals:
    void copyClicked();
    void exportClicked();
    void regenerateClicked();
    void stopClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // What the thinking row says while no run of the card counts.
    static QString idleText();
    void setShowCopiedAlert(bool show);
    void updateCopyButton();
    void updateColours();

    QWidget* m_thinkingRow = nullptr;
    RunClock* m_thinkingClock = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QToolButton* m_regenerateButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    bool m_showCopiedAlert = false;
};
