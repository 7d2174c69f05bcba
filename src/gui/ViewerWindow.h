#pragma once

#include "gui/LevelDiagram.h"
#include "gui/OrbitalListModel.h"
#include "gui/OrbitalView.h"
#include "viewer/SurfaceService.h"
#include "viewer/ViewerOutputs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>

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

    // Opens a file; false (and the message in the status bar and a box) when
    // it cannot be read or holds no orbital.
    bool openFile(const QString& path);
    // Chooses a row of the list (its orbital is shown at once).
    void chooseRow(int row);
    // The threshold, as if typed in the field.
    void setThreshold(double threshold);

    // The classic form, reached from the viewer's menu (set by the program).
    std::function<void(const QString& inputFile)> openClassicForm;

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
    QSpinBox* scaleSpin = nullptr;
    QCheckBox* structureCheck = nullptr;
    QSlider* opacitySlider = nullptr;
    QPushButton* positiveButton = nullptr;
    QPushButton* negativeButton = nullptr;
    QLabel* summaryLabel = nullptr;
    QAction* openAction = nullptr;
    QAction* savePictureAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* saveSheetAction = nullptr;
    QAction* resetViewAction = nullptr;
    QAction* classicFormAction = nullptr;
    QAction* quitAction = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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

    std::shared_ptr<const InputDocument> document_;
    std::unique_ptr<SurfaceService> service_;
    QString fileName_;
    int chosenRow_ = -1;
    double threshold_ = 0.05;
    bool framedOnce_ = false;
    std::uint64_t requested_ = 0;
    std::uint64_t shown_ = 0;
    PictureChoice pictureChoice_;
    int backgroundJobs_ = 0;
};

} // namespace orbiscribe
