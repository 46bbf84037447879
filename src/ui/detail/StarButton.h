#pragma once

#include <QToolButton>

// The star that puts a startup on the watchlist: hollow when it is not on it, filled when it is.
// Its toggled() is the user's wish, however it came (a click, a key, an assistive tool's Toggle);
// the owner stores it and says what became of it (setStarred, which signals nothing).
class StarButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StarButton)

public:
    explicit StarButton(QWidget* parent = nullptr);
    ~StarButton() override;

    // Shows the startup's star as stored, without a signal.
    void setStarred(bool starred);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateLook();
    void updateStyle();

    bool m_styling = false;
};
