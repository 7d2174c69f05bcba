#include "gui/TForm1.h"

#include "conversion/ConversionJob.h"
#include "conversion/FormatTables.h"
#include "gui/QtServices.h"
#include "gui/WindowRules.h"
#include "inputs/InputDocument.h"
#include "inputs/FrontierOrbitals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QStatusTipEvent>
#include <QWindow>

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orbiscribe {
namespace {

constexpr int clientWidth = 267;
constexpr int clientHeight = 314;
constexpr int upDownMinimum = 1;
constexpr int upDownMaximum = 100;

constexpr const char* parametersFilter = "Text (*.txt)|*.txt";

// An 8-point sans-serif at 96 pixels per inch, given in pixels so that the
// captions fit their fixed pixel sizes whatever the screen's resolution.
QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The same font drawn a tenth narrower: "HOMO" in the window font is a pixel
// wider than the inside of its 36-pixel button and would be clipped at the frame.
QFont narrowFont()
{
    QFont font = windowFont();
    font.setStretch(90);
    return font;
}

// Stores a real-valued field's text into its setting; 0, no number and values
// beyond float leave the setting as it is.
void storeFieldValue(const vcl::TLabeledEdit& edit, float& setting)
{
    if (const auto value = realFieldValue(edit.textString()))
        setting = *value;
}

// Shows the stored value in its field; the new text is itself a change, so
// the value shown is what the setting holds from then on.
void rewriteRealField(vcl::TLabeledEdit& edit, float setting)
{
    const std::string text = realFieldText(setting);
    if (edit.textString() != text)
        edit.setTextString(text);
}

void rewriteIntegerField(vcl::TLabeledEdit& edit, vcl::TUpDown& upDown)
{
    const std::string text = integerFieldText(upDown.position());
    if (edit.textString() != text)
        edit.setTextString(text);
}

// The input a person gives a control; while a job runs the form's controls
// take none of it. Window-manager moves, repaints and closing are no input here.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

TForm1::TForm1(vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      messageBoxes_(messageBoxes),
      MOPanel(this, {8, 8, 251, 157}),
      StructurePanel(this, {8, 171, 251, 81}),
      InButton(this, {6, 258, 75, 25}, QStringLiteral("In File...")),
      OutButton(this, {95, 258, 75, 25}, QStringLiteral("Out File...")),
      CalcButton(this, {184, 258, 75, 25}, QStringLiteral("Calculate")),
      ProgressBar(this, {8, 289, 251, 17}),
      MoEdit(&MOPanel, {8, 24, 65, 21}, QStringLiteral("MO Number"), QStringLiteral("1")),
      CutoffEdit(&MOPanel, {8, 75, 65, 21}, QStringLiteral("Cutoff"), QStringLiteral("3.5")),
      ThreshEdit(&MOPanel, {95, 75, 65, 21}, QStringLiteral("Threshold"), QStringLiteral("0.05")),
      LevelEdit(&MOPanel, {8, 117, 65, 21}, QStringLiteral("Accuracy"), QStringLiteral("3")),
      ScaleEdit(&MOPanel, {95, 117, 65, 21}, QStringLiteral("Scale"), QStringLiteral("4")),
      MoUpDown(&MOPanel, {73, 24, 16, 21}, MoEdit, upDownMinimum, upDownMaximum, 1),
      LevelUpDown(&MOPanel, {73, 117, 16, 21}, LevelEdit, upDownMinimum, upDownMaximum, 3),
      ScaleUpDown(&MOPanel, {160, 117, 16, 21}, ScaleEdit, upDownMinimum, upDownMaximum, 4),
      HOMOButton(&MOPanel, {102, 23, 36, 22}, QStringLiteral("HOMO")),
      LUMOButton(&MOPanel, {144, 23, 40, 22}, QStringLiteral("LUMO")),
      ParametersButton(&MOPanel, {166, 73, 75, 25}, QStringLiteral("Parameters...")),
      StructureCheckBox(&StructurePanel, {8, 5, 97, 17}, QStringLiteral("Show Structure")),
      BondEdit(&StructurePanel, {8, 51, 65, 21}, QStringLiteral("Bond Length"),
               QStringLiteral("1.6")),
      ParametersDialog(dialogs, parametersFilter),
      InputDialog(dialogs, windowInputFilter()),
      OutputDialog(dialogs, windowOutputFilter())
{
    setWindowTitle(QStringLiteral("Orbiscribe"));
    setFont(windowFont());
    HOMOButton.setFont(narrowFont());
    LUMOButton.setFont(narrowFont());
    MoEdit.arrangeLabel();
    CutoffEdit.arrangeLabel();
    ThreshEdit.arrangeLabel();
    LevelEdit.arrangeLabel();
    ScaleEdit.arrangeLabel();
    BondEdit.arrangeLabel();
    setFixedSize(clientWidth, clientHeight);
    move(0, 0);
    CalcButton.setEnabled(false);
    arrangeTabOrder();
    InButton.setFocus();
    bindEvents();
    FormCreate();
}

std::function<void()> TForm1::guarded(std::function<void()> handler)
{
    return [this, handler = std::move(handler)] {
        setStandingStatus(QString()); // the news of a finished job lasts until the next action
        try {
            handler();
        } catch (const std::exception& error) {
            vcl::showException(messageBoxes_, error.what());
        } catch (...) {
            vcl::showException(messageBoxes_, std::string());
        }
    };
}

void TForm1::bindEvents()
{
    InButton.onClick = guarded([this] { InButtonClick(); });
    OutButton.onClick = guarded([this] { OutButtonClick(); });
    CalcButton.onClick = guarded([this] { CalcButtonClick(); });
    ParametersButton.onClick = guarded([this] { ParametersButtonClick(); });
    HOMOButton.onClick = guarded([this] { HOMOButtonClick(&HOMOButton); });
    LUMOButton.onClick = guarded([this] { HOMOButtonClick(&LUMOButton); });
    MoEdit.onExit = guarded([this] { MoEditExit(); });
    LevelEdit.onExit = guarded([this] { LevelEditExit(); });
    ScaleEdit.onExit = guarded([this] { ScaleEditExit(); });
    ThreshEdit.onChange = guarded([this] { ThreshEditChange(); });
    CutoffEdit.onChange = guarded([this] { CutoffEditChange(); });
    BondEdit.onChange = guarded([this] { BondEditChange(); });
    ThreshEdit.onExit = guarded([this] { ThreshEditExit(); });
    CutoffEdit.onExit = guarded([this] { CutoffEditExit(); });
    BondEdit.onExit = guarded([this] { BondEditExit(); });
}

// The designed order: the form's buttons, then the controls of the orbital
// panel, then those of the structure panel. The progress bar, the panels,
// the up-downs and the HOMO/LUMO buttons take no focus.
void TForm1::arrangeTabOrder()
{
    QWidget* const order[] = {&InButton,   &OutButton,        &CalcButton, &MoEdit,
                              &CutoffEdit, &ThreshEdit,       &ParametersButton,
                              &LevelEdit,  &ScaleEdit,        &StructureCheckBox,
                              &BondEdit};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// The working directory at start-up followed by "/pm3r.txt", whatever its
// length; when the directory cannot be had, no default is set.
void TForm1::FormCreate()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    ParametersDialog.fileName = error ? std::string() : directory.string() + "/pm3r.txt";
    showFileTips();
}

void TForm1::ParametersButtonClick()
{
    // Only the dialog's name matters; the conversion reads it later. A file
    // picked here also overrides the built-in exponents of MOPAC 2016+ files;
    // the proposed pm3r.txt applies to classic files only.
    if (ParametersDialog.execute())
        parametersChosen_ = true;
    showFileTips();
}

void TForm1::InButtonClick()
{
    InputDialog.execute();
    settings_.inputChosen = true;
    if (settings_.outputChosen)
        CalcButton.setEnabled(true);
    showFileTips();
}

void TForm1::takeInputFile(const std::string& fileName)
{
    InputDialog.fileName = fileName;
    settings_.inputChosen = true;
    if (settings_.outputChosen)
        CalcButton.setEnabled(true);
    showFileTips();
}

// Each file button's path as its tool tip and status tip; the output button
// holds the file a conversion writes, once the save dialog holds a name.
void TForm1::showFileTips()
{
    const auto show = [](QAbstractButton& button, const std::string& fileName) {
        const QString path = vcl::qtFileName(fileName);
        button.setToolTip(path);
        button.setStatusTip(path);
    };
    show(InButton, InputDialog.fileName);
    show(OutButton, OutputDialog.fileName.empty() ? std::string() : settings_.outputFileName);
    show(ParametersButton, ParametersDialog.fileName);
}

void TForm1::setStandingStatus(const QString& status)
{
    if (status == standingStatus_)
        return;
    standingStatus_ = status;
    ProgressBar.setStatusText(status);
}

void TForm1::OutButtonClick()
{
    OutputDialog.execute();
    OutputNameChoice choice = deriveOutputName(OutputDialog.fileName, OutputDialog.filterIndex);
    settings_.outputFileName = std::move(choice.outputFileName);
    settings_.outputFormat = choice.outputFormat;
    if (choice.dialogFileName)
        OutputDialog.fileName = std::move(*choice.dialogFileName);
    OutputDialog.filterIndex = choice.filterIndex;
    settings_.outputChosen = true;
    if (settings_.inputChosen)
        CalcButton.setEnabled(true);
    showFileTips();
}

void TForm1::CalcButtonClick()
{
    settings_.moNumber = MoUpDown.position();
    settings_.level = LevelUpDown.position();
    settings_.scale = ScaleUpDown.position();
    settings_.showStructure = StructureCheckBox.isChecked();
    if (conversion_.running())
        return; // the controls take no input during a job; this is a direct call
    conversion_.start(settings_, [this](const BackgroundConversion::Result& result) {
        conversionFinished(result);
    });
    qApp->installEventFilter(this);
}

void TForm1::conversionFinished(const BackgroundConversion::Result& result)
{
    qApp->removeEventFilter(this);
    // The job ran on its own copy; the flags are what it may have cleared.
    settings_.inputChosen = result.settings.inputChosen;
    settings_.outputChosen = result.settings.outputChosen;
    if (result.exceptionMessage)
        vcl::showException(messageBoxes_, *result.exceptionMessage);
    else if (result.outcome == ConversionOutcome::Done)
        setStandingStatus(QStringLiteral("Wrote ") + vcl::qtFileName(result.settings.outputFileName));
    if (closeAfterConversion_)
        close();
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        ProgressBar.setStatusText(tip.isEmpty() ? standingStatus_ : tip);
        return true;
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (conversion_.running() && isUserInput(event->type())) {
        // The window's platform window first: a click there would move the
        // focus (and end a field's editing) before any widget saw it.
        if (watched == windowHandle())
            return true;
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == this || isAncestorOf(widget))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (conversion_.running()) {
        conversion_.requestStop();
        closeAfterConversion_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::HOMOButtonClick(const vcl::TSpeedButton* sender)
{
    const FrontierOrbital which = sender == &LUMOButton ? FrontierOrbital::Lumo
                                                        : FrontierOrbital::Homo;
    const FrontierLookup lookup = lookUpFrontierOrbital(openInputDocument(InputDialog.fileName), which, Spin::Alpha);
    if (!lookup.moNumber) {
        showError(lookup.error);
        return;
    }
    settings_.moNumber = *lookup.moNumber;
    MoUpDown.setPosition(settings_.moNumber);
}

void TForm1::MoEditExit() { rewriteIntegerField(MoEdit, MoUpDown); }
void TForm1::LevelEditExit() { rewriteIntegerField(LevelEdit, LevelUpDown); }
void TForm1::ScaleEditExit() { rewriteIntegerField(ScaleEdit, ScaleUpDown); }

void TForm1::ThreshEditChange() { storeFieldValue(ThreshEdit, settings_.threshold); }
void TForm1::CutoffEditChange()
{
    storeFieldValue(CutoffEdit, settings_.cutoff);
    // A cutoff other than the classic one governs the smooth outputs too; the
    // field also changes when it is rewritten on leaving it, so the value
    // decides, not the edit.
    settings_.cutoffGiven = settings_.cutoff != SurfaceSettings{}.cutoff;
}
void TForm1::BondEditChange() { storeFieldValue(BondEdit, settings_.bondLength); }

void TForm1::ThreshEditExit() { rewriteRealField(ThreshEdit, settings_.threshold); }
void TForm1::CutoffEditExit() { rewriteRealField(CutoffEdit, settings_.cutoff); }
void TForm1::BondEditExit() { rewriteRealField(BondEdit, settings_.bondLength); }

void TForm1::setCalculateEnabled(bool enabled) { CalcButton.setEnabled(enabled); }
std::string TForm1::outputDialogFileName() { return OutputDialog.fileName; }
std::string TForm1::inputFileName() { return InputDialog.fileName; }
std::string TForm1::parametersFileName() { return ParametersDialog.fileName; }
bool TForm1::parametersChosen() { return parametersChosen_ && !ParametersDialog.fileName.empty(); }

void TForm1::showError(const std::string& message)
{
    messageBoxes_.show(message, vcl::errorTitle, vcl::MessageIcon::None);
}

void TForm1::showWarning(const std::string& message)
{
    messageBoxes_.show(message, vcl::warningTitle, vcl::MessageIcon::None);
}

void TForm1::setProgress(int percent) { ProgressBar.setPosition(percent); }

} // namespace orbiscribe
