#pragma once

#include "conversion/ConversionHost.h"
#include "conversion/ConversionSettings.h"
#include "gui/BackgroundConversion.h"
#include "gui/VclControls.h"
#include "gui/VclDialogs.h"

#include <QWidget>

#include <functional>
#include <string>

namespace orbiscribe {

// The main window: a fixed 267 x 314 form on which the user picks the files,
// sets the orbital and the numbers, and starts the conversion. It owns the one
// ConversionSettings block and keeps it in step with the fields; it is the
// ConversionHost of every conversion it runs. Dialogs and message boxes go
// through the services handed in, so the window can be driven without a person.
//
// Calculate runs the conversion on a worker thread (BackgroundConversion);
// meanwhile the window is redrawn, can be moved and closed, and its bar moves,
// but its controls take no input, so the settings stay as the job read them.
// Closing it during a job stops the job at its next layer; the window closes
// once the job has closed its file.
//
// The file buttons show the path they hold as tool tip and status tip; the
// progress bar, when idle, is the window's status line: the status tip of the
// control under the mouse, or, after a completed conversion, the file written,
// until the next action.
class TForm1 : public QWidget, public ConversionHost {
public:
    TForm1(vcl::FileDialogService& dialogs, vcl::MessageBoxService& messageBoxes,
           QWidget* parent = nullptr);

private:
    // Declared before the controls: the handlers' exception display.
    vcl::MessageBoxService& messageBoxes_;

public:
    // The controls, parents before their children (destroyed in reverse).
    vcl::TPanel MOPanel;
    vcl::TPanel StructurePanel;
    vcl::TButton InButton;
    vcl::TButton OutButton;
    vcl::TButton CalcButton;
    vcl::TProgressBar ProgressBar;
    vcl::TLabeledEdit MoEdit;
    vcl::TLabeledEdit CutoffEdit;
    vcl::TLabeledEdit ThreshEdit;
    vcl::TLabeledEdit LevelEdit;
    vcl::TLabeledEdit ScaleEdit;
    vcl::TUpDown MoUpDown;
    vcl::TUpDown LevelUpDown;
    vcl::TUpDown ScaleUpDown;
    vcl::TSpeedButton HOMOButton;
    vcl::TSpeedButton LUMOButton;
    vcl::TButton ParametersButton;
    vcl::TCheckBox StructureCheckBox;
    vcl::TLabeledEdit BondEdit;
    vcl::TOpenDialog ParametersDialog;
    vcl::TOpenDialog InputDialog;
    vcl::TSaveDialog OutputDialog;

    // Event handlers, bound to the controls by the constructor.
    void FormCreate();
    void ParametersButtonClick();
    void InButtonClick();
    void OutButtonClick();
    void CalcButtonClick();
    void HOMOButtonClick(const vcl::TSpeedButton* sender);
    void MoEditExit();
    void LevelEditExit();
    void ScaleEditExit();
    void ThreshEditChange();
    void CutoffEditChange();
    void BondEditChange();
    void ThreshEditExit();
    void CutoffEditExit();
    void BondEditExit();

    const ConversionSettings& settings() const { return settings_; }
    bool conversionRunning() const { return conversion_.running(); }
    // A file named on the command line: taken as if chosen with "In File...".
    void takeInputFile(const std::string& fileName);

    // ConversionHost, by the controls and dialogs of this window.
    void setCalculateEnabled(bool enabled) override;
    std::string outputDialogFileName() override;
    std::string inputFileName() override;
    std::string parametersFileName() override;
    bool parametersChosen() override;
    void showError(const std::string& message) override;
    void showWarning(const std::string& message) override;
    void setProgress(int percent) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a handler the way the application dispatches an event: an
    // exception that escapes it is shown by the exception display, and the
    // window stays usable.
    std::function<void()> guarded(std::function<void()> handler);
    void bindEvents();
    void arrangeTabOrder();
    void showFileTips();
    void setStandingStatus(const QString& status);
    void conversionFinished(const BackgroundConversion::Result& result);

    ConversionSettings settings_;
    bool parametersChosen_ = false;
    QString standingStatus_;
    bool closeAfterConversion_ = false;
    // Last: a running job is stopped and waited for before anything else goes.
    BackgroundConversion conversion_{*this};
};

} // namespace orbiscribe
