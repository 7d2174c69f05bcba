#pragma once

// Small stand-ins, on Qt widgets, for the desktop controls the main window is
// designed with. Each keeps the designed place and size in pixels and the
// behaviour the window relies on; events are plain callbacks that the form
// binds to its handlers.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

namespace orbiscribe::vcl {

// A raised panel that groups controls; it never takes the focus.
class TPanel : public QFrame {
public:
    TPanel(QWidget* parent, const QRect& place);
};

// A push button; Enter or Return presses it while it has the focus, as Space does.
class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QRect& place, const QString& caption);
    std::function<void()> onClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A button that never takes the keyboard focus, so pressing it does not end
// the editing of a field.
class TSpeedButton : public QToolButton {
public:
    TSpeedButton(QWidget* parent, const QRect& place, const QString& caption);
    std::function<void()> onClick;
};

class TCheckBox : public QCheckBox {
public:
    TCheckBox(QWidget* parent, const QRect& place, const QString& caption);
};

// Range 0 to 100. Setting the position repaints at once, so the bar moves
// even while the event loop is busy. At position 0 the bar doubles as the
// window's status line: it shows the status text, if any, inside its groove.
class TProgressBar : public QProgressBar {
public:
    TProgressBar(QWidget* parent, const QRect& place);
    int position() const { return value(); }
    void setPosition(int percent);
    QString statusText() const { return statusText_; }
    void setStatusText(const QString& statusText);

private:
    void showStatusWhenIdle();
    QString statusText_;
};

// An edit field with its label 13 pixels high standing above it (3 pixels of
// space between them, left edges aligned). Once the focus has left it, and
// whenever the program sets its text while it is not being edited, it shows
// the start of its text (a long number is not scrolled to its last digits).
class TLabeledEdit : public QLineEdit {
public:
    TLabeledEdit(QWidget* parent, const QRect& place, const QString& label, const QString& text);

    std::string textString() const;
    void setTextString(const std::string& text);
    // Sizes the label to its caption in the current font and places it
    // above the edit; called again when the font changes.
    void arrangeLabel();

    QLabel editLabel;
    // Every change of the text, typed or set by the program.
    std::function<void()> onChange;
    // The focus moved to another control of the window (not when the whole
    // window loses the focus to another window or a popup).
    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// An up-down attached to the right edge of its edit: two small arrow buttons
// that step the position by 1 within its range (no wrap-around); the arrow
// keys in the edit do the same. Its position lives here, not in the edit:
// reading it takes the edit's number only when the text is a whole number
// inside the range, and every new position is written into the edit as "%i".
// The arrow buttons take no focus, so stepping does not end the editing.
class TUpDown : public QWidget {
public:
    TUpDown(QWidget* parent, const QRect& place, TLabeledEdit& associate, int minimum, int maximum,
            int position);

    // Not const: reading takes the edit's number when it is valid.
    int position();
    // Held within the range; the edit shows the new position.
    void setPosition(int position);
    void step(int delta);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    QToolButton& upButton() { return upButton_; }
    QToolButton& downButton() { return downButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLabeledEdit& associate_;
    QToolButton upButton_;
    QToolButton downButton_;
    int minimum_;
    int maximum_;
    int position_;
};

} // namespace orbiscribe::vcl
