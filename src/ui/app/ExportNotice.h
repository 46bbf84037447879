#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class SymbolLabel;

// A short word along the window's foot after an export: which file was written, and a button that
// shows it in its folder. It goes by itself after a while, unless the pointer rests on it.
class ExportNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportNotice)

public:
    static constexpr int defaultLifetimeMs = 8000;

    explicit ExportNotice(const QString& path, int lifetimeMs = defaultLifetimeMs, QWidget* parent = nullptr);
    ~ExportNotice() override;

    QString path() const { return m_path; }

signals:
    // The notice has had its time; it deletes itself next.
    void expired();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void retranslate();
    void applyColors();
    void showInFolder() const;

    QString m_path;
    SymbolLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_showButton;
    QTimer m_lifetime;
};
