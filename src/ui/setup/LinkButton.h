#pragma once

#include <QAbstractButton>
#include <QString>
#include <QUrl>

// A plain blue text link with a trailing symbol, no bezel; opens its URL in the system's browser.
// Reachable with Tab and pressed with Space like any button.
class LinkButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkButton)

public:
    LinkButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const { return m_url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QUrl m_url;
};
