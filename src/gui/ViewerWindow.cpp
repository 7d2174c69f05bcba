/*
 * Shows the orbitals of a file and keeps the list, level diagram, 3D view and settings panel in
 * step. A file is read on its own thread while a nested event loop keeps the window alive; then a
 * SurfaceService is created for it. Changes of orbital, threshold or scale go through
 * requestSurface, and the result returns to surfaceArrived on the window's thread, where its
 * generation number tells whether it is still wanted. Pictures, exports and sheets run on further
 * threads with their own copies of the view's state. Closing saves the settings and stops a
 * reading or a sheet.
 */
#include "gui/ViewerWindow.h"

#include "inputs/InputFormat.h"
#include "outputs/OutputFormat.h"
#include "viewer/AtomPicking.h"
#include "viewer/ThresholdEntry.h"
#include "viewer/ThresholdScale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QSettings>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <charconv>
#include <clocale>
#include <cstdlib>

namespace orbiscribe {
namespace {

// Gives "#rrggbb", used both for the buttons and for the saved settings. A colour is therefore
// kept to 8 bits per channel once it has been saved and restored.
QString colourName(const RgbColour& colour)
{
    return QColor::fromRgbF(colour.red, colour.green, colour.blue).name();
}

void paintButton(QPushButton* button, const RgbColour& colour)
{
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(colourName(colour)));
}

// Four significant digits for display: 0.0123456 shows as 0.01235, while threshold_ can hold the
// longer number.
QString thresholdText(double threshold) { return QString::number(threshold, 'g', 4); }

// What a file's reading thread hands back to the window.
struct ReadFile {
    std::shared_ptr<InputDocument> document;
    OrbitalTable table;
    // Empty when the file was read and lists at least one orbital.
    std::string problem;
    // Set last by the reading thread. The window looks at the other fields only after seeing it
    // true, so it never reads a half-filled result.
    std::atomic<bool> done{false};
};

// Runs on the reading thread and so touches no widget. A read error takes precedence over a parse
// error, as the cause nearest to the file.
void readOrbitalFile(ReadFile& result, const std::string& path)
{
    result.document = std::make_shared<InputDocument>(openInputDocument(path));
    const InputDocument& document = *result.document;
    result.problem = !document.readError.empty() ? document.readError : document.parseError;
    result.table = listOrbitals(document);
    // Applies only when nothing else was wrong, so that a more exact reason is not replaced by
    // this general one.
    if (result.problem.empty() && result.table.entries.empty())
        result.problem = path + " holds no orbital to show (a MOPAC output with its eigenvectors printed: "
                                "VECTORS, or AUX(MOS=99999); a Molden file, a formatted checkpoint or a cube).";
}

RgbColour rgbOf(const QColor& colour)
{
    return RgbColour{static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                     static_cast<float>(colour.blueF())};
}

} // namespace

// The order counts: the actions and the settings need the controls, and the saved geometry, when
// there is one, must come after the default size to replace it. Restoring sets controls whose
// signals ask for a surface; no service exists yet, so these requests come to nothing.
ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orbiscribe Viewer"));
    setAcceptDrops(true);
    // Within the screen, whatever the scale factor: 1280x800 at
    // QT_SCALE_FACTOR=2 leaves 640x400, where the panes' comfortable
    // minimums (list 240, view 320 wide) would push the window past the
    // edge. There they start smaller; the splitter still widens them.
    QSize size(1180, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A tenth of the available area is left free. If all of 640 x 400 is available, room is
        // 576 x 360; the window is cut to that, and 576 being below 800 makes it compact.
        const QSize room = screen->availableGeometry().size() * 0.9;
        size = size.boundedTo(room);
        compact_ = room.width() < 800 || room.height() < 480;
    }
    buildControls();
    buildActions();
    resize(size);
    restoreSettings();
    updateSummary();
    updateActions();
}

// Waits for the reading and sheet threads, so closing can take as long as a read still in
// progress. Their finished handlers edit threads_, but they are queued to this thread and cannot
// run during the loop, so the list stays unchanged while it is walked.
ViewerWindow::~ViewerWindow()
{
    stopSheet();
    // The worker first: its delivery posts to this window.
    service_.reset();
    for (QThread* thread : threads_)
        thread->wait();
}

// Creates the widgets with their starting values, lays them out and connects the signals last, so
// that setting a starting value runs no handler. The starting values here are also the defaults
// that restoreSettings falls back on.
void ViewerWindow::buildControls()
{
    auto* splitter = new QSplitter(this);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    listModel = new OrbitalListModel(this);
    orbitalList = new QTableView(left);
    orbitalList->setModel(listModel);
    orbitalList->setSelectionBehavior(QAbstractItemView::SelectRows);
    orbitalList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    orbitalList->verticalHeader()->hide();
    orbitalList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    orbitalList->setToolTip(QStringLiteral("The orbitals of the file: the arrow keys walk the list; "
                                           "Shift or Ctrl adds orbitals for Save Sheet"));
    orbitalList->setAccessibleName(QStringLiteral("Orbital list"));
    levelDiagram = new LevelDiagram(left);
    leftLayout->addWidget(orbitalList, 3);
    leftLayout->addWidget(levelDiagram, 2);

    auto* middle = new QWidget(splitter);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    view = new OrbitalView(middle);
    summaryLabel = new QLabel(middle);
    summaryLabel->setAccessibleName(QStringLiteral("View summary"));
    summaryLabel->setWordWrap(true);
    measureLabel = new QLabel(middle);
    measureLabel->setAccessibleName(QStringLiteral("Picked atoms"));
    measureLabel->setText(QStringLiteral("Click atoms to measure: one gives its place, two a distance, "
                                         "three an angle, four a dihedral"));
    measureLabel->setWordWrap(true);
    measureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    middleLayout->addWidget(view, 1);
    middleLayout->addWidget(summaryLabel);
    middleLayout->addWidget(measureLabel);

    auto* right = new QWidget(splitter);
    auto* form = new QFormLayout(right);
    thresholdSlider = new QSlider(Qt::Horizontal, right);
    thresholdSlider->setRange(0, ThresholdScale::sliderSteps);
    // The slider has whole steps, so it stands at the step that belongs to threshold_; the exact
    // number stays in the member.
    thresholdSlider->setValue(ThresholdScale::positionOf(threshold_));
    thresholdSlider->setToolTip(QStringLiteral("The threshold |psi| of the surface: the surface follows the slider"));
    thresholdSlider->setAccessibleName(QStringLiteral("Threshold"));
    thresholdEdit = new QLineEdit(thresholdText(threshold_), right);
    thresholdEdit->setToolTip(QStringLiteral("The threshold in bohr^-3/2 (Alt+T); Enter applies it"));
    scaleSpin = new QSpinBox(right);
    scaleSpin->setRange(1, 30);
    scaleSpin->setValue(8);
    scaleSpin->setToolTip(QStringLiteral("Lattice points per Angstrom (Alt+L): finer is smoother and slower"));
    structureCheck = new QCheckBox(QStringLiteral("Show &structure"), right);
    structureCheck->setChecked(true);
    structureCheck->setToolTip(QStringLiteral("The ball-and-stick model (Alt+S)"));
    opacitySlider = new QSlider(Qt::Horizontal, right);
    opacitySlider->setRange(10, 100);
    opacitySlider->setValue(100);
    opacitySlider->setToolTip(QStringLiteral("Lobe opacity (Alt+O): below 100% the structure shows through"));
    opacitySlider->setAccessibleName(QStringLiteral("Opacity"));
    positiveButton = new QPushButton(QStringLiteral("&Positive..."), right);
    positiveButton->setToolTip(QStringLiteral("The colour of the positive lobe (Alt+P)"));
    negativeButton = new QPushButton(QStringLiteral("&Negative..."), right);
    negativeButton->setToolTip(QStringLiteral("The colour of the negative lobe (Alt+N)"));
    thresholdModeCombo = new QComboBox(right);
    thresholdModeCombo->addItems({QStringLiteral("|psi| ="), QStringLiteral("encloses %")});
    thresholdModeCombo->setToolTip(QStringLiteral("The surface at a value of |psi|, or where it encloses a share "
                                                  "of |psi|^2 (the threshold is then chosen for each orbital)"));
    thresholdModeCombo->setAccessibleName(QStringLiteral("Threshold by"));
    enclosePercentSpin = new QDoubleSpinBox(right);
    enclosePercentSpin->setRange(1.0, 99.9);
    enclosePercentSpin->setDecimals(1);
    enclosePercentSpin->setSingleStep(5.0);
    enclosePercentSpin->setValue(90.0);
    enclosePercentSpin->setSuffix(QStringLiteral(" %"));
    // A share is found by sampling the whole lattice (about a second for 63
    // atoms at scale 8): typing "85" asks once, not for 8 and then 85.
    enclosePercentSpin->setKeyboardTracking(false);
    enclosePercentSpin->setToolTip(QStringLiteral("The share of |psi|^2 the surface encloses"));
    enclosePercentSpin->hide();
    chosenThresholdLabel = new QLabel(right);
    chosenThresholdLabel->setAccessibleName(QStringLiteral("Threshold chosen"));
    chosenThresholdLabel->hide();
    auto* thresholdLabel = new QLabel(QStringLiteral("&Threshold"), right);
    thresholdLabel->setBuddy(thresholdEdit);
    auto* scaleLabel = new QLabel(QStringLiteral("&Lattice scale"), right);
    scaleLabel->setBuddy(scaleSpin);
    auto* opacityLabel = new QLabel(QStringLiteral("&Opacity"), right);
    opacityLabel->setBuddy(opacitySlider);
    thresholdProblem = new QLabel(right);
    thresholdProblem->setWordWrap(true);
    thresholdProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    // Shown by applyThresholdText when the typed text cannot be used.
    thresholdProblem->hide();
    // The choice on the label's row, the value on its own: the panel is narrow.
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdEdit, 1);
    thresholdRow->addWidget(enclosePercentSpin, 1);
    form->addRow(thresholdLabel, thresholdModeCombo);
    form->addRow(thresholdRow);
    form->addRow(chosenThresholdLabel);
    form->addRow(thresholdProblem);
    form->addRow(thresholdSlider);
    form->addRow(scaleLabel, scaleSpin);
    form->addRow(structureCheck);
    form->addRow(opacityLabel, opacitySlider);
    form->addRow(positiveButton);
    form->addRow(negativeButton);

    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(right);
    // Index 1 is the middle pane: extra width goes to the view, not to the list or the settings.
    splitter->setStretchFactor(1, 1);
    // The list keeps its number, label and energy columns and the diagram its
    // gap in a narrow window; the view gives way first.
    splitter->setCollapsible(0, false);
    left->setMinimumWidth(compact_ ? 140 : 240);
    if (compact_) {
        view->setMinimumSize(120, 90);
        levelDiagram->setMinimumSize(100, 80);
    }
    splitter->setSizes({330, 640, 210});
    setCentralWidget(splitter);

    paintButton(positiveButton, view->look().positive);
    paintButton(negativeButton, view->look().negative);

    connect(orbitalList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Breaks a circle: chooseRow sets chosenRow_ before it moves the list's current
                // row, so the signal that move causes finds the two equal and stops here.
                if (current.isValid() && current.row() != chosenRow_)
                    chooseRow(current.row());
            });
    connect(levelDiagram, &LevelDiagram::rowChosen, this, [this](int row) { chooseRow(row); });
    connect(thresholdSlider, &QSlider::valueChanged, this, [this](int position) {
        // A typed threshold may lie between two steps. When the slider already stands at the step
        // belonging to it, the number is kept and not replaced by the step's own value.
        if (ThresholdScale::positionOf(threshold_) == position)
            return;
        threshold_ = ThresholdScale::thresholdAt(position);
        thresholdEdit->setText(thresholdText(threshold_));
        requestSurface();
    });
    connect(thresholdEdit, &QLineEdit::editingFinished, this, [this] { applyThresholdText(); });
    connect(thresholdModeCombo, &QComboBox::currentIndexChanged, this, [this, thresholdLabel] {
        const bool byShare = enclosing();
        // Alt+T reaches the field shown.
        thresholdLabel->setBuddy(byShare ? static_cast<QWidget*>(enclosePercentSpin) : thresholdEdit);
        thresholdEdit->setVisible(!byShare);
        // With a share, the threshold is chosen for each orbital, so the slider would have nothing
        // to set.
        thresholdSlider->setEnabled(!byShare);
        enclosePercentSpin->setVisible(byShare);
        chosenThresholdLabel->setVisible(byShare);
        // The number shown belongs to an earlier surface; surfaceArrived fills the label again
        // once a new one has been found.
        chosenThresholdLabel->clear();
        requestSurface();
    });
    connect(enclosePercentSpin, &QDoubleSpinBox::valueChanged, this, [this] { requestSurface(); });
    connect(scaleSpin, &QSpinBox::valueChanged, this, [this] { requestSurface(); });
    connect(structureCheck, &QCheckBox::toggled, this, [this] { updateLook(); });
    connect(opacitySlider, &QSlider::valueChanged, this, [this] { updateLook(); });
    connect(positiveButton, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(negativeButton, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(view, &OrbitalView::cameraChanged, this, [this] { updateSummary(); });
    connect(view, &OrbitalView::atomClicked, this, [this](int atom) { pickAtom(atom); });

    // No busy bar: its animation would recompose the OpenGL window (in software
    // on machines without a GPU) many times a second while the file is read.
    cancelReadingButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelReadingButton->setToolTip(QStringLiteral("Stop opening the file (Esc); the orbital shown stays"));
    cancelReadingButton->hide();
    connect(cancelReadingButton, &QPushButton::clicked, this, [this] { cancelReading(); });
    statusBar()->addPermanentWidget(cancelReadingButton);
}

// Reads the field when its editing ends. A usable number clears the mark of an earlier mistake and
// goes through setThreshold, which also moves the slider and asks for the surface. An unusable one
// changes neither threshold_ nor the surface shown.
void ViewerWindow::applyThresholdText()
{
    const auto entry = readThresholdEntry(thresholdEdit->text().toStdString());
    if (const auto* value = std::get_if<double>(&entry)) {
        thresholdProblem->hide();
        thresholdEdit->setStyleSheet(QString());
        setThreshold(*value);
        return;
    }
    // The typed text stays, marked, with the reason beside it, so that it can be mended.
    const QString reason = QString::fromStdString(std::get<std::string>(entry));
    thresholdProblem->setText(reason);
    thresholdProblem->show();
    thresholdEdit->setStyleSheet(QStringLiteral("border: 1px solid #b00000"));
    statusBar()->showMessage(reason);
}

void ViewerWindow::buildActions()
{
    // Builds an action whose tool tip names its key, as in "Open an orbital file (Ctrl+O)", while
    // the status tip leaves the key out. Adding the action to the window itself lets the shortcut
    // work without depending on a menu or tool bar that shows it.
    const auto make = [this](const QString& text, const QKeySequence& key, const QString& tip) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        action->setToolTip(tip + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
        action->setStatusTip(tip);
        addAction(action);
        return action;
    };
    openAction = make(QStringLiteral("&Open..."), QKeySequence::Open, QStringLiteral("Open an orbital file"));
    savePictureAction = make(QStringLiteral("Save &Picture..."), QKeySequence(QStringLiteral("Ctrl+S")),
                             QStringLiteral("Render the orbital with POV-Ray from this view"));
    exportAction = make(QStringLiteral("&Export..."), QKeySequence(QStringLiteral("Ctrl+E")),
                        QStringLiteral("Write the orbital in any format (.pov, .ls, .glb, .obj, .ply, .cube, .png)"));
    saveSheetAction = make(QStringLiteral("Save S&heet..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
                           QStringLiteral("Render the orbitals chosen in the list on one sheet, from this view"));
    resetViewAction = make(QStringLiteral("&Reset View"), QKeySequence(QStringLiteral("Ctrl+R")),
                           QStringLiteral("Back to the picture's own view of the orbital"));
    classicFormAction = make(QStringLiteral("&Classic Form..."), QKeySequence(QStringLiteral("Ctrl+K")),
                             QStringLiteral("Open the classic conversion form on this file"));
    quitAction = make(QStringLiteral("&Quit"), QKeySequence::Quit, QStringLiteral("Close the viewer"));
    atomNamesAction = make(QStringLiteral("Atom &Names"), QKeySequence(QStringLiteral("Ctrl+L")),
                           QStringLiteral("Write each atom's element and number beside it"));
    atomNamesAction->setCheckable(true);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(openAction);
    file->addAction(savePictureAction);
    file->addAction(exportAction);
    file->addAction(saveSheetAction);
    file->addSeparator();
    file->addAction(classicFormAction);
    file->addSeparator();
    file->addAction(quitAction);
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->addAction(resetViewAction);
    viewMenu->addAction(atomNamesAction);
    QToolBar* bar = addToolBar(QStringLiteral("Actions"));
    bar->addAction(openAction);
    bar->addAction(savePictureAction);
    bar->addAction(exportAction);
    bar->addAction(saveSheetAction);
    bar->addAction(resetViewAction);

    connect(openAction, &QAction::triggered, this, [this] { openDialog(); });
    connect(savePictureAction, &QAction::triggered, this, [this] { savePictureDialog(); });
    connect(exportAction, &QAction::triggered, this, [this] { exportDialog(); });
    connect(saveSheetAction, &QAction::triggered, this, [this] { saveSheetDialog(); });
    connect(resetViewAction, &QAction::triggered, this, [this] { view->resetView(); });
    connect(classicFormAction, &QAction::triggered, this, [this] {
        // Set by whoever opens the window; without it the action does nothing. With no orbital
        // chosen it passes 0 as the number.
        if (openClassicForm) {
            const OrbitalEntry* entry = chosenEntry();
            openClassicForm(fileName_, entry ? entry->number : 0);
        }
    });
    connect(atomNamesAction, &QAction::toggled, this, [this](bool shown) { view->setAtomNames(shown); });
    connect(quitAction, &QAction::triggered, this, [this] { close(); });
    statusBar()->showMessage(QStringLiteral("Open an orbital file (Ctrl+O) or drop one here"));
}

// Puts the message in the status bar, and in a box as well when the window is visible. A hidden
// window, such as one driven by a program, gets no box that someone would have to close.
void ViewerWindow::showProblem(const QString& message)
{
    statusBar()->showMessage(message);
    if (!isVisible())
        return;
    // Window-modal but not blocking: the view and its worker go on.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Orbiscribe"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("problem"));
    box->open();
}

// Returns true once the new file is in place, and false when it could not be used, was cancelled
// or was overtaken by another file. Until the new file has been read without a problem, the old
// document, list and surface stay as they were. The call blocks its caller but not the window,
// since events are handled in the loop below; this method can therefore be entered again before it
// returns.
bool ViewerWindow::openFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Tells this call whether it is still the latest. If call 1 is reading when a second file is
    // dropped, openTicket_ becomes 2; back from its loop, call 1 compares 1 with 2 and leaves
    // without touching the window.
    const std::uint64_t ticket = ++openTicket_;
    if (readingLoop_)
        readingLoop_->quit(); // the newer file wins
    // Shared with the thread, because after a cancel this method returns while the thread is still
    // filling the result.
    auto result = std::make_shared<ReadFile>();
    auto* thread = QThread::create([result, file = absolute.toStdString()] {
        readOrbitalFile(*result, file);
        result->done = true;
    });
    QEventLoop loop;
    // The signal is queued from the reading thread to this one. Even a file read before exec()
    // starts therefore ends the loop, as the quit waits in the queue until the loop runs.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    // Not tied to the loop: a cancelled reading also has to leave threads_ and be deleted when it
    // ends, perhaps long after this call has returned.
    connect(thread, &QThread::finished, this, [this, thread] {
        threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
        thread->deleteLater();
    });
    threads_.push_back(thread);
    readingLoop_ = &loop;
    statusBar()->showMessage(QStringLiteral("Reading ") + QFileInfo(path).fileName() + QStringLiteral("..."));
    cancelReadingButton->show();
    thread->start();
    // The window can be destroyed while the loop runs. After exec() the pointer is tested first,
    // before any member is used.
    QPointer<ViewerWindow> self(this);
    loop.exec();
    if (!self)
        return false;
    // A newer call may have put its own loop here, or a cancel may have cleared it. In both cases
    // the pointer and the button are no longer this call's to reset.
    if (readingLoop_ == &loop) {
        readingLoop_ = nullptr;
        cancelReadingButton->hide();
    }
    if (ticket != openTicket_ || !result->done)
        return false; // cancelled, or another file was opened meanwhile
    if (!result->problem.empty()) {
        showProblem(QString::fromStdString(result->problem));
        return false;
    }
    // With no service, requestSurface returns at once. Signals sent while the table and the
    // controls change below thus ask for nothing from a mixture of old and new file.
    service_.reset();
    document_ = result->document;
    fileName_ = absolute;
    lastFolder_ = QFileInfo(absolute).path();
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Orbiscribe Viewer"));
    // These make the next orbital count as the file's first: the view frames it anew, it may come
    // as a draft, and no row counts as chosen. Picked atoms go too, since their indices belong to
    // the old molecule.
    framedOnce_ = false;
    draftAsked_ = false;
    chosenRow_ = -1;
    picked_.clear();
    view->setPickedAtoms({});
    listModel->setTable(std::move(result->table));
    orbitalList->setColumnHidden(OrbitalListModel::Symmetry, !listModel->table().hasSymmetry());
    // The diagram receives a pointer into the list model, not the table read by the thread, so
    // this has to follow the move into the model.
    levelDiagram->setTable(&listModel->table());
    // A cube is drawn on its own points: no lattice scale applies to it.
    const bool ownPoints = document_->layout == InputLayout::Cube;
    scaleSpin->setEnabled(!ownPoints);
    scaleSpin->setToolTip(ownPoints ? QStringLiteral("A cube is drawn on its own points")
                                    : QStringLiteral("Lattice points per Angstrom (Alt+L): finer is smoother and slower"));
    statusBar()->clearMessage();
    QPointer<ViewerWindow> window(this);
    // The service calls this back from its worker. The call is posted to the application object
    // rather than to the window, which may be gone by then; the guarded pointer is tested on the
    // window's own thread, where the window is also destroyed.
    service_ = std::make_unique<SurfaceService>(
        document_, ParameterChoice{}, [window](std::shared_ptr<const ViewedOrbital> orbital) {
            QMetaObject::invokeMethod(
                qApp, [window, orbital] {
                    if (window)
                        window->surfaceArrived(orbital);
                },
                Qt::QueuedConnection);
        });
    // Comes after the service is made, because choosing a row sends the file's first request. It
    // starts at the table's HOMO row.
    chooseRow(listModel->table().homoRow());
    updateActions();
    return true;
}

// Gives up waiting for the file; the thread itself cannot be interrupted, and its result is
// dropped when it ends. Raising the ticket makes openFile return false even if the reading
// finished at the same moment. Without a reading in progress nothing happens, so closeEvent can
// call it unconditionally.
void ViewerWindow::cancelReading()
{
    if (!readingLoop_)
        return;
    ++openTicket_;
    readingLoop_->quit();
    readingLoop_ = nullptr;
    cancelReadingButton->hide();
    statusBar()->showMessage(QStringLiteral("Opening the file was cancelled"));
}

void ViewerWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken only while a file is being read; otherwise it goes the usual way.
    if (event->key() == Qt::Key_Escape && readingLoop_) {
        cancelReading();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ViewerWindow::updateActions()
{
    // Nothing to save before an orbital is shown.
    const bool shown = document_ != nullptr;
    savePictureAction->setEnabled(shown);
    exportAction->setEnabled(shown);
    saveSheetAction->setEnabled(shown);
}

// Keeps the picks in the order they were made, up to four. Only an immediate repeat is ignored:
// clicks on atoms 3, 5, 5 give [3, 5], but 3, 5, 3 give [3, 5, 3].
void ViewerWindow::pickAtom(int atom)
{
    if (atom < 0) {
        picked_.clear(); // a click beside the molecule starts again
    } else if (!picked_.empty() && picked_.back() == atom) {
        return; // a second click on the atom just picked (a double click) measures nothing
    } else {
        // Four picks measure a dihedral; the fifth starts a new measurement.
        if (picked_.size() >= 4)
            picked_.clear();
        picked_.push_back(atom);
    }
    view->setPickedAtoms(picked_);
    measureLabel->setText(measurement());
}

// Uses the scale of the request the shown orbital was made with, not the one in the spin box. The
// box may already hold a new value while the view still shows the older lattice.
QString ViewerWindow::measurement() const
{
    const std::shared_ptr<const ViewedOrbital>& shown = view->orbital();
    if (picked_.empty() || !shown || !shown->molecule)
        return QStringLiteral("Click atoms to measure: one gives its place, two a distance, three an angle, "
                              "four a dihedral");
    return QString::fromStdString(measurementText(*shown->molecule, shown->request.scale, picked_));
}

// The one way to change the orbital, whether by list, diagram or a newly opened file. It brings
// the list and the diagram to the same row and then asks for the surface. A row outside the table
// is ignored and leaves the earlier choice standing.
void ViewerWindow::chooseRow(int row)
{
    if (row < 0 || row >= listModel->rowCount())
        return;
    chosenRow_ = row;
    const QModelIndex index = listModel->index(row, 0);
    // Skipped when the list is already there: setting the current row again could reduce the
    // several rows selected for a sheet to one.
    if (orbitalList->currentIndex().row() != row)
        orbitalList->setCurrentIndex(index);
    orbitalList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    levelDiagram->setChosenRow(row);
    requestSurface();
}

// Stores the exact number, shows it rounded and moves the slider to its step. The slider's signal
// is blocked, so the change leads to the single request at the end.
void ViewerWindow::setThreshold(double threshold)
{
    threshold_ = threshold;
    thresholdEdit->setText(thresholdText(threshold));
    const QSignalBlocker block(thresholdSlider);
    thresholdSlider->setValue(ThresholdScale::positionOf(threshold));
    requestSurface();
}

// Points into the model's table, so the result is good only until another file's table is set;
// work that lasts longer takes a copy. Null when no row is chosen.
const OrbitalEntry* ViewerWindow::chosenEntry() const
{
    if (chosenRow_ < 0 || chosenRow_ >= listModel->rowCount())
        return nullptr;
    return &listModel->table().entries[static_cast<std::size_t>(chosenRow_)];
}

// Gathers the request from the controls as they stand and remembers the generation number the
// service gives it. Without a file or a chosen row it does nothing, which lets any handler call it
// during construction or a change of file. An earlier request needs no cancelling here: its result
// is recognised by its older number and dropped.
void ViewerWindow::requestSurface()
{
    const OrbitalEntry* entry = chosenEntry();
    if (!service_ || !entry)
        return;
    SurfaceRequest request;
    request.moNumber = entry->number;
    request.spin = entry->spin;
    request.threshold = static_cast<float>(threshold_);
    // The field holds a percentage and the request a fraction: 90.0 becomes 0.9.
    if (enclosing())
        request.enclose = static_cast<float>(enclosePercentSpin->value() / 100.0);
    request.scale = scaleSpin->value();
    // A file's first orbital comes first as a draft at the command line's
    // default scale (4 points per Angstrom, an eighth of the points at 8),
    // then at the chosen scale: a large molecule shows at once, not after seconds.
    draftFollows_ = !draftAsked_ && request.scale > draftScale;
    draftAsked_ = true;
    if (draftFollows_)
        request.scale = draftScale;
    // One side is made a double first, since whole numbers would turn 640 / 480 into 1. A view
    // without height gets 4:3.
    request.viewAspect = view->height() > 0 ? double(view->width()) / view->height() : 4.0 / 3.0;
    requested_ = service_->request(request);
    updateSummary();
}

// Runs on the window's thread for each surface the service delivers. If request 7 is the latest
// and surface 6 arrives, 6 is dropped, so quick steps through the list do not end on an older
// orbital.
void ViewerWindow::surfaceArrived(std::shared_ptr<const ViewedOrbital> orbital)
{
    if (!orbital || orbital->generation != requested_)
        return; // a newer request is on its way
    shown_ = orbital->generation;
    if (!orbital->error.empty()) {
        statusBar()->showMessage(QString::fromStdString(orbital->error));
        // The old surface is taken away, so that it does not pass for the orbital now chosen.
        view->showOrbital(nullptr, false);
    } else {
        // The flag is true for the first surface drawn from a file and false for those after it,
        // including the full-scale one that follows a draft.
        view->showOrbital(orbital, !framedOnce_);
        framedOnce_ = true;
        if (orbital->enclosed > 0.0)
            chosenThresholdLabel->setText(QStringLiteral("Chosen: ") + QString::fromStdString(surfaceLevelText(*orbital)));
        // An empty warning clears the message of an earlier surface.
        statusBar()->showMessage(QString::fromStdString(orbital->warning));
    }
    // Also reached when the draft failed, so the chosen scale still gets its turn. The summary is
    // brought up to date by requestSurface, hence the early return.
    if (draftFollows_) {
        draftFollows_ = false;
        requestSurface(); // the chosen scale, now that the draft shows
        return;
    }
    updateSummary();
}

// Describes what was asked for, with " (drawing)" at the end while the latest request has no
// answer: the orbital's title may be followed by ", threshold 0.05 (drawing)". With a share, the
// value of |psi| is added when the surface in the view has one.
QString ViewerWindow::viewSummary() const
{
    const OrbitalEntry* entry = chosenEntry();
    if (!entry)
        return QStringLiteral("No orbital shown");
    QString text = QString::fromStdString(entryTitle(*entry));
    const std::shared_ptr<const ViewedOrbital>& shown = view->orbital();
    if (enclosing())
        text += QStringLiteral(", surface enclosing %1% of |psi|^2").arg(enclosePercentSpin->value(), 0, 'f', 1) +
                (shown && shown->enclosed > 0.0
                     ? QStringLiteral(" at |psi| = ") + thresholdText(shown->request.threshold)
                     : QString());
    else
        text += QStringLiteral(", threshold ") + thresholdText(threshold_);
    if (shown_ != requested_)
        text += QStringLiteral(" (drawing)");
    return text;
}

// Index 1 is the second entry given to the combo box in buildControls; the order of the entries
// there must stay.
bool ViewerWindow::enclosing() const { return thresholdModeCombo->currentIndex() == 1; }

void ViewerWindow::updateSummary()
{
    const QString summary = viewSummary();
    summaryLabel->setText(summary);
    // The same words serve screen readers, for which the drawn surface has no text of its own.
    view->setAccessibleDescription(summary);
}

// Starts from the view's present look, so the two lobe colours are kept. The slider's 10 to 100
// becomes an opacity of 0.1 to 1.0. A change of look asks for no new surface.
void ViewerWindow::updateLook()
{
    ViewLook look = view->look();
    look.structure = structureCheck->isChecked();
    look.opacity = static_cast<float>(opacitySlider->value()) / 100.0f;
    view->setLook(look);
}

void ViewerWindow::chooseColour(bool positive)
{
    ViewLook look = view->look();
    // Refers into the local copy: assigning the colour changes look, which then goes back to the
    // view as a whole.
    RgbColour& colour = positive ? look.positive : look.negative;
    const QColor chosen = QColorDialog::getColor(QColor::fromRgbF(colour.red, colour.green, colour.blue), this,
                                                 positive ? QStringLiteral("Positive lobe")
                                                          : QStringLiteral("Negative lobe"));
    // A cancelled colour dialog returns an invalid colour; the view and the button stay as they
    // are.
    if (!chosen.isValid())
        return;
    colour = RgbColour{static_cast<float>(chosen.redF()), static_cast<float>(chosen.greenF()),
                       static_cast<float>(chosen.blueF())};
    view->setLook(look);
    paintButton(positive ? positiveButton : negativeButton, colour);
}

// The folder of the open file comes before the remembered one, so lastFolder_ takes effect only
// while no file is open, as at the start of a session.
QString ViewerWindow::dialogFolder() const
{
    if (!fileName_.isEmpty())
        return QFileInfo(fileName_).path();
    return lastFolder_;
}

// Builds folder and name without an ending, which the caller adds. For "water.out", an
// unrestricted beta orbital labelled HOMO gives "water-HOMO-beta"; orbital 5 without a label gives
// "water-mo5" when it is not unrestricted. Only the last ending is cut, so "a.b.out" begins with
// "a.b".
QString ViewerWindow::proposedName() const
{
    QString name = QFileInfo(fileName_).completeBaseName();
    if (const OrbitalEntry* entry = chosenEntry()) {
        name += QStringLiteral("-") + (entry->label.empty() ? QStringLiteral("mo%1").arg(entry->number)
                                                             : QString::fromStdString(entry->label));
        if (entry->unrestricted)
            name += entry->spin == Spin::Beta ? QStringLiteral("-beta") : QStringLiteral("-alpha");
    }
    return QFileInfo(QDir(dialogFolder()), name).filePath();
}

// A missing entry falls back on what the control already holds, so a first start keeps the values
// from buildControls. Colours that cannot be read as such are passed over in the same way. The
// keys must match those in saveSettings.
void ViewerWindow::restoreSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("viewer"));
    ViewLook look = view->look();
    const QColor positive(settings.value(QStringLiteral("positiveColour")).toString());
    const QColor negative(settings.value(QStringLiteral("negativeColour")).toString());
    if (positive.isValid())
        look.positive = rgbOf(positive);
    if (negative.isValid())
        look.negative = rgbOf(negative);
    // The colours have to be in the view before updateLook runs, as that takes them from there and
    // adds only structure and opacity.
    view->setLook(look);
    paintButton(positiveButton, look.positive);
    paintButton(negativeButton, look.negative);
    opacitySlider->setValue(settings.value(QStringLiteral("opacityPercent"), opacitySlider->value()).toInt());
    structureCheck->setChecked(settings.value(QStringLiteral("structure"), structureCheck->isChecked()).toBool());
    scaleSpin->setValue(settings.value(QStringLiteral("scale"), scaleSpin->value()).toInt());
    const auto threshold = readThresholdEntry(settings.value(QStringLiteral("threshold")).toString().toStdString());
    if (const auto* value = std::get_if<double>(&threshold))
        setThreshold(*value);
    enclosePercentSpin->setValue(settings.value(QStringLiteral("enclosePercent"), enclosePercentSpin->value()).toDouble());
    thresholdModeCombo->setCurrentIndex(settings.value(QStringLiteral("thresholdByShare"), false).toBool() ? 1 : 0);
    lastFolder_ = settings.value(QStringLiteral("lastFolder")).toString();
    exportFilter_ = settings.value(QStringLiteral("exportFilter")).toString();
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    updateLook();
}

void ViewerWindow::saveSettings() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("viewer"));
    settings.setValue(QStringLiteral("positiveColour"), colourName(view->look().positive));
    settings.setValue(QStringLiteral("negativeColour"), colourName(view->look().negative));
    settings.setValue(QStringLiteral("opacityPercent"), opacitySlider->value());
    settings.setValue(QStringLiteral("structure"), structureCheck->isChecked());
    settings.setValue(QStringLiteral("scale"), scaleSpin->value());
    // Written with a point whatever the locale, read back by readThresholdEntry.
    char text[32];
    // Writes the shortest digits that read back as the same double, so the threshold is not
    // rounded to the four digits on display. The text has no terminating zero, which is why its
    // length is passed on.
    const auto end = std::to_chars(text, text + sizeof text, threshold_).ptr;
    settings.setValue(QStringLiteral("threshold"), QString::fromLatin1(text, static_cast<int>(end - text)));
    settings.setValue(QStringLiteral("thresholdByShare"), enclosing());
    settings.setValue(QStringLiteral("enclosePercent"), enclosePercentSpin->value());
    settings.setValue(QStringLiteral("lastFolder"), lastFolder_);
    settings.setValue(QStringLiteral("exportFilter"), exportFilter_);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// The settings are saved while the controls still hold their values. Ending a reading also lets
// the openFile call waiting in its loop return.
void ViewerWindow::closeEvent(QCloseEvent* event)
{
    saveSettings();
    cancelReading();
    // A sheet being rendered stops with the window: POV-Ray is ended, its scratch pictures removed.
    stopSheet();
    QMainWindow::closeEvent(event);
}

// Raises the flag that the rendering thread polls and returns without waiting; the thread stops
// when it next looks. The wait itself is in the destructor.
void ViewerWindow::stopSheet()
{
    if (sheetStop_)
        sheetStop_->store(true);
}

// Puts a star before each ending and a space between them: ".a" and ".b" become "*.a *.b". Files
// with other endings can be reached through the second filter.
void ViewerWindow::openDialog()
{
    // Every ending the input registry reads.
    QString patterns;
    for (const InputFormat& format : inputFormats()) {
        for (const std::string_view ending : format.endings)
            patterns += (patterns.isEmpty() ? QStringLiteral("*") : QStringLiteral(" *")) +
                        QString::fromUtf8(ending.data(), static_cast<int>(ending.size()));
    }
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open an orbital file"), dialogFolder(),
        QStringLiteral("Orbital files (") + patterns + QStringLiteral(");;All files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Of several files dropped together the first is opened, provided it is a local one.
void ViewerWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        openFile(urls.first().toLocalFile());
        event->acceptProposedAction();
    }
}

// Asks for size, background and caption. The choice is written back only after OK, so a cancelled
// dialog leaves the caller's values alone; after OK they are offered again next time.
bool ViewerWindow::askPictureChoice(PictureChoice& choice, const QString& title)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    // Wide enough for its title, which window managers cut rather than widen for.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(title) + 160);
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    width->setRange(16, 8000);
    auto* height = new QSpinBox(&dialog);
    height->setRange(16, 8000);
    // The view's own shape by default, so the picture frames what the view shows.
    const double aspect = view->height() > 0 ? double(view->width()) / view->height() : 4.0 / 3.0;
    width->setValue(choice.width);
    // A width of 1200 in a view of aspect 1.5 gives 800. The stored height is not offered, since
    // the view's shape may have changed; 16 is the least the field takes.
    height->setValue(std::max(16, static_cast<int>(std::lround(choice.width / aspect))));
    auto* background = new QComboBox(&dialog);
    background->addItems({QStringLiteral("White"), QStringLiteral("Black"), QStringLiteral("Transparent")});
    // The entries must stand in the order of the enum's values, because the index is converted to
    // it and back without a table.
    background->setCurrentIndex(static_cast<int>(choice.background));
    auto* caption = new QCheckBox(QStringLiteral("Caption: label, number, energy"), &dialog);
    caption->setChecked(choice.caption);
    form->addRow(QStringLiteral("Width"), width);
    form->addRow(QStringLiteral("Height"), height);
    form->addRow(QStringLiteral("Background"), background);
    form->addRow(caption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.width = width->value();
    choice.height = height->value();
    choice.background = static_cast<PictureSettings::Background>(background->currentIndex());
    choice.caption = caption->isChecked();
    return true;
}

// Runs work on a thread of its own; it returns an error text, or an empty one for success. The
// work must hold copies or shared pointers of what it needs and touch no widget, as the user can
// go on changing the window meanwhile.
void ViewerWindow::runInBackground(const QString& what, std::function<std::string()> work)
{
    statusBar()->showMessage(what + QStringLiteral("..."));
    ++backgroundJobs_;
    auto* thread = QThread::create([this, what, work = std::move(work)] {
        const std::string error = work();
        // Queued to the window's thread, so the job count and the status bar are touched only
        // there.
        QMetaObject::invokeMethod(this, [this, what, error] {
            --backgroundJobs_;
            if (error.empty()) {
                statusBar()->showMessage(what + QStringLiteral(": done"));
            } else {
                showProblem(QString::fromStdString(error));
            }
        });
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread ends by posting to this window, so the window's destruction waits for it. These
    // threads are not in threads_, which the destructor goes through.
    connect(this, &QObject::destroyed, thread, [thread] { thread->wait(); });
    thread->start();
}

void ViewerWindow::savePictureDialog()
{
    // Holds on to the orbital as shown now; its shared pointer keeps the data alive for the
    // rendering even when the view moves on to another.
    const std::shared_ptr<const ViewedOrbital> shown = view->orbital();
    const OrbitalEntry* entry = chosenEntry();
    if (!shown || !entry || !askPictureChoice(pictureChoice_, QStringLiteral("Save Picture")))
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"),
                                                      proposedName() + QStringLiteral(".png"),
                                                      QStringLiteral("PNG picture (*.png)"));
    if (path.isEmpty())
        return;
    const QString file = path.endsWith(QStringLiteral(".png")) ? path : path + QStringLiteral(".png");
    // Copied, because the entry lives in the list's table, and that is replaced when another file
    // is opened during the rendering.
    const OrbitalEntry chosen = *entry;
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    const PictureChoice choice = pictureChoice_;
    runInBackground(QStringLiteral("Rendering ") + file, [shown, chosen, look, pose, choice, file] {
        return savePictureFromView(*shown, chosen, look, pose, choice, file.toStdString());
    });
}

// Offers each output format under its first ending. The work gets shared pointers to the document
// and the orbital, so both stay alive if another file is opened while this one is written.
void ViewerWindow::exportDialog()
{
    const std::shared_ptr<const ViewedOrbital> shown = view->orbital();
    if (!shown || !document_)
        return;
    QString filters;
    for (const OutputFormat& format : outputFormats()) {
        if (!filters.isEmpty())
            filters += QStringLiteral(";;");
        filters += QString::fromUtf8(format.description.data(), static_cast<int>(format.description.size())) +
                   QStringLiteral(" (*") +
                   QString::fromUtf8(format.endings.front().data(), static_cast<int>(format.endings.front().size())) +
                   QStringLiteral(")");
    }
    // The format chosen last time stays chosen, and the name proposed has its ending.
    QString filter = filters.split(QStringLiteral(";;")).contains(exportFilter_) ? exportFilter_
                                                                                 : filters.section(QStringLiteral(";;"), 0, 0);
    // Cuts the ending out of the filter text: "Scene (*.pov)" leaves ".pov)" after the "(*", and
    // dropping the last character gives ".pov".
    const QString ending = filter.section(QStringLiteral("(*"), 1).chopped(1);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), proposedName() + ending, filters,
                                                      &filter);
    if (path.isEmpty())
        return;
    exportFilter_ = filter;
    lastFolder_ = QFileInfo(path).path();
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    PictureChoice choice = pictureChoice_;
    // No size is asked for here: the width is that of the last picture, the height follows the
    // view's shape. Width 1200 at aspect 1.5 gives 800. Only the local copy changes.
    choice.height = std::max(16, static_cast<int>(std::lround(choice.width / pose.aspect)));
    const std::shared_ptr<const InputDocument> document = document_;
    runInBackground(QStringLiteral("Writing ") + path, [document, shown, look, pose, choice, path] {
        std::string warnings;
        return exportFromView(*document, *shown, look, pose, choice, path.toStdString(), warnings);
    });
}

// Renders the selected orbitals on one sheet in the background. sheetStop_ is set while a sheet is
// being made, so a second cannot start beside it. The checks and questions come first; until they
// are answered nothing has been started that would need undoing.
void ViewerWindow::saveSheetDialog()
{
    const std::shared_ptr<const ViewedOrbital> shown = view->orbital();
    if (!shown || !document_ || sheetStop_)
        return;
    std::vector<OrbitalEntry> chosen;
    // Whole entries are copied, so the sheet does not depend on the list once it has begun.
    for (const QModelIndex& index : orbitalList->selectionModel()->selectedRows())
        chosen.push_back(listModel->table().entries[static_cast<std::size_t>(index.row())]);
    if (chosen.size() < 2) {
        QMessageBox::information(this, QStringLiteral("Save Sheet"),
                                 QStringLiteral("Choose the orbitals for the sheet in the list first "
                                                "(Shift or Ctrl with the arrow keys or a click)."));
        return;
    }
    const int count = static_cast<int>(chosen.size());
    // Each orbital is a POV-Ray rendering of some seconds: ask before a long run.
    if (count > sheetQuestionAbove &&
        QMessageBox::question(this, QStringLiteral("Save Sheet"),
                              QStringLiteral("Render %1 orbitals with POV-Ray, one picture each? "
                                             "This can take several minutes; it can be cancelled.")
                                  .arg(count),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // A path set beforehand skips both the picture questions and the file dialog, and the stored
    // picture choice is used as it is.
    QString file = sheetPathForTests;
    if (file.isEmpty()) {
        if (!askPictureChoice(pictureChoice_, QStringLiteral("Save Sheet - each picture")))
            return;
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Sheet"),
                                                          proposedName().section(QLatin1Char('-'), 0, -2) +
                                                              QStringLiteral("-sheet.png"),
                                                          QStringLiteral("PNG picture (*.png)"));
        if (path.isEmpty())
            return;
        file = path.endsWith(QStringLiteral(".png")) ? path : path + QStringLiteral(".png");
        lastFolder_ = QFileInfo(file).path();
    }
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    const PictureChoice choice = pictureChoice_;
    const std::shared_ptr<const InputDocument> document = document_;
    // The request behind the surface on screen serves as the pattern for the whole sheet, so its
    // settings come from what is shown and not from controls changed since.
    const SurfaceRequest request = shown->request;

    // Shared by the window, the progress dialog and the thread, so each can use it even after the
    // others are gone. Either of the first two may set it; the thread only reads it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    sheetStop_ = stop;
    auto* progress = new QProgressDialog(QStringLiteral("Rendering the sheet: 0 of %1 orbitals").arg(count),
                                         QStringLiteral("Cancel"), 0, count, this);
    progress->setWindowTitle(QStringLiteral("Save Sheet"));
    progress->setObjectName(QStringLiteral("sheetProgress"));
    // Without this, Qt would hold the dialog back until it judged the work long enough.
    progress->setMinimumDuration(0);
    progress->setWindowModality(Qt::NonModal);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, this, [stop] { stop->store(true); });
    QPointer<QProgressDialog> progressGuard(progress);
    QPointer<ViewerWindow> self(this);
    statusBar()->showMessage(QStringLiteral("Rendering the sheet ") + file + QStringLiteral("..."));
    // Runs off the window's thread with copies, and reaches the window and the dialog only through
    // guarded pointers that are tested in the posted calls, on the thread where both are
    // destroyed.
    auto* thread = QThread::create([=] {
        const auto report = [self, progressGuard, count](int done, int) {
            QMetaObject::invokeMethod(qApp, [progressGuard, done, count] {
                // Reports already queued can arrive after a cancel or after the dialog has been
                // closed; they are ignored.
                if (progressGuard && !progressGuard->wasCanceled()) {
                    progressGuard->setValue(done);
                    progressGuard->setLabelText(
                        QStringLiteral("Rendering the sheet: %1 of %2 orbitals").arg(done).arg(count));
                }
            });
        };
        const std::string error = saveSheetFromView(*document, ParameterChoice{}, request, chosen, look, pose, choice,
                                                    file.toStdString(), [stop] { return stop->load(); }, report);
        QMetaObject::invokeMethod(qApp, [self, progressGuard, stop, error, file] {
            // Closing the dialog counts as a cancel and sets the stop flag, which no longer
            // matters because the rendering has returned.
            if (progressGuard)
                progressGuard->close();
            if (!self)
                return;
            // Cleared only if it is still this run's flag; from then on a new sheet can be
            // started.
            if (self->sheetStop_ == stop)
                self->sheetStop_.reset();
            if (error.empty())
                self->statusBar()->showMessage(QStringLiteral("Rendering the sheet ") + file + QStringLiteral(": done"));
            else if (error == sheetStoppedMessage)
                self->statusBar()->showMessage(QString::fromUtf8(sheetStoppedMessage));
            else
                self->showProblem(QString::fromStdString(error));
        });
    });
    connect(thread, &QThread::finished, this, [this, thread] {
        threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
        thread->deleteLater();
    });
    // Listed so that the destructor waits for it; the stop flag raised there beforehand keeps that
    // wait from lasting for the whole sheet.
    threads_.push_back(thread);
    thread->start();
}

} // namespace orbiscribe
