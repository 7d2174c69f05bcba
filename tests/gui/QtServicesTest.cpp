// The real Qt dialogs and message boxes behind the window's services, each
// answered from a timer once it is shown. A box left open would block the
// run until QTEST_FUNCTION_TIMEOUT ends it.

#include "GuiTestRegistry.h"

#include "gui/QtServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>

namespace orbiscribe {

class QtServicesTest : public QObject {
    Q_OBJECT

    QTimer poll_;
    std::function<void(QWidget*)> onModal_;
    QPointer<QWidget> handled_;
    bool leftOpen_ = false;
    QTemporaryDir temporary_;

    // Runs `act` on the next modal window as soon as it is shown. A window
    // that `act` failed to close is closed on the next tick and noted.
    void whenModalShown(std::function<void(QWidget*)> act)
    {
        onModal_ = std::move(act);
        handled_ = nullptr;
        leftOpen_ = false;
        poll_.start();
    }

    // Types the name into the dialog's name field, as a user would.
    static void typeFileName(QFileDialog& dialog, const std::string& name)
    {
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(QString::fromStdString(name));
    }

    std::string temporaryPath(const char* name) const
    {
        return temporary_.filePath(QString::fromLatin1(name)).toStdString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(temporary_.isValid());
        poll_.setInterval(50);
        connect(&poll_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal != handled_) {
                handled_ = modal;
                onModal_(modal);
            } else {
                leftOpen_ = true;
                modal->close();
            }
        });
    }

    void cleanup()
    {
        poll_.stop();
        QVERIFY2(!leftOpen_, "a dialog was left open");
    }

    void messageBoxHasTitleTextAndOneOkButton_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("qtIcon");
        QTest::newRow("message") << static_cast<int>(vcl::MessageIcon::None)
                                 << static_cast<int>(QMessageBox::NoIcon);
        QTest::newRow("exception") << static_cast<int>(vcl::MessageIcon::Error)
                                   << static_cast<int>(QMessageBox::Critical);
    }

    void messageBoxHasTitleTextAndOneOkButton()
    {
        QFETCH(int, icon);
        QFETCH(int, qtIcon);

        QString title, text;
        int shownIcon = -1;
        qsizetype buttonCount = 0;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return modal->close(), void();
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            buttonCount = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        vcl::QtMessageBoxes().show("Input file error.", vcl::errorTitle,
                                   static_cast<vcl::MessageIcon>(icon));
        QCOMPARE(title, QString("Orbiscribe error"));
        QCOMPARE(text, QString("Input file error."));
        QCOMPARE(shownIcon, qtIcon);
        QCOMPARE(buttonCount, qsizetype{1});
    }

    // Over a window that is not at the screen's corner or centre, with no
    // window manager to place them: the box and both dialogs open centred
    // over it, and the box is wide enough for its title in a title bar.
    void dialogsOpenCentredOverTheirOwner_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message box") << "box";
        QTest::newRow("exception box") << "exception";
        QTest::newRow("open dialog") << "open";
        QTest::newRow("save dialog") << "save";
    }

    void dialogsOpenCentredOverTheirOwner()
    {
        QFETCH(QString, kind);
        QWidget owner;
        // Room on every side for the file dialog (on the 800 x 600 offscreen
        // screen), which would otherwise be held on the screen.
        owner.setGeometry(300, 180, 267, 314);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        QRect shown;
        QString title;
        QFont font;
        whenModalShown([&](QWidget* modal) {
            shown = modal->frameGeometry();
            title = modal->windowTitle();
            font = modal->font();
            modal->close();
        });
        vcl::QtMessageBoxes boxes;
        vcl::QtFileDialogs dialogs;
        boxes.setOwner(&owner);
        dialogs.setOwner(&owner);
        if (kind == "box" || kind == "exception")
            boxes.show("No output file selected.", kind == "box" ? vcl::errorTitle : vcl::applicationTitle,
                       kind == "box" ? vcl::MessageIcon::None : vcl::MessageIcon::Error);
        else
            dialogs.execute({kind == "open" ? vcl::FileDialogMode::Open : vcl::FileDialogMode::Save,
                             std::string(), "Text (*.txt)|*.txt", 1});

        QVERIFY(shown.isValid());
        const QPoint offset = shown.center() - owner.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
        if (kind == "box" || kind == "exception") {
            // The title in a bold font a quarter larger than the box's, the
            // bar's icon and three buttons (about 40 pixels each) beside it.
            QFont bold = font;
            bold.setBold(true);
            bold.setPixelSize(std::max(font.pixelSize(), QFontInfo(font).pixelSize()) * 5 / 4);
            QVERIFY(shown.width() >= QFontMetrics(bold).horizontalAdvance(title) + 4 * 40);
            QVERIFY(shown.width() >= 300);
        }
    }

    void saveDialogOffersTheFiltersAndReportsTheChosenOne()
    {
        const std::string existing = temporaryPath("existing.pov");
        std::ofstream(existing) << "old\n";

        QStringList filters;
        QString selectedAtStart;
        bool ownDialog = false, confirmsOverwrite = true, saves = false;
        whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return modal->close(), void();
            filters = dialog->nameFilters();
            selectedAtStart = dialog->selectedNameFilter();
            ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            saves = dialog->acceptMode() == QFileDialog::AcceptSave;
            dialog->selectNameFilter(filters.value(0));
            typeFileName(*dialog, existing);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        const vcl::FileDialogAnswer answer = vcl::QtFileDialogs().execute(
            {vcl::FileDialogMode::Save, temporaryPath("scene"),
             "POV-Ray Scene File (*.pov)|*.pov|LScript (*.ls)|*.ls", 2});

        QCOMPARE(filters, QStringList({"POV-Ray Scene File (*.pov)", "LScript (*.ls)"}));
        QCOMPARE(selectedAtStart, QString("LScript (*.ls)"));
        QVERIFY(ownDialog && saves && !confirmsOverwrite);
        QVERIFY(answer.accepted);
        QCOMPARE(answer.fileName, existing);
        QCOMPARE(answer.filterIndex, 1);
    }

    void openDialogTakesAnyNameOrCancels_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void openDialogTakesAnyNameOrCancels()
    {
        QFETCH(bool, confirm);
        const std::string absent = temporaryPath("absent.mno");
        whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || !confirm)
                return modal->close(), void();
            typeFileName(*dialog, absent);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        const vcl::FileDialogAnswer answer = vcl::QtFileDialogs().execute(
            {vcl::FileDialogMode::Open, std::string(), "MOPAC output (*.mno)|*.mno", 1});
        QCOMPARE(answer.accepted, confirm);
        if (confirm) {
            QCOMPARE(answer.fileName, absent);
            QCOMPARE(answer.filterIndex, 1);
        }
    }
};

ORBISCRIBE_GUI_TEST(QtServicesTest)

} // namespace orbiscribe

#include "QtServicesTest.moc"
