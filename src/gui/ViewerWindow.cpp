#include "gui/ViewerWindow.h"

#include "inputs/InputFormat.h"
#include "outputs/OutputFormat.h"
#include "viewer/ThresholdScale.h"

#include <QApplication>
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

QString colourName(const RgbColour& colour)
{
    return QColor::fromRgbF(colour.red, colour.green, colour.blue).name();
}

void paintButton(QPushButton* button, const RgbColour& colour)
{
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(colourName(colour)));
}

QString thresholdText(double threshold) { return QString::number(threshold, 'g', 4); }

std::optional<double> readThreshold(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !(value > 0.0) || value > 10.0)
        return std::nullopt;
    return value;
}

} // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orbiscribe Viewer"));
    setAcceptDrops(true);
    buildControls();
    buildActions();
    resize(1180, 720);
    updateSummary();
}

ViewerWindow::~ViewerWindow()
{
    // The worker first: its delivery posts to this window.
    service_.reset();
}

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
    middleLayout->addWidget(view, 1);
    middleLayout->addWidget(summaryLabel);

    auto* right = new QWidget(splitter);
    auto* form = new QFormLayout(right);
    thresholdSlider = new QSlider(Qt::Horizontal, right);
    thresholdSlider->setRange(0, ThresholdScale::sliderSteps);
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
    auto* thresholdLabel = new QLabel(QStringLiteral("&Threshold"), right);
    thresholdLabel->setBuddy(thresholdEdit);
    auto* scaleLabel = new QLabel(QStringLiteral("&Lattice scale"), right);
    scaleLabel->setBuddy(scaleSpin);
    auto* opacityLabel = new QLabel(QStringLiteral("&Opacity"), right);
    opacityLabel->setBuddy(opacitySlider);
    form->addRow(thresholdLabel, thresholdEdit);
    form->addRow(thresholdSlider);
    form->addRow(scaleLabel, scaleSpin);
    form->addRow(structureCheck);
    form->addRow(opacityLabel, opacitySlider);
    form->addRow(positiveButton);
    form->addRow(negativeButton);

    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 640, 210});
    setCentralWidget(splitter);

    paintButton(positiveButton, view->look().positive);
    paintButton(negativeButton, view->look().negative);

    connect(orbitalList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != chosenRow_)
                    chooseRow(current.row());
            });
    connect(levelDiagram, &LevelDiagram::rowChosen, this, [this](int row) { chooseRow(row); });
    connect(thresholdSlider, &QSlider::valueChanged, this, [this](int position) {
        if (ThresholdScale::positionOf(threshold_) == position)
            return;
        threshold_ = ThresholdScale::thresholdAt(position);
        thresholdEdit->setText(thresholdText(threshold_));
        requestSurface();
    });
    connect(thresholdEdit, &QLineEdit::editingFinished, this, [this] {
        if (const auto value = readThreshold(thresholdEdit->text()))
            setThreshold(*value);
        else
            thresholdEdit->setText(thresholdText(threshold_));
    });
    connect(scaleSpin, &QSpinBox::valueChanged, this, [this] { requestSurface(); });
    connect(structureCheck, &QCheckBox::toggled, this, [this] { updateLook(); });
    connect(opacitySlider, &QSlider::valueChanged, this, [this] { updateLook(); });
    connect(positiveButton, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(negativeButton, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(view, &OrbitalView::cameraChanged, this, [this] { updateSummary(); });
}

void ViewerWindow::buildActions()
{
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
        if (openClassicForm)
            openClassicForm(fileName_);
    });
    connect(quitAction, &QAction::triggered, this, [this] { close(); });
    statusBar()->showMessage(QStringLiteral("Open an orbital file (Ctrl+O) or drop one here"));
}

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

bool ViewerWindow::openFile(const QString& path)
{
    auto document = std::make_shared<InputDocument>(openInputDocument(QFileInfo(path).absoluteFilePath().toStdString()));
    std::string problem = !document->readError.empty() ? document->readError : document->parseError;
    OrbitalTable table = listOrbitals(*document);
    if (problem.empty() && table.entries.empty())
        problem = path.toStdString() + " holds no orbital to show (a MOPAC output with its eigenvectors printed: "
                                       "VECTORS, or AUX(MOS=99999); a Molden file, a formatted checkpoint or a cube).";
    if (!problem.empty()) {
        showProblem(QString::fromStdString(problem));
        return false;
    }
    service_.reset();
    document_ = document;
    fileName_ = QFileInfo(path).absoluteFilePath();
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Orbiscribe Viewer"));
    framedOnce_ = false;
    chosenRow_ = -1;
    listModel->setTable(std::move(table));
    levelDiagram->setTable(&listModel->table());
    QPointer<ViewerWindow> self(this);
    service_ = std::make_unique<SurfaceService>(
        document_, ParameterChoice{}, [self](std::shared_ptr<const ViewedOrbital> orbital) {
            QMetaObject::invokeMethod(
                qApp, [self, orbital] {
                    if (self)
                        self->surfaceArrived(orbital);
                },
                Qt::QueuedConnection);
        });
    chooseRow(listModel->table().homoRow());
    return true;
}

void ViewerWindow::chooseRow(int row)
{
    if (row < 0 || row >= listModel->rowCount())
        return;
    chosenRow_ = row;
    const QModelIndex index = listModel->index(row, 0);
    if (orbitalList->currentIndex().row() != row)
        orbitalList->setCurrentIndex(index);
    orbitalList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    levelDiagram->setChosenRow(row);
    requestSurface();
}

void ViewerWindow::setThreshold(double threshold)
{
    threshold_ = threshold;
    thresholdEdit->setText(thresholdText(threshold));
    const QSignalBlocker block(thresholdSlider);
    thresholdSlider->setValue(ThresholdScale::positionOf(threshold));
    requestSurface();
}

const OrbitalEntry* ViewerWindow::chosenEntry() const
{
    if (chosenRow_ < 0 || chosenRow_ >= listModel->rowCount())
        return nullptr;
    return &listModel->table().entries[static_cast<std::size_t>(chosenRow_)];
}

void ViewerWindow::requestSurface()
{
    const OrbitalEntry* entry = chosenEntry();
    if (!service_ || !entry)
        return;
    SurfaceRequest request;
    request.moNumber = entry->number;
    request.spin = entry->spin;
    request.threshold = static_cast<float>(threshold_);
    request.scale = scaleSpin->value();
    request.viewAspect = view->height() > 0 ? double(view->width()) / view->height() : 4.0 / 3.0;
    requested_ = service_->request(request);
    updateSummary();
}

void ViewerWindow::surfaceArrived(std::shared_ptr<const ViewedOrbital> orbital)
{
    if (!orbital || orbital->generation != requested_)
        return; // a newer request is on its way
    shown_ = orbital->generation;
    if (!orbital->error.empty()) {
        statusBar()->showMessage(QString::fromStdString(orbital->error));
        view->showOrbital(nullptr, false);
    } else {
        view->showOrbital(orbital, !framedOnce_);
        framedOnce_ = true;
        statusBar()->showMessage(QString::fromStdString(orbital->warning));
    }
    updateSummary();
}

QString ViewerWindow::viewSummary() const
{
    const OrbitalEntry* entry = chosenEntry();
    if (!entry)
        return QStringLiteral("No orbital shown");
    QString text = QString::fromStdString(entryTitle(*entry));
    text += QStringLiteral(", threshold ") + thresholdText(threshold_);
    if (shown_ != requested_)
        text += QStringLiteral(" (drawing)");
    return text;
}

void ViewerWindow::updateSummary()
{
    const QString summary = viewSummary();
    summaryLabel->setText(summary);
    view->setAccessibleDescription(summary);
}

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
    RgbColour& colour = positive ? look.positive : look.negative;
    const QColor chosen = QColorDialog::getColor(QColor::fromRgbF(colour.red, colour.green, colour.blue), this,
                                                 positive ? QStringLiteral("Positive lobe")
                                                          : QStringLiteral("Negative lobe"));
    if (!chosen.isValid())
        return;
    colour = RgbColour{static_cast<float>(chosen.redF()), static_cast<float>(chosen.greenF()),
                       static_cast<float>(chosen.blueF())};
    view->setLook(look);
    paintButton(positive ? positiveButton : negativeButton, colour);
}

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
        this, QStringLiteral("Open an orbital file"), QFileInfo(fileName_).path(),
        QStringLiteral("Orbital files (") + patterns + QStringLiteral(");;All files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        openFile(urls.first().toLocalFile());
        event->acceptProposedAction();
    }
}

bool ViewerWindow::askPictureChoice(PictureChoice& choice, const QString& title)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    width->setRange(16, 8000);
    auto* height = new QSpinBox(&dialog);
    height->setRange(16, 8000);
    // The view's own shape by default, so the picture frames what the view shows.
    const double aspect = view->height() > 0 ? double(view->width()) / view->height() : 4.0 / 3.0;
    width->setValue(choice.width);
    height->setValue(std::max(16, static_cast<int>(std::lround(choice.width / aspect))));
    auto* background = new QComboBox(&dialog);
    background->addItems({QStringLiteral("White"), QStringLiteral("Black"), QStringLiteral("Transparent")});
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

void ViewerWindow::runInBackground(const QString& what, std::function<std::string()> work)
{
    statusBar()->showMessage(what + QStringLiteral("..."));
    ++backgroundJobs_;
    auto* thread = QThread::create([this, what, work = std::move(work)] {
        const std::string error = work();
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
    connect(this, &QObject::destroyed, thread, [thread] { thread->wait(); });
    thread->start();
}

void ViewerWindow::savePictureDialog()
{
    const std::shared_ptr<const ViewedOrbital> shown = view->orbital();
    const OrbitalEntry* entry = chosenEntry();
    if (!shown || !entry || !askPictureChoice(pictureChoice_, QStringLiteral("Save Picture")))
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QString(),
                                                      QStringLiteral("PNG picture (*.png)"));
    if (path.isEmpty())
        return;
    const QString file = path.endsWith(QStringLiteral(".png")) ? path : path + QStringLiteral(".png");
    const OrbitalEntry chosen = *entry;
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    const PictureChoice choice = pictureChoice_;
    runInBackground(QStringLiteral("Rendering ") + file, [shown, chosen, look, pose, choice, file] {
        return savePictureFromView(*shown, chosen, look, pose, choice, file.toStdString());
    });
}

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
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QString(), filters);
    if (path.isEmpty())
        return;
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    PictureChoice choice = pictureChoice_;
    choice.height = std::max(16, static_cast<int>(std::lround(choice.width / pose.aspect)));
    const std::shared_ptr<const InputDocument> document = document_;
    runInBackground(QStringLiteral("Writing ") + path, [document, shown, look, pose, choice, path] {
        std::string warnings;
        return exportFromView(*document, *shown, look, pose, choice, path.toStdString(), warnings);
    });
}

void ViewerWindow::saveSheetDialog()
{
    const std::shared_ptr<const ViewedOrbital> shown = view->orbital();
    if (!shown || !document_)
        return;
    std::vector<OrbitalEntry> chosen;
    for (const QModelIndex& index : orbitalList->selectionModel()->selectedRows())
        chosen.push_back(listModel->table().entries[static_cast<std::size_t>(index.row())]);
    if (chosen.size() < 2) {
        QMessageBox::information(this, QStringLiteral("Save Sheet"),
                                 QStringLiteral("Choose the orbitals for the sheet in the list first "
                                                "(Shift or Ctrl with the arrow keys or a click)."));
        return;
    }
    if (!askPictureChoice(pictureChoice_, QStringLiteral("Save Sheet: each picture")))
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Sheet"), QString(),
                                                      QStringLiteral("PNG picture (*.png)"));
    if (path.isEmpty())
        return;
    const QString file = path.endsWith(QStringLiteral(".png")) ? path : path + QStringLiteral(".png");
    const ViewLook look = view->look();
    const ViewPose pose = view->pose();
    const PictureChoice choice = pictureChoice_;
    const std::shared_ptr<const InputDocument> document = document_;
    const SurfaceRequest request = shown->request;
    runInBackground(QStringLiteral("Rendering the sheet ") + file, [document, request, chosen, look, pose, choice, file] {
        return saveSheetFromView(*document, ParameterChoice{}, request, chosen, look, pose, choice, file.toStdString());
    });
}

} // namespace orbiscribe
