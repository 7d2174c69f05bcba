#pragma once

#include "gui/LevelDiagram.h"
#include "gui/OrbitalListModel.h"
#include "gui/OrbitalView.h"
#include "viewer/SurfaceService.h"
#include "viewer/ViewerOutputs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace orbiscribe {

// The viewer: the orbital list and its level diagram on the left, the 3D
// view in the middle, the live settings on the right. Choosing an orbital
// (a click, the arrow keys, the diagram) shows it at once; the surfaces are
// made on the SurfaceService's thread and the newest request wins. Save
// Picture renders with POV-Ray from the view's camera, Export writes any
// format, Save Sheet composes the chosen orbitals from the same camera.
class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Opens a file: it is read on a thread of its own while the window goes
    // on painting and taking input (Cancel in the status bar or Esc gives
    // it up), and this returns once it is shown. False (and the message in
    // the status bar and a box) when it cannot be read or holds no orbital,
    // when it was cancelled, or when another file was opened meanwhile.
    bool openFile(const QString& path);
    bool reading() const { return readingLoop_ != nullptr; }
    // Gives up the file being read; the one shown stays.
    void cancelReading();
    // Chooses a row of the list (its orbital is shown at once).
    void chooseRow(int row);
    // The threshold, as if typed in the field.
    void setThreshold(double threshold);

    // The classic form, reached from the viewer's menu (set by the program),
    // on the orbital shown (its number, 0 for none).
    std::function<void(const QString& inputFile, int moNumber)> openClassicForm;

    // Atoms picked in the view, in the order picked (up to four), and what
    // they measure.
    const std::vector<int>& pickedAtoms() const { return picked_; }
    void pickAtom(int atom);
    QString measurement() const;

    // Save Sheet asks before rendering more than this many orbitals.
    static constexpr int sheetQuestionAbove = 12;
    // The sheet being rendered, for the tests: stop it as Cancel does.
    bool sheetRunning() const { return sheetStop_ != nullptr; }
    void stopSheet();

    // What the view shows: a summary for screen readers and the status line.
    QString viewSummary() const;
    // The generation of the request last asked for and of the surface shown.
    std::uint64_t requestedGeneration() const { return requested_; }
    std::uint64_t shownGeneration() const { return shown_; }
    const SurfaceService* service() const { return service_.get(); }
    const QString& fileName() const { return fileName_; }

    // The controls, for the tests.
    OrbitalView* view = nullptr;
    QTableView* orbitalList = nullptr;
    OrbitalListModel* listModel = nullptr;
    LevelDiagram* levelDiagram = nullptr;
    QSlider* thresholdSlider = nullptr;
    QLineEdit* thresholdEdit = nullptr;
    // "|psi| = value" or "encloses F %" (the command line's --enclose), the
    // percentage, and the threshold the latter chose.
    QComboBox* thresholdModeCombo = nullptr;
    QDoubleSpinBox* enclosePercentSpin = nullptr;
    QLabel* chosenThresholdLabel = nullptr;
    QSpinBox* scaleSpin = nullptr;
    QCheckBox* structureCheck = nullptr;
    QSlider* opacitySlider = nullptr;
    QPushButton* positiveButton = nullptr;
    QPushButton* negativeButton = nullptr;
    QLabel* summaryLabel = nullptr;
    QLabel* measureLabel = nullptr;
    QLabel* thresholdProblem = nullptr;
    QPushButton* cancelReadingButton = nullptr;
    QAction* openAction = nullptr;
    QAction* savePictureAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* saveSheetAction = nullptr;
    QAction* resetViewAction = nullptr;
    QAction* classicFormAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* atomNamesAction = nullptr;

    // Where the sheet is written without asking (tests); empty: a dialog asks.
    QString sheetPathForTests;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void requestSurface();
    void surfaceArrived(std::shared_ptr<const ViewedOrbital> orbital);
    void updateSummary();
    void updateLook();
    void chooseColour(bool positive);
    void openDialog();
    void savePictureDialog();
    void exportDialog();
    void saveSheetDialog();
    bool askPictureChoice(PictureChoice& choice, const QString& title);
    // A problem in the status bar and in a message box that does not block.
    void showProblem(const QString& message);
    void runInBackground(const QString& what, std::function<std::string()> work);
    const OrbitalEntry* chosenEntry() const;
    void updateActions();
    void restoreSettings();
    void saveSettings() const;
    // The folder a save or open dialog starts in: the file's own, else the last one used.
    QString dialogFolder() const;
    // "water-tz-pure-HOMO" for the orbital shown, as a dialog's proposed name.
    QString proposedName() const;
    void applyThresholdText();
    bool enclosing() const;

    std::shared_ptr<const InputDocument> document_;
    std::unique_ptr<SurfaceService> service_;
    QString fileName_;
    int chosenRow_ = -1;
    double threshold_ = 0.05;
    bool framedOnce_ = false;
    bool compact_ = false; // a small screen: the panes' minimums are smaller
    static constexpr int draftScale = 4;
    bool draftAsked_ = false;   // once per file
    bool draftFollows_ = false; // the draft is on its way; the chosen scale follows it
    std::uint64_t requested_ = 0;
    std::uint64_t shown_ = 0;
    PictureChoice pictureChoice_;
    int backgroundJobs_ = 0;
    QEventLoop* readingLoop_ = nullptr;
    std::uint64_t openTicket_ = 0;
    std::vector<int> picked_;
    QString exportFilter_;
    QString lastFolder_;
    std::shared_ptr<std::atomic<bool>> sheetStop_;
    std::vector<QThread*> threads_;
};

} // namespace orbiscribe
