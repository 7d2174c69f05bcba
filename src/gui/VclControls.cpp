/*
 * Puts Qt widgets at fixed pixel rectangles and passes their signals to the form through
 * std::function members. A callback is tested each time its event occurs, so it may be bound long
 * after construction and an unbound one is simply skipped. The up-down works through its edit: it
 * reads the text to learn a typed number, keeps the position itself and writes the result back,
 * which in turn runs the edit's onChange. Focus matters throughout, since leaving an edit is what
 * ends the editing of its field.
 */
#include "gui/VclControls.h"

#include "gui/WindowRules.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace orbiscribe::vcl {
namespace {

// With the spacing below, a label's top lies 16 pixels above its edit: an edit at y 40 has its
// label from 24 to 37.
constexpr int labelHeight = 13;
constexpr int labelSpacing = 3;

// Places a control on its parent at the designed pixel rectangle. The fixed
// size keeps layouts and size hints from moving anything.
void place(QWidget& widget, const QRect& rect)
{
    widget.setGeometry(rect);
    widget.setFixedSize(rect.size());
}

} // namespace

TPanel::TPanel(QWidget* parent, const QRect& rect) : QFrame(parent)
{
    place(*this, rect);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
}

TButton::TButton(QWidget* parent, const QRect& rect, const QString& caption)
    : QPushButton(caption, parent)
{
    place(*this, rect);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A held key sends repeated presses; these go to the base class instead, so holding Enter
    // starts the action once.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click(); // does nothing while the button is disabled
        return;
    }
    QPushButton::keyPressEvent(event);
}

TSpeedButton::TSpeedButton(QWidget* parent, const QRect& rect, const QString& caption)
    : QToolButton(parent)
{
    setText(caption);
    place(*this, rect);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

TCheckBox::TCheckBox(QWidget* parent, const QRect& rect, const QString& caption)
    : QCheckBox(caption, parent)
{
    place(*this, rect);
}

TProgressBar::TProgressBar(QWidget* parent, const QRect& rect) : QProgressBar(parent)
{
    place(*this, rect);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
}

void TProgressBar::setPosition(int percent)
{
    // Values outside the range end at its limits: 130 shows as 100 and -5 as 0, which also brings
    // the status text back.
    setValue(std::clamp(percent, minimum(), maximum()));
    showStatusWhenIdle();
    repaint();
}

void TProgressBar::setStatusText(const QString& statusText)
{
    statusText_ = statusText;
    showStatusWhenIdle();
}

void TProgressBar::showStatusWhenIdle()
{
    QString format = statusText_;
    format.replace(QLatin1Char('%'), QStringLiteral("%%")); // shown as typed, no placeholders
    setFormat(format);
    setTextVisible(value() == 0 && !statusText_.isEmpty());
    setToolTip(statusText_);
}

TLabeledEdit::TLabeledEdit(QWidget* parent, const QRect& rect, const QString& label,
                           const QString& text)
    : QLineEdit(text, parent), editLabel(label, parent)
{
    place(*this, rect);
    editLabel.setBuddy(this);
    arrangeLabel();
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onChange)
            onChange();
    });
}

void TLabeledEdit::arrangeLabel()
{
    editLabel.setGeometry(x(), y() - labelSpacing - labelHeight, editLabel.sizeHint().width(),
                          labelHeight);
}

std::string TLabeledEdit::textString() const
{
    return text().toStdString();
}

void TLabeledEdit::setTextString(const std::string& newText)
{
    // A changed text runs onChange from inside this call, before the cursor is moved.
    setText(QString::fromStdString(newText));
    if (!hasFocus())
        setCursorPosition(0);
}

void TLabeledEdit::focusOutEvent(QFocusEvent* event)
{
    // The base class goes first, so the edit has finished its own focus handling before onExit
    // runs.
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Losing the focus to another window or a popup is no exit: the user
    // comes back to the field with the cursor where it was.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (onExit)
        onExit();
    // Comes after onExit because the handler may rewrite the text, which moves the cursor.
    setCursorPosition(0);
}

TUpDown::TUpDown(QWidget* parent, const QRect& rect, TLabeledEdit& associate, int minimum,
                 int maximum, int position)
    : QWidget(parent), associate_(associate), upButton_(this), downButton_(this),
      minimum_(minimum), maximum_(maximum), position_(std::clamp(position, minimum, maximum))
{
    place(*this, rect);
    setFocusPolicy(Qt::NoFocus);
    // Rounded up, so an odd height leaves no gap: 21 pixels give 11 to the upper button and 10 to
    // the lower.
    const int upHeight = (rect.height() + 1) / 2;
    upButton_.setFocusPolicy(Qt::NoFocus);
    upButton_.setAutoRepeat(true);
    downButton_.setFocusPolicy(Qt::NoFocus);
    downButton_.setAutoRepeat(true);
    upButton_.setArrowType(Qt::UpArrow);
    downButton_.setArrowType(Qt::DownArrow);
    upButton_.setGeometry(0, 0, rect.width(), upHeight);
    downButton_.setGeometry(0, upHeight, rect.width(), rect.height() - upHeight);
    connect(&upButton_, &QToolButton::clicked, this, [this] { step(1); });
    connect(&downButton_, &QToolButton::clicked, this, [this] { step(-1); });
    // Lets this control see the arrow keys typed in the edit, although it never has the focus
    // itself.
    associate_.installEventFilter(this);
}

int TUpDown::position()
{
    // Text that is no number in the range leaves the last position in force, so a step from it
    // continues from the last good number.
    if (const auto typed = upDownTextValue(associate_.textString(), minimum_, maximum_))
        position_ = *typed;
    return position_;
}

void TUpDown::setPosition(int newPosition)
{
    position_ = std::clamp(newPosition, minimum_, maximum_);
    associate_.setTextString(integerFieldText(position_));
}

void TUpDown::step(int delta)
{
    // Reading first makes a valid typed number the starting point.
    setPosition(position() + delta);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here and does not reach the edit as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbiscribe::vcl
